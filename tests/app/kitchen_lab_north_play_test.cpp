// The Kitchen and the Laboratory's north wing played end to end through the headless runner
// (assets/Scenes/Scripts/Kitchen.input, LabNorth.input): an ingredient found in the meadow, the
// kitchen hut's door, the openings, a dish cooked through the cooking window and its recipe flag,
// the sort puzzle solved and the first logic puzzle answered, with the animals that join.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "field_play.hpp"

namespace {

struct Play {
  const char* script;
  float x, y;  // where the save stands
  std::vector<int> saveFlags;  // set in the save besides Biscuit's and the prologue's
  int frames;
  std::vector<int> flagsSet, flagsClear;
  std::vector<std::pair<int, int>> items;  // item, count at the end
  std::vector<int> joined;                 // animals in the line at the end
  std::vector<const char*> steps;          // steps that ran ("…Eventstart")
  std::vector<const char*> lines;          // other log lines
};
void PrintTo(const Play& p, std::ostream* os) { *os << p.script; }

class KitchenLabNorthPlay : public testing::TestWithParam<Play> {};

TEST_P(KitchenLabNorthPlay, ThePlayEndsWithItsFlagsItemsAndAnimals) {
  const Play& play = GetParam();
  testing_support::TempDir dir;
  const auto result =
      testing_support::playField(dir, {play.script, static_cast<std::uint64_t>(play.frames), play.x, play.y, play.saveFlags});
  const auto& dump = result.dump;
  const auto& problems = result.problems;
  const auto& lines = result.lines;
  EXPECT_THAT(problems, testing::IsEmpty());
  EXPECT_THAT(dump["loadErrors"], testing::IsEmpty());
  for (const char* s : play.steps) EXPECT_THAT(lines, testing::Contains(std::string(s) + "Eventstart"));
  for (const char* l : play.lines) EXPECT_THAT(lines, testing::Contains(std::string(l)));

  const auto& game = dump["state"]["GameManager"];
  for (int f : play.flagsSet) EXPECT_EQ(game["flagID"][f], true) << "flag " << f;
  for (int f : play.flagsClear) EXPECT_EQ(game["flagID"][f], false) << "flag " << f;
  for (auto [item, count] : play.items) EXPECT_EQ(game["itemID"][item], count) << "item " << item;
  const std::vector<int> line = game["animalID"];
  for (int a : play.joined) EXPECT_THAT(line, testing::Contains(a)) << "animal " << a;
  const auto& message = dump["state"]["MessageWindowManager"];
  EXPECT_EQ(message["isOpen"], false) << "the last scene ended";
  EXPECT_EQ(message["returnValue"], 0);
  for (const auto& o : dump["objects"]) {
    const std::string name = o;
    for (const char* window : {"CookingWindow", "SortPuzzleWindow", "LogicPuzzleWindow"})
      EXPECT_EQ(name.find(window), std::string::npos) << "the window went: " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plays, KitchenLabNorthPlay,
    testing::Values(
        // the egg from the nest, the hut's door, the opening, a boiled egg, Noodle joins, out again
        Play{"Kitchen", 560, 80, {}, 2480, {80, 81, 93}, {94, 95, 96, 101}, {{10, 0}, {15, 1}, {14, 0}}, {1, 16},
             {"Take", "In", "Hello", "Cook", "Dish", "First", "Joined", "Out"}, {}},
        // the opening, the tubes sorted, Bean joins with the seashell, the first logic puzzle right,
        // the second wrong and then right: the letter, Dumpling joins
        Play{"LabNorth", -1088, 1712, {}, 3000, {82, 83, 84, 85}, {}, {{41, 1}, {43, 1}}, {1, 17, 18},
             {"Hello", "Play", "Solved", "Praise", "Prize", "Tune", "Puzzle1", "Right1", "Tune1", "Puzzle2",
              "Wrong2", "Right2", "Tune2"},
             {"SortPuzzleWindow Destroy"}},
        // given up at once: nothing won, the window goes with the scene and the tune comes back
        Play{"SortGiveUp", -1280, 2010, {82}, 700, {82}, {83}, {{41, 0}}, {1},
             {"Play", "GaveUp", "Back", "MusicBack", "MusicPlay"}, {"SortPuzzleWindow Destroy"}}),
    [](const testing::TestParamInfo<Play>& i) { return std::string(i.param.script); });

}  // namespace
