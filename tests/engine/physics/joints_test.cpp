// Hinge joints with motors and limits, as the crane's arms use them.

#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.hpp"

namespace {

using engine::HingeJoint2D;
using engine::Rigidbody2D;
using engine::RigidbodyType2D;
using engine::Vector2;
using physics_test::PhysicsFixture;

class JointTest : public PhysicsFixture {
 protected:
  // An arm 64 long, 8 thick, hinged at its left end.
  engine::GameObject* arm(const std::string& name, Vector2 centre) {
    auto* o = world().createObject(name);
    o->transform().setPosition({centre.x, centre.y, 0});
    auto* rb = o->addComponent<Rigidbody2D>();
    rb->gravityScale = 0;
    rb->angularDrag = 0;
    o->addComponent<engine::BoxCollider2D>()->size = {64, 8};
    auto* j = o->addComponent<HingeJoint2D>();
    j->anchor = {-32, 0};
    return o;
  }
  static HingeJoint2D& hinge(engine::GameObject* o) { return *o->getComponent<HingeJoint2D>(); }
};

TEST_F(JointTest, AMotorisedHingeTurnsAtItsSpeed) {
  struct Case {
    float speed, torque, angleAfterOneSecond;
  };
  const Case cases[] = {
      {90, 1e6f, 90}, {-45, 1e6f, -45}, {180, 1e6f, 180}, {-100, 1e6f, -100},
      {90, 0, 0},  // no torque: the motor cannot turn it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.speed) + " at " + std::to_string(c.torque));
    auto* o = arm("Arm", {32, 0});
    hinge(o).useMotor = true;
    hinge(o).motor = {c.speed, c.torque};
    step(1);  // the joint is made at this step and turns from it on
    EXPECT_TRUE(hinge(o).isConnected());
    step(59);
    EXPECT_NEAR(hinge(o).jointAngle(), c.angleAfterOneSecond, 0.5f);
    if (c.torque > 0) {
      EXPECT_NEAR(hinge(o).jointSpeed(), c.speed, 0.5f);
    }
    // The transform turns with it, and the hinge point stays where it was.
    EXPECT_NEAR(std::remainder(o->transform().eulerAngles().z - c.angleAfterOneSecond, 360.0f), 0, 0.5f);
    engine::Vector3 end = o->transform().transformPoint({-32, 0, 0});
    EXPECT_NEAR(end.x, 0, 0.1f);
    EXPECT_NEAR(end.y, 0, 0.1f);
    world().destroy(o);
    step(1);
  }
}

TEST_F(JointTest, ArmsFollowTheirClawAndCloseAgainstTheirLimits) {
  // The crane's claw: a kinematic body moved by velocity, with an arm hinged under it on each side.
  auto* claw = box("Claw", {0, 0}, {32, 16}, "Claw", false);
  auto* clawBody = claw->addComponent<Rigidbody2D>();
  clawBody->bodyType = RigidbodyType2D::Kinematic;
  auto* left = arm("LeftArm", {-16 - 32, 0});
  left->setParent(claw);  // as content nests them
  hinge(left).anchor = {32, 0};
  hinge(left).connectedBody = clawBody;
  hinge(left).useMotor = true;
  hinge(left).motor = {-100, 1e6f};
  hinge(left).useLimits = true;
  hinge(left).limits = {-30, 30};
  step(1);
  ASSERT_TRUE(hinge(left).isConnected());
  // The connected anchor was worked out on the claw: the claw's left edge.
  EXPECT_NEAR(hinge(left).connectedAnchor.x, -16, 1e-3f);
  EXPECT_NEAR(hinge(left).connectedAnchor.y, 0, 1e-3f);

  for (int i = 0; i < 60; ++i) {
    clawBody->setVelocity({0, -100});
    body(left).setVelocity({0, -100});
    step(1);
  }
  EXPECT_NEAR(clawBody->position().y, -100, 0.01f);
  EXPECT_NEAR(hinge(left).jointAngle(), -30, 0.5f);  // stopped by the limit
  engine::Vector3 hingeOnArm = left->transform().transformPoint({32, 0, 0});
  engine::Vector3 hingeOnClaw = claw->transform().transformPoint({-16, 0, 0});
  EXPECT_NEAR(hingeOnArm.x, hingeOnClaw.x, 0.2f);
  EXPECT_NEAR(hingeOnArm.y, hingeOnClaw.y, 0.2f);

  // Opening: a motor speed written as a plain field is taken at the next step.
  hinge(left).motor.motorSpeed = 100;
  step(60);
  EXPECT_NEAR(hinge(left).jointAngle(), 30, 0.5f);

  // Without the claw in the world the joint lets go; it is made again when the claw comes back.
  clawBody->setEnabled(false);
  EXPECT_FALSE(hinge(left).isConnected());
  step(1);
  EXPECT_FALSE(hinge(left).isConnected());
  clawBody->setEnabled(true);
  step(1);
  EXPECT_TRUE(hinge(left).isConnected());
  // Measured from where it was made again, and turned by one step of the motor since.
  EXPECT_NEAR(hinge(left).jointAngle(), 100 / 60.0f, 0.2f);
}

TEST_F(JointTest, JointsThatCannotHoldAnythingSaySo) {
  auto* loose = world().createObject("Loose");
  loose->addComponent<HingeJoint2D>();
  auto* self = arm("Self", {0, 0});
  hinge(self).connectedBody = &body(self);
  auto* badLimits = arm("BadLimits", {0, 100});
  hinge(badLimits).useLimits = true;
  hinge(badLimits).limits = {40, -40};
  step(5);
  EXPECT_EQ(logged(engine::LogLevel::Error, "\"Loose\": Engine.HingeJoint2D needs an Engine.Rigidbody2D"), 1u);
  EXPECT_EQ(logged(engine::LogLevel::Error, "\"Self\": Engine.HingeJoint2D.connectedBody is its own body"), 1u);
  EXPECT_EQ(logged(engine::LogLevel::Error, "\"BadLimits\": Engine.HingeJoint2D: the motor needs"), 1u);
  EXPECT_FALSE(hinge(self).isConnected());
  EXPECT_TRUE(hinge(badLimits).isConnected());  // it holds, without the limits
}

}  // namespace
