// The one-week battle's rules without a window: the clock's speed, the boss's choice, the outcome
// of every meeting of two actions, and the ranking with the player's results, as shown and as
// kept in the save.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/store/preference_store.hpp"
#include "game/game_manager.hpp"
#include "game/one_week_record.hpp"
#include "minigames/oneweek/one_week_rules.hpp"
#include "world_fixture.hpp"

using namespace Boss::OneWeek;
using testing::ElementsAre;
using testing::Each;

namespace {

// Speed is a fifth of the turn number, held between 1 and 3: turn 6 gives 1.2, turn 14 gives 2.8,
// and from turn 15 on it stays at 3.
TEST(OneWeekClock, RunsAtNormalSpeedToTurnFiveThenFasterUpToTriple) {
  const std::vector<std::pair<int, float>> cases = {{0, 1}, {1, 1}, {5, 1}, {6, 1.2f}, {10, 2}, {14, 2.8f}, {15, 3}, {400, 3}};
  for (auto [turn, speed] : cases) EXPECT_FLOAT_EQ(clockSpeed(turn), speed) << "turn " << turn;
}

// ---- the boss's choice

TEST(OneWeekBoss, TurnOneAlwaysChargesAndAngerThreeAlwaysCharges) {
  // The seed drives both the random numbers and the state, so the fixed choices are checked over
  // many combinations of life and charge, not just one.
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    engine::Random r(seed);
    const int P = static_cast<int>(seed % 4), B = static_cast<int>(seed % 3), L = 1 + static_cast<int>(seed % 6);
    // Turn one comes before the other rules: the boss charges even on its last life or with a
    // charge in hand.
    EXPECT_EQ(ChooseEnemyAction(1, Sides{L, B, 0, 3, P, static_cast<int>(seed % 2)}, r), kCharge) << seed;
    // Life is kept at 2 or more and the player's charge at 1 or more, because the last-life and
    // unarmed-player rules take precedence over anger. With one life and no charge, for instance,
    // a boss at anger 3 guards.
    EXPECT_EQ(ChooseEnemyAction(7, Sides{std::max(L, 2), B, 3, 3, std::max(P, 1), 0}, r), kCharge) << seed;
  }
}

struct ChoiceCase {
  const char* name;
  Sides s;
  std::vector<int> allowed;  // every action the rules leave it
};

// Compares the set of actions seen with the set allowed, so it fails both on a forbidden action
// and on an allowed one that never turns up. The turn is 3, which keeps the turn-one rule out of
// the way. The angry cases turn on life: 5 against 3 makes the player the weaker side, 2 against 3
// the stronger.
TEST(OneWeekBoss, LaterTurnsChooseOnlyWhatTheirStateAllows) {
  // bossLife, bossCharge, bossAngry, playerLife, playerCharge, playerStar
  const std::vector<ChoiceCase> cases = {
      {"unarmed_player_armed_boss_attacks", {6, 1, 0, 3, 0, 0}, {kAttack}},
      {"unarmed_player_unarmed_boss_charges", {6, 0, 0, 3, 0, 5}, {kCharge}},
      {"last_life_armed_attacks", {1, 2, 0, 3, 1, 0}, {kAttack}},
      {"last_life_unarmed_guards", {1, 0, 3, 3, 2, 0}, {kGuard}},
      {"calm_armed_any_of_three", {4, 1, 0, 3, 1, 0}, {kGuard, kCharge, kAttack}},
      {"calm_unarmed_with_star_never_attacks", {4, 0, 1, 3, 1, 1}, {kGuard, kCharge}},
      {"calm_nothing_charges_or_guards", {4, 0, 0, 3, 1, 0}, {kCharge, kGuard}},
      {"angry_weaker_player_armed", {5, 1, 2, 3, 2, 0}, {kCharge, kAttack}},
      {"angry_weaker_player_unarmed", {5, 0, 2, 3, 2, 0}, {kCharge, kGuard}},
      {"angry_stronger_player_armed_attacks", {2, 1, 2, 3, 2, 0}, {kAttack}},
      {"angry_stronger_player_unarmed_guards", {2, 0, 2, 3, 3, 0}, {kGuard}},
  };
  for (const ChoiceCase& c : cases) {
    std::set<int> seen;
    // Three hundred seeds make it very unlikely that one of two or three allowed actions is missed
    // by chance, and fixed seeds keep the result the same from run to run.
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
      engine::Random r(seed);
      seen.insert(ChooseEnemyAction(3, c.s, r));
    }
    EXPECT_EQ(seen, std::set<int>(c.allowed.begin(), c.allowed.end())) << c.name;
  }
}

// ---- one meeting of two actions

struct MeetingCase {
  // One pair of actions with the state going in and the state, word and effects expected back.
  int boss, player;
  Sides before;
  const char* word;
  Sides after;
  // Null when the meeting makes no sound.
  const char* se;
  bool beams, hit, bossHurt;
};

// Walks the pairs of actions, with extra rows for the limits. An attack into a charge costs the
// player a life and resets anger from 1 to 0, a guarded one raises anger to 2 but never past 3,
// and life already at 0 stays there. Charges are the same before and after, since the charge steps
// handle them separately.
TEST(OneWeekOutcome, EveryMeetingOfTwoActions) {
  // bossLife, bossCharge, bossAngry, playerLife, playerCharge, playerStar
  const Sides base{4, 1, 1, 2, 1, 0};
  // Differs from the base only in holding two stars. One is spent when the player's attack meets a
  // charge or a guard, and a star is what lets an attack through a guard.
  const Sides star{4, 1, 1, 2, 1, 2};
  const std::vector<MeetingCase> cases = {
      {kAttack, kAttack, base, "DRAW", {4, 1, 1, 2, 1, 1}, "Damage", true, false, false},
      {kAttack, kCharge, base, "DAMAGE", {4, 1, 0, 1, 1, 0}, "CriticalDamage", true, true, false},
      {kAttack, kCharge, Sides{4, 1, 0, 0, 1, 0}, "DAMAGE", {4, 1, 0, 0, 1, 0}, "CriticalDamage", true, true, false},
      {kAttack, kGuard, base, "GUARD", {4, 1, 2, 2, 1, 0}, nullptr, true, false, false},
      {kAttack, kGuard, Sides{4, 1, 3, 2, 1, 0}, "GUARD", {4, 1, 3, 2, 1, 0}, nullptr, true, false, false},
      {kCharge, kAttack, base, "HIT", {3, 1, 1, 2, 1, 0}, "CriticalAttack", false, false, true},
      {kCharge, kAttack, star, "HIT", {3, 1, 1, 2, 1, 1}, "CriticalAttack", false, false, true},
      {kCharge, kCharge, base, "GOOD", base, nullptr, false, false, false},
      {kCharge, kGuard, base, "MISS", base, nullptr, false, false, false},
      {kGuard, kAttack, star, "GREAT", {3, 1, 1, 2, 1, 1}, "Attack", false, false, true},
      {kGuard, kAttack, base, "MISS", base, nullptr, false, false, false},
      {kGuard, kCharge, base, "NICE", base, nullptr, false, false, false},
      {kGuard, kGuard, base, "MISS", base, nullptr, false, false, false},
      {kCharge, kAttack, Sides{0, 1, 1, 2, 1, 0}, "HIT", {0, 1, 1, 2, 1, 0}, "CriticalAttack", false, false, true},
  };
  for (const MeetingCase& c : cases) {
    // A copy, because Resolve writes the new state into its argument.
    Sides s = c.before;
    const Outcome o = Resolve(c.boss, c.player, s);
    const std::string at = std::string(c.word) + " boss " + std::to_string(c.boss) + " player " + std::to_string(c.player);
    EXPECT_STREQ(o.word, c.word) << at;
    // Compares the whole state at once, so a field that should not have changed is checked too.
    EXPECT_EQ(std::tie(s.bossLife, s.bossCharge, s.bossAngry, s.playerLife, s.playerCharge, s.playerStar),
              std::tie(c.after.bossLife, c.after.bossCharge, c.after.bossAngry, c.after.playerLife,
                       c.after.playerCharge, c.after.playerStar))
        << at;
    // Null is turned into an empty string on both sides, so a silent meeting compares as equal.
    EXPECT_STREQ(o.se ? o.se : "", c.se ? c.se : "") << at;
    EXPECT_EQ(o.beams, c.beams) << at;
    EXPECT_EQ(o.hit, c.hit) << at;
    EXPECT_EQ(o.bossHurt, c.bossHurt) << at;
  }
}

// The returned flag tells whether the action was a charge, not whether the count moved: a player
// already at the maximum still gets true while the count stays put.
TEST(OneWeekOutcome, ChargesAreSpentAndGainedWithinTheirBounds) {
  Sides s{6, 0, 0, 3, 0, 0};
  EXPECT_FALSE(BossChargeStep(kAttack, s));
  EXPECT_EQ(s.bossCharge, 0);  // an attack never leaves it in debt
  EXPECT_TRUE(BossChargeStep(kCharge, s));
  EXPECT_EQ(s.bossCharge, 1);
  EXPECT_FALSE(BossChargeStep(kGuard, s));
  EXPECT_EQ(s.bossCharge, 1);
  s.playerCharge = kMaxCharge;
  EXPECT_TRUE(PlayerChargeStep(kCharge, s));
  EXPECT_EQ(s.playerCharge, kMaxCharge);
  EXPECT_FALSE(PlayerChargeStep(kAttack, s));
  EXPECT_EQ(s.playerCharge, kMaxCharge - 1);
}

// ---- the ranking

const std::array<std::string, 10> kNames{"PIP", "MOE", "KIT", "BUN", "ROO", "TAM", "OLI", "FEN", "ZUZ", "HAP"};
// Turns needed to win, so fewer is better and the list runs upwards. Scores pair with the names by
// position, and both must stay in step.
const std::array<int, 10> kScores{27, 30, 32, 37, 39, 41, 46, 47, 48, 49};

// Ranks the player's results among the rivals and flattens each row to "NAME score", which makes a
// whole table easy to compare.
std::vector<std::string> shown(const std::array<int, 10>& mine) {
  std::vector<std::string> out;
  for (const RankingRow& r : RankRows(kNames, kScores, mine)) out.push_back(r.name + " " + std::to_string(r.score));
  return out;
}
// Pads a short list to ten with the no-score mark. At most ten values may be passed, as the copy
// does not check the array's end.
std::array<int, 10> results(std::vector<int> v) {
  std::array<int, 10> a{};
  a.fill(kNoScore);
  for (std::size_t i = 0; i < v.size(); ++i) a[i] = v[i];
  return a;
}

TEST(OneWeekRankingRows, ThePlayersResultsGoInFrontOfTheFirstRowNotLower) {
  // The table stays at ten rows, so a result that gets in pushes one off the bottom: a 26 on top
  // drops HAP, and two results of 31 drop ZUZ and HAP.
  EXPECT_THAT(shown(results({})), ElementsAre("PIP 27", "MOE 30", "KIT 32", "BUN 37", "ROO 39", "TAM 41", "OLI 46",
                                              "FEN 47", "ZUZ 48", "HAP 49"));
  // fewer turns than every rival: on top
  EXPECT_THAT(shown(results({26})), ElementsAre("YOU 26", "PIP 27", "MOE 30", "KIT 32", "BUN 37", "ROO 39", "TAM 41",
                                                "OLI 46", "FEN 47", "ZUZ 48"));
  // a tie goes in front of the rival
  EXPECT_THAT(shown(results({30})), ElementsAre("PIP 27", "YOU 30", "MOE 30", "KIT 32", "BUN 37", "ROO 39", "TAM 41",
                                                "OLI 46", "FEN 47", "ZUZ 48"));
  // just in: the last rival drops out
  EXPECT_EQ(shown(results({49}))[9], "YOU 49");
  // 50 turns or more are not shown
  EXPECT_EQ(shown(results({50})), shown(results({})));
  // two results sit next to each other, each shown once
  EXPECT_THAT(shown(results({31, 31})), ElementsAre("PIP 27", "MOE 30", "YOU 31", "YOU 31", "KIT 32", "BUN 37",
                                                    "ROO 39", "TAM 41", "OLI 46", "FEN 47"));
  // ten results better than every rival fill the table
  EXPECT_THAT(shown(results({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})), Each(testing::StartsWith("YOU")));
}

// Fixture with a real preference store in a temporary directory, so a ranking can be written, the
// program restarted and the ranking read back.
class OneWeekStoredRanking : public testing_support::WorldFixture {
 protected:
  OneWeekStoredRanking() : store_(std::make_unique<engine::PreferenceStore>(dir_.path())) {
    world().setService<engine::PreferenceStore>(store_.get());
  }
  // Imitates closing and starting the program. The order matters: flush before the store goes,
  // take the world down while its store still exists, then open a new store on the same directory
  // and register it before anything asks for the game state.
  void restart() {
    store_->flush();
    TearDown();
    store_ = std::make_unique<engine::PreferenceStore>(dir_.path());
    rebuildWorld();
    world().setService<engine::PreferenceStore>(store_.get());
  }
  // Looks the manager up on each call. A reference kept across a restart would point into the
  // world that was taken down.
  Game::GameManager& game() { return *Game::GameManager::GetInstance(); }

  // Declared before the store, which is opened on its path. The directory is thus made first and
  // removed last.
  testing_support::TempDir dir_;
  std::unique_ptr<engine::PreferenceStore> store_;
};

TEST_F(OneWeekStoredRanking, TheTenBestAreKeptAndAnEleventhEntersOnlyWhenBetter) {
  // Given out of order with one value twice; the table comes out sorted and keeps both 20s.
  for (int s : {40, 20, 30, 20, 45, 44, 43, 42, 41, 39}) game().SetOneWeekScore(s);
  EXPECT_THAT(game().oneWeekScore, ElementsAre(20, 20, 30, 39, 40, 41, 42, 43, 44, 45));
  game().SetOneWeekScore(46);  // worse than all ten: nothing changes
  EXPECT_THAT(game().oneWeekScore, ElementsAre(20, 20, 30, 39, 40, 41, 42, 43, 44, 45));
  game().SetOneWeekScore(30);  // the eleventh: in front of its tie, the worst drops
  EXPECT_THAT(game().oneWeekScore, ElementsAre(20, 20, 30, 30, 39, 40, 41, 42, 43, 44));

  restart();  // a new start of the program finds the table, without any save of the game
  // The table is read back from the store, as the old game state went with the old world.
  EXPECT_THAT(game().oneWeekScore, ElementsAre(20, 20, 30, 30, 39, 40, 41, 42, 43, 44));
  game().DataReset();  // nor does a new game clear the record
  EXPECT_THAT(game().oneWeekScore, ElementsAre(20, 20, 30, 30, 39, 40, 41, 42, 43, 44));
}

// A stored text that cannot be read as a table, and a part of the warning it must cause. Positions
// in the warnings count from one, so the x in third place is "score 3".
struct BrokenCase {
  const char* stored;
  const char* why;
};

TEST_F(OneWeekStoredRanking, ABrokenTableIsAWarningAndStartsAfresh) {
  const std::vector<BrokenCase> cases = {
      {"20,30", "expected ten scores, found 2"},
      {"20,30,x,50,50,50,50,50,50,50", "score 3 is not a whole number"},
      {"30,20,50,50,50,50,50,50,50,50", "not in ascending order at 2"},
      {"0,50,50,50,50,50,50,50,50,50", "score 1 is 0"},
      {"20,30,40,50,50,50,50,50,50,50,50", "more than ten scores"},
      {"", "score 1 is not a whole number"},
  };
  for (const BrokenCase& c : cases) {
    store_->setString(Game::kOneWeekScoreKey, c.stored);
    // Flushes the broken text to disk and drops the game state, so the next access has to parse
    // it.
    restart();
    // Must come before the first use of the game state below, since that is when the table is read
    // and the warning logged.
    log().clear();
    EXPECT_THAT(game().oneWeekScore, Each(50)) << c.stored;  // read as the game state is made
    // Exactly one warning, so a table is reported once, not once for each bad score.
    ASSERT_EQ(log().logged(engine::LogLevel::Warning), 1u) << c.stored;
    std::string warning;
    for (const auto& e : log().entries())
      if (e.level == engine::LogLevel::Warning) warning = e.text;
    EXPECT_THAT(warning, testing::HasSubstr(c.why)) << c.stored;
    EXPECT_THAT(warning, testing::HasSubstr("preferences.sqlite3: the one-week ranking (OWS) is broken"));
    // Into a fresh table of 50s, 33 goes to the front and one 50 drops off the end. The restart
    // then proves that the repaired table reached the disk.
    game().SetOneWeekScore(33);  // and the next win writes a sound table over it
    restart();
    EXPECT_THAT(game().oneWeekScore, ElementsAre(33, 50, 50, 50, 50, 50, 50, 50, 50, 50)) << c.stored;
    store_->deleteKey(Game::kOneWeekScoreKey);
  }
  // a value of another type reads as broken too
  store_->setInt(Game::kOneWeekScoreKey, 7);
  // The key now holds a number in place of text, and the restart makes the game state read it
  // again.
  restart();
  EXPECT_THAT(game().oneWeekScore, Each(50));
}

}  // namespace
