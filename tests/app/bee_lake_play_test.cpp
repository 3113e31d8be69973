// The Bee garden's bee fight and the Lake's two fishing ponds, played end to end through the
// headless runner from a save next to the character (assets/Scenes/Scripts/BeeFight*.input,
// Fishing*.input): the talk, the fight on the field or the fishing window, the report and the
// branch it takes, what is given and the flag set. The fishing plays and the lost fight are
// played by touch on the on-screen pad and buttons, which the fishing window would otherwise
// cover.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "field_play.hpp"

namespace {

struct Play {
  const char* script;
  float x, y;            // the save, next to the character
  int openingFlag;       // the region's opening, seen before
  int whistlesBefore;    // bee whistles (item 33) owned at the save
  int frames;
  const char* branch;    // the step the report led to
  const char* fishLine;  // "FishID n" logged by the bite, or "" for none
  std::vector<int> items;      // items 29, 30, 31, 33 at the end
  std::vector<int> flagsSet;   // of 65, 67, 68
  std::vector<int> flagsClear;
};
void PrintTo(const Play& p, std::ostream* os) { *os << p.script; }

// Runs the script from a save at (x, y) with the region's opening seen and the bee whistles
// owned, and reads the dump.
testing_support::FieldPlayResult runPlay(const char* script, float x, float y, int openingFlag, int whistles,
                                         int frames) {
  testing_support::TempDir dir;
  testing_support::FieldPlay play{script, static_cast<std::uint64_t>(frames), x, y, {openingFlag}};
  if (whistles > 0) play.values["I33"] = whistles;
  return testing_support::playField(dir, play);
}

class BeeLakePlay : public testing::TestWithParam<Play> {};

TEST_P(BeeLakePlay, TheReportTakesItsBranchAndGivesWhatItWon) {
  const Play& play = GetParam();
  const auto result = runPlay(play.script, play.x, play.y, play.openingFlag, play.whistlesBefore, play.frames);
  const auto& dump = result.dump;
  const auto& lines = result.lines;
  std::vector<std::string> bites;
  for (const auto& text : lines)
    if (text.rfind("FishID", 0) == 0) bites.push_back(text);
  EXPECT_THAT(result.problems, testing::IsEmpty());
  EXPECT_THAT(dump["loadErrors"], testing::IsEmpty());
  EXPECT_THAT(lines, testing::Contains(std::string(play.branch) + "Eventstart"));
  if (*play.fishLine) EXPECT_THAT(bites, testing::ElementsAre(play.fishLine));
  else EXPECT_THAT(bites, testing::IsEmpty());

  const auto& game = dump["state"]["GameManager"];
  const std::vector<int> items{game["itemID"][29], game["itemID"][30], game["itemID"][31], game["itemID"][33]};
  EXPECT_EQ(items, play.items) << "the fish (29, 30, 31) and the bee whistles (33)";
  for (int f : play.flagsSet) EXPECT_TRUE(game["flagID"][f]) << "flag " << f;
  for (int f : play.flagsClear) EXPECT_FALSE(game["flagID"][f]) << "flag " << f;

  const auto& message = dump["state"]["MessageWindowManager"];
  EXPECT_EQ(message["isOpen"], false) << "the last page was turned and the scene ended";
  EXPECT_EQ(message["returnValue"], 0);
  EXPECT_EQ(message["getItemValue"], 0);
  for (const auto& o : dump["objects"]) {
    const std::string path = o;
    EXPECT_EQ(path.find("FishingWindow"), std::string::npos) << "the window went: " << path;
    EXPECT_EQ(path.find("CountTimer"), std::string::npos) << "the fight's timer went: " << path;
    EXPECT_EQ(path.rfind("BeeGarden/Wasps/", 0), std::string::npos) << "no wasp is left: " << path;
    EXPECT_EQ(path.rfind("Player/Bees/", 0), std::string::npos) << "the ring went: " << path;
    EXPECT_NE(path, "BeeGarden/FightFence") << "the way out is open again";
  }
  EXPECT_THAT(dump["objects"], testing::Contains("BeeGarden/Bear")) << "the bear is back";
}

INSTANTIATE_TEST_SUITE_P(
    Plays, BeeLakePlay,
    testing::Values(
        // three bees (one whistle owned) hold the honeycomb for the 90 s: the timer reports 1, a
        // second whistle, flag 65
        Play{"BeeFightWin", 1680, -1180, 64, 1, 6300, "Whistle", "", {0, 0, 0, 2}, {65}, {67, 68}},
        // two bees, walked by touch: the honeycomb breaks (2), the bear's "try again?" no
        Play{"BeeFightLose", 1680, -1180, 64, 0, 5600, "Later", "", {0, 0, 0, 0}, {}, {65, 67, 68}},
        // the lily pond by touch: the silver fish, item 30, flag 67
        Play{"FishingCatch", -2064, -1268, 66, 0, 1400, "Catch", "FishID 2", {0, 1, 0, 0}, {67}, {65, 68}},
        // the stone pool by touch: cast, reeled in, given up (21), nothing won
        Play{"FishingGiveUp", -1312, -1172, 66, 0, 900, "GiveUp", "", {0, 0, 0, 0}, {}, {65, 67, 68}}),
    [](const testing::TestParamInfo<Play>& i) { return std::string(i.param.script); });

// Mid-fight, walking west along the path to the Forest: the bushes across the way out hold the
// player in the garden, and the bear is away while the bees fly.
TEST(BeeFightFence, TheWayOutIsClosedWhileTheFightLasts) {
  const auto result = runPlay("BeeFightFence", 1680, -1180, 64, 0, 1300);
  const auto& dump = result.dump;
  EXPECT_THAT(result.problems, testing::IsEmpty());
  EXPECT_THAT(result.lines, testing::Contains("FightEventstart"));
  EXPECT_THAT(dump["objects"], testing::Contains("BeeGarden/FightFence"));
  EXPECT_THAT(dump["objects"], testing::Not(testing::Contains("BeeGarden/Bear")));
  const float x = dump["state"]["MapManager"]["player"]["position"][0].get<float>();
  EXPECT_GT(x, 1024) << "the player stays east of the fence (the Forest begins at 992)";
  EXPECT_EQ(dump["state"]["MessageWindowManager"]["isOpen"], false) << "the player walks freely";
}

}  // namespace
