// The last battle in the Night Castle, played end to end through the headless runner from a save
// just below Nox's throne (assets/Scenes/Scripts/LastBoss*.input, seed 1): Nox's words, the
// encounter, the battle window with the commands the script gives, its report and the branch it
// takes. With Biscuit alone and the silly face every turn the player loses, declines to try again
// and goes through the game over back to the save; with every animal in the line the player's
// attacks open chances for all 99 to strike, Nox falls, and the true ending rolls its credits;
// without the special animal 100 the same battle ends in the ordinary ending.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/sim/runner.hpp"
#include "engine/store/preference_store.hpp"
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
  testing_support::writeFieldSave(dir.path() / "data", 0, 3430, {87, 107});
  {
    engine::PreferenceStore store(dir.path() / "data");
    for (int place = 2; place <= play.animals; ++place) store.setInt("P" + std::to_string(place), place);
    ASSERT_TRUE(store.flush());
  }
  sim::Options options;
  options.assets = sim::defaultAssets();
  options.scene = "GameScene";
  options.frames = play.frames;
  options.seed = 1;
  options.quiet = true;
  options.logLines = 0;
  options.input = sim::defaultAssets() / "Scenes" / "Scripts" / (std::string(play.script) + ".input");
  options.dataDir = dir.path() / "data";
  options.dump = dir.path() / "dump.json";
  ASSERT_EQ(sim::run(options), 0);

  std::ifstream in(*options.dump);
  const auto dump = nlohmann::json::parse(in);
  std::vector<std::string> problems, started, commands;
  for (const auto& l : dump["log"]) {
    const std::string text = l["text"];
    if (l["level"] == "error" || l["level"] == "warning") problems.push_back(text);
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

}  // namespace
