#pragma once
// Inside the 2D physics world: the Box2D world and what ties its bodies, fixtures and joints to
// the scene's components. Private to the physics module.

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/hinge_joint2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace engine::detail {

inline constexpr float kPpm = PhysicsWorld2D::kUnitsPerMetre;

inline b2Vec2 toB2(Vector2 v) { return {v.x / kPpm, v.y / kPpm}; }
inline Vector2 fromB2(b2Vec2 v) { return {v.x * kPpm, v.y * kPpm}; }

struct Collider2DState;

// A Box2D body and the object whose transform it follows.
struct Body2D {
  Rigidbody2D* owner = nullptr;  // null: the static body of one lone collider
  GameObject* object = nullptr;
  b2Body* body = nullptr;
  // Pose last exchanged with the transform: units, and degrees on Box2D's unbounded scale.
  Vector2 pos{};
  float angle = 0;
  // The object's world matrix as last read, and the transform version it was read at: a body
  // whose transform has not changed since is neither read nor pushed again.
  Matrix4 matrix;
  Vector2 framePos{};
  float frameAngle = 0;
  float frameZ = 0;
  std::uint64_t frameVersion = 0;
  bool framed = false;
  std::vector<Collider2DState*> fixtures;
  bool massDirty = true;
  int depth = 0;
  // For the choice of continuous collision: forces and torques added since the last step
  // (magnitudes), and per step the smallest half-size of its solid shapes and how far the
  // farthest of them reaches from the body's origin, units.
  float forceSum = 0, torqueSum = 0;
  float innerSize = 0, outerReach = 0;
  float motorSpin = 0;       // radians per second a hinge motor may add
  bool awakeBefore = false;  // awake as the step began: it may have moved even if asleep now
  // What the body was made with.
  RigidbodyType2D type = RigidbodyType2D::Static;
  float mass = 1, linearDrag = 0, angularDrag = 0, gravityScale = 1;
  bool fixedRotation = false, continuous = false;
  bool warnedSpeed = false, warnedMass = false;
};

struct Collider2DState {
  Collider2D* owner = nullptr;
  std::uint32_t serial = 0;
  Body2D* host = nullptr;              // the body that carries the fixture
  std::unique_ptr<Body2D> lone;        // own static body while no rigidbody carries it
  b2Fixture* fixture = nullptr;
  bool needsHost = true;               // look (again) for the body that carries it
  GameObject* parent = nullptr;        // its object's parent when that body was found
  int layer = 0;
  // What the fixture was made from, to notice changes.
  ColliderShape2D shape;
  Vector2 offset{}, scale{1, 1}, relPos{};
  float relAngle = 0;
  bool trigger = false;
  float friction = 0, bounciness = 0;
  bool built = false;
  bool reportedBadShape = false;
  // The size of the built fixture: its smallest half-size, its smallest full size, and how far
  // from the body's origin it reaches (units).
  float inner = 0, thickness = 0, reach = 0;
  // Where the collider sat on its body at the last step, worked out from the transforms; it is
  // worked out again only when one of them has changed (the versions, and the host it was for).
  Vector2 placedScale{1, 1}, placedPos{};
  float placedAngle = 0;
  std::uint64_t placedVersion = 0, placedHostVersion = 0;
  bool placed = false;
};

struct Joint2D {
  HingeJoint2D* owner = nullptr;
  b2RevoluteJoint* joint = nullptr;
  Body2D* bodyA = nullptr;   // the connected body; null when pinned to the world
  Body2D* bodyB = nullptr;   // the joint's own body
  bool useMotor = false, useLimits = false;
  JointMotor2D motor;
  JointAngleLimits2D limits;
  bool reported = false;
};

// One touching collider pair, a before b by serial.
struct Touch2D {
  std::uint64_t key = 0;
  Ref<Collider2D> a, b;
  // The same two, good while the pair is in the touching list (a collider leaving the world takes
  // its pairs out first).
  Collider2D* ownerA = nullptr;
  Collider2D* ownerB = nullptr;
  bool trigger = false;
  // Whether each side has had its enter notice (exit notices go only where an enter went).
  bool enteredA = false, enteredB = false;
  // Collision data, seen from a.
  Vector2 normal{};
  std::array<ContactPoint2D, 2> points{};
  int contactCount = 0;
  Vector2 velocityA{}, velocityB{};
  // The body's object where it is another than the collider's (it hears the notices too).
  Ref<GameObject> bodyObjectA, bodyObjectB;
};

enum class NoticeKind { Enter, Stay, Exit };

class LayerFilter final : public b2ContactFilter {
 public:
  explicit LayerFilter(const std::array<std::uint32_t, kLayerCount>& masks) : masks_(masks) {}
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

 private:
  const std::array<std::uint32_t, kLayerCount>& masks_;
};

// Velocities of bodies as their contact begins, before the solver has acted: the speed of the
// impact, for collision notices.
struct Approach {
  b2Fixture* a = nullptr;
  b2Fixture* b = nullptr;
  b2Vec2 va, vb;
};

class ApproachListener final : public b2ContactListener {
 public:
  explicit ApproachListener(std::vector<Approach>& out) : out_(out) {}
  void BeginContact(b2Contact* contact) override;

 private:
  std::vector<Approach>& out_;
};

struct World2D {
  explicit World2D(World& w);
  ~World2D();

  // ---- called by the components
  void addBody(Rigidbody2D& rb);
  void removeBody(Rigidbody2D& rb);
  void addCollider(Collider2D& c);
  // Without notify (a collider being destroyed outright) no exit notices are given.
  void removeCollider(Collider2D& c, bool notify = true);
  void addJoint(HingeJoint2D& j);
  void removeJoint(HingeJoint2D& j);
  // Moves a body (and its transform) at once.
  void teleport(Body2D& b, Vector2 pos, float angleDegrees);
  void applyJointSettings(Joint2D& j);
  [[nodiscard]] bool areTouching(const Collider2DState& a, const Collider2DState& b) const;

  // ---- one physics step
  void step(float dt);

  // ---- inside the step (world2d.cpp)
  // Reads the object's world pose when its transform changed since the last read (or was never
  // read); true when it did.
  bool readFrame(Body2D& b);
  // Whether this step needs Box2D's swept (time of impact) collision; see docs/physics.md.
  [[nodiscard]] bool needsSweeps(float dt);
  void createBody(Body2D& b);
  void destroyBody(Body2D& b);
  void syncSettings(Body2D& b);
  void syncPose(Body2D& b);
  void syncCollider(Collider2DState& c);
  void buildFixture(Collider2DState& c);
  void dropFixture(Collider2DState& c);
  void applyMass(Body2D& b);
  void applyPending(Body2D& b);
  void syncJoint(Joint2D& j);
  void dropJoint(Joint2D& j);
  void dropJointsOf(const Body2D& b);
  void writeBack();
  void refilterAll();

  // ---- contacts (contacts2d.cpp)
  void scanContacts();
  void scanKinematicOverlaps();
  void deliverStep();
  void deliver(NoticeKind kind, const Touch2D& t, bool sideA);
  // `hint`: where to look first; set to where the pair is (or would be).
  Touch2D* findTouch(std::uint64_t key, bool trigger, std::size_t& hint);
  // Takes every pair of a leaving collider out and gives the exit notices.

  World& world;
  std::array<std::uint32_t, kLayerCount> layerMasks{};
  LayerFilter filter{layerMasks};
  std::vector<Approach> approaches;
  ApproachListener listener{approaches};
  b2World b2;
  b2Body* ground = nullptr;  // anchor of joints pinned to the world
  std::vector<std::unique_ptr<Body2D>> bodies;
  std::vector<std::unique_ptr<Collider2DState>> colliders;
  std::vector<std::unique_ptr<Joint2D>> joints;
  std::vector<Touch2D> touching;  // sorted by key
  std::vector<Touch2D> scratch;
  std::vector<Body2D*> order;
  struct Pending {
    NoticeKind kind;
    std::uint64_t key;
    bool trigger;
  };
  std::vector<Pending> pending;
  std::vector<Touch2D> exits;
  std::uint32_t nextSerial = 1;
  std::uint64_t steps = 0;
  std::uint64_t colliderRemovals = 0;  // colliders that left the world so far
};

}  // namespace engine::detail
