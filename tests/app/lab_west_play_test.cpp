// The Laboratory's west wing and its jewels, played end to end through the headless runner from
// saves inside the wing and beside the jewel boxes (assets/Scenes/Scripts/LabWest*.input,
// JewelBox.input): the wing's opening and Stella, the tortoise's find the difference won by
// keyboard and lost with the pad and a tap, the jewel lock opened with the stick and drags and
// given up with attack, and a jewel box in the Switch house and in the Forest. Each play ends
// with the flags, items and line it should and nothing of its window left over.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "field_play.hpp"

namespace {

struct LabWestPlay {
  const char* name;
  const char* script;
  int frames;
  float x, y;                         // where the save stands
  std::vector<int> flagsBefore;       // besides Biscuit's and the prologue's
  std::vector<int> itemsBefore;       // one of each
  const char* branch;                 // a step the play must have reached
  std::vector<int> flagsAfter;        // set at the end
  std::vector<int> flagsNotAfter;     // still clear at the end
  std::vector<int> itemsAfter;        // owned at the end
  std::vector<int> itemsNotAfter;     // not owned at the end
  int joined;                         // an animal that must be in the line (0: none)
  const char* window;                 // the window the play opens, gone at the end
  const char* logged = "";            // a line the window logs on its way (the outcome, a jewel set)
};
void PrintTo(const LabWestPlay& p, std::ostream* os) { *os << p.name; }

class LabWestPlays : public testing::TestWithParam<LabWestPlay> {};

TEST_P(LabWestPlays, ThePlayEndsWithItsFlagsItemsAndLine) {
  const LabWestPlay& play = GetParam();
  testing_support::TempDir dir;
  testing_support::FieldPlay run{play.script, static_cast<std::uint64_t>(play.frames), play.x, play.y, play.flagsBefore};
  for (int i : play.itemsBefore) run.values["I" + std::to_string(i)] = 1;
  const auto result = testing_support::playField(dir, run);
  const auto& dump = result.dump;
  const auto& problems = result.problems;
  const auto& lines = result.lines;
  EXPECT_THAT(problems, testing::IsEmpty());
  EXPECT_THAT(dump["loadErrors"], testing::IsEmpty());
  EXPECT_THAT(lines, testing::Contains(std::string(play.branch) + "Eventstart"));
  if (*play.logged) EXPECT_THAT(lines, testing::Contains(std::string(play.logged)));

  const auto& game = dump["state"]["GameManager"];
  for (int f : play.flagsAfter) EXPECT_EQ(game["flagID"][f], true) << "flag " << f;
  for (int f : play.flagsNotAfter) EXPECT_EQ(game["flagID"][f], false) << "flag " << f;
  for (int i : play.itemsAfter) EXPECT_EQ(game["itemID"][i], 1) << "item " << i;
  for (int i : play.itemsNotAfter) EXPECT_EQ(game["itemID"][i], 0) << "item " << i;
  if (play.joined > 0) {
    std::vector<std::string> line;
    for (const auto& f : dump["state"]["MapManager"]["followers"]) line.push_back(f["name"]);
    EXPECT_THAT(line, testing::Contains("Animal" + std::to_string(play.joined)));
  }
  const auto& message = dump["state"]["MessageWindowManager"];
  EXPECT_EQ(message["isOpen"], false) << "the last page was turned and the scene ended";
  EXPECT_EQ(message["returnValue"], 0);
  for (const auto& o : dump["objects"])
    EXPECT_EQ(std::string(o).find(play.window), std::string::npos) << "the window went: " << o;
}

INSTANTIATE_TEST_SUITE_P(
    Plays, LabWestPlays,
    testing::Values(
        // from the door: the opening (Stella), the picture won by keyboard: the ruby
        LabWestPlay{"Difference", "LabWest", 1900, -2032, 900, {}, {}, "Prize", {70, 71}, {72}, {37}, {}, 12,
                    "FindTheDifferenceWindow", "FindTheDifferenceWindow FindTheDifference 2 at spot 3"},
        // the first spot with the pad, a tap on a wrong area at the second
        LabWestPlay{"DifferenceLost", "LabWestDifferenceLose", 600, -2272, 1226, {70}, {}, "Lose", {}, {71}, {}, {37},
                    0, "FindTheDifferenceWindow", "FindTheDifferenceWindow FindTheDifference 1 at spot 1"},
        // the spins stopped with the stick, two jewels set with mouse drags and one with a finger
        LabWestPlay{"JewelLock", "LabWestJewelLock", 1150, -1840, 1200, {70, 71}, {34, 35, 37}, "Prize", {72}, {},
                    {34, 35, 36, 37}, {}, 13, "JewelPanelWindow", "JewelPanelWindow jewel 2 set"},
        // attack before the last jewel sets: the case stays shut
        LabWestPlay{"JewelGiveUp", "LabWestJewelGiveUp", 520, -1840, 1200, {70, 71}, {34, 35, 37}, "GiveUp", {},
                    {72}, {}, {36}, 0, "JewelPanelWindow"},
        // the blue jewel's box in the Switch house's back room, the green one's in the Forest
        LabWestPlay{"SwitchHouseBox", "JewelBox", 400, 1200, 400, {44, 46}, {}, "Opened", {73}, {74}, {34}, {35}, 0,
                    "JewelWindow"},
        LabWestPlay{"ForestBox", "JewelBox", 400, -150, -1340, {55}, {}, "Opened", {74}, {73}, {35}, {34}, 0,
                    "JewelWindow"}),
    [](const testing::TestParamInfo<LabWestPlay>& i) { return std::string(i.param.name); });

}  // namespace
