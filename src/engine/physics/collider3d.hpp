#pragma once
// 3D colliders for the dice (Engine.BoxCollider3D) and their bowl (Engine.BowlCollider3D). Each
// is made of boxes, so that every piece is convex: dice in a concave mesh never come to rest. A
// collider belongs to the nearest Rigidbody3D on its object or above it (one on a child object is
// fixed to the body where it sits); without one it is static and follows its transform. Sizes are
// local units (the transform's scale applies).
//
// A body touching another for the first time (after having touched nothing of it) gives both
// objects' components onCollisionEnter3D after the step.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Rigidbody3D;
namespace detail {
struct Collider3DState;
struct World3D;
}  // namespace detail

// One convex piece: a box, in the collider's local units.
struct BoxPiece3D {
  Vector3 centre{};
  Vector3 size{};
  Quaternion rotation{};
  bool operator==(const BoxPiece3D&) const = default;
};

class Collider3D : public Component {
 public:
  Vector3 center{};          // local units
  float friction = 0.6f;     // 0 … 1
  float bounciness = 0;      // 0 … 1

  ~Collider3D() override;

  // The pieces, before `center` and the transform's scale are applied.
  virtual void pieces(std::vector<BoxPiece3D>& out) const = 0;

  [[nodiscard]] Rigidbody3D* attachedRigidbody() const;
  [[nodiscard]] bool inWorld() const { return state_ != nullptr; }

  void onEnable() override;
  void onDisable() override;

 protected:
  template <class V>
  void colliderFields(V& v) {
    v("center", center);
    v("friction", friction);
    v("bounciness", bounciness);
  }

 private:
  friend struct detail::World3D;
  detail::Collider3DState* state_ = nullptr;
  detail::World3D* world3d_ = nullptr;
};

class BoxCollider3D : public Collider3D {
 public:
  Vector3 size{32, 32, 32};

  template <class V>
  void fields(V& v) {
    colliderFields(v);
    v("size", size);
  }
  void pieces(std::vector<BoxPiece3D>& out) const override;
};

// A round bowl of boxes: a floor in the object's xy plane with its top at z = 0, and a ring of
// `segments` wall boxes around it standing `height` units towards -z (the viewer), each leaning
// out by `flare` degrees.
class BowlCollider3D : public Collider3D {
 public:
  float radius = 96;      // inner radius of the floor
  float height = 48;      // wall height
  float thickness = 16;   // of floor and walls
  int segments = 12;      // 3 … 64
  float flare = 0;        // degrees, 0 … 60

  template <class V>
  void fields(V& v) {
    colliderFields(v);
    v("radius", radius);
    v("height", height);
    v("thickness", thickness);
    v("segments", segments);
    v("flare", flare);
  }
  void pieces(std::vector<BoxPiece3D>& out) const override;
};

struct ContactPoint3D {
  Vector3 point;        // world units
  float separation = 0; // units; below 0 while overlapping
};

// A collision notice, seen from the side that receives it; the pointers are valid during the call.
struct Collision3D {
  Collider3D* collider = nullptr;        // the other object's collider
  Collider3D* otherCollider = nullptr;   // the receiving side's own collider
  Rigidbody3D* rigidbody = nullptr;      // the other's body; null for a static collider
  GameObject* gameObject = nullptr;      // the other collider's object
  Vector3 normal;                        // unit, from the receiving side towards the other
  Vector3 relativeVelocity;              // the other's velocity minus this side's, units/s
  std::array<ContactPoint3D, 4> points{};
  int contactCount = 0;

  [[nodiscard]] const std::string& tag() const { return gameObject->tag(); }
  [[nodiscard]] bool compareTag(std::string_view t) const { return gameObject->compareTag(t); }
  [[nodiscard]] std::span<const ContactPoint3D> contacts() const {
    return {points.data(), static_cast<std::size_t>(contactCount)};
  }
};

}  // namespace engine
