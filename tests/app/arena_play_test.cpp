// The Arena's one-week battle played end to end through the headless runner
// (assets/Scenes/Scripts/OneWeek*.input, seed 1): into the Arena through the Switch house's east
// door and its opening, Kip's question and rules, the battle window with the commands the script
// presses, the report and the branch it takes. A win in 31 turns goes into the ranking (kept in the
// store at once), pays the prize (item 45) and sets flag 114; a loss changes nothing. And Puddle
// joining in the Arena, with the acorn in its corner (Arena.input).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "field_play.hpp"

namespace {

struct ArenaPlay {
  const char* script;
  int frames;
  float x, y;                    // where the save puts the player
  std::vector<int> flags;        // besides Biscuit's and the prologue's
  const char* branch;            // the step the battle's report led to
  std::vector<std::string> judgements;  // the last ones shown, in order
  int firstScore;                // the ranking's top stored score at the end
  bool won;
};
void PrintTo(const ArenaPlay& p, std::ostream* os) { *os << p.script; }

class ArenaPlayTest : public testing::TestWithParam<ArenaPlay> {};

TEST_P(ArenaPlayTest, TheBattlesReportDecidesTheBranchThePrizeAndTheRanking) {
  const ArenaPlay& play = GetParam();
  testing_support::TempDir dir;
  const auto result = testing_support::playField(dir, {play.script, static_cast<std::uint64_t>(play.frames), play.x, play.y, play.flags});
  const auto& dump = result.dump;
  const auto& problems = result.problems;
  const auto& lines = result.lines;
  std::vector<std::string> judgements;
  for (const auto& text : lines)
    if (text.rfind("Judge ", 0) == 0 && text.find(':') == std::string::npos) judgements.push_back(text.substr(6));
  EXPECT_THAT(problems, testing::IsEmpty());
  EXPECT_THAT(dump["loadErrors"], testing::IsEmpty());
  EXPECT_THAT(lines, testing::Contains("BattleEventstart"));
  EXPECT_THAT(lines, testing::Contains(std::string(play.branch) + "Eventstart"));
  ASSERT_GE(judgements.size(), play.judgements.size());
  EXPECT_THAT(std::vector<std::string>(judgements.end() - static_cast<long>(play.judgements.size()), judgements.end()),
              testing::ElementsAreArray(play.judgements));
  EXPECT_EQ(judgements.front(), play.won ? "MISS" : "GOOD") << "turn 1: the boss always charges";

  const auto& game = dump["state"]["GameManager"];
  EXPECT_EQ(game["oneWeekScore"][0], play.firstScore);
  EXPECT_EQ(game["itemID"][45], play.won ? 1 : 0) << "the champion belt";
  EXPECT_EQ(game["flagID"][114], play.won);
  EXPECT_TRUE(game["flagID"][113]) << "the Arena's opening";
  EXPECT_TRUE(game["flagID"][117]) << "the door from the Switch house";
  const auto& store = dump["store"];
  if (play.won) EXPECT_EQ(store["OWS"], "31,50,50,50,50,50,50,50,50,50") << "a win is kept at once";
  else EXPECT_FALSE(store.contains("OWS"));
  const auto& message = dump["state"]["MessageWindowManager"];
  EXPECT_EQ(message["isOpen"], false) << "the last page was turned and the scene ended";
  EXPECT_EQ(message["returnValue"], 0);
  for (const auto& o : dump["objects"])
    EXPECT_EQ(std::string(o).find("LastBossOneWeekWindow"), std::string::npos) << "the window went: " << o;
}

INSTANTIATE_TEST_SUITE_P(
    Plays, ArenaPlayTest,
    testing::Values(
        // through the door and the opening; the last life: a star on its attack, then its guard struck
        ArenaPlay{"OneWeekWin", 6600, 1700, -16, {44}, "PrizeTalk", {"HIT", "GUARD", "GUARD", "GOOD", "DRAW", "GOOD", "GUARD", "GREAT"}, 31, true},
        // charge every turn: the third attack met ends it
        ArenaPlay{"OneWeekLose", 3800, 2690, 40, {44, 113, 117}, "Lose", {"DAMAGE", "DAMAGE"}, 50, false}),
    [](const testing::TestParamInfo<ArenaPlay>& i) { return std::string(i.param.script); });

}  // namespace

namespace {

TEST(ArenaFolk, PuddleJoinsWhenAskedAndTheCornersAcornIsPicked) {
  testing_support::TempDir dir;
  const auto result = testing_support::playField(dir, {"Arena", 800, 2600, 196, {44, 113, 117}});
  const auto& dump = result.dump;
  const auto& lines = result.lines;
  for (const auto& l : dump["log"]) EXPECT_NE(l["level"], "error") << l["text"];
  EXPECT_THAT(lines, testing::Contains("HelloEventstart"));
  const auto& game = dump["state"]["GameManager"];
  EXPECT_TRUE(game["flagID"][115]);
  EXPECT_TRUE(game["acornID"][26]);
  EXPECT_EQ(game["itemID"][5], 1) << "the acorn count";
  std::vector<std::string> followers;
  for (const auto& f : dump["state"]["MapManager"]["followers"]) followers.push_back(f["name"]);
  EXPECT_THAT(followers, testing::UnorderedElementsAre("Animal1", "Animal21"));
  EXPECT_EQ(dump["state"]["MessageWindowManager"]["isOpen"], false);
}

}  // namespace
