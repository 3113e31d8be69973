// The one-week battle on the shipped template, opened through the message manager and stepped at
// 1/60 s with real keys: the title and its ranking, the beat clock and its speed, the commands
// the stick selects, one turn's outcome on screen, and the two endings with their reports.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/oneweek/one_week_window.hpp"
#include "window_keys.hpp"
#include "world_fixture.hpp"

using Boss::OneWeekLastBossWindowController;
using Message::MessageWindowManager;

namespace {

using testing_support::Keys;

// A fixture for the battle window. The constructor hands the window template to the message
// manager; after that a test usually opens the window, runs it through turn 0 with fought(), sets
// the controller's public fields to the situation it needs, and steps to the third beat to read
// the outcome.
class OneWeekWindow : public testing_support::WorldFixture {
 protected:
  OneWeekWindow() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    Game::GameManager::GetInstance()->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    manager = MessageWindowManager::GetInstance();
    manager->lastBossOneWeek = world().loadTemplate("Templates/Windows/LastBossOneWeek");
    tick();
    // Cleared after the first frame, so the error counts in the tests cover only what is logged
    // from the opening on.
    log().clear();
  }

  // The keys are put in place before the step so that this frame sees them. Called without keys it
  // releases whatever the previous frame held, which is how the stick comes back to rest.
  void tick(Keys k = {}) {
    testing_support::holdKeys(input_, k);
    step();
  }
  void ticks(int n, Keys k = {}) {
    for (int i = 0; i < n; ++i) tick(k);
  }
  // Ticks until `done` holds, at most `limit` frames; the frames taken.
  template <class F>
  int until(F done, int limit = 2000) {
    // The condition is checked before the first step, so one that already holds costs no frames
    // and returns 0. If the count reaches the limit, the check below fails without ending the
    // test, and the caller carries on from there.
    int n = 0;
    while (!done() && n < limit) {
      tick();
      ++n;
    }
    EXPECT_LT(n, limit);
    return n;
  }

  OneWeekLastBossWindowController* open() {
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. A
    // failed opening therefore shows up again as a null pointer from battle().
    EXPECT_TRUE(manager->SetLastBossOneWeekWindow());
    tick();
    return battle();
  }
  OneWeekLastBossWindowController* battle() {
    // A window that has asked to be destroyed can still be found for a while, so it is skipped; a
    // null result is how the tests see that the window has closed.
    for (auto* b : world().findObjectsOfType<OneWeekLastBossWindowController>())
      if (!b->gameObject()->destroyRequested()) return b;
    return nullptr;
  }
  // Opened, started and through turn 0 (the lives filled): the first frame of turn 1.
  OneWeekLastBossWindowController* fought() {
    OneWeekLastBossWindowController* b = open();
    tick({.select = true});
    until([b] { return b->turnValue == 1; });
    return b;
  }
  // Steps to the third beat of the running turn, where the commands meet.
  void toTheThirdBeat(OneWeekLastBossWindowController* b) {
    until([b] { return b->resultCheck; });
  }
  std::vector<std::string> shownWords() {
    std::vector<std::string> out;
    // Words on their way out are left out, as are objects with no Text component, so the list
    // holds only what currently stands on screen.
    for (auto* t : world().findObjectsOfType<Boss::TurnTextController>())
      if (!t->gameObject()->destroyRequested())
        if (auto* text = t->getComponent<engine::Text>()) out.push_back(text->text);
    return out;
  }
  std::vector<std::string> actionLines() {
    std::vector<std::string> out;
    for (auto* l : world().findObjectsOfType<Boss::LastBossMessageController>())
      if (!l->gameObject()->destroyRequested()) out.push_back(l->message);
    return out;
  }

  engine::Input input_;
  MessageWindowManager* manager = nullptr;
};

TEST_F(OneWeekWindow, TheTitleTakesTurnsWithTheRankingAndAttackLeavesWithOne) {
  OneWeekLastBossWindowController* b = open();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(log().logged(engine::LogLevel::Error), 0u);
  engine::GameObject* ranking = b->rankingWindow->gameObject();
  EXPECT_FALSE(ranking->activeSelf());
  // 300 frames at 1/60 s are five seconds, which is one showing of the title; the next 300 cover
  // one showing of the ranking.
  ticks(300);
  EXPECT_TRUE(ranking->activeSelf());  // five seconds of title, then the ranking
  EXPECT_THAT(b->rankingWindow->textName->text, testing::StartsWith("PIP\nMOE\n"));
  ticks(300);
  EXPECT_FALSE(ranking->activeSelf());
  tick({.attack = true});
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(battle(), nullptr);
}

TEST_F(OneWeekWindow, SelectStartsAndTurnZeroFillsTheLivesOverFourBeats) {
  OneWeekLastBossWindowController* b = open();
  tick({.select = true});
  EXPECT_TRUE(b->isStart);
  EXPECT_FALSE(b->titleWindow->gameObject()->activeSelf());
  EXPECT_FALSE(b->rankingWindow->gameObject()->activeSelf());
  std::vector<std::pair<int, int>> lives;
  int lap = b->lap;
  // The condition doubles as a recorder: until() calls it once before every step, and a fall in
  // lap marks a beat. Three beats add two lives to the boss and one to the player, and the fourth
  // adds none, which gives 6 and 3. Updating lap after the comparison keeps its rise at a new turn
  // from being recorded.
  until([&] {
    if (b->lap < lap) lives.emplace_back(b->bossLife, b->playerLife);  // a beat fell
    lap = b->lap;
    return b->turnValue == 1;
  });
  EXPECT_THAT(lives, testing::ElementsAre(std::pair{2, 1}, std::pair{4, 2}, std::pair{6, 3}, std::pair{6, 3}));
  EXPECT_EQ(b->bossFade, nullptr);  // the curtain has gone
  EXPECT_EQ(b->turnCountText->text, "Turn 1");
  EXPECT_THAT(shownWords(), testing::ElementsAre("Turn 1"));
  EXPECT_EQ(manager->returnValue, 0);
}

TEST_F(OneWeekWindow, TheClockRunsFasterFromTurnFiveToTripleAtFifteen) {
  OneWeekLastBossWindowController* b = fought();
  struct Case {
    int turn;
    int frames;  // one whole turn
  };
  // A turn lasts four seconds at normal speed, 240 frames. Turn 10 runs at double speed for 120
  // and turn 15 at triple for 80, each with one frame more until the number changes. Turn 40 takes
  // as long as turn 15, which shows that the speed stops rising at triple.
  for (Case c : {Case{1, 241}, Case{5, 241}, Case{10, 121}, Case{15, 81}, Case{40, 81}}) {
    // The turn number, timer and lap are set together so that the count covers one whole turn from
    // its start, whatever the case before left behind.
    b->turnValue = c.turn;
    b->timer = Boss::OneWeek::kTurnSeconds;
    b->lap = 3;
    b->bossLife = b->playerLife = 3;  // nobody falls while it is timed
    const int frames = until([&] { return b->turnValue == c.turn + 1; });
    EXPECT_NEAR(frames, c.frames, 1) << "turn " << c.turn;
  }
}

struct CommandCase {
  const char* name;
  int charge;               // the player's charges when the keys go
  std::vector<Keys> keys;   // one entry per frame
  int selected;
};
// GoogleTest finds this overload through the type's namespace and prints the case's name in
// failure messages instead of its raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class OneWeekCommands : public OneWeekWindow, public testing::WithParamInterface<CommandCase> {};

TEST_P(OneWeekCommands, TheStickSelectsAndTheThirdBeatPlaysIt) {
  const CommandCase& c = GetParam();
  OneWeekLastBossWindowController* b = fought();
  b->playerCharge = c.charge;
  // One frame per entry. The selection is read straight after the last one, before the beat plays
  // it.
  for (const Keys& k : c.keys) tick(k);
  EXPECT_EQ(b->selectId, c.selected);
  toTheThirdBeat(b);
  // The order is that of selectId: 0 attacks, 1 charges and 2 guards.
  const char* played[] = {"Player: ATTACK!", "Player: CHARGE!", "Player: GUARD!"};
  EXPECT_THAT(actionLines(), testing::Contains(played[c.selected]));
}

const Keys kUp{.up = true}, kDown{.down = true}, kLeft{.left = true}, kRight{.right = true}, kNone{};

// Guard is the selection a turn starts with, so the right_guards case first moves to attack;
// without that step it would pass even if the right key did nothing. The names become part of the
// test names and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Stick, OneWeekCommands,
    testing::Values(CommandCase{"untouched_is_guard", 0, {}, 2},
                    CommandCase{"up_with_a_charge_attacks", 1, {kUp, kNone}, 0},
                    CommandCase{"up_without_a_charge_is_a_boo_and_charges", 0, {kUp, kNone}, 1},
                    CommandCase{"left_charges", 0, {kLeft, kNone}, 1},
                    CommandCase{"right_guards", 1, {kUp, kNone, kRight, kNone}, 2},
                    // a held stick counts once: down then up without coming back stays on guard
                    CommandCase{"held_counts_once", 1, {kDown, kDown, {.up = true, .down = false}, kUp}, 2},
                    CommandCase{"back_to_rest_between", 1, {kDown, kNone, kUp, kNone}, 0}),
    [](const testing::TestParamInfo<CommandCase>& i) { return std::string(i.param.name); });

TEST_F(OneWeekWindow, AttackCannotStaySelectedOnceTheChargeIsGone) {
  OneWeekLastBossWindowController* b = fought();
  b->playerCharge = 1;
  tick(kUp);
  tick();
  EXPECT_EQ(b->selectId, 0);
  // The charge is taken away with no key pressed, so the change of selection has to come from the
  // window's own check in the next frame. It falls back to charge, not to guard.
  b->playerCharge = 0;
  tick();
  EXPECT_EQ(b->selectId, 1);
}

TEST_F(OneWeekWindow, AnAttackIntoTheBossesChargeHitsAndShowsIt) {
  OneWeekLastBossWindowController* b = fought();  // turn 1: the boss charges
  b->playerCharge = 1;
  tick(kUp);
  toTheThirdBeat(b);
  EXPECT_EQ(b->enemySelectId, 1);
  // Turn 0 filled the boss to six lives and one hit takes one. The player's charge is spent on the
  // attack, while the boss still gains the one it was charging.
  EXPECT_EQ(b->bossLife, 5);
  EXPECT_EQ(b->bossCharge, 1);
  EXPECT_EQ(b->playerCharge, 0);
  EXPECT_THAT(shownWords(), testing::Contains("HIT"));
  EXPECT_THAT(actionLines(), testing::IsSupersetOf({"Enemy: CHARGE!", "Player: ATTACK!"}));
  EXPECT_EQ(b->bossParam->gaugeValue[0], 5);
  EXPECT_TRUE(b->bossImage->damage);  // the blink
  EXPECT_TRUE(log().contains("enemySelectId1"));
}

TEST_F(OneWeekWindow, ChargingIntoTheBossesAttackHurtsFlashesAndShakes) {
  OneWeekLastBossWindowController* b = fought();
  b->turnValue = 2;  // a later turn: an unarmed player meets an armed boss's attack
  b->bossCharge = 1;
  tick(kLeft);
  toTheThirdBeat(b);
  EXPECT_EQ(b->enemySelectId, 0);
  EXPECT_EQ(b->playerLife, 2);
  EXPECT_THAT(shownWords(), testing::Contains("DAMAGE"));
  EXPECT_EQ(b->backGround->color, b->flashColor);
  EXPECT_TRUE(b->ObjectRoot->shaking);
  auto beams = [this] { return world().findObjectsOfType<Boss::BeamController>().size(); };
  const std::size_t first = beams();
  // 31 frames are just over half a second, enough for both the second ring and the end of the
  // flash. The rings are compared with the earlier count, so those already there do not matter.
  ticks(31);
  EXPECT_EQ(beams(), first + 1);  // the second ring half a second later
  EXPECT_EQ(b->backGround->color, engine::Color::black());
}

TEST_F(OneWeekWindow, TheLastLifeLostEndsInADefeatReportedAfterFourSeconds) {
  OneWeekLastBossWindowController* b = fought();
  b->turnValue = 2;
  b->bossCharge = 1;
  b->playerLife = 1;
  tick(kLeft);
  until([b] { return b->gameOver; });
  EXPECT_FALSE(b->resultWindow->gameObject()->activeSelf());
  // 181 frames are just past three seconds, when the result appears but nothing has been reported
  // yet; 61 more take it just past four, when the window reports 1 and goes.
  ticks(181);
  EXPECT_TRUE(b->resultWindow->gameObject()->activeSelf());
  EXPECT_EQ(b->resultText->text, "LOSE...");
  EXPECT_EQ(manager->returnValue, 0);
  ticks(61);
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(battle(), nullptr);
  // A defeat leaves the score table at its filler value of 50 throughout.
  EXPECT_THAT(Game::GameManager::GetInstance()->oneWeekScore, testing::Each(50));
}

TEST_F(OneWeekWindow, AWinStoresTheTurnsShowsTheRankingAndReportsTwo) {
  Game::GameManager::GetInstance()->SetOneWeekScore(31);  // an earlier result
  OneWeekLastBossWindowController* b = fought();
  b->turnValue = 20;
  b->bossLife = 1;
  b->bossAngry = 3;
  b->playerCharge = 1;
  b->bossCharge = 0;
  b->playerStar = 1;  // at its last life and unarmed it guards: an attack with a star is GREAT
  tick(kUp);
  toTheThirdBeat(b);
  EXPECT_THAT(shownWords(), testing::Contains("GREAT"));
  until([b] { return b->gameClear; });
  EXPECT_EQ(b->turnValue, 20);
  const int frames = until([this] { return manager->returnValue != 0; });
  EXPECT_NEAR(frames, 13 * 60, 3);
  EXPECT_EQ(manager->returnValue, 2);
  // Fewer turns rank higher, so the 20 just won goes ahead of the earlier 31, and the unused
  // places keep 50.
  EXPECT_THAT(Game::GameManager::GetInstance()->oneWeekScore, testing::ElementsAre(20, 31, 50, 50, 50, 50, 50, 50, 50, 50));
}

TEST_F(OneWeekWindow, TheRankingShowsTheNewWinNextToTheEarlierOne) {
  Game::GameManager::GetInstance()->SetOneWeekScore(31);
  OneWeekLastBossWindowController* b = fought();
  b->turnValue = 31;
  b->bossLife = 1;
  b->playerCharge = 1;
  b->playerStar = 1;
  tick(kUp);
  until([b] { return b->rankingWindow->gameObject()->activeSelf(); }, 1500);
  // The player's results are merged with the named entries by turns: the two 31s fall between
  // MOE's 30 and KIT's 32, and equal scores both keep a place.
  EXPECT_THAT(b->rankingWindow->textName->text, testing::StartsWith("PIP\nMOE\nYOU\nYOU\nKIT\n"));
  EXPECT_THAT(b->rankingWindow->textScore->text, testing::StartsWith("27\n30\n31\n31\n32\n"));
}

TEST_F(OneWeekWindow, AWindowWithoutItsPiecesSaysWhichAndStillPlaysToItsReport) {
  engine::GameObject* bare = world().createObject("BareBattle");
  // The object is inactive while the component is added, so the controller comes up when the
  // object is switched on. The missing fields are then gathered into a single error rather than
  // one error for each.
  bare->setActive(false);
  auto* b = bare->addComponent<OneWeekLastBossWindowController>();
  bare->setActive(true);
  ASSERT_EQ(log().logged(engine::LogLevel::Error), 1u);
  const std::string error = log().entries().back().text;
  EXPECT_THAT(error, testing::HasSubstr("BareBattle: OneWeekLastBossWindowController: not set: selector, turnText"));
  tick({.select = true});
  until([b] { return b->turnValue == 1; });
  b->bossLife = 1;
  b->playerCharge = 1;
  tick(kUp);
  until([this] { return manager->returnValue != 0; }, 1500);
  EXPECT_EQ(manager->returnValue, 2);  // a hit on its last life: the win, even with nothing to show it
}

TEST_F(OneWeekWindow, AWindowThatCannotOpenReportsOneWithNothingWon) {
  // This template loads but is not the battle's, so the failure comes from opening it. The report
  // is 1, the same value as leaving or losing, so a caller waiting on returnValue still gets an
  // answer.
  manager->lastBossOneWeek = world().loadTemplate("Templates/Windows/FadeOutWindow");
  EXPECT_FALSE(manager->SetLastBossOneWeekWindow());
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(manager->getItemValue, 0);
  EXPECT_GE(log().logged(engine::LogLevel::Error), 1u);
}

}  // namespace
