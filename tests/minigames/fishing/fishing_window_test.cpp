// The fishing window on the shipped template, opened through the message manager and stepped at
// 1/60 s with real keys: aiming and its limits, the cast and the sinking hook, reeling in against
// giving up, the bite (one fish only, even when two touch the hook in the same frame) and a
// window that cannot open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider2d.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/fishing/fishing_window.hpp"
#include "engine/render/ui/canvas.hpp"
#include "input/input_manager.hpp"
#include "window_keys.hpp"
#include "world_fixture.hpp"

using Message::MessageWindowManager;
using MiniGame::FishController;
using MiniGame::FishingWindowController;

namespace {

using testing_support::Keys;
const Keys kNone{}, kLeft{.left = true}, kRight{.right = true}, kCast{.select = true}, kAttack{.attack = true};

class Fishing : public testing_support::WorldFixture {
 protected:
  Fishing() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    Game::GameManager::GetInstance()->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    manager = MessageWindowManager::GetInstance();
    manager->fishingWindow = world().loadTemplate("Templates/Windows/Fishing");
    tick();
    log().clear();
  }

  void tick(Keys k = {}) {
    testing_support::holdKeys(input_, k);
    step();
  }
  void ticks(int n, Keys k = {}) {
    for (int i = 0; i < n; ++i) tick(k);
  }

  FishingWindowController* open(int stage = 0) {
    EXPECT_TRUE(manager->SetFishingWindow(stage));
    tick();
    return window();
  }
  FishingWindowController* window() {
    for (auto* w : world().findObjectsOfType<FishingWindowController>())
      if (!w->gameObject()->destroyRequested()) return w;
    return nullptr;
  }
  // The fish of the pond on show, held still (their animations off) far from the hook.
  std::vector<FishController*> stillFish() {
    std::vector<FishController*> out;
    for (auto* f : world().findObjectsOfType<FishController>()) {
      f->fishAnima->setEnabled(false);
      f->transform().setLocalPosition({-300, -150, 0});
      out.push_back(f);
    }
    return out;
  }
  engine::Vector3 hook() { return window()->cursor->transform().localPosition(); }
  int logged(const std::string& prefix) {
    int n = 0;
    for (const auto& e : log().entries()) n += e.text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  engine::Input input_;
  MessageWindowManager* manager = nullptr;
};

// ---- the ponds

TEST_F(Fishing, TheStageIdPicksThePondAndOnlyItsFishSwim) {
  struct Case {
    int id;
    const char* shown;
  };
  for (const Case c : {Case{-3, "Stage0"}, Case{0, "Stage0"}, Case{1, "Stage1"}, Case{7, "Stage1"}}) {
    SCOPED_TRACE(c.id);
    FishingWindowController* w = open(c.id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->stageID, c.id);
    EXPECT_EQ(w->Stage[0]->activeSelf(), std::string(c.shown) == "Stage0");
    EXPECT_EQ(w->Stage[1]->activeSelf(), std::string(c.shown) == "Stage1");
    const auto fish = world().findObjectsOfType<FishController>();
    EXPECT_EQ(fish.size(), 3u);
    for (auto* f : fish) {
      EXPECT_NE(f->fishID, FishingWindowController::kGiveUp);
      EXPECT_TRUE(f->fishAnima->isPlaying(f->fishAnimationName));
    }
    tick(kAttack);  // give up, for the next case
    ASSERT_EQ(window(), nullptr);
    manager->SetReturnValue(0);
  }
  EXPECT_EQ(logged("FishID"), 0);
}

TEST_F(Fishing, FishStartAtDifferentPointsOfTheirSwim) {
  open();
  std::vector<float> at;
  for (auto* f : world().findObjectsOfType<FishController>()) at.push_back(f->fishAnima->normalizedTime());
  ASSERT_EQ(at.size(), 3u);
  EXPECT_FALSE(at[0] == at[1] && at[1] == at[2]);
}

// ---- aiming

struct AimCase {
  const char* name;
  float from;
  Keys key;
  int frames;
  float to;
};
void PrintTo(const AimCase& c, std::ostream* os) { *os << c.name; }
class FishingAim : public Fishing, public testing::WithParamInterface<AimCase> {};

TEST_P(FishingAim, TheHookRunsAlongTheSurfaceAtTwoHundredASecondWithinTheLimit) {
  const AimCase& c = GetParam();
  FishingWindowController* w = open();
  w->cursor->transform().setLocalPosition({c.from, hook().y, 0});
  const float surface = hook().y;
  ticks(c.frames, c.key);
  EXPECT_NEAR(hook().x, c.to, 0.01f);
  EXPECT_FLOAT_EQ(hook().y, surface);
  EXPECT_FALSE(w->getting);
}

INSTANTIATE_TEST_SUITE_P(
    Sideways, FishingAim,
    testing::Values(AimCase{"right_for_half_a_second", 0, kRight, 30, 100},
                    AimCase{"left_for_a_second", 50, kLeft, 60, -150},
                    AimCase{"stops_at_the_right_limit", 300, kRight, 30, 310},
                    AimCase{"stops_at_the_left_limit", -250, kLeft, 60, -310},
                    AimCase{"still_without_the_stick", 42, kNone, 30, 42}),
    [](const testing::TestParamInfo<AimCase>& i) { return std::string(i.param.name); });

// ---- the cast, reeling in and giving up

TEST_F(Fishing, ACastLeavesTheFloatAndSinksTheHookWhichCannotMoveSideways) {
  stillFish();
  FishingWindowController* w = open();
  stillFish();
  ticks(15, kRight);
  const engine::Vector3 aimed = hook();
  tick(kCast);
  EXPECT_TRUE(w->getting);
  EXPECT_FALSE(w->cursorObject->activeSelf());
  ASSERT_TRUE(w->floatObject->activeSelf());
  EXPECT_EQ(w->floatObject->transform().localPosition().x, aimed.x);
  EXPECT_FLOAT_EQ(hook().y, aimed.y) << "the cast frame does nothing else";
  EXPECT_FALSE(w->line->gameObject()->activeSelf() && w->line->sizeDelta.y > 0);

  ticks(30, kRight);  // held right all the while
  EXPECT_FLOAT_EQ(hook().x, aimed.x);
  EXPECT_NEAR(hook().y, aimed.y - 100, 0.01f);
  EXPECT_TRUE(w->line->gameObject()->activeSelf());
  EXPECT_NEAR(w->line->sizeDelta.y, 100, 0.01f);
}

struct ReelCase {
  const char* name;
  int sinkFrames;  // before the attack key, or -1: no key, let it sink past the bottom
};
void PrintTo(const ReelCase& c, std::ostream* os) { *os << c.name; }
class FishingReel : public Fishing, public testing::WithParamInterface<ReelCase> {};

TEST_P(FishingReel, ReelingInOrSinkingPastTheBottomAimsAgainWithoutGivingUp) {
  const ReelCase& c = GetParam();
  FishingWindowController* w = open();
  stillFish();
  ticks(10, kLeft);
  const engine::Vector3 aimed = hook();
  tick(kCast);
  if (c.sinkFrames >= 0) {
    ticks(c.sinkFrames);
    tick(kAttack);
  } else {
    // From the surface (122) to below -187 at 200 a second: 93 frames.
    ticks(92);
    ASSERT_TRUE(w->getting);
    tick();
  }
  ASSERT_EQ(window(), w) << "not given up";
  EXPECT_FALSE(w->getting);
  EXPECT_EQ(hook().x, aimed.x);
  EXPECT_EQ(hook().y, aimed.y);
  EXPECT_FALSE(w->floatObject->activeSelf());
  EXPECT_TRUE(w->cursorObject->activeSelf());
  EXPECT_FALSE(w->line->gameObject()->activeSelf());
  EXPECT_EQ(manager->returnValue, 0);

  tick();
  tick(kAttack);  // now aiming: this one gives up
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(manager->returnValue, FishingWindowController::kGiveUp);
  EXPECT_EQ(manager->getItemValue, 0);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, FishingReel,
                         testing::Values(ReelCase{"attack_right_after_the_cast", 0},
                                         ReelCase{"attack_half_way_down", 45},
                                         ReelCase{"past_the_bottom", -1}),
                         [](const testing::TestParamInfo<ReelCase>& i) { return std::string(i.param.name); });

// ---- the bite

TEST_F(Fishing, TwoFishReachingTheHookInOneFrameHookOnlyOneAndBothStopSwimming) {
  FishingWindowController* w = open();
  std::vector<FishController*> fish = stillFish();
  ASSERT_EQ(fish.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    fish[i]->fishAnima->setEnabled(true);  // they swim, but are put side by side under the hook
    fish[i]->fishAnima->speed = 1;
  }
  tick(kCast);
  for (int i = 0; i < 2; ++i) {
    fish[i]->fishAnima->setEnabled(false);
    // their backs level, so the sinking hook reaches both in the same frame
    const float half = fish[i]->gameObject()->getComponent<engine::BoxCollider2D>()->size.y / 2;
    fish[i]->transform().setLocalPosition({hook().x, hook().y - 40 - half, 0});
  }
  int frames = 0;
  while (!w->end && frames < 60) {
    tick();
    ++frames;
  }
  ASSERT_TRUE(w->end);
  EXPECT_EQ(logged("FishID"), 1);
  EXPECT_EQ(fish[0]->fishAnima->speed, 0);
  EXPECT_EQ(fish[1]->fishAnima->speed, 0);
  EXPECT_EQ(fish[2]->fishAnima->speed, 1) << "the third fish was not touched";
  EXPECT_EQ(w->exclamation->color.a, 1);
  const float biteY = hook().y;
  const int hooked[] = {fish[0]->fishID, fish[1]->fishID};  // the fish go with the window

  // A second of the bite: the hook stays, attack neither reels in nor gives up.
  ticks(30, kAttack);
  ticks(29);
  EXPECT_EQ(window(), w);
  EXPECT_EQ(hook().y, biteY);
  EXPECT_EQ(manager->returnValue, 0);
  tick();
  EXPECT_EQ(window(), nullptr);
  const std::string id = std::to_string(manager->returnValue);
  EXPECT_TRUE(manager->returnValue == hooked[0] || manager->returnValue == hooked[1]);
  EXPECT_EQ(logged("FishID " + id), 1) << "the fish reported is the one logged";
  EXPECT_EQ(manager->getItemValue, 1);
  EXPECT_EQ(logged("PlayerAnimation Fished:1"), 1);
}

TEST_F(Fishing, AFishSwimmingIntoTheHookWhileAimingDoesNotBite) {
  FishingWindowController* w = open();
  std::vector<FishController*> fish = stillFish();
  fish[0]->transform().setLocalPosition({hook().x, hook().y, 0});
  ticks(5);
  EXPECT_FALSE(w->end);
  EXPECT_EQ(fish[0]->fishAnima->speed, 1);
  EXPECT_EQ(logged("FishID"), 0);
}

// ---- a window that cannot open

// The window covers the whole screen: a touch player needs the pad and the two buttons drawn
// above it while it is open, and below the next message windows once it has gone.
TEST_F(Fishing, TheOnScreenControlsSortAboveTheWindowOnlyWhileItIsOpen) {
  auto* controls = world().createObject("Controls")->addComponent<engine::Canvas>();
  controls->sortingOrder = 90;
  InputMng::InputManager::GetInstance()->managerCanvas = controls;
  struct Ending {
    const char* how;
    Keys key;
  };
  for (const Ending& e : {Ending{"given up", kAttack}, Ending{"caught", kNone}}) {
    SCOPED_TRACE(e.how);
    FishingWindowController* w = open();
    EXPECT_GT(controls->sortingOrder, 100) << "above the message windows' canvas";
    if (e.key.attack) {
      tick(kAttack);
    } else {
      tick(kCast);
      w->GetFish(3);
      ticks(70);
    }
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(controls->sortingOrder, 90);
  }
}

TEST_F(Fishing, AWindowThatCannotOpenGivesUpAndWinsNothing) {
  struct Case {
    const char* name;
    const char* templ;  // nullptr: not set
  };
  for (const Case c : {Case{"unset", nullptr}, Case{"no controller", "Templates/Windows/BlackFader"}}) {
    SCOPED_TRACE(c.name);
    manager->fishingWindow = c.templ ? MessageWindowManager::Template(world().loadTemplate(c.templ)) : MessageWindowManager::Template{};
    manager->SetGetItemValue(4);
    log().clear();
    EXPECT_FALSE(manager->SetFishingWindow(0));
    EXPECT_EQ(manager->returnValue, FishingWindowController::kGiveUp);
    EXPECT_EQ(manager->getItemValue, 0);
    EXPECT_EQ(logged("MessageWindowManager") + logged(manager->gameObject()->path()), 1);
    tick();
    EXPECT_EQ(window(), nullptr);
    manager->SetReturnValue(0);
  }
}

TEST_F(Fishing, AWindowWithoutItsHookGivesUpInsteadOfKeepingTheSceneWaiting) {
  ASSERT_TRUE(manager->SetFishingWindow(0));
  FishingWindowController* w = window();
  w->cursor = {};
  tick();
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(manager->returnValue, FishingWindowController::kGiveUp);
  EXPECT_EQ(manager->getItemValue, 0);
}

}  // namespace
