// The falling-fruit window on the shipped template, opened through the message manager and stepped
// at 1/60 s with real keys and the world's seeded random generator: the basket's columns and the
// stick that must come back to the middle, the stun, the burr limit, the quit panel that freezes
// the falling fruit and its hold-to-quit, and the outcome by score.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/fruit/fruit_falls.hpp"
#include "window_keys.hpp"
#include "world_fixture.hpp"

using Message::MessageWindowManager;
using MiniGame::FruitController;
using MiniGame::FruitFallsController;
using MiniGame::FruitsRootController;

namespace {

using testing_support::Keys;

// Shared set-up for the window's tests. A test opens the window through the manager, feeds keys
// one frame at a time with tick(), and reads the outcome from the manager's returnValue and
// getItemValue. The lookups below search the world on every call instead of keeping pointers,
// because the window and its items can be destroyed between frames.
class FruitFalls : public testing_support::WorldFixture {
 protected:
  FruitFalls() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    Game::GameManager::GetInstance()->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    manager = MessageWindowManager::GetInstance();
    manager->fruitFallsWindow = world().loadTemplate("Templates/Windows/FruitFalls");
    tick();
    // Whatever the set-up frame logged is dropped, so logged() counts only what the test itself
    // causes.
    log().clear();
  }

  // Called without keys, this is a frame with everything let go; that is how the tests bring the
  // stick back to the middle.
  void tick(Keys k = {}) {
    testing_support::holdKeys(input_, k);
    step();
  }
  void ticks(int n, Keys k = {}) {
    for (int i = 0; i < n; ++i) tick(k);
  }

  // Runs no frame of its own, so most tests tick once before they touch the controller.
  FruitFallsController* open() {
    EXPECT_TRUE(manager->OpenFruitFallsDisplay());
    return game();
  }
  // A window already asked to be destroyed counts as gone, so null means closed or closing.
  FruitFallsController* game() {
    for (auto* g : world().findObjectsOfType<FruitFallsController>())
      if (!g->gameObject()->destroyRequested()) return g;
    return nullptr;
  }
  FruitsRootController* spawner() { return world().findObjectOfType<FruitsRootController>(); }
  std::vector<FruitController*> items() {
    std::vector<FruitController*> out;
    for (auto* f : world().findObjectsOfType<FruitController>())
      if (!f->gameObject()->destroyRequested()) out.push_back(f);
    return out;
  }
  // Needs an open window: game() is used here without a null check.
  float column() { return game()->playerTransform->localPosition().x; }
  void putBasket(float x) {
    engine::Vector3 p = game()->playerTransform->localPosition();
    p.x = x;
    game()->playerTransform->setLocalPosition(p);
  }
  // Drops one item of `kind` straight above the basket, as the spawner would.
  FruitController* dropAboveBasket(int kind) {
    // Created inactive so that its position and controller are in place before it first becomes
    // active. Only x is changed; the height stays the template's. The column is read once, so a
    // basket that moves afterwards is no longer under the item.
    engine::GameObject* item = world().instantiateInactive(*spawner()->fruit, spawner()->gameObject());
    engine::Vector3 p = item->transform().localPosition();
    p.x = column();
    item->transform().setLocalPosition(p);
    auto* f = item->getComponent<FruitController>();
    f->fruitFallsController = spawner()->fruitFallsController;
    item->setActive(true);
    f->SetFruit(kind);
    return f;
  }
  int logged(const std::string& text) {
    int n = 0;
    // The whole text must match: "FID1" would not count an entry "FID10".
    for (const auto& e : log().entries()) n += e.text == text ? 1 : 0;
    return n;
  }

  engine::Input input_;
  MessageWindowManager* manager = nullptr;
};

// ---- the basket's steps

struct StepCase {
  const char* name;
  float from;
  std::vector<Keys> frames;  // one entry per frame
  float to;
};
// Googletest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class FruitSteps : public FruitFalls, public testing::WithParamInterface<StepCase> {};

TEST_P(FruitSteps, TheBasketStepsOneColumnPerPushWithinTheFiveColumns) {
  const StepCase& c = GetParam();
  open();
  // One frame with nothing held, so each case's first key is a fresh push.
  tick();
  putBasket(c.from);
  for (const Keys& k : c.frames) tick(k);
  // An exact comparison works because the columns are whole numbers 64 apart, from -128 to 128,
  // which a float holds exactly.
  EXPECT_EQ(column(), c.to);
}

const Keys kLeft{.left = true}, kRight{.right = true}, kNone{}, kSelect{.select = true}, kQ{.lTrigger = true};

// Three separate pushes from 0 go to 64, then 128, and the third is stopped by the edge, hence 192
// - 64. Held right for four frames gives only 64, since no frame lets go in between.
INSTANTIATE_TEST_SUITE_P(
    Columns, FruitSteps,
    testing::Values(
        StepCase{"held_right_is_one_step", 0, {kRight, kRight, kRight, kRight}, 64},
        StepCase{"back_to_the_middle_between_pushes", 0, {kRight, kNone, kRight, kNone, kRight}, 192 - 64},
        StepCase{"left_edge_stays", -128, {kLeft, kNone, kLeft}, -128},
        // at the edge the push is spent all the same: the next push needs the stick back first
        StepCase{"right_edge_stays_and_needs_the_middle", 128, {kRight, kLeft, kLeft}, 128},
        StepCase{"right_edge_then_middle_then_left", 128, {kRight, kNone, kLeft}, 64},
        StepCase{"select_steps_right", -64, {kSelect, kNone, kSelect}, 64},
        StepCase{"left_trigger_steps_left", 64, {kQ, kNone, kQ}, -64}),
    [](const testing::TestParamInfo<StepCase>& i) { return std::string(i.param.name); });

TEST_F(FruitFalls, TheTouchArrowsStepTooButNotAStunnedBasketNorUnderTheQuitPanel) {
  FruitFallsController* g = open();
  tick();
  g->Rbutton->click();
  EXPECT_EQ(column(), 64);
  tick();  // the stick is in the middle: the next touch counts
  g->Lbutton->click();
  EXPECT_EQ(column(), 0);
  // Readies the next step before the stun; otherwise the refused click below could be down to a
  // spent push and would prove nothing about the stun.
  tick();
  g->Damage();
  g->Rbutton->click();
  EXPECT_EQ(column(), 0) << "stunned";
  // A second is 60 frames; the extra one leaves room for rounding. These frames also ready the
  // stick again, so only the panel can hold the basket below.
  ticks(61);
  EXPECT_FALSE(g->damage);
  g->OnClickEnd();
  g->Rbutton->click();
  EXPECT_EQ(column(), 0) << "under the quit panel";
}

// ---- catching, the stun and the burrs

TEST_F(FruitFalls, FruitScoresABurrStunsForASecondAndAnotherHitDoesNotStretchTheStun) {
  FruitFallsController* g = open();
  tick();
  dropAboveBasket(1);
  // The frame cap turns a missed catch into a failed check instead of an endless loop.
  for (int f = 0; f < 200 && g->score == 0; ++f) tick();
  EXPECT_EQ(g->score, 1);
  EXPECT_EQ(logged("FID1"), 1);

  dropAboveBasket(3);
  // -1 stands for "not seen yet". The loop stops at the first free frame after the stun, or after
  // 400 frames.
  int stunnedAt = -1, freeAt = -1;
  for (int f = 0; f < 400 && freeAt < 0; ++f) {
    tick();
    if (stunnedAt < 0 && g->damage) stunnedAt = f;
    if (f == stunnedAt + 30) g->Damage();  // half-way through: ignored
    if (stunnedAt >= 0 && !g->damage) freeAt = f;
  }
  ASSERT_GE(stunnedAt, 0);
  EXPECT_EQ(g->score, 1) << "a burr scores nothing";
  EXPECT_NEAR(freeAt - stunnedAt, 60, 1) << "the stun lasts a second from the first burr";
  EXPECT_EQ(g->fruitPlayer->currentState(), "Idle");
  EXPECT_EQ(logged("FID3"), 1);
}

TEST_F(FruitFalls, ABurrCaughtWhileStunnedIsTakenButTheStunEndsOnTime) {
  FruitFallsController* g = open();
  tick();
  FruitController* burr = dropAboveBasket(3);
  // Hold the burr just above the basket, stun the basket, then let it fall the last few units.
  for (int f = 0; f < 200 && burr->transform().localPosition().y > -60; ++f) tick();
  g->Damage();
  // The stun begins before the loop and the loop counts from 1, so freeAt is itself the stun's
  // length in frames.
  int stunStart = 0;
  int caughtAt = -1, freeAt = -1;
  for (int f = 1; f < 200 && freeAt < 0; ++f) {
    tick();
    // The log is the only sign of this catch: the basket is already stunned and a burr adds no
    // score.
    if (caughtAt < 0 && logged("FID3") == 1) caughtAt = f;
    if (!g->damage) freeAt = f;
  }
  ASSERT_GT(caughtAt, 0) << "the burr was caught while stunned";
  EXPECT_LT(caughtAt, freeAt);
  EXPECT_NEAR(freeAt - stunStart, 60, 1);
}

TEST_F(FruitFalls, AfterTwentyBurrsEveryDrawOfABurrIsAFruit) {
  FruitFallsController* g = open();
  FruitsRootController* root = spawner();
  std::set<int> before, after;
  // At most 3000 frames, which is 50 seconds of play. kuriCount counts burrs drawn, not burrs
  // dropped: it goes on rising after the limit although none falls.
  for (int f = 0; f < 60 * 50 && root->kuriCount < 20; ++f) {
    tick();
    for (FruitController* i : items()) before.insert(i->fruitID);
    g->timer = 60;  // the game goes on for as long as the test needs
  }
  ASSERT_EQ(root->kuriCount, 20);
  EXPECT_TRUE(before.count(3));
  // Items still in the air were made before the limit; a burr among them would end up in `after`
  // and fail the check wrongly.
  for (FruitController* i : items()) world().destroy(i->gameObject());
  tick();
  int drawnAfter = 0;
  for (int f = 0; f < 60 * 30; ++f) {
    // Read before the frame, so the difference is what that frame alone drew.
    int was = root->kuriCount;
    tick();
    drawnAfter += root->kuriCount - was;
    for (FruitController* i : items()) after.insert(i->fruitID);
    g->timer = 60;
  }
  EXPECT_GT(drawnAfter, 0) << "burrs were still drawn";
  EXPECT_FALSE(after.count(3)) << "but none fell";
  EXPECT_EQ(after, (std::set<int>{0, 1, 2}));
}

// ---- the quit panel

TEST_F(FruitFalls, TheQuitPanelFreezesTheClockTheSpawnerAndTheFallingFruitInMidAir) {
  FruitFallsController* g = open();
  ticks(150);  // past the first item
  ASSERT_FALSE(items().empty());
  FruitController* item = items().front();
  tick({.attack = true});
  EXPECT_TRUE(g->isEndCheck);
  EXPECT_TRUE(g->EndCheck->activeSelf());
  // Lets go of the key, so the later press is a new one, and gives the freeze a full frame before
  // the values are sampled.
  tick();
  const float y = item->transform().localPosition().y, timer = g->timer, next = spawner()->createTimer;
  const std::size_t count = items().size();
  ticks(90);
  EXPECT_EQ(item->transform().localPosition().y, y);
  // Gravity does not pull a kinematic body, so the item hangs where it was; closing the panel has
  // to make it dynamic again.
  EXPECT_EQ(item->thisRigid->bodyType, engine::RigidbodyType2D::Kinematic);
  EXPECT_EQ(g->timer, timer);
  EXPECT_EQ(spawner()->createTimer, next);
  EXPECT_EQ(items().size(), count);

  tick({.attack = true});
  EXPECT_FALSE(g->isEndCheck);
  ticks(3);
  EXPECT_LT(item->transform().localPosition().y, y) << "it falls on";
  EXPECT_EQ(item->thisRigid->bodyType, engine::RigidbodyType2D::Dynamic);
  EXPECT_LT(g->timer, timer);
}

TEST_F(FruitFalls, HoldingSelectOnThePanelForTwoSecondsQuitsLettingGoDrainsTheGauge) {
  FruitFallsController* g = open();
  tick();
  tick({.attack = true});
  ticks(60, {.select = true});
  EXPECT_NEAR(g->quitCounter, 1, 0.02);
  // One second held out of the two needed fills half the gauge.
  EXPECT_NEAR(g->quitGauge->fillAmount, 0.5, 0.01);
  EXPECT_EQ(column(), 0) << "select held on the panel does not step";
  ticks(30);
  EXPECT_NEAR(g->quitCounter, 0.5, 0.02) << "letting go drains it";
  EXPECT_EQ(manager->returnValue, 0);
  int reportAt = -1;
  // From 0.5 the counter needs another 1.5 seconds, about 90 frames, to reach 2.
  for (int f = 1; f <= 200 && reportAt < 0; ++f) {
    tick({.select = true});
    if (manager->returnValue > 0) reportAt = f;
  }
  EXPECT_NEAR(reportAt, 91, 2) << "2 s of holding, the half second left counted back";
  EXPECT_EQ(manager->returnValue, 3);
  // A player's quit reports 3 with an item value of 1 here, while a window that cannot open
  // reports 3 with 0.
  EXPECT_EQ(manager->getItemValue, 1);
  tick();
  EXPECT_EQ(game(), nullptr);
}

TEST_F(FruitFalls, YesQuitsNoClosesAndOnceTheTimeIsUpThePanelNoLongerOpens) {
  FruitFallsController* g = open();
  tick();
  g->yesButton->click();
  EXPECT_EQ(manager->returnValue, 0) << "yes does nothing while the panel is shut";
  g->OnClickEnd();
  g->noButton->click();
  EXPECT_FALSE(g->isEndCheck);
  EXPECT_FALSE(g->EndCheck->activeSelf());
  // Less than one frame of 1/60 s, so the clock runs out at once.
  g->timer = 0.01f;
  ticks(2);
  ASSERT_TRUE(g->isGameSet);
  tick({.attack = true});
  EXPECT_FALSE(g->isEndCheck) << "the result is on its way";
  // The direct call is refused like the key was, so yes still finds no open panel and the result
  // is not replaced by a quit.
  g->OnClickEnd();
  g->yesButton->click();
  EXPECT_EQ(manager->returnValue, 0);
}

// ---- the outcome

struct OutcomeCase {
  int score;
  int report, items;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << "score " << c.score; }
class FruitOutcome : public FruitFalls, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(FruitOutcome, ThreeSecondsAfterTheTimeIsUpTheScoreDecidesAndTheWindowGoes) {
  const OutcomeCase& c = GetParam();
  FruitFallsController* g = open();
  tick();
  g->score = c.score;
  g->timer = 0.5f;
  int overAt = -1, reportAt = -1;
  // The half second left takes about 30 frames and the wait 180 more, well inside the cap.
  for (int f = 1; f < 400 && reportAt < 0; ++f) {
    tick();
    // Checked first, because once the result is reported the window may be gone and g must not be
    // read; only the else branch touches it.
    if (manager->returnValue > 0) reportAt = f;  // the window went at the end of that frame
    else if (overAt < 0 && g->isGameSet) {
      overAt = f;
      EXPECT_EQ(g->timer, 0);
      EXPECT_TRUE(g->endAnima->gameObject()->activeSelf()) << "the end banner";
    }
  }
  EXPECT_NEAR(reportAt - overAt, 180, 1);
  EXPECT_EQ(manager->returnValue, c.report);
  EXPECT_EQ(manager->getItemValue, c.items);
  tick();
  EXPECT_EQ(game(), nullptr);
  EXPECT_TRUE(items().empty()) << "the falling fruit went with the window";
}

// 60 is the lowest winning score. The item value is half the score rounded down, win or lose: 59
// gives 29 and 61 gives 30. 117 gives 58, so it does not stop at 30.
INSTANTIATE_TEST_SUITE_P(Scores, FruitOutcome,
                         testing::Values(OutcomeCase{60, 1, 30}, OutcomeCase{59, 2, 29}, OutcomeCase{61, 1, 30},
                                         OutcomeCase{0, 2, 0}, OutcomeCase{117, 1, 58}),
                         [](const testing::TestParamInfo<OutcomeCase>& i) {
                           // Test names allow no minus sign, so a negative score would need
                           // another name here.
                           return "score_" + std::to_string(i.param.score);
                         });

TEST_F(FruitFalls, TheScoreNeverGoesBelowZeroAndTheDisplayCountsOneAFrame) {
  FruitFallsController* g = open();
  tick();
  g->GetScore(-5);
  EXPECT_EQ(g->score, 0);
  g->GetScore(3);
  tick();
  EXPECT_EQ(g->scoreDisplay, 1);
  ticks(2);
  // Three frames bring the display from 0 to 3; the fourth, below, shows that it stops at the
  // score.
  EXPECT_EQ(g->scoreDisplay, 3);
  tick();
  EXPECT_EQ(g->scoreDisplay, 3);
}

TEST_F(FruitFalls, AWindowThatCannotOpenReportsAQuitNotAWin) {
  manager->fruitFallsWindow = {};
  // A leftover value, so the 0 below shows that the failed opening clears it.
  manager->SetGetItemValue(7);
  EXPECT_FALSE(manager->OpenFruitFallsDisplay());
  EXPECT_EQ(manager->returnValue, 3) << "a 1 would be a win and hand out the prize";
  EXPECT_EQ(manager->getItemValue, 0);
  EXPECT_EQ(game(), nullptr);
}

}  // namespace
