/*
 * Puts the 3D physics world behind an interface of world units and forwards the frame loop's fixed
 * step to it. Gravity is handed on at once, while a changed layer rule reaches existing bodies
 * only through their dirty flags.
 */
#include "engine/physics/physics3d.hpp"

#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/physics/layer_masks.hpp"
#include "engine/physics/bullet/world3d.hpp"
#include "engine/physics/physics_host.hpp"

namespace engine {

PhysicsWorld3D& PhysicsWorld3D::of(World& world) {
  if (auto* p = world.service<PhysicsWorld3D>()) return *p;
  return detail::PhysicsHost::of(world).world3d();
}

PhysicsWorld3D::PhysicsWorld3D(World& world) : impl_(std::make_unique<detail::World3D>(world)) {}
PhysicsWorld3D::~PhysicsWorld3D() = default;

Vector3 PhysicsWorld3D::gravity() const { return impl_->gravity; }

void PhysicsWorld3D::setGravity(Vector3 g) {
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
    Log::error("physics: gravity must be finite; it stays as it was");
    return;
  }
  impl_->setGravity(g);
}

bool PhysicsWorld3D::layersCollide(int a, int b) const {
  return detail::layersCollide(impl_->layerMasks, a, b);
}

void PhysicsWorld3D::setLayersCollide(int a, int b, bool collide) {
  // A refused pair returns before any body is marked, which avoids remaking them all for nothing.
  if (!detail::setLayersCollide(impl_->layerMasks, a, b, collide)) return;
  // Pairs already found by the broadphase are checked again when their bodies are made anew.
  for (auto& body : impl_->bodies) body->dirty = true;
  // A collider without a Rigidbody3D has its own body in lone, so the loop over bodies does not
  // reach it.
  for (auto& c : impl_->colliders)
    if (c->lone) c->lone->dirty = true;
}

std::size_t PhysicsWorld3D::bodyCount() const {
  return static_cast<std::size_t>(impl_->dynamics.getNumCollisionObjects());
}
std::uint64_t PhysicsWorld3D::stepCount() const { return impl_->steps; }

void PhysicsWorld3D::fixedStep(World&, float dt) { impl_->step(dt); }

}  // namespace engine
