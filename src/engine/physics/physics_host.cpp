#include "engine/physics/physics_host.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/collider3d.hpp"
#include "engine/physics/hinge_joint2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/physics3d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/physics/rigidbody3d.hpp"

template <>
struct engine::EnumNames<engine::RigidbodyType2D> {
  static constexpr std::array<const char*, 3> names{"Dynamic", "Kinematic", "Static"};
};

// Every physics component is registered here rather than in its own file: each of them reaches
// this file (through PhysicsHost::of), so a program that uses any one of them has all of them
// for its scenes, whether or not it links this library whole.
PAWPARADE_REGISTER_COMPONENT(engine::Rigidbody2D, "Engine.Rigidbody2D");
PAWPARADE_REGISTER_COMPONENT(engine::BoxCollider2D, "Engine.BoxCollider2D");
PAWPARADE_REGISTER_COMPONENT(engine::CircleCollider2D, "Engine.CircleCollider2D");
PAWPARADE_REGISTER_COMPONENT(engine::HingeJoint2D, "Engine.HingeJoint2D");
PAWPARADE_REGISTER_COMPONENT(engine::Rigidbody3D, "Engine.Rigidbody3D");
PAWPARADE_REGISTER_COMPONENT(engine::BoxCollider3D, "Engine.BoxCollider3D");
PAWPARADE_REGISTER_COMPONENT(engine::BowlCollider3D, "Engine.BowlCollider3D");

namespace engine::detail {

PhysicsHost& PhysicsHost::of(World& world) {
  if (auto* host = world.service<PhysicsHost>()) return *host;
  // Inactive, so that it is never updated, listed in dumps or found by path.
  GameObject* object = world.createObject("[Physics]");
  object->setActive(false);
  world.dontDestroyOnLoad(object);
  auto* host = object->addComponent<PhysicsHost>();
  world.setService<PhysicsHost>(host);
  return *host;
}

PhysicsHost::PhysicsHost() = default;

PhysicsHost::~PhysicsHost() {
  World& w = world();
  if (w.service<PhysicsHost>() == this) w.setService<PhysicsHost>(nullptr);
  if (world2d_) {
    w.removeSystem(world2d_.get());
    w.setService<PhysicsWorld2D>(nullptr);
  }
  if (world3d_) {
    w.removeSystem(world3d_.get());
    w.setService<PhysicsWorld3D>(nullptr);
  }
  // Bodies still in the worlds are let go without notices.
  world3d_.reset();
  world2d_.reset();
}

PhysicsWorld2D& PhysicsHost::world2d() {
  if (!world2d_) {
    world2d_.reset(new PhysicsWorld2D(world()));
    world().addSystem(world2d_.get());
    world().setService<PhysicsWorld2D>(world2d_.get());
  }
  return *world2d_;
}

PhysicsWorld3D& PhysicsHost::world3d() {
  if (!world3d_) {
    world3d_.reset(new PhysicsWorld3D(world()));
    world().addSystem(world3d_.get());
    world().setService<PhysicsWorld3D>(world3d_.get());
  }
  return *world3d_;
}

}  // namespace engine::detail
