/*
 * Enters the component in its World's 2D physics world while it is enabled, and turns Box2D's
 * radians into degrees for callers. The motor setters write the plain fields first and then push
 * them to a live joint, so a value set earlier is kept.
 */
#include "engine/physics/hinge_joint2d.hpp"

#include "engine/physics/box2d/world2d.hpp"

namespace engine {

HingeJoint2D::~HingeJoint2D() {
  if (world2d_) world2d_->removeJoint(*this);
}

void HingeJoint2D::onEnable() {
  if (world().tearingDown()) return;
  PhysicsWorld2D::of(world()).impl().addJoint(*this);
}

void HingeJoint2D::onDisable() {
  if (world2d_) world2d_->removeJoint(*this);
}

float HingeJoint2D::jointAngle() const {
  // state_ can exist before its Box2D joint does, so both are tested; 1.5708 rad reads as 90.
  return state_ && state_->joint ? state_->joint->GetJointAngle() * kRadToDeg : 0.0f;
}

float HingeJoint2D::jointSpeed() const {
  return state_ && state_->joint ? state_->joint->GetJointSpeed() * kRadToDeg : 0.0f;
}

void HingeJoint2D::setMotor(JointMotor2D m) {
  motor = m;
  if (state_) world2d_->applyJointSettings(*state_);
}

void HingeJoint2D::setMotorSpeed(float degreesPerSecond) {
  motor.motorSpeed = degreesPerSecond;
  if (state_) world2d_->applyJointSettings(*state_);
}

void HingeJoint2D::setUseMotor(bool on) {
  useMotor = on;
  if (state_) world2d_->applyJointSettings(*state_);
}

}  // namespace engine
