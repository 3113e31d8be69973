// The crane game on the shipped template, opened through the manager and stepped at 1/60 s with
// real keys: the count-in, the letters and motivation, the claw's cycle on its real bodies and
// hinges, scoring and stages, the quit panel, and the three results.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/crane/crane_game_controller.hpp"
#include "world_fixture.hpp"

using MiniGame::CraneGameController;
using MiniGame::VegitableController;

namespace {

// Drives the game as a player would: the constructor installs the input and the window template,
// open() or started() brings up the window, and tick() feeds one frame of keys and steps the
// world. Tests then read or set the controller's fields directly.
class CraneGame : public testing_support::WorldFixture {
 protected:
  CraneGame() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    Game::GameManager::GetInstance()->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    manager = Message::MessageWindowManager::GetInstance();
    manager->craneGameWindow = world().loadTemplate("Templates/Windows/CraneGame");
    tick();
    // Start-up messages are dropped so that errors() counts only what the test itself causes.
    log().clear();
  }

  // One frame. Last frame's keys are released before the new ones are pressed, and both happen
  // before endEvents() and the step. A key in both lists remains held rather than pressed anew:
  // thirty ticks with Y count as one press. Calling it without keys releases everything.
  void tick(std::vector<engine::Key> held = {}) {
    input_.beginFrame();
    for (engine::Key k : held_) input_.setKey(k, false);
    for (engine::Key k : held) input_.setKey(k, true);
    held_ = held;
    input_.endEvents();
    step();
  }
  void ticks(int n, std::vector<engine::Key> held = {}) {
    for (int i = 0; i < n; ++i) tick(held);
  }
  CraneGameController* crane() {
    for (auto* c : world().findObjectsOfType<CraneGameController>())
      if (!c->gameObject()->destroyRequested()) return c;
    return nullptr;
  }
  CraneGameController* open() {
    EXPECT_TRUE(manager->OpenCraneGameDisplay());
    tick();
    return crane();
  }
  // Past the count-in.
  CraneGameController* started() {
    CraneGameController* c = open();
    // With the tick in open() this makes 152 frames, just past the 150 that two and a half seconds
    // take.
    ticks(151);
    EXPECT_TRUE(c && c->isStart);
    return c;
  }
  std::size_t errors(const std::string& part) {
    std::size_t n = 0;
    for (const auto& e : log().entries())
      n += e.level == engine::LogLevel::Error && e.text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  engine::Input input_;
  std::vector<engine::Key> held_;
  Message::MessageWindowManager* manager = nullptr;
};

TEST_F(CraneGame, TheCountInLastsTwoAndAHalfSecondsAndTheClockWaitsForIt) {
  CraneGameController* c = open();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->oder, c->stage0);
  // 149 frames have now passed with the one in open(), one short of 2.5 seconds, and the clock
  // still shows its full 150.
  ticks(148);
  EXPECT_FALSE(c->isStart);
  EXPECT_FLOAT_EQ(c->timer, 150);
  ticks(3);
  EXPECT_TRUE(c->isStart);
  ticks(60);
  // The start falls somewhere within the last three ticks, and the tolerance of 0.05 seconds is
  // those three frames.
  EXPECT_NEAR(c->timer, 149, 0.05f);
  EXPECT_EQ(errors("CraneGame"), 0u);
}

TEST_F(CraneGame, EachLetterCountsOnceWhateverHowLongItIsHeld) {
  CraneGameController* c = started();
  c->motivation = 0.5f;
  // Without the fade, only the letters change motivation, so one step is exactly 0.5 + 0.075 =
  // 0.575.
  c->antiMotivation = 0;
  ticks(30, {engine::Key::Y});  // held Y alone: one step
  // pressKeyID is the index of the letter expected next: 1 after Y, and back to 0 after the tenth
  // letter.
  EXPECT_EQ(c->pressKeyID, 1);
  EXPECT_NEAR(c->motivation, 0.575f, 1e-4f);
  const std::vector<engine::Key> rest{engine::Key::O, engine::Key::U, engine::Key::C, engine::Key::A,
                                      engine::Key::N, engine::Key::D, engine::Key::O, engine::Key::I,
                                      engine::Key::T};
  for (engine::Key k : rest) {
    tick({k});
    tick();
  }
  EXPECT_EQ(c->pressKeyID, 0);  // after T comes Y again
  // Nine more steps, but nothing is added once it has reached 1.
  EXPECT_GE(c->motivation, 1.0f);
  // From 0.575, five steps give 0.95 and the sixth 1.025. The last three letters add nothing, so
  // the value may pass 1 by less than one step.
  EXPECT_LT(c->motivation, 1.0f + 0.075f);
}

TEST_F(CraneGame, MotivationFadesToItsFloorAndATiredClawRisesSlowly) {
  CraneGameController* c = started();
  c->motivation = 0.02f;
  ticks(120);
  EXPECT_GT(c->motivation, 0.0f);
  // Two seconds are enough to fade from 0.02 to the floor of about 0.01; the margin allows for
  // float rounding.
  EXPECT_LE(c->motivation, 0.0101f);
  EXPECT_TRUE(c->HukidasiAi->activeSelf());
  EXPECT_FALSE(c->HukidasiKi->activeSelf());
  c->OnClickD();
  ticks(60 * 5);
  ASSERT_TRUE(c->isUp);
  // Measured over one second in the middle of the rise. The lower bound shows that a tired claw
  // still moves, the upper one that it crawls.
  const float y0 = c->SlothRigid->transform().position().y;
  ticks(60);
  const float climbed = c->SlothRigid->transform().position().y - y0;
  EXPECT_GT(climbed, 0.3f);
  EXPECT_LT(climbed, 1.5f);
}

TEST_F(CraneGame, TheClawDropsClosesItsArmsRisesAndComesHome) {
  CraneGameController* c = started();
  c->antiMotivation = 0;
  // A copy of the starting point, against which the sideways move, the drop and the return are all
  // measured.
  const engine::Vector3 home = c->originPos;
  tick({engine::Key::LeftArrow});
  ticks(90, {engine::Key::LeftArrow});
  EXPECT_LT(c->SlothRigid->transform().position().x, home.x - 80);
  tick({engine::Key::Return});
  EXPECT_TRUE(c->isDown);
  c->OnClickD();  // a second drop while dropping changes nothing
  // The arrow is no longer held, so the claw drops from where it was steered to.
  ticks(100);
  EXPECT_LT(c->SlothRigid->transform().position().y, home.y - 150);
  ticks(130);
  EXPECT_TRUE(c->isCatch);
  // The motors turn in opposite directions, which swings the two arms towards each other.
  EXPECT_LT(c->LArm->motor.motorSpeed, 0);
  EXPECT_GT(c->RArm->motor.motorSpeed, 0);
  // Eight seconds cover the rest of the cycle; both flags must be cleared again at home, or the
  // next drop would be ignored.
  ticks(60 * 8);
  EXPECT_FALSE(c->isDown);
  EXPECT_FALSE(c->isCatch);
  EXPECT_NEAR(c->SlothRigid->transform().position().x, home.x, 3);
  EXPECT_NEAR(c->SlothRigid->transform().position().y, home.y, 3);
  // The arms hang on their hinges under the claw all the way.
  EXPECT_NEAR(c->LArmRigid->transform().position().y, home.y - 28, 4);
  EXPECT_EQ(c->credit, 5);
}

TEST_F(CraneGame, ACarrotCaughtFromTheFloorIsCarriedHomeAndDropsIntoTheGoal) {
  CraneGameController* c = started();
  c->antiMotivation = 0;
  engine::GameObject* carrot = c->stageObj[0]->child(2);
  auto* veg = carrot->getComponent<VegitableController>();
  ASSERT_NE(veg, nullptr);
  const float x = carrot->transform().position().x;
  // Steers left until the claw is no longer to the right of the carrot. The limit of 300 frames
  // ends the loop if the claw never gets there.
  for (int f = 0; f < 300 && c->SlothRigid->transform().position().x > x; ++f) tick({engine::Key::LeftArrow});
  tick();
  tick({engine::Key::Return});
  ticks(60 * 5);
  ASSERT_TRUE(c->isUp);
  EXPECT_GT(carrot->transform().position().y, -100);  // lifted with the claw
  int f = 0;
  // Stops in the very frame the goal takes the carrot, so the order is checked before the next
  // stage replaces it.
  for (; f < 60 * 8 && !veg->get; ++f) tick();
  ASSERT_TRUE(veg->get) << "never reached the goal";
  EXPECT_EQ(c->oder, (std::array<int, 3>{0, 0, 0}));
  // The next stage comes a second after the order is filled: 60 frames and one to spare.
  ticks(61);
  EXPECT_EQ(c->stageNum, 1);
  EXPECT_EQ(c->oder, c->stage1);
  EXPECT_FALSE(carrot->activeInHierarchy());  // the first stage's box is put away
}

TEST_F(CraneGame, OrdersCountEachKindOnceAndTheStagesFollowEachOther) {
  CraneGameController* c = started();
  struct Case {
    int kind;
    std::array<int, 3> after;
  };
  // The kind is an index into oder, whose entries count what is still wanted. Entry 1 is already 0
  // and must not go negative.
  c->SetOder(1);  // not ordered in stage 0: nothing changes
  EXPECT_EQ(c->oder, (std::array<int, 3>{1, 0, 0}));
  // Outside the three kinds nothing is counted and one error is logged.
  c->SetOder(7);
  EXPECT_EQ(errors("vegetable kind 7"), 1u);
  c->SetOder(0);
  c->SetOder(0);  // a spare one in the second before the next stage must not skip it
  ticks(62);
  EXPECT_EQ(c->stageNum, 1);
  EXPECT_EQ(c->oder, c->stage1);
  EXPECT_FALSE(c->stageObj[0]->activeSelf());
  EXPECT_TRUE(c->stageObj[1]->activeSelf());
  // Stage 1 wants two of kind 0 and one of kind 1. Two deliveries of kind 0 bring it to {0, 1, 0},
  // kind 2 changes nothing, and kind 1 finishes it.
  for (const Case& k : std::vector<Case>{{0, {1, 1, 0}}, {0, {0, 1, 0}}, {2, {0, 1, 0}}, {1, {0, 0, 0}}}) {
    c->SetOder(k.kind);
    EXPECT_EQ(c->oder, k.after) << "kind " << k.kind;
  }
  ticks(62);
  EXPECT_EQ(c->stageNum, 2);
  for (int kind : {0, 1, 2}) c->SetOder(kind);
  ticks(62);
  EXPECT_TRUE(c->isGameSet);
  // The game was set up to two frames before this point, so 174 more stay short of the banner's
  // 180 and the next six pass it.
  ticks(174);
  EXPECT_EQ(manager->returnValue, 0);  // the end banner's 3 seconds
  ticks(6);
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(manager->getItemValue, 10);
  tick();
  EXPECT_EQ(crane(), nullptr);
}

TEST_F(CraneGame, TheTimeRunsOutDuringARiseAndTheClawStillGoesHome) {
  CraneGameController* c = started();
  // Half a second is 30 frames. The flags and position are set by hand to put the claw in
  // mid-rise, 60 units below home, when the clock runs out.
  c->timer = 0.5f;
  c->isDown = true;
  c->isUp = true;
  c->SlothRigid->transform().setPosition({c->originPos.x, c->originPos.y - 60, 0});
  ticks(40);
  EXPECT_TRUE(c->isGameSet);
  EXPECT_FLOAT_EQ(c->timer, 0);
  ticks(60);
  EXPECT_NEAR(c->SlothRigid->transform().position().y, c->originPos.y, 3);
  // 240 frames in all, more than the 30 on the clock and the 180 of the banner. Running out of
  // time reports 2 and gives 5 items.
  ticks(140);
  EXPECT_EQ(manager->returnValue, 2);
  EXPECT_EQ(manager->getItemValue, 5);
}

TEST_F(CraneGame, HoldingSelectOnTheQuitPanelQuitsAndLettingGoDrainsIt) {
  CraneGameController* c = started();
  tick({engine::Key::Backspace});  // attack, not the X key
  EXPECT_TRUE(c->isEndCheck);
  EXPECT_TRUE(c->EndCheck->activeSelf());
  const float t = c->timer;
  ticks(60, {engine::Key::Return});
  EXPECT_NEAR(c->quitCounter, 1, 0.02f);
  // One second of holding fills half the gauge, so a quit takes two.
  EXPECT_NEAR(c->quitGauge->fillAmount, 0.5f, 0.01f);
  ticks(30);
  EXPECT_NEAR(c->quitCounter, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(c->timer, t);  // the clock stands
  // The counter drains as fast as it fills, from 0.5 to 0, and does not go below zero in the
  // remaining half second.
  ticks(60, {engine::Key::Z});   // Z is select too, but does not count
  EXPECT_NEAR(c->quitCounter, 0, 0.02f);
  // 119 frames are just under two seconds, so nothing is reported until the next few.
  ticks(119, {engine::Key::Return});
  EXPECT_EQ(manager->returnValue, 0);
  ticks(3, {engine::Key::Return});
  EXPECT_EQ(manager->returnValue, 3);
  EXPECT_EQ(manager->getItemValue, 1);
}

TEST_F(CraneGame, AQuitDuringTheEndBannerReportsOnlyOnce) {
  CraneGameController* c = started();
  // Less than one frame of 1/60 s, so the game ends at once and the banner starts.
  c->timer = 0.01f;
  ticks(2);
  ASSERT_TRUE(c->isGameSet);
  c->OnClickEnd();
  c->OnClickYes();
  EXPECT_EQ(manager->returnValue, 3);
  // Reset so that a second report from the banner would show; 200 frames outlast its three
  // seconds.
  manager->SetReturnValue(0);
  ticks(200);
  EXPECT_EQ(manager->returnValue, 0);
  EXPECT_EQ(manager->reportsMade(), 1u);
}

// Refused, it reports a quit with nothing won: its 1 would be a win and hand out the prize.
TEST_F(CraneGame, ATemplateWithoutTheControllerIsRefusedAndReportsAQuit) {
  // This template loads but carries no crane controller.
  manager->craneGameWindow = world().loadTemplate("Templates/Windows/DiceWindow");
  // A leftover value, so the 0 below proves that the refusal overwrites it.
  manager->SetGetItemValue(4);
  EXPECT_FALSE(manager->OpenCraneGameDisplay());
  EXPECT_EQ(manager->returnValue, 3);
  EXPECT_EQ(manager->getItemValue, 0);
  EXPECT_EQ(errors("craneGameWindow has no MiniGame.CraneGameController"), 1u);
}

}  // namespace
