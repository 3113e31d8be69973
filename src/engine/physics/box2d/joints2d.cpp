// Hinges: made once both bodies are in the world, made again when one comes back.

#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/physics/box2d/world2d.hpp"

namespace engine::detail {
namespace {

std::string where(const Component& c) { return "\"" + c.gameObject()->path() + "\""; }
bool finiteAtLeast(float v, float min) { return std::isfinite(v) && v >= min; }

}  // namespace

// Brings one Box2D joint in line with its component, and can be called repeatedly: it drops a
// joint whose bodies changed, passes on changed settings, or builds a missing joint once its
// bodies are ready.
void World2D::syncJoint(Joint2D& j) {
  HingeJoint2D& h = *j.owner;
  Rigidbody2D* own = h.gameObject()->getComponent<Rigidbody2D>();
  Body2D* b = own && own->world2d_ == this ? own->state_ : nullptr;
  // An unset reference hinges the object to the world. A set one whose body is not available makes
  // the hinge wait instead of pinning it to the world.
  bool toWorld = h.connectedBody.id().isNull();
  Rigidbody2D* other = h.connectedBody.get();
  Body2D* a = other && other->world2d_ == this ? other->state_ : nullptr;
  if (j.joint && (j.bodyB != b || j.bodyA != a)) dropJoint(j);
  if (j.joint) {
    if (h.useMotor != j.useMotor || h.useLimits != j.useLimits || !(h.motor == j.motor) || !(h.limits == j.limits))
      applyJointSettings(j);
    return;
  }
  if (!b || !b->body) {
    if (!own && !j.reported) {
      Log::error(where(h) + ": Engine.HingeJoint2D needs an Engine.Rigidbody2D on its object; it holds nothing");
      j.reported = true;
    }
    return;
  }
  if (!toWorld && (!a || !a->body)) return;  // waits until the connected body is in the world
  // b is not null here, so a world hinge, whose a is null, never matches.
  if (a == b) {
    if (!j.reported) Log::error(where(h) + ": Engine.HingeJoint2D.connectedBody is its own body; it holds nothing");
    j.reported = true;
    return;
  }
  Vector3 anchorWorld = h.transform().transformPoint({h.anchor.x, h.anchor.y, 0});
  b2Vec2 anchor = toB2({anchorWorld.x, anchorWorld.y});
  b2RevoluteJointDef def;
  def.bodyA = a ? a->body : ground;
  def.bodyB = b->body;
  def.localAnchorB = b->body->GetLocalPoint(anchor);
  if (h.autoConfigureConnectedAnchor) {
    def.localAnchorA = def.bodyA->GetLocalPoint(anchor);
    // The computed anchor is written back to the component, in the other body's local space or,
    // without one, in world coordinates.
    h.connectedAnchor = other ? other->transform().inverseTransformPoint(anchorWorld).xy() : anchorWorld.xy();
  } else if (other) {
    Vector3 w = other->transform().transformPoint({h.connectedAnchor.x, h.connectedAnchor.y, 0});
    def.localAnchorA = a->body->GetLocalPoint(toB2({w.x, w.y}));
  } else {
    def.localAnchorA = toB2(h.connectedAnchor);
  }
  // Makes the present pose angle 0, from which the limits count. With A at 10° and B at 30° the
  // reference is 20°, so limits of -45 and 45 allow 45° either way from here.
  def.referenceAngle = def.bodyB->GetAngle() - def.bodyA->GetAngle();
  def.collideConnected = h.enableCollision;
  j.joint = static_cast<b2RevoluteJoint*>(b2.CreateJoint(&def));
  j.bodyA = a;
  j.bodyB = b;
  h.joined_ = true;
  applyJointSettings(j);
}

void World2D::applyJointSettings(Joint2D& j) {
  HingeJoint2D& h = *j.owner;
  // Copied even when the values are bad, so syncJoint() does not apply them again until they
  // change.
  j.useMotor = h.useMotor;
  j.useLimits = h.useLimits;
  j.motor = h.motor;
  j.limits = h.limits;
  if (!j.joint) return;
  float speed = std::isfinite(h.motor.motorSpeed) ? h.motor.motorSpeed : 0.0f;
  float torque = finiteAtLeast(h.motor.maxMotorTorque, 0) ? h.motor.maxMotorTorque : 0.0f;
  float lo = h.limits.min, hi = h.limits.max;
  bool limitsOk = std::isfinite(lo) && std::isfinite(hi) && lo <= hi;
  if ((speed != h.motor.motorSpeed || torque != h.motor.maxMotorTorque || !limitsOk) && !j.reported) {
    Log::error(where(h) + ": Engine.HingeJoint2D: the motor needs a finite speed and a torque of at least 0, "
               "the limits finite values with min ≤ max; the bad values are not used");
    j.reported = true;
  }
  j.joint->EnableMotor(h.useMotor);
  j.joint->SetMotorSpeed(speed * kDegToRad);
  // Torque contains length squared, hence the pixel scale is divided out twice.
  j.joint->SetMaxMotorTorque(torque / (kPpm * kPpm));
  j.joint->EnableLimit(h.useLimits && limitsOk);
  // Box2D asserts that the lower limit is not above the upper, so bad limits are never handed
  // over.
  if (limitsOk) j.joint->SetLimits(lo * kDegToRad, hi * kDegToRad);
  // A sleeping body is not simulated and would not react to the new settings.
  j.joint->GetBodyA()->SetAwake(true);
  j.joint->GetBodyB()->SetAwake(true);
}

void World2D::dropJoint(Joint2D& j) {
  if (!j.joint) return;
  b2.DestroyJoint(j.joint);
  j.joint = nullptr;
  j.bodyA = j.bodyB = nullptr;
  j.owner->joined_ = false;
}

// Box2D destroys a body's joints along with it, so this has to run before the body goes, or the
// stored joint pointers would dangle.
void World2D::dropJointsOf(const Body2D& b) {
  for (auto& j : joints)
    if (j->joint && (j->bodyA == &b || j->bodyB == &b)) dropJoint(*j);
}

}  // namespace engine::detail
