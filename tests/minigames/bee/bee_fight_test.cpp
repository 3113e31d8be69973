// The bee fight on a small field, with the shipped bee, wasp and damage-number templates, stepped at 1/60 s with the world's seeded random generator: the
// honeycomb's ten hits and its break, the ring that grows with the bees owned, the homing bee
// with nothing to chase, the wasps that stop at 60 s while the 90-second timer runs on, and the
// wasps that go when a message opens.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/physics/collider2d.hpp"
#include "dialog/dialog_manager.hpp"
#include "events/window_events.hpp"
#include "game/game_manager.hpp"
#include "map/map_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/bee/bee_fight.hpp"
#include "minigames/bee/honeycomb_controller.hpp"
#include "world_fixture.hpp"

using Game::GameManager;
using MiniGame::BeeController;
using MiniGame::BeeManager;
using MiniGame::HoneycombController;
using MiniGame::HomingBeeController;
using MiniGame::HPDisplayCanvasController;
using MiniGame::WaspController;

namespace {

class BeeFight : public testing_support::WorldFixture {
 protected:
  BeeFight() : WorldFixture(PAWPARADE_ASSET_DIR) {
    Dialog::DialogManager::GetInstance()->isOpen = false;
    game().humanPos = {0, 0, 0};
    player = world().createObject("Player");
    map = world().createObject("Map")->addComponent<Map::MapManager>();
    bees = world().createObject("Bees")->addComponent<BeeManager>();
    bees->beeRoot = &world().createObject("BeeRoot", player)->transform();
    bees->bee = world().loadTemplate("Templates/Bee/Bee");
    map->bee = bees;

    engine::GameObject* combObject = world().createObject("Honeycomb");
    combObject->setTag("MiniGameGoal");
    combObject->setLayer(MiniGame::kBeeFightLayer);
    combObject->transform().setPosition({400, 0, 0});
    comb = combObject->addComponent<HoneycombController>();
    auto* trigger = combObject->addComponent<engine::CircleCollider2D>();
    trigger->isTrigger = true;
    trigger->radius = 24;
    comb->waspRoot = &world().createObject("Wasps")->transform();
    comb->homingBeeRoot = &world().createObject("HomingBees")->transform();
    comb->waspObject = world().loadTemplate("Templates/Bee/Wasp");
    comb->homingBee = world().loadTemplate("Templates/Bee/HomingBee");
    for (int i = 0; i < 4; ++i) {
      engine::GameObject* spawn = world().createObject("Spawn" + std::to_string(i));
      spawn->transform().setPosition({400, 600, 0});
      comb->waspCreatePosition[static_cast<std::size_t>(i)] = &spawn->transform();
    }
    engine::GameObject* hpObject = world().createObject("HP", combObject);
    hp = hpObject->addComponent<HPDisplayCanvasController>();
    engine::GameObject* base = world().createObject("Base", hpObject);
    hp->gaugeBase = base->addComponent<engine::Image>();
    hp->gaugeImage = world().createObject("Fill", base)->addComponent<engine::Image>();
    hp->hpText = world().loadTemplate("Templates/Bee/HPText");
    comb->HPDisplay = hp;
    bubble = world().createObject("Bubble", combObject);
    bubble->setActive(false);
    comb->hukidashi = bubble;
    step();
    log().clear();
  }

  GameManager& game() { return *GameManager::GetInstance(); }
  Message::MessageWindowManager& message() { return *Message::MessageWindowManager::GetInstance(); }
  static std::vector<engine::GameObject*> live(engine::Transform& root) {
    std::vector<engine::GameObject*> out;
    for (std::size_t i = 0; i < root.gameObject()->childCount(); ++i)
      if (engine::GameObject* c = root.gameObject()->child(i); c->activeSelf() && !c->destroyRequested()) out.push_back(c);
    return out;
  }
  std::vector<engine::GameObject*> wasps() { return live(*comb->waspRoot); }
  std::vector<engine::GameObject*> ring() { return live(*bees->beeRoot); }
  // A stand-in for a wasp's collider reaching the honeycomb.
  engine::Collider2D& enemy() {
    if (!enemy_) {
      engine::GameObject* o = world().createObject("Enemy");
      o->setTag("MinigameEnemy");
      o->setLayer(30);  // far from the fight: only the direct notices below reach the honeycomb
      enemy_ = o->addComponent<engine::CircleCollider2D>();
      o->transform().setPosition({-5000, -5000, 0});
    }
    return *enemy_;
  }
  // The test world has no sound effects to play; anything else is a fault.
  bool errorLogged() {
    for (const auto& e : log().entries())
      if (e.level == engine::LogLevel::Error && e.text.rfind("Audio.AudioManager", 0) != 0) return true;
    return false;
  }

  engine::GameObject* player = nullptr;
  Map::MapManager* map = nullptr;
  BeeManager* bees = nullptr;
  HoneycombController* comb = nullptr;
  HPDisplayCanvasController* hp = nullptr;
  engine::GameObject* bubble = nullptr;
  engine::CircleCollider2D* enemy_ = nullptr;
};

TEST_F(BeeFight, TheTenthHitLeavesOnePointAndTheEleventhBreaksTheHoneycombUntilItMends) {
  message().SetReturnValue(0);
  for (int i = 1; i <= 10; ++i) comb->onTriggerEnter2D(enemy());
  EXPECT_EQ(comb->hp, 0);
  EXPECT_FLOAT_EQ(hp->gaugeImage->fillAmount, 0.1f);
  EXPECT_TRUE(hp->gaugeBase->gameObject()->activeSelf());
  EXPECT_EQ(message().returnValue, 0);

  comb->onTriggerEnter2D(enemy());
  EXPECT_EQ(comb->hp, -1);
  EXPECT_FLOAT_EQ(hp->gaugeImage->fillAmount, 0);
  EXPECT_EQ(message().returnValue, 2);
  EXPECT_TRUE(bubble->activeSelf());
  // A broken honeycomb counts nothing more.
  message().SetReturnValue(0);
  comb->onTriggerEnter2D(enemy());
  EXPECT_EQ(message().returnValue, 0);
  EXPECT_EQ(comb->hp, -1);

  step(3 * 60 + 2);
  EXPECT_EQ(comb->hp, 10);
  EXPECT_FALSE(bubble->activeSelf());
  // The gauge hides five seconds after the last change; the damage numbers are long gone.
  step(2 * 60 + 2);
  EXPECT_FALSE(hp->gaugeBase->gameObject()->activeSelf());
  EXPECT_EQ(hp->gameObject()->childCount(), 1u);  // only the gauge
}

TEST_F(BeeFight, AWaspThatReachesTheHoneycombCostsOneHitAndGoes) {
  comb->waspCreatePosition[0]->setPosition({400, 200, 0});
  engine::GameObject* made = world().instantiateInactive(*comb->waspObject, comb->waspRoot->gameObject());
  made->transform().setPosition({400, 200, 0});
  made->setActive(true);
  auto* wasp = made->getComponent<WaspController>();
  wasp->targetTransform = &comb->transform();
  wasp->Launch();
  for (int i = 0; i < 60 * 20 && !wasps().empty(); ++i) step();
  EXPECT_TRUE(wasps().empty());
  EXPECT_EQ(comb->hp, 9);
}

struct RingCase {
  int owned;
  int bees;
};

class BeeRing : public BeeFight, public testing::WithParamInterface<RingCase> {};

TEST_P(BeeRing, BeesOwnedAddToTheRingEvenlySpacedRoundThePlayer) {
  game().itemID[BeeManager::kBeeItem] = GetParam().owned;
  game().humanPos = {100, 50, 0};
  player->transform().setPosition({100, 50, 0});
  map->CreateBee();
  const auto made = ring();
  ASSERT_EQ(static_cast<int>(made.size()), GetParam().bees);
  std::vector<float> angles;
  for (auto* b : made) {
    const engine::Vector2 d = b->transform().position().xy() - engine::Vector2{100, 50};
    EXPECT_NEAR(d.length(), 64, 0.6f);
    angles.push_back(std::atan2(d.y, d.x) * 180 / 3.14159265f);
  }
  const float gap = 360.0f / static_cast<float>(made.size());
  for (std::size_t i = 1; i < angles.size(); ++i)
    EXPECT_NEAR(std::remainder(angles[i] - angles[i - 1] - gap, 360.0f), 0, 1);

  // A quarter turn a second about the player.
  const engine::Vector2 before = made[0]->transform().position().xy() - engine::Vector2{100, 50};
  step(60);
  const engine::Vector2 after = made[0]->transform().position().xy() - engine::Vector2{100, 50};
  EXPECT_NEAR(engine::Vector2::dot(before, after), 0, 64 * 64 * 0.02f);
  map->DestroyBee();
  step();
  EXPECT_TRUE(ring().empty());
}

INSTANTIATE_TEST_SUITE_P(Owned, BeeRing, testing::Values(RingCase{0, 2}, RingCase{1, 3}, RingCase{3, 5}));

TEST_F(BeeFight, AHomingBeeWithNoWaspFliesToTheFarPointAndFadesThere) {
  game().humanPos = {900, 900, 0};
  EXPECT_EQ(comb->WaspTargetSearch(), (engine::Vector3{1024, 1024, 0}));

  engine::GameObject* made = world().instantiateInactive(*comb->homingBee, comb->homingBeeRoot->gameObject());
  made->transform().setPosition({900, 932, 0});
  made->setActive(true);
  auto* bee = made->getComponent<HomingBeeController>();
  bee->targetPos = comb->WaspTargetSearch();
  int frames = 0;
  while (!bee->die && frames < 600) {
    step();
    ++frames;
  }
  ASSERT_TRUE(bee->die);
  EXPECT_LE(engine::Vector2::distance(made->transform().position().xy(), {1024, 1024}), 8.5f);
  EXPECT_NEAR(frames, (154.4f - 8) / 100 * 60, 3);  // 154 units at 100 a second, less the reach
  step(30);
  EXPECT_NEAR(bee->thisSprite->color.a, 0.5f, 0.05f);
  step(32);
  EXPECT_TRUE(live(*comb->homingBeeRoot).empty());
}

TEST_F(BeeFight, AHomingBeeChasesTheWaspNearestThePlayer) {
  game().humanPos = {0, 0, 0};
  auto wasp = [&](engine::Vector3 at) {
    engine::GameObject* w = world().instantiateInactive(*comb->waspObject, comb->waspRoot->gameObject());
    w->transform().setPosition(at);
    w->setActive(true);
    return w;
  };
  wasp({300, 0, 0});
  wasp({-100, 50, 0});
  wasp({0, 500, 0});
  EXPECT_EQ(comb->WaspTargetSearch(), (engine::Vector3{-100, 50, 0}));
}

TEST_F(BeeFight, WaspsStopAfterSixtySecondsWhileTheTimerRunsToNinety) {
  message().countTimerDisplay = world().loadTemplate("Templates/Windows/CountTimer");
  message().fadeOutWindow = world().loadTemplate("Templates/Windows/FadeOutWindow");
  auto* fight = world().createObject("Fight");
  fight->setActive(false);
  auto* step0 = fight->addComponent<Events::BeeFighterEventController>();
  step0->honeycomb = comb;
  step0->bearObject = world().createObject("Bear");
  engine::GameObject* held = world().createObject("Held");
  held->setActive(false);
  engine::GameObject* broke = world().createObject("Broke");
  broke->setActive(false);
  step0->eventCtrl = {held, broke};
  // The player far from the wasps' course, and the wasps too far out (at 20 units a second) to
  // reach the honeycomb within the fight.
  for (auto& spawn : comb->waspCreatePosition) spawn->setPosition({400, 4000, 0});
  game().humanPos = {-3000, -3000, 0};
  player->transform().setPosition({-3000, -3000, 0});
  message().OpenMessage();
  fight->setActive(true);
  EXPECT_EQ(ring().size(), 2u);

  std::set<engine::GameObject*> seen;
  int lastNew = 0;
  for (int f = 1; f <= 89 * 60; ++f) {
    step();
    for (auto* w : wasps())
      if (seen.insert(w).second) lastNew = f;
  }
  EXPECT_NEAR(lastNew, 60 * 60, 60);
  EXPECT_GE(seen.size(), 60u);   // one every 0.5 to 1 s
  EXPECT_LE(seen.size(), 121u);
  EXPECT_TRUE(fight->activeSelf());
  EXPECT_FALSE(held->activeSelf());
  for (int f = 0; f < 3 * 60 && fight->activeSelf(); ++f) step();
  EXPECT_FALSE(fight->activeSelf());
  EXPECT_TRUE(held->activeSelf());
  step();
  EXPECT_TRUE(ring().empty());
  EXPECT_FALSE(errorLogged());
}

// The fight ends on the break with wasp time still left: the broken honeycomb must not keep
// sending wasps and homing bees into the scene that follows.
TEST_F(BeeFight, ABrokenHoneycombSendsNothingMore) {
  comb->waspStart = 60;
  step(3 * 60);
  comb->hp = 0;
  comb->onTriggerEnter2D(enemy());
  ASSERT_EQ(comb->hp, -1);
  comb->AllWaspDestroy();
  step();
  const std::size_t homing = live(*comb->homingBeeRoot).size();
  step(2 * 60);
  EXPECT_TRUE(wasps().empty());
  EXPECT_LE(live(*comb->homingBeeRoot).size(), homing);
  EXPECT_GT(comb->waspStart, 0);
}

// "Try again?" yes, straight after a break: the mending due 3 s after it must not reset the new
// fight (that would stop its wasps and give a win for nothing).
TEST_F(BeeFight, AFightStartedAgainBeforeTheMendKeepsItsWasps) {
  comb->waspStart = 60;
  step(60);
  comb->hp = 0;
  comb->onTriggerEnter2D(enemy());
  ASSERT_EQ(comb->hp, -1);
  step(60);  // a second later the bear's "yes" starts the fight again
  comb->GameReset();
  comb->waspStart = 60;
  comb->onTriggerEnter2D(enemy());  // and a wasp gets through at once
  step(3 * 60);                     // past the first break's mending
  EXPECT_GT(comb->waspStart, 50);
  EXPECT_EQ(comb->hp, 9) << "the new fight's hit stands";
  EXPECT_FALSE(bubble->activeSelf());
  EXPECT_FALSE(wasps().empty());
}

TEST_F(BeeFight, AMessageOpeningRemovesEveryWasp) {
  comb->waspStart = 60;
  step(5 * 60);
  ASSERT_GE(wasps().size(), 4u);
  message().OpenMessage();
  step();
  EXPECT_TRUE(wasps().empty());
}

TEST_F(BeeFight, AMissingTemplateIsOneClearErrorAndNoWasps) {
  comb->waspObject = {};
  comb->waspStart = 5;
  step(120);
  EXPECT_TRUE(wasps().empty());
  int errors = 0;
  for (const auto& e : log().entries())
    errors += e.level == engine::LogLevel::Error && e.text.find("Honeycomb") != std::string::npos ? 1 : 0;
  EXPECT_EQ(errors, 1);
}

}  // namespace
