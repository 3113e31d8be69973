// The three regions past the meadow, each played end to end through the headless runner from a
// save at its way in (assets/Scenes/Scripts/<Region>.input): the opening scene runs, the animals
// of the region join the line, and nothing is logged as an error or a warning.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/sim/runner.hpp"
#include "engine/store/preference_store.hpp"
#include "world_fixture.hpp"

namespace {

struct RegionPlay {
  const char* script;            // assets/Scenes/Scripts/<script>.input
  float x, y;                    // the save it starts from
  int frames;
  std::vector<int> flags;        // set by the end of the play
  std::vector<int> animals;      // in the line by the end (Biscuit, animal 1, is there from the save)
};

void PrintTo(const RegionPlay& play, std::ostream* os) { *os << play.script; }

// A save as the game writes one: Biscuit joined in the meadow (flag 43, place 1), the player
// standing at (x, y), English texts.
void writeSave(const std::filesystem::path& dir, float x, float y) {
  engine::PreferenceStore store(dir);
  store.setInt("ST", 1);
  store.setFloat("PSPX", x);
  store.setFloat("PSPY", y);
  store.setInt("F43", 1);
  store.setInt("P1", 1);
  store.setInt("language", 2);
  ASSERT_TRUE(store.flush());
}

class FieldRegions : public testing::TestWithParam<RegionPlay> {};

TEST_P(FieldRegions, ThePlayThroughTheRegionEndsWithItsFlagsAndItsAnimalsInTheLine) {
  const RegionPlay& play = GetParam();
  testing_support::TempDir dir;
  writeSave(dir.path() / "data", play.x, play.y);
  sim::Options options;
  options.assets = sim::defaultAssets();
  options.scene = "GameScene";
  options.frames = play.frames;
  options.seed = 1;
  options.quiet = true;
  options.input = sim::defaultAssets() / "Scenes" / "Scripts" / (std::string(play.script) + ".input");
  options.dataDir = dir.path() / "data";
  options.dump = dir.path() / "dump.json";
  ASSERT_EQ(sim::run(options), 0);

  std::ifstream in(*options.dump);
  const auto dump = nlohmann::json::parse(in);
  std::vector<std::string> problems;
  for (const auto& l : dump["log"])
    if (l["level"] == "error" || l["level"] == "warning") problems.push_back(l["text"]);
  EXPECT_THAT(problems, testing::IsEmpty());
  EXPECT_THAT(dump["loadErrors"], testing::IsEmpty());

  const auto& game = dump["state"]["GameManager"];
  EXPECT_EQ(game["isStart"], true) << "the save was continued";
  for (int flag : play.flags) EXPECT_EQ(game["flagID"][flag], true) << "flag " << flag;
  std::vector<int> line;
  for (const auto& a : game["animalID"])
    if (a.get<int>() != 0) line.push_back(a.get<int>());
  EXPECT_THAT(line, testing::UnorderedElementsAreArray(play.animals));
  EXPECT_EQ(dump["state"]["MapManager"]["followers"].size(), play.animals.size()) << "one follower walks per animal";
  EXPECT_EQ(dump["state"]["MessageWindowManager"]["isOpen"], false) << "every scene ended";
  EXPECT_EQ(dump["state"]["MapManager"]["player"]["gameOver"], false);
}

INSTANTIATE_TEST_SUITE_P(
    Plays, FieldRegions,
    testing::Values(
        // the mouse's opening scene; Clover joins; the three of them open door 1
        RegionPlay{"SwitchHouse", 1000, -16, 680, {44, 45}, {1, 2}},
        // the sheep's opening scene; Pebble in the northern nook, Maple at the far end
        RegionPlay{"ThunderField", -1000, -16, 1200, {50, 51, 52}, {1, 4, 5}},
        // the fox's opening scene with the water; Cocoa joins
        RegionPlay{"Forest", 0, -560, 440, {55}, {1, 6}}),
    [](const testing::TestParamInfo<RegionPlay>& info) { return std::string(info.param.script); });

}  // namespace
