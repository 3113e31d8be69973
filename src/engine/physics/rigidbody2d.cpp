/*
 * Connects the component to its Box2D body, converting between units and metres and between
 * degrees and radians. The body is made only at a physics step, so most methods have two paths:
 * with a body they act on it, and without one they use held values or the transform. Pose setters
 * write the transform as well as the body, so that the two agree.
 */
#include "engine/physics/rigidbody2d.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/box2d/world2d.hpp"

namespace engine {

using detail::fromB2;
using detail::kPpm;
using detail::toB2;

Rigidbody2D::~Rigidbody2D() {
  // A set world2d_ means the component is still registered; removing it here keeps the world from
  // holding a pointer to a destroyed component.
  if (world2d_) world2d_->removeBody(*this);
}

void Rigidbody2D::onEnable() {
  if (world().tearingDown()) return;
  PhysicsWorld2D::of(world()).impl().addBody(*this);
}

void Rigidbody2D::onDisable() {
  if (world2d_) world2d_->removeBody(*this);
}

// Callers with a single number pass 0 as y, which always passes the test.
bool Rigidbody2D::checkFinite(float x, float y, const char* what) const {
  if (std::isfinite(x) && std::isfinite(y)) return true;
  Log::error("\"" + gameObject()->path() + "\": Engine.Rigidbody2D." + what + " needs finite numbers; ignored");
  return false;
}

Vector2 Rigidbody2D::velocity() const {
  if (state_ && state_->body) return fromB2(state_->body->GetLinearVelocity());
  return velocity_;
}

void Rigidbody2D::setVelocity(Vector2 v) {
  if (!checkFinite(v.x, v.y, "setVelocity")) return;
  // The limit is 2 × 32 × 60 = 3840 units/s. The velocity is still passed on unchanged, and the
  // flag limits the warning to once per component.
  if (v.length() > PhysicsWorld2D::kMaxSpeed && !warnedSpeed_) {
    Log::warning("\"" + gameObject()->path() + "\": a velocity of " + std::to_string(v.length()) +
                 " units/s is above the " + std::to_string(PhysicsWorld2D::kMaxSpeed) +
                 " units/s that one physics step can move; the body will move slower");
    warnedSpeed_ = true;
  }
  // velocity_ is only the value held for a body not yet made; once there is one, Box2D has the
  // current velocity and velocity_ is not updated.
  if (state_ && state_->body) state_->body->SetLinearVelocity(toB2(v));
  else velocity_ = v;
}

float Rigidbody2D::angularVelocity() const {
  if (state_ && state_->body) return state_->body->GetAngularVelocity() * kRadToDeg;
  return angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
  if (!checkFinite(degreesPerSecond, 0, "setAngularVelocity")) return;
  if (fixedRotation) degreesPerSecond = 0;  // Box2D would still turn the body by it
  if (state_ && state_->body) state_->body->SetAngularVelocity(degreesPerSecond * kDegToRad);
  else angularVelocity_ = degreesPerSecond;
}

void Rigidbody2D::addForce(Vector2 force, ForceMode2D mode) {
  if (!checkFinite(force.x, force.y, "addForce")) return;
  if (bodyType != RigidbodyType2D::Dynamic) return;
  if (state_ && state_->body) {
    // bodyType is a plain field that game code may change ahead of the Box2D body, so both have to
    // be dynamic.
    if (state_->body->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Force) {
      state_->forceSum += force.length();  // for the step's choice of swept collision
      state_->body->ApplyForceToCenter(toB2(force), true);
    } else {
      state_->body->ApplyLinearImpulseToCenter(toB2(force), true);
    }
  } else if (mode == ForceMode2D::Force) {
    // Calls made before the body exists add up: (1, 0) and (2, 0) leave (3, 0) pending.
    pendingForce_ += force;
  } else {
    pendingImpulse_ += force;
  }
}

void Rigidbody2D::addTorque(float torque, ForceMode2D mode) {
  if (!checkFinite(torque, 0, "addTorque")) return;
  if (bodyType != RigidbodyType2D::Dynamic) return;
  // Torque contains length squared, so the unit scale is divided out twice: at 32 units per metre,
  // 1024 becomes 1.
  constexpr float kPpm2 = kPpm * kPpm;
  if (state_ && state_->body) {
    if (state_->body->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Force) {
      // Magnitudes are summed so that opposite torques do not cancel: 5 and -5 give 10.
      state_->torqueSum += std::fabs(torque);
      state_->body->ApplyTorque(torque / kPpm2, true);
    } else {
      state_->body->ApplyAngularImpulse(torque / kPpm2, true);
    }
  } else if (mode == ForceMode2D::Force) {
    pendingTorque_ += torque;
  } else {
    pendingAngularImpulse_ += torque;
  }
}

void Rigidbody2D::setKinematic(bool kinematic) {
  setBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

namespace {
// Applies changed settings now rather than at the next step.
void applyNow(detail::World2D* w, detail::Body2D* b) {
  // Without a Box2D body there is nothing to update yet; the caller has already stored the new
  // value in its field.
  if (!w || !b || !b->body) return;
  w->syncSettings(*b);
  // Tested after the sync, so that a flag raised there is handled in the same call.
  if (b->massDirty) w->applyMass(*b);
}
}  // namespace

void Rigidbody2D::setBodyType(RigidbodyType2D type) {
  bodyType = type;
  applyNow(world2d_, state_);
}

void Rigidbody2D::setGravityScale(float scale) {
  gravityScale = scale;
  applyNow(world2d_, state_);
}

void Rigidbody2D::setFixedRotation(bool fixed) {
  fixedRotation = fixed;
  applyNow(world2d_, state_);
}

void Rigidbody2D::setMass(float newMass) {
  mass = newMass;
  applyNow(world2d_, state_);
}

Vector2 Rigidbody2D::position() const {
  if (state_ && state_->body) return fromB2(state_->body->GetPosition());
  return transform().position().xy();
}

float Rigidbody2D::rotation() const {
  if (state_ && state_->body) return state_->body->GetAngle() * kRadToDeg;
  // Takes the angle from where the turned x axis points, so the result lies within -180 … 180: a
  // transform turned by 270 reads as -90. A simulated body's angle is not wrapped like this.
  Vector3 x = transform().rotation() * Vector3{1, 0, 0};
  return std::atan2(x.y, x.x) * kRadToDeg;
}

void Rigidbody2D::setPosition(Vector2 p) {
  if (!checkFinite(p.x, p.y, "setPosition")) return;
  Transform& t = transform();
  // The 2D body has no depth, so the object's own z is carried over.
  t.setPosition({p.x, p.y, t.position().z});
  if (state_ && state_->body) world2d_->teleport(*state_, p, state_->body->GetAngle() * kRadToDeg);
}

void Rigidbody2D::setRotation(float degrees) {
  if (!checkFinite(degrees, 0, "setRotation")) return;
  transform().setRotation(Quaternion::angleAxis(degrees, {0, 0, 1}));
  if (state_ && state_->body) {
    float now = state_->body->GetAngle() * kRadToDeg;
    // Takes the shortest way from the current angle and so keeps whole turns: from 350 to 10,
    // remainder(-340, 360) is 20 and the body goes to 370, not back to 10.
    world2d_->teleport(*state_, position(), now + std::remainder(degrees - now, 360.0f));
  }
}

void Rigidbody2D::rotateAround(Vector2 point, float degrees) {
  if (!checkFinite(point.x, point.y, "rotateAround") || !checkFinite(degrees, 0, "rotateAround")) return;
  Vector2 d = position() - point;
  float r = degrees * kDegToRad;
  // The offset from the point is turned counter-clockwise: a body at (14, 0) turned 90 degrees
  // about (10, 0) has d = (4, 0) and lands at (10, 4).
  Vector2 p = point + Vector2{d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r)};
  // Not wrapped, so 350 turned by 20 gives the body 370.
  float angle = rotation() + degrees;
  Transform& t = transform();
  t.setPosition({p.x, p.y, t.position().z});
  t.setRotation(Quaternion::angleAxis(angle, {0, 0, 1}));
  if (state_ && state_->body) world2d_->teleport(*state_, p, angle);
}

bool Rigidbody2D::isAwake() const { return state_ && state_->body && state_->body->IsAwake(); }

void Rigidbody2D::wakeUp() {
  if (state_ && state_->body) state_->body->SetAwake(true);
}

}  // namespace engine
