#pragma once
// The 3D physics world of an engine::World, for the dice (docs/physics.md): Bullet behind an
// interface of world units, radians per second for spin, and the scene's objects. Like the 2D
// world there is one per World, made on first use, found as a service, gone with the World.
//
// The dice window looks along +z, into the bowl, so gravity points along +z by default.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/math.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics2d.hpp"

namespace engine {

namespace detail {
class PhysicsHost;
struct World3D;
}  // namespace detail

class PhysicsWorld3D final : public FrameSystem {
 public:
  // World units per Bullet metre: a 32-unit die is a 1 m cube, well inside Bullet's range.
  static constexpr float kUnitsPerMetre = 32.0f;

  [[nodiscard]] static PhysicsWorld3D& of(World& world);

  ~PhysicsWorld3D() override;
  PhysicsWorld3D(const PhysicsWorld3D&) = delete;
  PhysicsWorld3D& operator=(const PhysicsWorld3D&) = delete;

  // Units per second²; default 9.81 m/s² along +z, (0, 0, 313.92).
  [[nodiscard]] Vector3 gravity() const;
  void setGravity(Vector3 unitsPerSecond2);

  // The layer collision matrix for 3D bodies (the same default as the 2D world's).
  [[nodiscard]] bool layersCollide(int a, int b) const;
  void setLayersCollide(int a, int b, bool collide);

  [[nodiscard]] std::size_t bodyCount() const;
  [[nodiscard]] std::uint64_t stepCount() const;

  void fixedStep(World& world, float dt) override;

  [[nodiscard]] detail::World3D& impl() { return *impl_; }

 private:
  friend class detail::PhysicsHost;
  explicit PhysicsWorld3D(World& world);

  std::unique_ptr<detail::World3D> impl_;
};

}  // namespace engine
