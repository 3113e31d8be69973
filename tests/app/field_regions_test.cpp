// The regions past the meadow, each played end to end through the headless runner from a save at
// its way in (assets/Scenes/Scripts/<Region>.input): the staged opening and its talk run, the
// region's doors, fights, games and triggers set their flags, its acorns and prizes are taken, its
// animals join the line under the joining fader, a hit sends the player back to the save and play
// goes on, and nothing is logged as an error or a warning. Then the meadow's prologue: a new game
// plays it once, a continue does not.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/sim/runner.hpp"
#include "engine/store/preference_store.hpp"
#include "field_save.hpp"
#include "field_play.hpp"
#include "world_fixture.hpp"

namespace {

struct RegionPlay {
  const char* script;            // assets/Scenes/Scripts/<script>.input
  float x, y;                    // the save it starts from
  int frames;
  std::vector<int> flags;        // set by the end of the play
  std::vector<int> animals;      // in the line by the end (Biscuit, animal 1, is there from the save)
  std::vector<int> acorns;       // GameManager.acornID entries taken (0 … 5 are the regions')
  std::vector<std::pair<int, int>> items;  // item id, count at the end (item 5: the acorns)
  int hits = 0;                  // times the hit chain put the player back at the save
  int balls = 0;                 // thunder balls still on the field at the end, at least
  std::vector<std::string> steps = {};  // log lines the play must show (steps that ran)
};

void PrintTo(const RegionPlay& play, std::ostream* os) { *os << play.script; }

class FieldRegions : public testing::TestWithParam<RegionPlay> {};

TEST_P(FieldRegions, ThePlayThroughTheRegionEndsWithItsFlagsAndItsAnimalsInTheLine) {
  const RegionPlay& play = GetParam();
  testing_support::TempDir dir;
  const auto result = testing_support::playField(dir, {play.script, static_cast<std::uint64_t>(play.frames), play.x, play.y});
  const auto& dump = result.dump;
  const auto& problems = result.problems;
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
  EXPECT_EQ(dump["state"]["MapManager"]["player"]["gameOver"], false) << "no hit left the player frozen";

  std::vector<int> acorns;
  for (int i = 0; i < 6; ++i)
    if (game["acornID"][i] == true) acorns.push_back(i);
  EXPECT_THAT(acorns, testing::ElementsAreArray(play.acorns));
  for (auto [item, count] : play.items) EXPECT_EQ(game["itemID"][item], count) << "item " << item;

  int hits = 0;
  for (const auto& l : dump["log"])
    if (l["text"] == "BackToSaveEventstart") ++hits;
  EXPECT_EQ(hits, play.hits) << "hits that ran the chain back to the save";
  EXPECT_EQ(game["gameOverNumber"], play.hits) << "each hit counts a game over";
  int balls = 0;
  for (const auto& o : dump["objects"])
    if (o == "ThunderField/ThunderBall") ++balls;
  EXPECT_GE(balls, play.balls) << "thunder balls thrown";
  std::vector<std::string> lines;
  for (const auto& l : dump["log"]) lines.push_back(l["text"]);
  EXPECT_THAT(lines, testing::IsSupersetOf(play.steps));
}

INSTANTIATE_TEST_SUITE_P(
    Plays, FieldRegions,
    testing::Values(
        // the staged opening (music, fade, the camera to door 1 and back) and the mouse's scene;
        // Clover joins under the joining fader; the three of them open door 1; the sofa pushed
        // onto plate A with the player beside it opens door 2; acorn 0; Pudding joins
        RegionPlay{"SwitchHouse", 1000, -16, 2440, {44, 45, 46, 47}, {1, 2, 3}, {0}, {{5, 1}}, 0, 0},
        // the sheep's opening scene; along the north edge past the clouds' balls (thrown and
        // still fading at the end, none hits) to Pebble in the northern nook and Maple at the far
        // end; acorns 1 and 2
        RegionPlay{"ThunderField", -1000, -16, 1830, {50, 51, 52}, {1, 4, 5}, {1, 2}, {{5, 2}}, 0, 2},
        // the fox's opening scene with the water; Cocoa joins; one splash calms the guard (the old
        // key, item 6); the walker's touch is a hit (back to the save); a splash calms the walker;
        // the puff ends at a touch and Button joins; acorns 3, 4, 5; the old tree
        RegionPlay{"Forest", 0, -560, 3340, {55, 56, 57, 58, 59}, {1, 6, 7}, {3, 4, 5}, {{5, 3}, {6, 1}}, 1, 0,
                   // the hit's game-over screen, and the tune back after it
                   {"GameOverEventstart", "GameOverisStart", "MusicPlayEventstart"}},
        // the raccoon's opening; rock against the monkey's scissors (seed 1) wins the marble (42);
        // the raccoon throws first (three dice on the 3D world) and its total becomes the
        // player's score to beat; the player's higher throw wins the ribbon (46)
        RegionPlay{"Arcade", 0, 700, 2200, {61, 62, 63}, {1}, {}, {{42, 1}, {46, 1}}, 0, 0,
                   {"RockVsScissorsEventstart", "KeeperRollisStart", "TurnEventstart", "PlayerRollisStart"}},
        // the same up to the player's throw, shaken longer: 7 against the raccoon's 9 (seed 1),
        // the loss's line, and no ribbon
        RegionPlay{"ArcadeDiceLose", 0, 700, 2200, {61, 62}, {1}, {}, {{42, 1}, {46, 0}}, 0, 0,
                   {"PlayerRollisStart", "LoseEventstart"}}),
    [](const testing::TestParamInfo<RegionPlay>& info) { return std::string(info.param.script); });

// A new game stages the prologue once (flag 60) before the signpost's map, the board's save-data
// screen and a save; the next start continues from that save without it.
TEST(Prologue, ANewGamePlaysItOnceAndAContinueDoesNot) {
  testing_support::TempDir dir;
  const auto scripts = sim::defaultAssets() / "Scenes" / "Scripts";
  sim::Options first;
  first.assets = sim::defaultAssets();
  first.scene = "GameScene";
  first.frames = 960;
  first.quiet = true;
  first.input = scripts / "Prologue.input";
  first.dataDir = dir.path() / "data";
  first.dump = dir.path() / "first.json";
  ASSERT_EQ(sim::run(first), 0);

  auto lines = [](const std::filesystem::path& file) {
    std::ifstream in(file);
    const auto dump = nlohmann::json::parse(in);
    std::vector<std::string> out;
    for (const auto& l : dump["log"]) {
      EXPECT_NE(l["level"], "error") << l["text"];
      EXPECT_NE(l["level"], "warning") << l["text"];
      out.push_back(l["text"]);
    }
    EXPECT_EQ(dump["state"]["MessageWindowManager"]["isOpen"], false) << "every scene ended";
    EXPECT_EQ(dump["state"]["GameManager"]["flagID"][60], true);
    return out;
  };
  const auto played = lines(*first.dump);
  EXPECT_EQ(std::count(played.begin(), played.end(), "Prologue Start"), 1);
  EXPECT_THAT(played, testing::IsSupersetOf({"TalkisStart && message.returnValue > 0", "MapisStart", "ShowisStart", "SaveisStart"}))
      << "the prologue's talk, the signpost's map, the board's screen and the save";

  sim::Options again = first;
  again.frames = 200;
  again.input = scripts / "GameSceneContinue.input";
  again.dump = dir.path() / "again.json";
  ASSERT_EQ(sim::run(again), 0);
  const auto continued = lines(*again.dump);
  EXPECT_THAT(continued, testing::Not(testing::Contains("Prologue Start")));
}

}  // namespace

// The owl's dream in the village: after the map, the owl offers the parade's end; "yes" rolls the
// ending's credits with the statistics, and a press once they are typed closes them.
TEST(OwlDream, TheEndingCreditsRollAndCloseBackToPlay) {
  testing_support::TempDir dir;
  testing_support::writeFieldSave(dir.path() / "data", -370, 60, {41}, 3);  // the map given, three saves
  auto play = [&](int frames) {
    sim::Options o;
    o.assets = sim::defaultAssets();
    o.scene = "GameScene";
    o.frames = frames;
    o.seed = 1;
    o.quiet = true;
    o.input = sim::defaultAssets() / "Scenes" / "Scripts" / "OwlDream.input";
    o.dataDir = dir.path() / ("data" + std::to_string(frames));
    std::filesystem::copy(dir.path() / "data", *o.dataDir, std::filesystem::copy_options::recursive);
    o.dump = dir.path() / ("dump" + std::to_string(frames) + ".json");
    EXPECT_EQ(sim::run(o), 0);
    std::ifstream in(*o.dump);
    return nlohmann::json::parse(in);
  };
  const auto rolling = play(1500);
  EXPECT_EQ(rolling["state"]["DialogManager"]["openCredit"], true);
  EXPECT_EQ(rolling["state"]["DialogManager"]["isOpen"], true);
  std::vector<std::string> lines;
  for (const auto& l : rolling["log"]) lines.push_back(l["text"]);
  EXPECT_THAT(lines, testing::IsSupersetOf({"DreamEventstart", "EndingEventstart"}));

  const auto closed = play(2300);
  EXPECT_EQ(closed["state"]["DialogManager"]["openCredit"], false);
  EXPECT_EQ(closed["state"]["DialogManager"]["isOpen"], false);
  EXPECT_EQ(closed["state"]["MessageWindowManager"]["isOpen"], false);
  EXPECT_EQ(closed["state"]["GameManager"]["saveNumber"], 3) << "the ending saves without counting a save";
  EXPECT_EQ(closed["logCounts"]["error"], 0);
}
