/*
 * Gives game code a view of the Box2D world in world units and forwards the frame loop's fixed
 * step to it. Settings are checked before they are stored, so a refused call leaves gravity and
 * masks as they were.
 */
#include "engine/physics/physics2d.hpp"

#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/physics/layer_masks.hpp"
#include "engine/physics/box2d/world2d.hpp"
#include "engine/physics/physics_host.hpp"

namespace engine {

PhysicsWorld2D& PhysicsWorld2D::of(World& world) {
  if (auto* p = world.service<PhysicsWorld2D>()) return *p;
  // Making the world also registers it as a service, so later calls return from the line above.
  return detail::PhysicsHost::of(world).world2d();
}

PhysicsWorld2D::PhysicsWorld2D(World& world) : impl_(std::make_unique<detail::World2D>(world)) {}
PhysicsWorld2D::~PhysicsWorld2D() = default;

Vector2 PhysicsWorld2D::gravity() const { return detail::fromB2(impl_->b2.GetGravity()); }

void PhysicsWorld2D::setGravity(Vector2 g) {
  if (!std::isfinite(g.x) || !std::isfinite(g.y)) {
    Log::error("physics: gravity must be finite; it stays as it was");
    return;
  }
  impl_->b2.SetGravity(detail::toB2(g));
  // Sleeping bodies would not notice.
  for (b2Body* b = impl_->b2.GetBodyList(); b; b = b->GetNext())
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

bool PhysicsWorld2D::layersCollide(int a, int b) const {
  return detail::layersCollide(impl_->layerMasks, a, b);
}

void PhysicsWorld2D::setLayersCollide(int a, int b, bool collide) {
  // A refused pair changed no mask, so there is nothing to refilter.
  if (!detail::setLayersCollide(impl_->layerMasks, a, b, collide)) return;
  impl_->refilterAll();
}

// One Box2D body is left out of the count: 5 in b2 give 4.
std::size_t PhysicsWorld2D::bodyCount() const { return static_cast<std::size_t>(impl_->b2.GetBodyCount()) - 1; }
std::size_t PhysicsWorld2D::touchingPairCount() const { return impl_->touching.size(); }
std::uint64_t PhysicsWorld2D::stepCount() const { return impl_->steps; }

void PhysicsWorld2D::fixedStep(World&, float dt) { impl_->step(dt); }

}  // namespace engine
