/*
 * Passes velocity, spin and force calls on to a Bullet body that may not exist yet. Once state_
 * holds a body, reads and writes go to Bullet. Before that, the setters store into velocity_,
 * angularVelocity_, pendingForce_ and pendingImpulse_, and the getters answer from the stored
 * velocities or from the transform. onEnable registers the component with the physics world, while
 * onDisable and the destructor take it out through world3d_ if that is set.
 */
#include "engine/physics/rigidbody3d.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/bullet/world3d.hpp"

namespace engine {

using detail::fromBt;
using detail::toBt;

Rigidbody3D::~Rigidbody3D() {
  if (world3d_) world3d_->removeBody(*this);
}

void Rigidbody3D::onEnable() {
  if (world().tearingDown()) return;
  PhysicsWorld3D::of(world()).impl().addBody(*this);
}

void Rigidbody3D::onDisable() {
  if (world3d_) world3d_->removeBody(*this);
}

bool Rigidbody3D::checkFinite(Vector3 v, const char* what) const {
  if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return true;
  Log::error("\"" + gameObject()->path() + "\": Engine.Rigidbody3D." + what + " needs finite numbers; ignored");
  return false;
}

namespace {
// Null stands for two cases, which callers tell apart with a second test: without a body the value
// is stored, with a kinematic body it is dropped.
btRigidBody* moving(detail::Body3D* s) {
  return s && s->body && !s->kinematic ? s->body.get() : nullptr;
}
}  // namespace

Vector3 Rigidbody3D::velocity() const {
  if (state_ && state_->body) return fromBt(state_->body->getLinearVelocity());
  return velocity_;
}

void Rigidbody3D::setVelocity(Vector3 v) {
  if (!checkFinite(v, "setVelocity")) return;
  if (btRigidBody* b = moving(state_)) {
    b->setLinearVelocity(toBt(v));
    // Bullet does not simulate a sleeping body, so a new velocity needs the wake-up to show.
    b->activate(true);
  } else if (!state_ || !state_->body) {
    velocity_ = v;
  }
}

Vector3 Rigidbody3D::angularVelocity() const {
  if (state_ && state_->body) {
    const btVector3& w = state_->body->getAngularVelocity();
    return {w.x(), w.y(), w.z()};
  }
  return angularVelocity_;
}

void Rigidbody3D::setAngularVelocity(Vector3 w) {
  if (!checkFinite(w, "setAngularVelocity")) return;
  // Scaling keeps the axis: with a limit of 7, (0, 14, 0) is multiplied by 0.5 and becomes (0, 7,
  // 0). A negative or non-finite limit turns the cut off.
  if (std::isfinite(maxAngularVelocity) && maxAngularVelocity >= 0 && w.length() > maxAngularVelocity)
    w = w * (maxAngularVelocity / w.length());
  if (btRigidBody* b = moving(state_)) {
    b->setAngularVelocity({w.x, w.y, w.z});
    b->activate(true);
  } else if (!state_ || !state_->body) {
    angularVelocity_ = w;
  }
}

void Rigidbody3D::addForce(Vector3 force, ForceMode3D mode) {
  if (!checkFinite(force, "addForce")) return;
  if (isKinematic) return;
  // Before the body exists forces add up, where setVelocity replaces: two calls with (1, 0, 0)
  // leave (2, 0, 0).
  if (btRigidBody* b = moving(state_)) {
    if (mode == ForceMode3D::Force) b->applyCentralForce(toBt(force));
    else b->applyCentralImpulse(toBt(force));
    b->activate(true);
  } else if (!state_ || !state_->body) {
    (mode == ForceMode3D::Force ? pendingForce_ : pendingImpulse_) += force;
  }
}

void Rigidbody3D::setUseGravity(bool on) {
  useGravity = on;
  if (state_ && state_->body) {
    // Set before the call below, which is handed the state and not this component.
    state_->useGravity = on;
    world3d_->applyGravity(*state_);
  }
}

Vector3 Rigidbody3D::position() const {
  if (state_ && state_->body) return fromBt(state_->body->getWorldTransform().getOrigin());
  return transform().position();
}

Quaternion Rigidbody3D::rotation() const {
  if (state_ && state_->body) {
    btQuaternion q = state_->body->getWorldTransform().getRotation();
    return Quaternion{q.x(), q.y(), q.z(), q.w()}.normalized();
  }
  return transform().rotation();
}

bool Rigidbody3D::isSleeping() const {
  return state_ && state_->body && state_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody3D::wakeUp() {
  if (state_ && state_->body) state_->body->activate(true);
}

}  // namespace engine
