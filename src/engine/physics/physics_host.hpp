#pragma once
// Keeps the physics worlds of one engine::World: a component on a hidden, inactive object of the
// persistent scene, so that the worlds live exactly as long as the World's objects do and go
// away with them. Private to the physics module.

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/world.hpp"

namespace engine {
class PhysicsWorld2D;
class PhysicsWorld3D;
}  // namespace engine

namespace engine::detail {

class PhysicsHost final : public Component {
 public:
  // The host of `world`, made on first use.
  static PhysicsHost& of(World& world);

  PhysicsHost();
  ~PhysicsHost() override;

  PhysicsWorld2D& world2d();
  PhysicsWorld3D& world3d();

 private:
  std::unique_ptr<PhysicsWorld2D> world2d_;
  std::unique_ptr<PhysicsWorld3D> world3d_;
};

}  // namespace engine::detail
