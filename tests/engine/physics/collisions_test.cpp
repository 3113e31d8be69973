// Collision notices and what they carry.

#include <gtest/gtest.h>

#include <functional>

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

// Bodies that nothing moves are left alone between steps; moving one by its transform, however
// that happens, must still put it where the transform now says. Each case makes a wall off the
// walker's path, lets it stand for a second, then brings it onto the path (a vertical bar at
// x = 0 from y = -32 to 32); the walker, at y = 20 heading right, must be stopped by it there.
TEST_F(CollisionTest, AWallThatStoodStillStopsWalkersWhereItsTransformPutsItNow) {
  struct Case {
    const char* what;
    std::function<engine::GameObject*()> make;  // the wall, off the path
    std::function<void(engine::GameObject*)> bring;           // onto the path
  };
  auto bar = [this](engine::Vector2 at, bool body, engine::RigidbodyType2D type) {
    auto* wall = box("Wall", at, {8, 64}, "Wall", false);
    if (body) wall->addComponent<engine::Rigidbody2D>()->bodyType = type;
    return wall;
  };
  auto under = [](engine::GameObject* parent, engine::GameObject* child) {
    child->setParent(parent, false);
    child->transform().setLocalPosition({});
    return child;
  };
  const Case cases[] = {
      {"a lone collider moved",
       [&] { return bar({0, 300}, false, engine::RigidbodyType2D::Static); },
       [](engine::GameObject* w) { w->transform().setPosition({0, 0, 0}); }},
      {"a static body moved",
       [&] { return bar({0, 300}, true, engine::RigidbodyType2D::Static); },
       [](engine::GameObject* w) { w->transform().setPosition({0, 0, 0}); }},
      {"a kinematic body moved",
       [&] { return bar({0, 300}, true, engine::RigidbodyType2D::Kinematic); },
       [](engine::GameObject* w) { w->transform().setPosition({0, 0, 0}); }},
      {"a static body turned upright",
       [&] {
         auto* w = bar({0, 0}, true, engine::RigidbodyType2D::Static);
         w->transform().setEulerAngles({0, 0, 90});  // lying down: the walker passes over it
         return w;
       },
       [](engine::GameObject* w) { w->transform().setEulerAngles({0, 0, 0}); }},
      {"a static body whose map moved (tile walls)",
       [&] {
         auto* map = world().createObject("Map");
         map->transform().setPosition({0, 300, 0});
         return under(map, bar({0, 0}, true, engine::RigidbodyType2D::Static));
       },
       [](engine::GameObject* w) { w->parent()->transform().setPosition({0, 0, 0}); }},
      {"a lone collider whose grandparent moved",
       [&] {
         auto* map = world().createObject("Map");
         map->transform().setPosition({0, 300, 0});
         auto* row = under(map, world().createObject("Row"));
         return under(row, bar({0, 0}, false, engine::RigidbodyType2D::Static));
       },
       [](engine::GameObject* w) { w->parent()->parent()->transform().setPosition({0, 0, 0}); }},
      {"a collider moved away from its static body's object",
       [&] {
         auto* fence = world().createObject("Fence");
         fence->transform().setPosition({0, 300, 0});
         fence->addComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Static;
         return under(fence, bar({0, 0}, false, engine::RigidbodyType2D::Static));
       },
       [](engine::GameObject* w) { w->transform().setPosition({0, 0, 0}); }},
      {"a static body moved under another parent",
       [&] {
         auto* away = world().createObject("Away");
         away->transform().setPosition({0, 300, 0});
         world().createObject("Here");
         return under(away, bar({0, 0}, true, engine::RigidbodyType2D::Static));
       },
       [&](engine::GameObject* w) { under(world().findObject("Here"), w); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::GameObject* wall = c.make();
    step(60);
    c.bring(wall);
    auto* player = walker("Player", {-60, 20});
    player->getComponent<physics_test::Walker>()->velocity = {120, 0};
    step(60);
    EXPECT_EQ(rec(player).count("collision enter"), 1);
    ASSERT_FALSE(rec(player).entries.empty());
    EXPECT_EQ(rec(player).entries.front().tag, "Wall");
    // Stopped against the bar's left face (x = -4), its radius of 8 away, give or take the skin.
    EXPECT_NEAR(player->transform().position().x, -12, 0.5f);
    EXPECT_GT(rec(wall).count("collision stay"), 10);
    engine::GameObject* root = wall;
    while (root->parent()) root = root->parent();
    world().destroy(root);
    if (engine::GameObject* here = world().findObject("Here")) world().destroy(here);
    world().destroy(player);
    step(1);
  }
}

// Swept collision is left off while every body moves too little in a step to pass through
// anything; a fast body, or one marked continuous, still has it.
TEST_F(CollisionTest, FastSmallBodiesDoNotPassThroughThinWalls) {
  struct Case {
    const char* what;
    float radius, speed;
    bool continuous;
    bool dynamicWall;  // a heavy dynamic plank instead of a static wall
  };
  const Case cases[] = {
      {"fast for its size, not marked", 2, 3000, false, false},
      {"marked continuous", 2, 3000, true, false},
      {"a little over the limit", 4, 1000, false, false},
      {"marked continuous, against a body", 2, 3000, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* wall = box("Wall", {0, 0}, {4, 200}, "Wall", false);
    if (c.dynamicWall) {
      auto* rb = wall->addComponent<engine::Rigidbody2D>();
      rb->gravityScale = 0;
      rb->mass = 1000;
      rb->fixedRotation = true;
    }
    auto* shot = walker("Shot", {-90, 0}, "Water", c.radius);
    body(shot).continuous = c.continuous;
    body(shot).setVelocity({c.speed, 0});
    step(20);
    EXPECT_LT(shot->transform().position().x, 0) << "passed through the wall";
    EXPECT_EQ(rec(shot).count("collision enter"), 1);
    world().destroy(wall);
    world().destroy(shot);
    step(1);
  }
}

}  // namespace
