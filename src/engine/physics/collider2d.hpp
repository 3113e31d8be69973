#pragma once
// 2D colliders (Engine.BoxCollider2D, Engine.CircleCollider2D) and the contact notices they give.
//
// A collider belongs to the nearest Rigidbody2D on its object or above it; without one it is a
// lone static collider that follows its transform. Sizes and offsets are in the collider object's
// local units, so its transform's scale applies. A trigger reports overlaps and pushes nothing.
//
// Notices go to every component of the collider's object (and of its body's object, when that is
// another one) after the physics step: onTriggerEnter2D/Stay2D/Exit2D with the other collider,
// onCollisionEnter2D/Stay2D/Exit2D with a Collision2D.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Rigidbody2D;
namespace detail {
struct Collider2DState;
struct World2D;
}  // namespace detail

// What a collider is made of, in its object's local units (before the transform's scale).
struct ColliderShape2D {
  enum class Kind { Box, Circle };
  Kind kind = Kind::Box;
  Vector2 size{};     // a box's full width and height
  float radius = 0;   // a circle's radius
  bool operator==(const ColliderShape2D&) const = default;
};

class Collider2D : public Component {
 public:
  bool isTrigger = false;
  Vector2 offset{};          // centre, in local units
  float friction = 0.4f;     // 0 … 1
  float bounciness = 0;      // 0 … 1

  ~Collider2D() override;

  [[nodiscard]] virtual ColliderShape2D shape() const = 0;

  // The body that carries this collider (null for a lone static collider or while out of the world).
  [[nodiscard]] Rigidbody2D* attachedRigidbody() const;
  // Whether this collider touched `other` after the last step.
  [[nodiscard]] bool isTouching(const Collider2D& other) const;
  [[nodiscard]] bool inWorld() const { return state_ != nullptr; }

  void onEnable() override;
  void onDisable() override;

 protected:
  template <class V>
  void colliderFields(V& v) {
    v("isTrigger", isTrigger);
    v("offset", offset);
    v("friction", friction);
    v("bounciness", bounciness);
  }

 private:
  friend struct detail::World2D;
  detail::Collider2DState* state_ = nullptr;
  detail::World2D* world2d_ = nullptr;
};

class BoxCollider2D : public Collider2D {
 public:
  Vector2 size{16, 16};

  template <class V>
  void fields(V& v) {
    colliderFields(v);
    v("size", size);
  }
  [[nodiscard]] ColliderShape2D shape() const override {
    return {ColliderShape2D::Kind::Box, size, 0};
  }
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 8;

  template <class V>
  void fields(V& v) {
    colliderFields(v);
    v("radius", radius);
  }
  [[nodiscard]] ColliderShape2D shape() const override {
    return {ColliderShape2D::Kind::Circle, {}, radius};
  }
};

struct ContactPoint2D {
  Vector2 point;          // world units
  float separation = 0;   // units; below 0 while overlapping
};

// A collision notice, seen from the side that receives it. The pointers are valid during the
// call; keep a Ref to hold on to any of them.
struct Collision2D {
  Collider2D* collider = nullptr;          // the other object's collider
  Collider2D* otherCollider = nullptr;     // the receiving side's own collider
  Rigidbody2D* rigidbody = nullptr;        // the other's body; null for a lone static collider
  Rigidbody2D* otherRigidbody = nullptr;   // the receiving side's body
  GameObject* gameObject = nullptr;        // the other collider's object
  Vector2 normal;                          // unit, from the receiving side towards the other
  // The other's velocity minus this side's, units/s: as the contact began (the impact) on an
  // enter notice, after the step on the others.
  Vector2 relativeVelocity;
  std::array<ContactPoint2D, 2> points{};
  int contactCount = 0;                    // 0 on an exit notice

  [[nodiscard]] const std::string& tag() const { return gameObject->tag(); }
  [[nodiscard]] bool compareTag(std::string_view t) const { return gameObject->compareTag(t); }
  [[nodiscard]] std::span<const ContactPoint2D> contacts() const {
    return {points.data(), static_cast<std::size_t>(contactCount)};
  }
};

}  // namespace engine
