// The game scene's on-screen controls as a player meets them, through the headless runner: the
// option and back-log buttons in the top right corner are clicked and open their dialogs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/sim/runner.hpp"
#include "world_fixture.hpp"

namespace {

// Screen positions are the runner's: 667×375, origin at the bottom left, y up; the canvas centre
// is (333.5, 187.5) and the buttons sit at anchored (302, 156) and (256, 156).
constexpr const char* kClicks = R"(# a new game and its prologue's two pages, the option button, Back, then the back-log button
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
495 press Run
496 release Run
520 mouse down 589 343
521 mouse up 589 343
)";

nlohmann::json play(const testing_support::TempDir& dir, int frames) {
  sim::Options o;
  o.assets = sim::defaultAssets();
  o.scene = "GameScene";
  o.frames = frames;
  o.quiet = true;
  o.input = dir.path() / "clicks.input";
  o.dataDir = dir.path() / ("data" + std::to_string(frames));
  o.dump = dir.path() / ("dump" + std::to_string(frames) + ".json");
  EXPECT_EQ(sim::run(o), 0);
  std::ifstream in(*o.dump);
  return nlohmann::json::parse(in);
}

// Each click plays the dialog sound and opens its dialog: the options (closed again with Back),
// then the back-log page.
TEST(GameSceneControls, TheOptionAndBackLogButtonsOpenTheirDialogs) {
  testing_support::TempDir dir;
  dir.write("clicks.input", kClicks);
  auto sounds = [](const nlohmann::json& dump) {
    int n = 0;
    for (const auto& l : dump["log"]) n += l["text"] == "SePlay:1 0" ? 1 : 0;
    return n;
  };
  const nlohmann::json options = play(dir, 490);
  EXPECT_EQ(sounds(options), 1);
  EXPECT_EQ(options["state"]["DialogManager"]["isOpen"], true);
  EXPECT_EQ(options["state"]["DialogManager"]["openOption"], true);

  const nlohmann::json backLog = play(dir, 540);
  EXPECT_EQ(sounds(backLog), 2);
  EXPECT_EQ(backLog["state"]["DialogManager"]["isOpen"], true);  // the back-log page is up
  EXPECT_EQ(backLog["state"]["DialogManager"]["openOption"], false);
  EXPECT_EQ(backLog["logCounts"]["error"], 0);
}

}  // namespace
