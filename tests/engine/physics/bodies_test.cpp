// 2D bodies: velocity, forces, the kinematic switch, gravity, and keeping bodies and transforms
// in step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "physics_fixture.hpp"

namespace {

using engine::RigidbodyType2D;
using engine::Vector2;
using physics_test::PhysicsFixture;

class BodyTest : public PhysicsFixture {};

TEST_F(BodyTest, VelocitySetEveryFrameMovesByVelocityTimesTime) {
  const Vector2 velocities[] = {{60, 0}, {0, -300}, {-250, 125}, {1000, 0}, {707, -707}};
  for (Vector2 v : velocities) {
    SCOPED_TRACE(std::to_string(v.x) + ", " + std::to_string(v.y));
    auto* o = walker("Walker", {10, 20});
    o->getComponent<physics_test::Walker>()->velocity = v;
    step(1);  // the first frame's step runs before the first update sets the velocity
    Vector2 start = body(o).position();
    step(60);
    Vector2 moved = body(o).position() - start;
    EXPECT_NEAR(moved.x, v.x, 1e-3f * std::fabs(v.x) + 1e-3f);
    EXPECT_NEAR(moved.y, v.y, 1e-3f * std::fabs(v.y) + 1e-3f);
    // The transform shows where the body is.
    EXPECT_NEAR(o->transform().position().x, body(o).position().x, 1e-3f);
    EXPECT_NEAR(o->transform().position().y, body(o).position().y, 1e-3f);
    world().destroy(o);
    step(1);
  }
}

TEST_F(BodyTest, AVelocityAboveWhatOneStepCanMoveIsReported) {
  auto* o = walker("Comet", {0, 0});
  body(o).setVelocity({5000, 0});
  EXPECT_EQ(logged(engine::LogLevel::Warning, "\"Comet\": a velocity of 5000"), 1u);
  step(60);
  EXPECT_NEAR(body(o).position().x, engine::PhysicsWorld2D::kMaxSpeed, 1.0f);
}

TEST_F(BodyTest, ForcesMoveDynamicBodiesOnly) {
  struct Case {
    RigidbodyType2D type;
    engine::ForceMode2D mode;
    Vector2 velocityAfterOneSecond;
  };
  // Mass 2: a force of (100, 0) for 60 steps gives 50 units/s; an impulse of (100, 0) gives 50 at once.
  const Case cases[] = {
      {RigidbodyType2D::Dynamic, engine::ForceMode2D::Force, {50, 0}},
      {RigidbodyType2D::Dynamic, engine::ForceMode2D::Impulse, {50, 0}},
      {RigidbodyType2D::Kinematic, engine::ForceMode2D::Force, {0, 0}},
      {RigidbodyType2D::Kinematic, engine::ForceMode2D::Impulse, {0, 0}},
      {RigidbodyType2D::Static, engine::ForceMode2D::Force, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type) * 10 + int(c.mode));
    auto* o = walker("Pushed", {0, 0});
    engine::Rigidbody2D& rb = body(o);
    rb.bodyType = c.type;
    rb.mass = 2;
    rb.gravityScale = 1;  // a kinematic body does not fall either
    if (c.mode == engine::ForceMode2D::Impulse) {
      rb.gravityScale = 0;
      rb.addForce({100, 0}, engine::ForceMode2D::Impulse);  // before the body is made: kept
      step(60);
    } else {
      rb.gravityScale = c.type == RigidbodyType2D::Dynamic ? 0.0f : 1.0f;
      for (int i = 0; i < 60; ++i) {
        rb.addForce({100, 0});
        step(1);
      }
    }
    EXPECT_NEAR(rb.velocity().x, c.velocityAfterOneSecond.x, 0.01f);
    EXPECT_NEAR(rb.velocity().y, c.velocityAfterOneSecond.y, 0.01f);
    if (c.type != RigidbodyType2D::Dynamic) {
      EXPECT_NEAR(rb.position().x, 0, 1e-4f);
      EXPECT_NEAR(rb.position().y, 0, 1e-4f);
    }
    world().destroy(o);
    step(1);
  }
}

TEST_F(BodyTest, GravityScaleAndTheKinematicSwitch) {
  struct Case {
    float gravityScale;
    float fallAfterOneSecond;  // semi-implicit Euler: g × dt² × n(n+1)/2
  };
  const float g = 313.92f;
  const Case cases[] = {{1, g * 61 / 120.0f}, {0, 0}, {0.5f, 0.5f * g * 61 / 120.0f}, {-1, -g * 61 / 120.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gravityScale);
    auto* o = walker("Faller", {0, 0});
    body(o).gravityScale = c.gravityScale;
    step(60);
    EXPECT_NEAR(-body(o).position().y, c.fallAfterOneSecond, 0.05f);
    world().destroy(o);
    step(1);
  }
  // Kinematic with zero velocity hangs still under gravity; dynamic again, it falls on.
  auto* fruit = walker("Fruit", {0, 0});
  body(fruit).gravityScale = 1;
  step(30);
  body(fruit).setKinematic(true);
  body(fruit).setVelocity({});
  float held = body(fruit).position().y;
  step(30);
  EXPECT_FLOAT_EQ(body(fruit).position().y, held);
  EXPECT_TRUE(body(fruit).isKinematic());
  body(fruit).bodyType = RigidbodyType2D::Dynamic;  // a plain field write, taken at the next step
  step(30);
  EXPECT_LT(body(fruit).position().y, held - 10);
}

TEST_F(BodyTest, MovesByGameCodeOrAParentReachTheBody) {
  auto* parent = world().createObject("Parent");
  auto* child = walker("Child", {0, 0});
  child->setParent(parent);
  child->transform().setLocalPosition({10, 0, 200});  // the field's depth is kept
  step(1);
  EXPECT_NEAR(body(child).position().x, 10, 1e-4f);

  child->transform().setPosition({50, 60, 200});  // game code
  step(1);
  EXPECT_NEAR(body(child).position().x, 50, 1e-3f);
  EXPECT_NEAR(body(child).position().y, 60, 1e-3f);

  parent->transform().setPosition({100, 0, 0});  // the parent
  parent->transform().setEulerAngles({0, 0, 90});
  step(1);
  EXPECT_NEAR(body(child).position().x, 100 - 60, 1e-3f);
  EXPECT_NEAR(body(child).position().y, 50, 1e-3f);

  // And back: the body's motion shows in the transform, z untouched, under the turned parent.
  child->getComponent<physics_test::Walker>()->velocity = {60, 0};
  step(61);
  EXPECT_NEAR(child->transform().position().x, 40 + 60, 1e-2f);
  EXPECT_NEAR(child->transform().position().y, 50, 1e-2f);
  EXPECT_NEAR(child->transform().position().z, 200, 1e-4f);
}

TEST_F(BodyTest, SpinShowsInTheTransformUnlessRotationIsFixed) {
  for (bool fixed : {false, true}) {
    SCOPED_TRACE(fixed);
    auto* o = walker("Spinner", {0, 0});
    body(o).fixedRotation = fixed;
    body(o).angularDrag = 0;
    body(o).setAngularVelocity(90);  // before the first step: kept for it
    step(60);
    float z = o->transform().eulerAngles().z;
    EXPECT_NEAR(z, fixed ? 0 : 90, 0.05f);
    EXPECT_NEAR(body(o).rotation(), fixed ? 0 : 90, 0.05f);
    world().destroy(o);
    step(1);
  }
}

TEST_F(BodyTest, ASlowTurnWhileMovingAddsUp) {
  // 0.03 degrees per second is less than a write-back's worth per step; it must still add up,
  // not be taken back from the transform while the position is written every step.
  auto* o = walker("Drifter", {0, 0});
  body(o).fixedRotation = false;
  body(o).angularDrag = 0;
  body(o).setAngularVelocity(0.03f);
  o->getComponent<physics_test::Walker>()->velocity = {30, 0};
  step(60 * 60);
  EXPECT_NEAR(body(o).rotation(), 0.03f * 60, 0.01f);
  EXPECT_NEAR(o->transform().eulerAngles().z, 0.03f * 60, 0.01f);
}

TEST_F(BodyTest, RotatingAboutAPointByBodyOrByTransform) {
  // Rigidbody2D::rotateAround.
  auto* o = walker("Bee", {64, 0});
  body(o).bodyType = RigidbodyType2D::Kinematic;
  step(1);
  body(o).rotateAround({0, 0}, 90);
  EXPECT_NEAR(body(o).position().x, 0, 1e-3f);
  EXPECT_NEAR(body(o).position().y, 64, 1e-3f);
  EXPECT_NEAR(body(o).rotation(), 90, 1e-3f);
  EXPECT_NEAR(o->transform().position().y, 64, 1e-3f);

  // The circling bees: a kinematic child turned about the player's position every frame.
  auto* ring = world().createObject("BeeRoot");
  ring->transform().setPosition({100, 100, 0});
  auto* bee = walker("RingBee", {164, 100});
  body(bee).bodyType = RigidbodyType2D::Kinematic;
  bee->setParent(ring);
  for (int i = 0; i < 60; ++i) {
    bee->transform().rotateAround({100, 100, 0}, {0, 0, 1}, 90.0f / 60);
    step(1);
  }
  EXPECT_NEAR(body(bee).position().x, 100, 1e-2f);
  EXPECT_NEAR(body(bee).position().y, 164, 1e-2f);
}

TEST_F(BodyTest, DisabledBodiesLeaveTheWorldAndComeBackAtRestWhereTheirTransformIs) {
  auto* o = walker("Sofa", {0, 0});
  step(1);
  const std::size_t withIt = physics().bodyCount();
  body(o).setVelocity({100, 0});
  step(10);
  o->setActive(false);
  EXPECT_FALSE(body(o).inWorld());
  EXPECT_EQ(physics().bodyCount(), withIt - 1);
  o->transform().setPosition({-500, 7, 0});
  step(5);
  o->setActive(true);
  step(1);
  EXPECT_EQ(physics().bodyCount(), withIt);
  EXPECT_NEAR(body(o).position().x, -500, 1e-3f);
  EXPECT_NEAR(body(o).position().y, 7, 1e-3f);
  EXPECT_NEAR(body(o).velocity().x, 0, 1e-4f);

  // The component alone, too: its collider stays, as a lone static one from the next step.
  body(o).setEnabled(false);
  EXPECT_EQ(o->getComponent<engine::Collider2D>()->attachedRigidbody(), nullptr);
  step(1);
  EXPECT_EQ(physics().bodyCount(), withIt);
  EXPECT_TRUE(o->getComponent<engine::Collider2D>()->inWorld());
  body(o).setEnabled(true);
  step(1);
  EXPECT_EQ(o->getComponent<engine::Collider2D>()->attachedRigidbody(), &body(o));
}

TEST_F(BodyTest, AColliderMovedUnderABodyJoinsIt) {
  auto* o = walker("Walker", {0, 0});
  auto* pad = box("Pad", {40, 0}, {8, 8});
  step(1);
  EXPECT_EQ(pad->getComponent<engine::Collider2D>()->attachedRigidbody(), nullptr);
  pad->setParent(o);
  step(1);
  EXPECT_EQ(pad->getComponent<engine::Collider2D>()->attachedRigidbody(), &body(o));
  o->getComponent<physics_test::Walker>()->velocity = {0, 60};
  step(61);
  EXPECT_NEAR(pad->transform().position().x, 40, 1e-3f);
  EXPECT_NEAR(pad->transform().position().y, 60, 1e-2f);
  pad->setParent(nullptr);
  step(1);
  EXPECT_EQ(pad->getComponent<engine::Collider2D>()->attachedRigidbody(), nullptr);
}

// Only bodies that were awake at some point of a step are read back, and a sleeping body is not
// pushed again until something moves it: the transform must still show where the body is.
TEST_F(BodyTest, ABodyComingToRestOrWokenAgainIsWhereItsTransformSays) {
  auto expectInStep = [](engine::GameObject* o) {
    // The write-back leaves out moves below a thousandth of a unit, to be added up later.
    EXPECT_NEAR(o->transform().position().x, body(o).position().x, 1.1e-3f);
    EXPECT_NEAR(o->transform().position().y, body(o).position().y, 1.1e-3f);
  };
  auto sleeper = [&](engine::Vector2 at) {
    auto* o = walker("Sleeper", at);
    body(o).linearDrag = 1;
    body(o).setVelocity({40, 0});  // slows down and falls asleep, still moving a little at the end
    step(600);
    EXPECT_FALSE(body(o).isAwake());
    expectInStep(o);
    return o;
  };
  struct Case {
    const char* what;
    std::function<void(engine::GameObject*)> wake;
    Vector2 move;  // at least this far, each way, from where it slept
  };
  const Case cases[] = {
      {"moved by its transform", [](engine::GameObject* o) { o->transform().setPosition({300, -20, 0}); }, {250, -20}},
      {"moved with its parent",
       [this](engine::GameObject* o) {
         auto* parent = world().createObject("Cart");
         o->setParent(parent);
         parent->transform().setPosition({0, 50, 0});
       },
       {0, 50}},
      {"given a velocity", [](engine::GameObject* o) { body(o).setVelocity({0, 30}); }, {0, 15}},
      {"pushed by a force", [](engine::GameObject* o) { body(o).addForce({0, 3000}); }, {0, 20}},
      {"hit by an impulse", [](engine::GameObject* o) { body(o).addForce({-30, 0}, engine::ForceMode2D::Impulse); }, {-15, 0}},
      {"bumped by a walker",
       [this](engine::GameObject* o) {
         Vector2 at = body(o).position();
         walker("Bumper", at - Vector2{40, 0})->getComponent<physics_test::Walker>()->velocity = {90, 0};
       },
       {5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* o = sleeper({0, 0});
    Vector2 slept = body(o).position();
    c.wake(o);
    float off = 0;  // the transform's largest lag behind the body, over every step
    for (int i = 0; i < 60; ++i) {
      step(1);
      Vector2 d = o->transform().position().xy() - body(o).position();
      off = std::max({off, std::fabs(d.x), std::fabs(d.y)});
    }
    EXPECT_LE(off, 1.1e-3f);
    Vector2 moved = body(o).position() - slept;
    EXPECT_GE(moved.x * (c.move.x < 0 ? -1 : 1), std::fabs(c.move.x));
    EXPECT_GE(moved.y * (c.move.y < 0 ? -1 : 1), std::fabs(c.move.y));
    expectInStep(o);
    for (const char* made : {"Sleeper", "Cart", "Bumper"})
      if (engine::GameObject* x = world().findObject(made)) world().destroy(x);
    step(1);
  }
}

TEST_F(BodyTest, BadValuesAreReportedAndLoseNothing) {
  auto* o = walker("Walker", {0, 0});
  body(o).setVelocity({30, 0});
  body(o).setVelocity({std::nanf(""), 0});
  body(o).addForce({0, INFINITY});
  body(o).setPosition({std::nanf(""), 1});
  EXPECT_EQ(logged(engine::LogLevel::Error, "\"Walker\": Engine.Rigidbody2D.setVelocity needs finite numbers"), 1u);
  EXPECT_EQ(logged(engine::LogLevel::Error, "Engine.Rigidbody2D.addForce"), 1u);
  EXPECT_EQ(logged(engine::LogLevel::Error, "Engine.Rigidbody2D.setPosition"), 1u);
  step(60);
  EXPECT_NEAR(body(o).position().x, 30, 1e-3f);

  // A box of no size, a circle scaled to nothing, a mass below zero: errors, no contacts, no crash.
  auto* flat = box("Flat", {30, 0}, {0, 16});
  auto* tiny = world().createObject("Tiny");
  tiny->transform().setLocalScale({0, 0, 1});
  tiny->addComponent<engine::CircleCollider2D>()->isTrigger = true;
  auto* inside = world().createObject("InsideOut");
  inside->addComponent<engine::CircleCollider2D>()->radius = -8;
  auto* heavy = walker("Heavy", {300, 0});
  body(heavy).mass = -1;
  step(3);
  EXPECT_EQ(logged(engine::LogLevel::Error, "\"InsideOut\": Engine.CircleCollider2D.radius: a circle needs a radius of "
                                            "at least 0.05 units (after the transform's scale), found -8"),
            1u);
  EXPECT_EQ(logged(engine::LogLevel::Error, "\"Flat\": Engine.BoxCollider2D.size"), 1u);
  EXPECT_EQ(logged(engine::LogLevel::Error, "\"Tiny\": Engine.CircleCollider2D.radius"), 1u);
  EXPECT_EQ(logged(engine::LogLevel::Error, "\"Heavy\": Engine.Rigidbody2D: mass must be above 0"), 1u);
  EXPECT_TRUE(rec(flat).entries.empty());
  // Fixed by the content at run time: it works from the next step.
  flat->getComponent<engine::BoxCollider2D>()->size = {16, 16};
  step(2);
  EXPECT_EQ(rec(flat).count("trigger enter"), 1);
  body(heavy).addForce({10, 0}, engine::ForceMode2D::Impulse);
  EXPECT_NEAR(body(heavy).velocity().x, 10, 1e-3f);  // mass 1 stands in
}

}  // namespace
