// The game scene's on-screen controls as a player meets them, through the headless runner: the
// option and back-log buttons in the top right corner are clicked and reach the input manager.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/sim/runner.hpp"
#include "world_fixture.hpp"

namespace {

std::vector<std::string> logLines(const std::filesystem::path& dumpFile) {
  std::ifstream in(dumpFile);
  nlohmann::json dump = nlohmann::json::parse(in);
  std::vector<std::string> out;
  for (const auto& l : dump["log"]) out.push_back(l["text"]);
  return out;
}

// Screen positions are the runner's: 667×375, origin at the bottom left, y up; the canvas centre
// is (333.5, 187.5) and the buttons sit at anchored (302, 156) and (256, 156).
constexpr const char* kClicks = R"(# a new game and its prologue's two pages, then the option button, then the back-log button
20 axis Move 1 0
22 axis Move 0 0
30 press Check
31 release Check
400 press Run
401 release Run
405 press Check
406 release Check
430 press Run
431 release Run
435 press Check
436 release Check
480 mouse down 635 343
481 mouse up 635 343
500 mouse down 589 343
501 mouse up 589 343
)";

TEST(GameSceneControls, TheOptionAndBackLogButtonsReachTheManager) {
  testing_support::TempDir dir;
  sim::Options o;
  o.assets = sim::defaultAssets();
  o.scene = "GameScene";
  o.frames = 520;
  o.quiet = true;
  o.input = dir.write("clicks.input", kClicks);
  o.dataDir = dir.path() / "data";
  o.dump = dir.path() / "dump.json";
  ASSERT_EQ(sim::run(o), 0);

  // Each click plays the dialog sound and asks the dialog manager for its dialog. (The scene has
  // no option or back-log dialog yet, so the manager answers with a line naming the one asked
  // for; once it has them, the option dialog must be closed before the second click.)
  std::vector<std::string> asked;
  for (const std::string& line : logLines(*o.dump)) {
    if (line == "SePlay:1 0") asked.push_back("sound");
    else if (line.find("optionDialog") != std::string::npos) asked.push_back("option");
    else if (line.find("backLogDialog") != std::string::npos) asked.push_back("back log");
  }
  EXPECT_THAT(asked, testing::ElementsAre("sound", "option", "sound", "back log"));
}

}  // namespace
