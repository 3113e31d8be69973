#pragma once
// The 2D physics world of an engine::World (docs/physics.md). Game code works in world units (the
// art's pixels), degrees and seconds, with y up; Box2D stays behind this header.
//
// There is one per World, made on first use: by the first body or collider that is enabled, or by
// PhysicsWorld2D::of(world) in the app's wiring. It joins the frame loop as a FrameSystem, is
// found as a service (world.service<PhysicsWorld2D>()) and goes away with the World.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/math.hpp"
#include "engine/core/world.hpp"

namespace engine {

// Layers that content gives objects (GameObject::layer()): the field on 0, the mini-game windows
// on the UI canvases on 5. By default the UI layer meets only itself.
inline constexpr int kDefaultLayer = 0;
inline constexpr int kUILayer = 5;
inline constexpr int kLayerCount = 32;

namespace detail {
class PhysicsHost;
struct World2D;
}  // namespace detail

class PhysicsWorld2D final : public FrameSystem {
 public:
  // World units per Box2D metre. At 32, sizes of 8 … 600 units are 0.25 … 19 m and speeds up to
  // 1,000 units/s are 31 m/s, all inside Box2D's comfortable range.
  static constexpr float kUnitsPerMetre = 32.0f;
  // Box2D moves a body at most 2 m per step; at 60 steps a second that is this many units/s.
  static constexpr float kMaxSpeed = 2.0f * kUnitsPerMetre * 60.0f;

  // The physics world of `world`, made and joined to its frame loop on first use.
  [[nodiscard]] static PhysicsWorld2D& of(World& world);

  ~PhysicsWorld2D() override;
  PhysicsWorld2D(const PhysicsWorld2D&) = delete;
  PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

  // Units per second²; the default is Earth's 9.81 m/s² downwards, (0, -313.92). Top-down bodies
  // (the field's walkers) set their Rigidbody2D's gravityScale to 0.
  [[nodiscard]] Vector2 gravity() const;
  void setGravity(Vector2 unitsPerSecond2);

  // The layer collision matrix: whether colliders on layers a and b (0 … 31) can touch at all.
  [[nodiscard]] bool layersCollide(int a, int b) const;
  void setLayersCollide(int a, int b, bool collide);

  // Box2D bodies in the world (rigidbodies and the static bodies of lone colliders).
  [[nodiscard]] std::size_t bodyCount() const;
  // Collider pairs that touched after the last step.
  [[nodiscard]] std::size_t touchingPairCount() const;
  // Steps taken so far.
  [[nodiscard]] std::uint64_t stepCount() const;

  // Phase 2 of the frame: brings bodies in step with their transforms, steps Box2D, writes the
  // bodies back to the transforms and then delivers the contact notices.
  void fixedStep(World& world, float dt) override;

  [[nodiscard]] detail::World2D& impl() { return *impl_; }

 private:
  friend class detail::PhysicsHost;
  explicit PhysicsWorld2D(World& world);

  std::unique_ptr<detail::World2D> impl_;
};

}  // namespace engine
