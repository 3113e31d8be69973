// The Night Castle played end to end through the headless runner (seed 1). The way there: the
// Arcade's moon door from a save just below it (assets/Scenes/Scripts/MoonDoor.input), shut
// until the Arcade's three games are won, then lit, opened (flag 107), and a scripted move to the
// castle and back by its landing. The last battle from a save just below Nox's throne
// (LastBoss*.input): Nox's words, the encounter, the battle window with the commands the script
// gives, its report and the branch it takes. With Biscuit alone and the silly face every turn the
// player loses, declines to try again and goes through the game over back to the save, or says
// yes and faces the battle again; with every animal in the line the player's attacks open chances
// for all 99 to strike, Nox falls, and the true ending rolls its credits; without the special
// animal 100 the same battle ends in the ordinary ending.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/sim/runner.hpp"
#include "engine/render/image.hpp"
#include "engine/store/preference_store.hpp"
#include "field_play.hpp"
#include "field_save.hpp"
#include "world_fixture.hpp"

namespace {

struct CastlePlay {
  const char* name;
  const char* script;
  int frames;
  int animals;                        // in the line: ids 1 … animals, in that order
  std::vector<std::string> steps;     // steps that must have started, in this order
  std::vector<std::string> never;     // steps that must not have started
  bool ending;                        // flag 108 at the end
  int gameOvers;
};
void PrintTo(const CastlePlay& p, std::ostream* os) { *os << p.name; }

class CastleBattlePlay : public testing::TestWithParam<CastlePlay> {};

TEST_P(CastleBattlePlay, TheBattlesReportTakesItsBranchToTheEndingOrTheGameOver) {
  const CastlePlay& play = GetParam();
  testing_support::TempDir dir;
  // below the throne, the castle's opening seen (87) and its door opened (107)
  testing_support::FieldPlay run{play.script, static_cast<std::uint64_t>(play.frames), 0, 3430, {87, 107}};
  for (int place = 2; place <= play.animals; ++place) run.values["P" + std::to_string(place)] = place;
  const auto result = testing_support::playField(dir, run);
  const auto& dump = result.dump;
  const auto& problems = result.problems;
  std::vector<std::string> started, commands;
  for (const std::string& text : result.lines) {
    const auto at = text.find("Eventstart");
    if (at != std::string::npos && at + 10 == text.size()) started.push_back(text.substr(0, at));
    if (text.rfind("LastBoss command", 0) == 0) commands.push_back(text);
  }
  EXPECT_THAT(problems, testing::IsEmpty());
  EXPECT_THAT(dump["loadErrors"], testing::IsEmpty());
  std::size_t from = 0;
  for (const std::string& step : play.steps) {
    const auto it = std::find(started.begin() + static_cast<std::ptrdiff_t>(from), started.end(), step);
    ASSERT_NE(it, started.end()) << step << " did not start (in order)";
    from = static_cast<std::size_t>(it - started.begin()) + 1;
  }
  for (const std::string& step : play.never) EXPECT_THAT(started, testing::Not(testing::Contains(step)));
  ASSERT_FALSE(commands.empty());

  const auto& game = dump["state"]["GameManager"];
  EXPECT_EQ(game["flagID"][108], play.ending);
  EXPECT_EQ(game["gameOverNumber"], play.gameOvers);
  const auto& message = dump["state"]["MessageWindowManager"];
  EXPECT_EQ(message["isOpen"], false) << "the scene ended";
  EXPECT_EQ(message["returnValue"], 0);
  for (const auto& o : dump["objects"])
    EXPECT_EQ(std::string(o).find("LastBossWindow"), std::string::npos) << "the battle window went: " << o;
  if (play.ending) {
    EXPECT_EQ(dump["store"]["F108"], 1) << "the ending saved";
  } else {
    // the game over sends the player back to the save below the throne
    EXPECT_NEAR(game["humanPos"][0].get<float>(), 0, 1);
    EXPECT_NEAR(game["humanPos"][1].get<float>(), 3430, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plays, CastleBattlePlay,
    testing::Values(
        // Biscuit alone, the silly face every turn: three hits, "no" to another try, the game over
        CastlePlay{"Lose", "LastBossLose", 2800, 1, {"Talk", "Fight", "Lost", "GameOver", "BackToSave"},
                   {"Won", "Ending"}, false, 1},
        // all 100 animals: attack with a charge (near the end only into an empty boss), guard a
        // charged boss, else charge; Nox falls after 23999 frames and the true ending rolls
        CastlePlay{"WinWithEveryAnimal", "LastBossWin", 31500, 100,
                   {"Talk", "Fight", "Won", "Vanish", "Every", "Special", "TrueEpilogue", "Ending"},
                   {"Lost", "Epilogue", "GameOver"}, true, 0},
        // the same battle without the special animal 100 (it never fights): the ordinary ending
        CastlePlay{"WinWithoutAnimal100", "LastBossWin", 31500, 99,
                   {"Talk", "Fight", "Won", "Vanish", "Every", "Special", "Epilogue", "Ending"},
                   {"Lost", "TrueEpilogue", "GameOver"}, true, 0}),
    [](const testing::TestParamInfo<CastlePlay>& i) { return std::string(i.param.name); });

struct MoonDoorPlay {
  const char* name;
  std::vector<int> flags;  // besides Biscuit's, the prologue's and the Arcade's opening (61)
  bool opens;
};
void PrintTo(const MoonDoorPlay& p, std::ostream* os) { *os << p.name; }

class MoonDoor : public testing::TestWithParam<MoonDoorPlay> {};

// MoonDoor.input: continue, step up to the door and check it, turn the pages, check it again and
// answer "yes" (left), then walk down the castle's landing.
TEST_P(MoonDoor, OpensOnlyOnceTheArcadesThreeGamesAreWonAndLeadsToTheCastleAndBack) {
  const MoonDoorPlay& play = GetParam();
  testing_support::TempDir dir;
  std::vector<int> flags = {61};
  flags.insert(flags.end(), play.flags.begin(), play.flags.end());
  const auto result = testing_support::playField(dir, {"MoonDoor", 800, 0, 1150, flags});
  const auto& dump = result.dump;
  ASSERT_TRUE(dump.contains("state"));
  EXPECT_THAT(result.problems, testing::IsEmpty());
  EXPECT_THAT(dump["loadErrors"], testing::IsEmpty());
  const auto& game = dump["state"]["GameManager"];
  const float y = game["humanPos"][1].get<float>();
  if (play.opens) {
    // the door lights up, then asks; "In" puts the player in the castle, whose landing ("Out")
    // brings them back just below the door
    const std::vector<std::string> way = {"CheckEventstart", "Check Judge:True", "OpensEventstart", "AskEventstart",
                                          "InEventstart",    "OutEventstart"};
    EXPECT_EQ(result.inOrder(way), way);
    EXPECT_FALSE(result.logged("ShutEventstart"));
    EXPECT_EQ(game["flagID"][107], true);
    EXPECT_NEAR(game["humanPos"][0].get<float>(), 0, 1);
    EXPECT_NEAR(y, 1150, 1) << "back at Arcade/CastleReturn";
    EXPECT_EQ(dump["state"]["MessageWindowManager"]["isOpen"], false);
  } else {
    EXPECT_TRUE(result.logged("ShutEventstart"));
    EXPECT_TRUE(result.logged("Check Judge:False"));
    for (const char* step : {"OpensEventstart", "AskEventstart", "InEventstart", "OutEventstart"})
      EXPECT_FALSE(result.logged(step)) << step;
    EXPECT_EQ(game["flagID"][107], false);
    EXPECT_TRUE(y > 700 && y < 1200) << "still in the Arcade, at y " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plays, MoonDoor,
    testing::Values(MoonDoorPlay{"AllThreeGamesWon", {15, 62, 63}, true},
                    // two of the three are not enough
                    MoonDoorPlay{"DiceNotWon", {15, 62}, false}, MoonDoorPlay{"NoGameWon", {}, false}),
    [](const testing::TestParamInfo<MoonDoorPlay>& i) { return std::string(i.param.name); });

// LastBossRetry.input: LastBossLose's presses up to Nox's question, then "yes". The battle opens
// afresh and the play ends with it open: no game over, no ending, nothing given or saved.
TEST(LastBossRetry, YesAfterADefeatOpensTheBattleAgain) {
  testing_support::TempDir dir;
  const auto result = testing_support::playField(dir, {"LastBossRetry", 2400, 0, 3430, {87, 107}});
  const auto& dump = result.dump;
  ASSERT_TRUE(dump.contains("state"));
  EXPECT_THAT(result.problems, testing::IsEmpty());
  const std::vector<std::string> steps = {"TalkEventstart", "FightEventstart", "LostEventstart", "FightEventstart"};
  EXPECT_EQ(result.inOrder(steps), steps);
  for (const char* step : {"GameOverEventstart", "BackToSaveEventstart", "WonEventstart", "EndingEventstart"})
    EXPECT_FALSE(result.logged(step)) << step;

  EXPECT_EQ(dump["state"]["MessageWindowManager"]["isOpen"], true);
  bool window = false;
  for (const auto& o : dump["objects"]) window = window || std::string(o).ends_with("/LastBossWindow");
  EXPECT_TRUE(window) << "the second battle's window is not there";

  const auto& game = dump["state"]["GameManager"];
  EXPECT_EQ(game["gameOverNumber"], 0);
  std::vector<int> flags, items, acorns, animals;
  for (std::size_t i = 0; i < game["flagID"].size(); ++i)
    if (game["flagID"][i] == true) flags.push_back(static_cast<int>(i));
  for (std::size_t i = 0; i < game["itemID"].size(); ++i)
    if (game["itemID"][i] != 0) items.push_back(static_cast<int>(i));
  for (std::size_t i = 0; i < game["acornID"].size(); ++i)
    if (game["acornID"][i] == true) acorns.push_back(static_cast<int>(i));
  for (std::size_t i = 0; i < game["animalID"].size(); ++i)
    if (game["animalID"][i] != 0) animals.push_back(static_cast<int>(i));
  EXPECT_THAT(flags, testing::ElementsAre(43, 60, 87, 107));
  EXPECT_THAT(items, testing::IsEmpty());
  EXPECT_THAT(acorns, testing::IsEmpty());
  EXPECT_EQ(animals.size(), 1u) << "Biscuit alone";
  EXPECT_EQ(dump["store"]["ST"], 1) << "nothing saved";
  EXPECT_FALSE(dump["store"].contains("F108"));
}

// The castle's map reaches far enough past its walls that the camera, on the player wherever
// they can stand, never shows the scene's background colour (the green #2c4a2e of the meadow)
// beyond its edge: the bottom landing and the hall's four corners.
TEST(CastleEdges, NoBackgroundShowsPastTheMapWhereverThePlayerStands) {
  struct Spot {
    const char* name;
    float x, y;
  };
  for (const Spot spot : {Spot{"landing", 0, 2566}, Spot{"bottom left", -336, 2672}, Spot{"bottom right", 336, 2672},
                          Spot{"top left", -336, 3728}, Spot{"top right", 336, 3728}}) {
    SCOPED_TRACE(spot.name);
    testing_support::TempDir dir;
    testing_support::writeFieldSave(dir.path() / "data", spot.x, spot.y, {87, 107});
    const auto input = dir.path() / "continue.input";
    std::ofstream(input) << "30 press Check\n31 release Check\n";
    sim::Options options;
    options.assets = sim::defaultAssets();
    options.scene = "GameScene";
    options.frames = 200;
    options.seed = 1;
    options.quiet = true;
    options.input = input;
    options.dataDir = dir.path() / "data";
    options.dump = dir.path() / "dump.json";
    options.screenshots.push_back({190, dir.path() / "shot.png"});
    ASSERT_EQ(sim::run(options), 0);
    std::ifstream in(*options.dump);
    const auto dump = nlohmann::json::parse(in);
    const auto& at = dump["state"]["GameManager"]["humanPos"];
    ASSERT_NEAR(at[0].get<float>(), spot.x, 24) << "the player is not where the save put them";
    ASSERT_NEAR(at[1].get<float>(), spot.y, 24) << "the player is not where the save put them";
    std::string why;
    const auto shot = engine::loadImageFile(dir.path() / "shot.png", &why);
    ASSERT_NE(shot, nullptr) << why;
    int background = 0;
    for (const auto& p : shot->pixels()) background += (p.r == 0x2c && p.g == 0x4a && p.b == 0x2e) ? 1 : 0;
    EXPECT_EQ(background, 0) << "pixels of the background colour show past the map";
  }
}

}  // namespace
