#include "engine/physics/collider2d.hpp"

#include "engine/physics/box2d/world2d.hpp"

namespace engine {

Collider2D::~Collider2D() {
  // Only reached with a state when it was never disabled; too late for notices here.
  if (world2d_) world2d_->removeCollider(*this, false);
}

void Collider2D::onEnable() {
  if (world().tearingDown()) return;
  PhysicsWorld2D::of(world()).impl().addCollider(*this);
}

void Collider2D::onDisable() {
  if (world2d_) world2d_->removeCollider(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  return state_ && state_->host ? state_->host->owner : nullptr;
}

bool Collider2D::isTouching(const Collider2D& other) const {
  return state_ && other.state_ && world2d_ == other.world2d_ && world2d_->areTouching(*state_, *other.state_);
}

}  // namespace engine
