#pragma once
// Inside the 3D physics world: Bullet's world and what ties its bodies to the scene's components.
// Private to the physics module.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/collider3d.hpp"
#include "engine/physics/physics3d.hpp"
#include "engine/physics/rigidbody3d.hpp"

namespace engine::detail {

inline constexpr float kPpm3 = PhysicsWorld3D::kUnitsPerMetre;

inline btVector3 toBt(Vector3 v) { return {v.x / kPpm3, v.y / kPpm3, v.z / kPpm3}; }
inline Vector3 fromBt(const btVector3& v) { return {v.x() * kPpm3, v.y() * kPpm3, v.z() * kPpm3}; }

struct Collider3DState;

struct Body3D {
  Rigidbody3D* owner = nullptr;  // null: the static body of one lone collider
  GameObject* object = nullptr;
  std::uint32_t serial = 0;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;  // the body's shape and its pieces
  std::unique_ptr<btRigidBody> body;
  std::vector<Collider3DState*> colliders;
  bool dirty = true;  // (re)make the body before the next step
  // Pose last exchanged with the transform, and the transform version last compared with it: a
  // body whose transform has not changed since is not compared again.
  Vector3 pos{};
  Quaternion rot{};
  std::uint64_t poseVersion = 0;
  bool posed = false;
  bool activeBefore = false;  // awake as the step began: it may have moved even if asleep now
  int depth = 0;
  int layer = 0;
  // What the body was made with.
  float mass = 1, drag = 0, angularDrag = 0;
  float askedMass = 1, askedDrag = 0, askedAngularDrag = 0;  // as the component had them
  bool useGravity = true, kinematic = false;
  bool warned = false;
};

struct Collider3DState {
  Collider3D* owner = nullptr;
  Body3D* host = nullptr;
  std::unique_ptr<Body3D> lone;
  bool needsHost = true;
  GameObject* parent = nullptr;  // its object's parent when the host was found
  // What the host's shape was made from, to notice changes.
  std::vector<BoxPiece3D> pieces;
  Vector3 center{}, scale{1, 1, 1};
  Vector3 relPos{};      // on a child object: its place relative to the body
  Quaternion relRot{};
  float friction = 0, bounciness = 0;
  bool reportedBad = false;
};

class LayerFilter3D final : public btOverlapFilterCallback {
 public:
  explicit LayerFilter3D(const std::array<std::uint32_t, kLayerCount>& masks) : masks_(masks) {}
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

 private:
  const std::array<std::uint32_t, kLayerCount>& masks_;
};

struct World3D {
  explicit World3D(World& w);
  ~World3D();

  void addBody(Rigidbody3D& rb);
  void removeBody(Rigidbody3D& rb);
  void addCollider(Collider3D& c);
  void removeCollider(Collider3D& c);
  void setGravity(Vector3 g);

  void step(float dt);
  void placeCollider(Collider3DState& c);
  void rebuild(Body3D& b);
  void destroyBody(Body3D& b, bool forget = true);
  void syncSettings(Body3D& b);
  void syncPose(Body3D& b);
  void limitSpin(Body3D& b);
  void applyGravity(Body3D& b);
  void writeBack();
  void scanAndDeliver();
  void forgetPairs(std::uint32_t serial);

  World& world;
  std::array<std::uint32_t, kLayerCount> layerMasks{};
  LayerFilter3D filter{layerMasks};
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  Vector3 gravity{0, 0, 9.81f * kPpm3};
  std::vector<std::unique_ptr<Body3D>> bodies;
  std::vector<std::unique_ptr<Collider3DState>> colliders;
  std::vector<std::uint64_t> touching;  // sorted pair keys
  std::vector<std::uint64_t> scratch;
  std::vector<Body3D*> order;
  std::vector<BoxPiece3D> pieceScratch;
  std::uint32_t nextSerial = 1;
  std::uint64_t steps = 0;
};

}  // namespace engine::detail
