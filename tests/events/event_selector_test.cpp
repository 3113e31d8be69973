// Starting scripted scenes: the selector's branch by flags, its prompt, the facing test, contact
// starts and leaving, and the automatic starter — with real trigger contacts and input.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "events/event_selector.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

using Events::EventSelector;
using Game::GameManager;

namespace {

class Selectors : public testing_support::WorldFixture {
 protected:
  Selectors() {
    dir.write("MasterData/Localization.csv", "key,jp,en,es\nbutton35,はなす,Talk,Hablar\nbutton12,しらべる,Look,Mirar\n");
    world().assets().setRoot(dir.path());
    world().setService<engine::Input>(&input);
    Dialog::DialogManager::GetInstance()->isOpen = false;
    InputMng::InputManager::GetInstance();  // as in the game scene: there before the first frame
    player = world().createObject("Player");
    player->setTag("Player");
    auto* body = player->addComponent<engine::Rigidbody2D>();
    body->gravityScale = 0;
    player->addComponent<engine::CircleCollider2D>()->radius = 4;
    moveTo({-200, 0});
    step();
  }

  EventSelector* selector(const std::string& name, engine::Vector2 at, std::vector<int> flags = {0}) {
    engine::GameObject* o = world().createObject(name);
    o->transform().setPosition(at);
    auto* box = o->addComponent<engine::BoxCollider2D>();
    box->size = {64, 64};
    box->isTrigger = true;
    auto* s = o->addComponent<EventSelector>();
    s->checkFlagNum = std::move(flags);
    s->eventCtrl.clear();
    for (std::size_t i = 0; i < std::max<std::size_t>(1, s->checkFlagNum.size()); ++i) {
      engine::GameObject* step = world().createObject(name + "Step" + std::to_string(i));
      step->setActive(false);
      s->eventCtrl.push_back(step);
    }
    return s;
  }
  void moveTo(engine::Vector2 p) {
    player->transform().setPosition(p);
    game().humanPos = p;
  }
  void frame(bool select = false) {
    input.beginFrame();
    input.setKey(engine::Key::Z, select);
    input.endEvents();
    step();
  }
  bool started(EventSelector* s, int branch) const { return s->eventCtrl[static_cast<std::size_t>(branch)]->activeSelf(); }
  GameManager& game() { return *GameManager::GetInstance(); }
  Message::MessageWindowManager& message() { return *Message::MessageWindowManager::GetInstance(); }
  InputMng::InputManager& controller() { return *InputMng::InputManager::GetInstance(); }

  testing_support::TempDir dir;
  engine::Input input;
  engine::GameObject* player = nullptr;
};

TEST_F(Selectors, TheLastSetFlagPicksTheBranch) {
  EventSelector* s = selector("Sign", {0, 0}, {0, 15, 20});
  const struct {
    bool f15, f20;
    int branch;
  } cases[] = {{true, true, 2}, {false, true, 2}, {true, false, 1}, {false, false, 0}};
  for (auto c : cases) {
    game().flagID[15] = c.f15;
    game().flagID[20] = c.f20;
    EXPECT_EQ(s->checkFlag(), c.branch) << c.f15 << c.f20;
  }
}

TEST_F(Selectors, TheSelectButtonStartsTheChainOnlyWhenThePlayerFacesIt) {
  const struct {
    engine::Vector2 player;
    int angle;
    bool starts;
  } cases[] = {
      {{0, -30}, 1, true},    // below, facing up
      {{0, -30}, 5, false},   // below, facing down
      {{0, -8}, 5, true},     // close enough: any facing
      {{-20, 20}, 2, true},   // the selector is to the right but below: up-right passes
      {{20, 0}, 3, false},    // to the selector's right, facing right
  };
  int n = 0;
  for (auto c : cases) {
    EventSelector* s = selector("Sign" + std::to_string(n++), {0, 0});
    moveTo(c.player);
    game().SetPlayerAngle(c.angle);
    frame();
    frame();
    EXPECT_TRUE(s->playerStay);
    EXPECT_EQ(controller().selectButtonTextOn, true);
    frame(true);
    EXPECT_EQ(started(s, 0), c.starts) << c.player.x << "," << c.player.y << " angle " << c.angle;
    EXPECT_EQ(message().isOpen, c.starts);
    // Clean up for the next case: leave, end message mode, remove the selector.
    moveTo({-200, 0});
    frame();
    frame();
    message().CloseMessage();
    world().destroy(s->gameObject());
    frame();
  }
}

TEST_F(Selectors, APromptAlreadyShownStaysButTheSecondSelectorStillStarts) {
  EventSelector* a = selector("A", {0, 0});
  EventSelector* b = selector("B", {60, 0});
  for (EventSelector* s : {a, b}) {
    s->hukidashi = world().createObject(s->name() + "Bubble");
    s->hukidashi->setActive(false);
  }
  moveTo({0, 0});  // inside A only: A shows its prompt and bubble
  frame();
  frame();
  EXPECT_TRUE(a->hukidashi->activeSelf());
  moveTo({26, 0});  // still inside A, now touching B too
  frame();
  frame();
  EXPECT_TRUE(b->playerStay);
  EXPECT_FALSE(b->hukidashi->activeSelf()) << "a prompt was already shown";
  game().SetPlayerAngle(3);  // facing right: towards B, away from A
  frame(true);
  EXPECT_FALSE(started(a, 0));
  EXPECT_TRUE(started(b, 0));
}

TEST_F(Selectors, ContactStartsWithoutAPromptAndLeavingClearsBothLabels) {
  EventSelector* s = selector("Trap", {0, 0});
  s->StartWithCollision = true;
  moveTo({0, 0});
  frame();
  frame();
  EXPECT_TRUE(started(s, 0));
  EXPECT_TRUE(message().isOpen);
  EXPECT_FALSE(controller().selectButtonTextOn);
  message().CloseMessage();
  controller().SetSelectButtonText("shown by someone else");
  controller().SetAttackButtonText("and this");
  moveTo({-200, 0});
  frame();
  frame();
  EXPECT_FALSE(controller().selectButtonTextOn);
  EXPECT_FALSE(controller().attackButtonTextOn);
}

TEST_F(Selectors, NothingStartsWhileMessageModeIsOnOrTheFieldIsFrozen) {
  EventSelector* s = selector("Sign", {0, 0});
  game().SetStop(true);
  moveTo({0, -20});
  game().SetPlayerAngle(1);
  frame();
  frame();
  frame(true);
  EXPECT_FALSE(started(s, 0));
  EXPECT_FALSE(controller().selectButtonTextOn);
  // The player met while frozen still stands there: once the field moves again the prompt shows
  // and a check starts it, without walking out and back in (the map reloads after a talk sets
  // its flag).
  game().SetStop(false);
  frame();
  EXPECT_TRUE(controller().selectButtonTextOn);
  frame(true);
  EXPECT_TRUE(started(s, 0));
}

TEST(EventStarters, AnAutomaticStarterWhoseFlagIsSetRemovesItself) {
  testing_support::TempDir dir;
  engine::LogCapture log;
  engine::Log::setConsoleEnabled(false);
  engine::World world;
  Dialog::DialogManager::GetInstance()->isOpen = false;
  GameManager::GetInstance()->FragSet(30, true);
  auto make = [&](const std::string& name, int flag) {
    engine::GameObject* step = world.createObject(name + "Step");
    step->setActive(false);
    auto* starter = world.createObject(name)->addComponent<Events::AutoEventStarter>();
    starter->checkFlagNum = flag;
    starter->eventCtrl = step;
    return std::pair{starter->gameObject(), step};
  };
  auto [done, doneStep] = make("Done", 30);
  auto [fresh, freshStep] = make("Fresh", 31);
  engine::Ref<engine::GameObject> doneRef = done;
  world.step(1.0f / 60);
  world.step(1.0f / 60);
  EXPECT_FALSE(doneRef);
  EXPECT_FALSE(doneStep->activeSelf());
  EXPECT_TRUE(freshStep->activeSelf());
  EXPECT_TRUE(log.contains("Fresh Start"));
  EXPECT_TRUE(Message::MessageWindowManager::GetInstance()->isOpen);
  engine::Log::setConsoleEnabled(true);
}

}  // namespace
