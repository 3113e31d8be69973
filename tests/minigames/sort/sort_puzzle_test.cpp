// The sort puzzle on the shipped template, opened through the message manager in message mode and
// stepped at 1/60 s with real keys: pours of the top colour and the ones refused, the solved test,
// the bars' pace, the held stick, a whole solve and a give-up, and the window going when message
// mode ends.

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/sort/sort_puzzle.hpp"
#include "window_keys.hpp"
#include "world_fixture.hpp"

using Message::MessageWindowManager;
using MiniGame::SortPuzzleController;
using Counts = SortPuzzleController::Counts;

namespace {

using testing_support::Keys;
const Keys kNone{}, kLeft{.left = true}, kRight{.right = true}, kSelect{.select = true}, kAttack{.attack = true};

class SortPuzzle : public testing_support::WorldFixture {
 protected:
  SortPuzzle() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    Game::GameManager::GetInstance()->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    manager = MessageWindowManager::GetInstance();
    manager->sortPuzzleWindow = world().loadTemplate("Templates/Windows/SortPuzzle");
    manager->OpenMessage();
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
  void press(Keys k) {
    tick(k);
    tick();
  }

  // A window whose tubes start as given (set before it wakes), under the arrow at `arrow`.
  SortPuzzleController* open(Counts t0 = {1, 1, 1}, Counts t1 = {0, 1, 1}, Counts t2 = {1, 0, 0}, int arrow = 1) {
    auto* proto = manager->sortPuzzleWindow->root().getComponent<SortPuzzleController>();
    proto->tube0value = t0;
    proto->tube1value = t1;
    proto->tube2value = t2;
    proto->selectTubeID = arrow;
    EXPECT_TRUE(manager->OpenSortPuzzleDisplay());
    tick();
    return window();
  }
  SortPuzzleController* window() {
    for (auto* w : world().findObjectsOfType<SortPuzzleController>())
      if (!w->gameObject()->destroyRequested()) return w;
    return nullptr;
  }
  // Lifts tube `from` and pours into `to` with the stick and select, from where the arrow is.
  void pour(int from, int to) {
    go(from);
    press(kSelect);
    go(to);
    press(kSelect);
  }
  void go(int to) {
    while (window()->selectTubeID < to) press(kRight);
    while (window()->selectTubeID > to) press(kLeft);
  }
  int logged(const std::string& text) {
    int n = 0;
    for (const auto& e : log().entries()) n += e.text == text ? 1 : 0;
    return n;
  }
  // Every sound played: the test's audio manager has no player for effects and says so each time.
  int sounds() {
    int n = 0;
    for (const auto& e : log().entries()) n += e.text.find("AudioManager has no sound-effect template") != std::string::npos ? 1 : 0;
    return n;
  }

  engine::Input input_;
  MessageWindowManager* manager = nullptr;
};

// ---- pours

struct PourCase {
  const char* name;
  Counts from, to;
  Counts fromAfter, toAfter;
};
void PrintTo(const PourCase& c, std::ostream* os) { *os << c.name; }
class SortPour : public SortPuzzle, public testing::WithParamInterface<PourCase> {};

TEST_P(SortPour, TheTopColourMovesAsFarAsThereIsRoom) {
  const PourCase& c = GetParam();
  // Tube 0 holds the source and tube 2 the target; tube 1 holds what makes up two of each colour
  // where it can, so no case starts solved.
  SortPuzzleController* w = open(c.from, {0, 1, 1}, c.to, 0);
  ASSERT_NE(w, nullptr);
  pour(0, 2);
  EXPECT_EQ(w->tube0value, c.fromAfter);
  EXPECT_EQ(w->tube2value, c.toAfter);
  EXPECT_FALSE(w->pourPhase);
  for (auto& t : w->tubeImage) EXPECT_FLOAT_EQ(t->transform().localPosition().y, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pours, SortPour,
    testing::Values(
        PourCase{"one_layer_onto_another_colour", {0, 1, 1}, {1, 0, 0}, {0, 1, 0}, {1, 0, 1}},
        PourCase{"two_layers_into_room_for_one", {1, 0, 2}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}},
        PourCase{"two_layers_into_room_for_two", {0, 1, 2}, {1, 0, 0}, {0, 1, 0}, {1, 0, 2}},
        PourCase{"into_a_full_tube_nothing", {1, 1, 0}, {1, 1, 1}, {1, 1, 0}, {1, 1, 1}},
        PourCase{"from_an_empty_tube_nothing", {0, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}},
        PourCase{"into_an_empty_tube", {2, 1, 0}, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}}),
    [](const testing::TestParamInfo<PourCase>& i) { return i.param.name; });

TEST_F(SortPuzzle, SelectOnTheLiftedTubeLowersItWithoutAPour) {
  SortPuzzleController* w = open();
  press(kSelect);
  EXPECT_TRUE(w->pourPhase);
  EXPECT_EQ(w->selectedTubeID, 1);
  EXPECT_FLOAT_EQ(w->tubeImage[1]->transform().localPosition().y, 10);
  press(kSelect);
  EXPECT_FALSE(w->pourPhase);
  EXPECT_FLOAT_EQ(w->tubeImage[1]->transform().localPosition().y, 0);
  EXPECT_EQ(w->tube1value, (Counts{0, 1, 1}));
}

// ---- the solved test

TEST_F(SortPuzzle, SolvedIsAtMostOneColourInEveryTube) {
  struct Case {
    Counts t0, t1, t2;
    bool solved;
  };
  for (const Case& c : {Case{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, true}, Case{{0, 0, 2}, {2, 0, 0}, {0, 2, 0}, true},
                        Case{{0, 2, 0}, {0, 0, 2}, {2, 0, 0}, true}, Case{{0, 0, 0}, {3, 0, 0}, {0, 0, 3}, true},
                        Case{{1, 1, 1}, {0, 1, 1}, {1, 0, 0}, false}, Case{{2, 0, 0}, {0, 2, 1}, {0, 0, 1}, false},
                        Case{{1, 0, 0}, {1, 0, 0}, {0, 2, 2}, false}}) {
    SortPuzzleController probe;
    probe.tube0value = c.t0;
    probe.tube1value = c.t1;
    probe.tube2value = c.t2;
    EXPECT_EQ(probe.Solved(), c.solved) << c.t0[0] << c.t0[1] << c.t0[2] << " " << c.t1[0] << c.t1[1] << c.t1[2];
  }
}

TEST_F(SortPuzzle, AWholeSolveReportsTwoAfterTheConfettiAndThenNothingMoves) {
  SortPuzzleController* w = open();
  pour(0, 1);
  pour(2, 0);
  pour(1, 2);
  EXPECT_FALSE(w->finish);
  pour(0, 1);
  EXPECT_TRUE(w->finish);
  EXPECT_EQ(w->tube0value, (Counts{2, 0, 0}));
  EXPECT_EQ(w->tube1value, (Counts{0, 2, 0}));
  EXPECT_EQ(w->tube2value, (Counts{0, 0, 2}));
  // Finished: the stick and the buttons do nothing, but the bars go on to their heights.
  const float bar = w->image1[1]->fillAmount;
  press(kLeft);
  press(kSelect);
  press(kAttack);
  EXPECT_EQ(w->selectTubeID, 1);
  EXPECT_FALSE(w->pourPhase);
  EXPECT_EQ(manager->returnValue, 0);
  EXPECT_GT(w->image1[1]->fillAmount, bar);
  ticks(140);
  EXPECT_EQ(manager->returnValue, 0);
  ticks(12);
  EXPECT_EQ(manager->returnValue, 2);
  ticks(1);
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(logged("SortPuzzleWindow Destroy"), 1);
}

TEST_F(SortPuzzle, AttackGivesUpAtOnceAndTheWindowWaitsForMessageModeToEnd) {
  SortPuzzleController* w = open();
  tick(kAttack);
  EXPECT_TRUE(w->finish);
  EXPECT_EQ(manager->returnValue, 1);
  manager->SetReturnValue(0);
  ticks(60);
  press(kSelect);
  EXPECT_FALSE(w->pourPhase);
  EXPECT_EQ(window(), w);
  manager->CloseMessage();
  ticks(2);
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(manager->returnValue, 0);
  EXPECT_EQ(logged("SortPuzzleWindow Destroy"), 1);
}

// ---- the bars and the arrow

TEST_F(SortPuzzle, TheBarsOpenAtTheirHeightsAndThenMoveAFullBarASecond) {
  SortPuzzleController* w = open();
  const float expected[3][3] = {{0.3f, 0.6f, 0.9f}, {0, 0.3f, 0.6f}, {0.3f, 0.3f, 0.3f}};
  const std::array<engine::Ref<engine::Image>, 3>* bars[] = {&w->image0, &w->image1, &w->image2};
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ((*bars[t])[k]->fillAmount, expected[t][k]) << t << k;
  pour(1, 2);  // colour 2 from tube 1 onto tube 2: 0-1-0 and 1-0-1
  EXPECT_LT(w->image2[2]->fillAmount, 0.6f);
  EXPECT_GT(w->image2[2]->fillAmount, 0.3f);
  ticks(20);  // 0.3 of a bar takes 18 frames
  EXPECT_FLOAT_EQ(w->image1[2]->fillAmount, 0.3f);
  EXPECT_FLOAT_EQ(w->image2[2]->fillAmount, 0.6f);
  EXPECT_FLOAT_EQ(w->image2[1]->fillAmount, 0.3f);  // colour 0 still shows below colour 2
  EXPECT_FLOAT_EQ(w->image2[0]->fillAmount, 0.3f);
}

TEST_F(SortPuzzle, AHeldStickMovesTheArrowOnceAndAgainEveryTwoSecondsAndStopsSilently) {
  SortPuzzleController* w = open({1, 1, 1}, {0, 1, 1}, {1, 0, 0}, 0);
  tick(kRight);
  EXPECT_EQ(w->selectTubeID, 1);
  EXPECT_FLOAT_EQ(w->selectArrow->transform().localPosition().x, -50);  // drawn next frame
  tick(kRight);
  EXPECT_FLOAT_EQ(w->selectArrow->transform().localPosition().x, 0);
  ticks(117, kRight);
  EXPECT_EQ(w->selectTubeID, 1);
  ticks(4, kRight);  // two seconds of float steps end a frame or two either side of 120
  EXPECT_EQ(w->selectTubeID, 2);
  log().clear();
  ticks(130, kRight);  // against the right end: nothing, no sound
  EXPECT_EQ(w->selectTubeID, 2);
  EXPECT_EQ(sounds(), 0);
  tick();
  tick(kLeft);  // let go: the next push moves at once
  EXPECT_EQ(w->selectTubeID, 1);
}

TEST_F(SortPuzzle, AMissingBarIsLoggedAndThePuzzleStillPours) {
  auto* proto = manager->sortPuzzleWindow->root().getComponent<SortPuzzleController>();
  proto->image1[2] = {};
  SortPuzzleController* w = open();
  // the window's path, whatever it sits under, then the field
  const std::string missing = "/SortPuzzleWindow: SortPuzzleController.image1[2] is not set";
  EXPECT_TRUE(std::any_of(log().entries().begin(), log().entries().end(), [&](const engine::LogEntry& e) {
    return e.level == engine::LogLevel::Error && e.text.size() > missing.size() &&
           e.text.compare(e.text.size() - missing.size(), missing.size(), missing) == 0;
  }));
  pour(1, 2);
  EXPECT_EQ(w->tube1value, (Counts{0, 1, 0}));
  EXPECT_EQ(w->tube2value, (Counts{1, 0, 1}));
}

TEST_F(SortPuzzle, CountsThatBreakTheTubesAreLoggedAndCutBack) {
  SortPuzzleController* w = open({2, 2, 1}, {-1, 1, 1}, {1, 0, 0});
  EXPECT_EQ(w->PourTotal(0), 3);
  EXPECT_EQ(w->tube0value, (Counts{2, 1, 0}));
  EXPECT_EQ(w->tube1value, (Counts{0, 1, 1}));
  int errors = 0;
  for (const auto& e : log().entries()) errors += e.level == engine::LogLevel::Error ? 1 : 0;
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(w->PourTotal(3), 0);
  EXPECT_EQ(w->PourTotal(-1), 0);
}

}  // namespace
