// The falling-fruit game at the Arcade's fruit stand, played end to end through the headless
// runner from a save just below the stand (assets/Scenes/Scripts/Fruit*.input): the squirrel's
// question and rules, the game window with the basket moved by the script's keys, the report and
// the branch it takes, and the prize. A win pays a flower seed (item 38) for every two caught and
// sets flag 15; a loss and a quit pay nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "field_play.hpp"

namespace {

struct FruitPlay {
  const char* script;
  int frames;
  const char* branch;  // the step the report led to
  int caughtAtLeast;   // fruit caught ("FID0" … "FID2")
  int burrs;           // burrs caught ("FID3")
  int seeds;           // item 38 at the end
  bool flag15;
};
void PrintTo(const FruitPlay& p, std::ostream* os) { *os << p.script; }

class FruitFallsPlay : public testing::TestWithParam<FruitPlay> {};

TEST_P(FruitFallsPlay, TheScoreDecidesTheBranchAndTheSeedsReceived) {
  const FruitPlay& play = GetParam();
  testing_support::TempDir dir;
  // just below the fruit stand, the Arcade's opening seen
  const auto result = testing_support::playField(dir, {play.script, static_cast<std::uint64_t>(play.frames), 244, 1040, {61}});
  const auto& dump = result.dump;
  const auto& problems = result.problems;
  const auto& lines = result.lines;
  int fruit = 0, burrs = 0;
  for (const auto& text : lines) {
    if (text == "FID0" || text == "FID1" || text == "FID2") ++fruit;
    if (text == "FID3") ++burrs;
  }
  EXPECT_THAT(problems, testing::IsEmpty());
  EXPECT_THAT(dump["loadErrors"], testing::IsEmpty());
  EXPECT_THAT(lines, testing::Contains("GameEventstart"));
  EXPECT_THAT(lines, testing::Contains(std::string(play.branch) + "Eventstart"));
  EXPECT_GE(fruit, play.caughtAtLeast);
  EXPECT_EQ(burrs, play.burrs);

  const auto& game = dump["state"]["GameManager"];
  EXPECT_EQ(game["itemID"][38], play.seeds) << "flower seeds";
  EXPECT_EQ(game["flagID"][15], play.flag15);
  const auto& message = dump["state"]["MessageWindowManager"];
  EXPECT_EQ(message["isOpen"], false) << "the squirrel's last page was turned and the scene ended";
  EXPECT_EQ(message["returnValue"], 0);
  EXPECT_EQ(message["getItemValue"], 0) << "the window step emptied the mailbox";
  for (const auto& o : dump["objects"])
    EXPECT_EQ(std::string(o).find("FruitFallsWindow"), std::string::npos) << "the window went: " << o;
}

INSTANTIATE_TEST_SUITE_P(
    Plays, FruitFallsPlay,
    testing::Values(
        // every burr dodged, 83 caught: a win, 41 seeds, flag 15
        FruitPlay{"FruitWin", 4400, "Prize", 83, 0, 41, true},
        // the basket left in the middle (the quit panel open a second on the way): a loss
        FruitPlay{"FruitLose", 4400, "Lose", 1, 6, 0, false},
        // the quit panel and select held: a quit, no seeds
        FruitPlay{"FruitQuit", 1300, "Quit", 0, 1, 0, false}),
    [](const testing::TestParamInfo<FruitPlay>& i) { return std::string(i.param.script); });

}  // namespace
