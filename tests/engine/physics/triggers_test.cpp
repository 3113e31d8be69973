// Trigger notices: enter, stay, exit, on both sides, and what happens when objects leave early.

#include <gtest/gtest.h>

#include "physics_fixture.hpp"

namespace {

using engine::Vector2;
using physics_test::PhysicsFixture;
using physics_test::Recorder;

class TriggerTest : public PhysicsFixture {};

TEST_F(TriggerTest, WalkingThroughGivesOneEnterOneExitAndAStayEveryStepBetween) {
  auto* player = walker("Player", {-100, 0});
  auto* gate = box("Gate", {0, 0}, {32, 64}, "Switch");
  player->getComponent<physics_test::Walker>()->velocity = {120, 0};
  step(150);  // 2.5 s: from x = -100 to well past the gate

  for (auto [self, otherName, otherTag] : {std::tuple{player, "Gate", "Switch"}, std::tuple{gate, "Player", "Player"}}) {
    const Recorder& r = rec(self);
    SCOPED_TRACE(self->name());
    ASSERT_EQ(r.count("trigger enter"), 1);
    ASSERT_EQ(r.count("trigger exit"), 1);
    EXPECT_EQ(r.count("collision enter"), 0);
    const auto& first = r.entries.front();
    const auto& last = r.entries.back();
    EXPECT_EQ(first.what, "trigger enter");
    EXPECT_EQ(last.what, "trigger exit");
    for (const auto& e : r.entries) {
      EXPECT_EQ(e.other, otherName);
      EXPECT_EQ(e.tag, otherTag);
    }
    // One stay per step strictly between enter and exit, none missing, none doubled.
    ASSERT_GT(last.step, first.step + 1);
    EXPECT_EQ(r.count("trigger stay"), int(last.step - first.step - 1));
    for (std::size_t i = 1; i + 1 < r.entries.size(); ++i) EXPECT_EQ(r.entries[i].step, first.step + i);
  }
  // The circle (radius 8) overlaps the 32-wide gate while its centre is within 24 of it: 48 units
  // at 2 units per step is about 24 steps inside.
  EXPECT_NEAR(rec(player).count("trigger stay"), 23, 2);
  EXPECT_NEAR(body(player).position().x, -100 + 120 * 149 / 60.0f, 0.01f);
}

TEST_F(TriggerTest, LeavingTheWorldWhileInsideGivesTheExitToBothSides) {
  struct Case {
    const char* name;
    bool leaverIsGate;
    void (*leave)(engine::World&, engine::GameObject*);
  };
  const Case cases[] = {
      {"trigger object disabled", true, [](engine::World&, engine::GameObject* o) { o->setActive(false); }},
      {"trigger component disabled", true,
       [](engine::World&, engine::GameObject* o) { o->getComponent<engine::BoxCollider2D>()->setEnabled(false); }},
      {"trigger destroyed", true, [](engine::World& w, engine::GameObject* o) { w.destroy(o); }},
      {"walker disabled", false, [](engine::World&, engine::GameObject* o) { o->setActive(false); }},
      {"walker destroyed", false, [](engine::World& w, engine::GameObject* o) { w.destroy(o); }},
      {"walker's parent disabled", false,
       [](engine::World&, engine::GameObject* o) { o->parent()->setActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* root = world().createObject(std::string("Root ") + c.name);
    auto* player = walker("Player", {0, 0});
    player->setParent(root);
    auto* gate = box("Gate", {0, 0}, {32, 32});
    step(2);
    ASSERT_EQ(rec(player).count("trigger enter"), 1);
    engine::Ref<Recorder> gateRec = &rec(gate), playerRec = &rec(player);
    engine::Ref<engine::GameObject> gateRef = gate, rootRef = root;
    c.leave(world(), c.leaverIsGate ? gate : player);
    step(1);  // destruction happens at the end of this frame
    if (playerRec) {
      EXPECT_EQ(playerRec->count("trigger exit"), 1);
    }
    if (gateRec) {
      EXPECT_EQ(gateRec->count("trigger exit"), 1);
    }
    // The one that stayed heard of it in any case.
    Recorder* stayer = c.leaverIsGate ? playerRec.get() : gateRec.get();
    ASSERT_NE(stayer, nullptr);
    EXPECT_EQ(stayer->count("trigger exit"), 1);
    step(3);
    EXPECT_EQ(stayer->count("trigger exit"), 1);
    EXPECT_EQ(physics().touchingPairCount(), 0u);
    world().destroy(rootRef.get());
    world().destroy(gateRef.get());
    step(1);
  }
}

TEST_F(TriggerTest, ReEnabledTriggerEntersAgainWhereItsTransformIs) {
  auto* player = walker("Player", {0, 0});
  auto* gate = box("Gate", {0, 0}, {32, 32});
  step(2);
  gate->setActive(false);
  gate->transform().setPosition({200, 0, 0});  // moved while out of the world
  step(2);
  gate->setActive(true);
  step(2);
  EXPECT_EQ(rec(player).count("trigger enter"), 1);
  gate->transform().setPosition({0, 0, 0});
  step(2);
  EXPECT_EQ(rec(player).count("trigger enter"), 2);
  EXPECT_EQ(rec(player).count("trigger exit"), 1);
}

// A body at rest falls asleep; a trigger that comes into the world on top of it must still be
// heard, or a talk spot switched off and on again (the map reloading after a flag) goes deaf to
// the player standing in it.
TEST_F(TriggerTest, ATriggerComingIntoTheWorldOverASleepingBodyEntersIt) {
  struct Case {
    const char* name;
    bool firstInside;  // the trigger was there before, and goes off and on in one frame
  };
  for (const Case c : {Case{"enabled over it", false}, Case{"off and on again over it", true}}) {
    SCOPED_TRACE(c.name);
    auto* player = walker(std::string("Player ") + c.name, {0, 0});
    auto* gate = box(std::string("Gate ") + c.name, {0, 0}, {32, 32});
    if (!c.firstInside) gate->setActive(false);
    step(120);  // 2 s at rest: asleep
    ASSERT_FALSE(body(player).isAwake());
    const int enters = rec(gate).count("trigger enter");
    if (c.firstInside) gate->setActive(false);
    gate->setActive(true);
    step(2);
    EXPECT_EQ(rec(gate).count("trigger enter"), enters + 1);
    EXPECT_EQ(rec(player).count("trigger enter"), enters + 1);
    EXPECT_EQ(rec(gate).count("trigger exit"), c.firstInside ? 1 : 0);
    world().destroy(player);
    world().destroy(gate);
    step(1);
  }
}

// Components that change the world from inside a notice.
class DestroyOther : public engine::Component {
 public:
  void onTriggerEnter2D(engine::Collider2D& other) override { world().destroy(other.gameObject()); }
};
class DestroySelf : public engine::Component {
 public:
  void onTriggerEnter2D(engine::Collider2D&) override { world().destroy(gameObject()); }
};
class DisableOther : public engine::Component {
 public:
  void onTriggerEnter2D(engine::Collider2D& other) override { other.gameObject()->setActive(false); }
};

TEST_F(TriggerTest, ObjectsRemovedFromInsideANoticeLeaveSafely) {
  // Three gates entered in the same step; the walker's reaction to the first removes it, and the
  // others must still be told correctly.
  {
    auto* player = walker("Player", {0, 0});
    player->addComponent<DestroyOther>();
    auto* a = box("A", {0, 0}, {32, 32});
    auto* b = box("B", {4, 0}, {32, 32});
    engine::Ref<Recorder> ra = &rec(a), rb = &rec(b);
    step(1);
    step(1);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    // Each gate heard its enter (delivered before the walker's reaction to it) and its exit.
    EXPECT_EQ(rec(player).count("trigger enter"), 2);
    EXPECT_EQ(rec(player).count("trigger exit"), 2);
    EXPECT_EQ(physics().touchingPairCount(), 0u);
    world().destroy(player);
    step(1);
  }
  {
    auto* player = walker("Player", {0, 0});
    player->addComponent<DestroySelf>();
    auto* gate = box("Gate", {0, 0}, {32, 32});
    engine::Ref<engine::GameObject> p = player;
    step(2);
    EXPECT_FALSE(p);
    EXPECT_EQ(rec(gate).count("trigger enter"), 1);
    EXPECT_EQ(rec(gate).count("trigger exit"), 1);
    world().destroy(gate);
    step(1);
  }
  {
    // Disabled at once during the walker's side of the enter: the gate's own side never entered,
    // so it gets no exit either.
    auto* player = walker("Player", {0, 0});
    player->addComponent<DisableOther>();
    auto* gate = box("Gate", {0, 0}, {32, 32});
    step(3);
    EXPECT_EQ(rec(player).whats(), (std::vector<std::string>{"trigger enter", "trigger exit"}));
    EXPECT_TRUE(rec(gate).entries.empty());
  }
}

TEST_F(TriggerTest, KinematicBodiesTriggerAgainstStaticCollidersAndEachOther) {
  // Box2D alone makes no contact unless one body is dynamic; the hook and the fish, the bees
  // and the ship's roof need these.
  auto* hook = walker("Hook", {0, 0}, "Goal");
  body(hook).bodyType = engine::RigidbodyType2D::Kinematic;
  hook->getComponent<engine::CircleCollider2D>()->isTrigger = true;
  auto* fish = box("Fish", {100, 0}, {16, 8}, "Fish");  // a lone static trigger moved by its animation
  auto* bee = walker("Bee", {0, 200}, "MiniGamePlayer");
  body(bee).bodyType = engine::RigidbodyType2D::Kinematic;
  auto* wall = box("Wall", {0, 200}, {8, 8}, "Wall", false);
  step(2);
  EXPECT_TRUE(rec(hook).entries.empty());
  // Kinematic against static with neither a trigger: nothing, as for Box2D's own contacts.
  EXPECT_TRUE(rec(bee).entries.empty());
  EXPECT_TRUE(rec(wall).entries.empty());

  fish->transform().setPosition({0, 0, 0});
  step(2);
  ASSERT_EQ(rec(hook).count("trigger enter"), 1);
  EXPECT_EQ(rec(hook).entries.front().tag, "Fish");
  ASSERT_EQ(rec(fish).count("trigger enter"), 1);
  EXPECT_EQ(rec(fish).entries.front().tag, "Goal");

  fish->transform().setPosition({0, -300, 0});  // swims off
  step(2);
  EXPECT_EQ(rec(hook).count("trigger exit"), 1);
  EXPECT_EQ(rec(fish).count("trigger exit"), 1);

  bee->transform().setPosition({12, 0, 0});  // onto the hook
  step(2);
  EXPECT_EQ(rec(hook).count("trigger enter"), 2);
  ASSERT_EQ(rec(bee).count("trigger enter"), 1);
  EXPECT_EQ(rec(bee).entries.front().other, "Hook");
  bee->transform().setPosition({200, 0, 0});
  step(2);
  EXPECT_EQ(rec(bee).count("trigger exit"), 1);
  EXPECT_EQ(rec(hook).count("trigger exit"), 2);
}

TEST_F(TriggerTest, SwitchingToKinematicInsideATriggerKeepsTheContact) {
  // The falling fruit hangs still (kinematic) while the quit panel is open, then falls on.
  auto* fruit = walker("Fruit", {0, 0}, "Fruit");
  auto* zone = box("Zone", {0, 0}, {64, 64});
  step(3);
  body(fruit).setKinematic(true);
  body(fruit).setVelocity({});
  step(5);
  body(fruit).setKinematic(false);
  step(5);
  EXPECT_EQ(rec(zone).count("trigger enter"), 1);
  EXPECT_EQ(rec(zone).count("trigger exit"), 0);
  EXPECT_EQ(rec(zone).count("trigger stay"), 12);
}

TEST_F(TriggerTest, TheLayerMatrixKeepsWindowBodiesFromTheField) {
  struct Case {
    int walkerLayer, gateLayer;
    bool meet;
  };
  const Case cases[] = {
      {engine::kDefaultLayer, engine::kDefaultLayer, true},
      {engine::kUILayer, engine::kUILayer, true},
      {engine::kUILayer, engine::kDefaultLayer, false},
      {engine::kDefaultLayer, engine::kUILayer, false},
      {3, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.walkerLayer) + " against " + std::to_string(c.gateLayer));
    auto* player = walker("Player", {0, 0});
    player->setLayer(c.walkerLayer);
    auto* gate = box("Gate", {0, 0}, {32, 32});
    gate->setLayer(c.gateLayer);
    step(2);
    EXPECT_EQ(rec(player).count("trigger enter"), c.meet ? 1 : 0);
    EXPECT_EQ(physics().layersCollide(c.walkerLayer, c.gateLayer), c.meet);
    world().destroy(player);
    world().destroy(gate);
    step(1);
  }
  // The matrix can be changed, and a layer change on a live object is noticed.
  auto* player = walker("Player", {0, 0});
  auto* gate = box("Gate", {0, 0}, {32, 32});
  gate->setLayer(engine::kUILayer);
  step(2);
  EXPECT_EQ(rec(player).count("trigger enter"), 0);
  physics().setLayersCollide(engine::kDefaultLayer, engine::kUILayer, true);
  step(2);
  EXPECT_EQ(rec(player).count("trigger enter"), 1);
  physics().setLayersCollide(engine::kUILayer, engine::kDefaultLayer, false);
  step(2);
  EXPECT_EQ(rec(player).count("trigger exit"), 1);
  gate->setLayer(engine::kDefaultLayer);
  step(2);
  EXPECT_EQ(rec(player).count("trigger enter"), 2);
}

TEST_F(TriggerTest, ColliderOnAChildReportsToBothTheChildAndTheBody) {
  // A sensor child of a walker: the sensor's object and the body's object both hear it, and the
  // other side sees the child's tag.
  auto* player = walker("Player", {0, 0});
  auto* sensor = world().createObject("Sensor", player);
  sensor->setTag("Sensor");
  sensor->transform().setLocalPosition({40, 0, 0});
  auto* c = sensor->addComponent<engine::CircleCollider2D>();
  c->radius = 4;
  c->isTrigger = true;
  sensor->addComponent<Recorder>();
  auto* gate = box("Gate", {40, 0}, {16, 16});
  step(2);
  EXPECT_EQ(c->attachedRigidbody(), &body(player));
  EXPECT_EQ(rec(sensor).count("trigger enter"), 1);
  // The walker's own circle at x = 0 does not reach the gate; its object hears the child's enter.
  EXPECT_EQ(rec(player).count("trigger enter"), 1);
  ASSERT_EQ(rec(gate).count("trigger enter"), 1);
  EXPECT_EQ(rec(gate).entries.front().tag, "Sensor");
  // The sensor moves with the body.
  player->getComponent<physics_test::Walker>()->velocity = {0, 120};
  step(30);
  EXPECT_EQ(rec(gate).count("trigger exit"), 1);
  EXPECT_NEAR(sensor->transform().position().y, body(player).position().y, 1e-3f);
}

}  // namespace
