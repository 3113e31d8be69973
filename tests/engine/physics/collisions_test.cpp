// Collision notices and what they carry.

#include <gtest/gtest.h>

#include "physics_fixture.hpp"

namespace {

using engine::Vector2;
using physics_test::PhysicsFixture;

class CollisionTest : public PhysicsFixture {};

TEST_F(CollisionTest, ABoxLandingOnTheFloorGivesEnterStayExitWithContactData) {
  auto* floor = box("Floor", {0, -100}, {400, 20}, "Ground", false);
  auto* crate = box("Crate", {0, 0}, {32, 32}, "Ball", false);
  crate->addComponent<engine::Rigidbody2D>();  // dynamic, falls under the default gravity
  step(120);

  const auto& mine = rec(crate);
  ASSERT_EQ(mine.count("collision enter"), 1);
  EXPECT_EQ(mine.count("collision exit"), 0);
  EXPECT_EQ(mine.count("trigger enter"), 0);
  EXPECT_GT(mine.count("collision stay"), 30);
  EXPECT_EQ(mine.entries.front().tag, "Ground");
  EXPECT_EQ(rec(floor).count("collision enter"), 1);
  EXPECT_EQ(rec(floor).entries.front().tag, "Ball");
  // Resting on the floor's top (y = -90): the crate's centre 16 above it, give or take Box2D's skin.
  EXPECT_NEAR(crate->transform().position().y, -74, 0.5f);
  // At rest it sleeps, and its contact goes on giving stays.
  EXPECT_FALSE(crate->getComponent<engine::Rigidbody2D>()->isAwake());
  int stays = mine.count("collision stay");
  step(5);
  EXPECT_EQ(mine.count("collision stay"), stays + 5);

  // What the crate's enter carried, seen from the crate.
  engine::Collision2D seen;
  struct Keep : engine::Component {
    engine::Collision2D* out;
    bool done = false;
    void onCollisionEnter2D(engine::Collision2D& c) override {
      if (!done) *out = c;
      done = true;
    }
  };
  auto* second = box("Second", {100, -40}, {16, 16}, "Ball", false);
  second->addComponent<engine::Rigidbody2D>();
  second->addComponent<Keep>()->out = &seen;
  step(90);
  ASSERT_NE(seen.gameObject, nullptr);
  EXPECT_EQ(seen.tag(), "Ground");
  EXPECT_EQ(seen.collider, floor->getComponent<engine::Collider2D>());
  EXPECT_EQ(seen.otherCollider, second->getComponent<engine::Collider2D>());
  EXPECT_EQ(seen.rigidbody, nullptr);  // the floor is a lone static collider
  EXPECT_EQ(seen.otherRigidbody, second->getComponent<engine::Rigidbody2D>());
  EXPECT_NEAR(seen.normal.x, 0, 1e-4f);
  EXPECT_NEAR(seen.normal.y, -1, 1e-4f);  // from the crate towards the floor
  // Falling 42 units under 313.92 units/s² is about 162 units/s at impact; the floor stands still.
  EXPECT_NEAR(seen.relativeVelocity.y, std::sqrt(2 * 313.92f * 42), 15.0f);
  ASSERT_EQ(seen.contactCount, 2);
  for (const auto& p : seen.contacts()) {
    EXPECT_NEAR(p.point.y, -90, 1.0f);
    EXPECT_LE(std::fabs(p.point.x - 100), 8.5f);
  }

  // Lifted off: the exit, without contact points.
  crate->transform().setPosition({0, 100, 0});
  step(2);
  EXPECT_EQ(mine.count("collision exit"), 1);
  EXPECT_EQ(rec(crate).lastCollision.contactCount, 0);
  EXPECT_EQ(rec(floor).count("collision exit"), 1);
}

TEST_F(CollisionTest, TheWalkerPushesTheSofaAndBothHearTheContact) {
  auto* player = walker("Player", {-40, 0});
  auto* sofa = box("Sofa", {0, 0}, {32, 32}, "Sofa", false);
  auto* rb = sofa->addComponent<engine::Rigidbody2D>();
  rb->gravityScale = 0;
  rb->mass = 4;
  rb->linearDrag = 5;
  player->getComponent<physics_test::Walker>()->velocity = {60, 0};
  step(120);
  EXPECT_EQ(rec(player).count("collision enter"), 1);
  EXPECT_EQ(rec(sofa).count("collision enter"), 1);
  EXPECT_GT(rec(sofa).count("collision stay"), 60);
  EXPECT_EQ(rec(player).lastCollision.rigidbody, rb);
  EXPECT_GT(sofa->transform().position().x, 40);
  EXPECT_GT(rb->velocity().x, 20);
}

TEST_F(CollisionTest, BecomingATriggerInContactEndsTheCollisionAndStartsATrigger) {
  auto* player = walker("Player", {-20, 0});
  auto* block = box("Block", {0, 0}, {16, 16}, "Wall", false);
  player->getComponent<physics_test::Walker>()->velocity = {60, 0};
  step(30);
  ASSERT_EQ(rec(player).count("collision enter"), 1);
  block->getComponent<engine::BoxCollider2D>()->isTrigger = true;  // a plain field write
  step(2);
  EXPECT_EQ(rec(player).count("collision exit"), 1);
  EXPECT_EQ(rec(player).count("trigger enter"), 1);
  EXPECT_TRUE(player->getComponent<engine::Collider2D>()->isTouching(*block->getComponent<engine::Collider2D>()));
}

}  // namespace
