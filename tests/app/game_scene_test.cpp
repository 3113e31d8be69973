// The game scene end to end through the headless runner: a new game walks to the rabbit, talks
// and saves at the stone; the next start of the program continues there.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/sim/runner.hpp"
#include "engine/render/image.hpp"
#include "world_fixture.hpp"

namespace {

// Parsing throws when the file is missing or isn't valid JSON, so a run that left no usable dump
// fails the test here.
nlohmann::json readDump(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

// With a null level every log text is returned, in dump order; otherwise only the entries whose
// level matches exactly.
std::vector<std::string> logLines(const nlohmann::json& dump, const char* level = nullptr) {
  std::vector<std::string> out;
  for (const auto& l : dump["log"])
    if (!level || l["level"] == level) out.push_back(l["text"]);
  return out;
}

TEST(GameScene, NewGameTalkSaveThenContinueAtTheSavePoint) {
  testing_support::TempDir dir;
  const auto scripts = sim::defaultAssets() / "Scenes" / "Scripts";
  sim::Options first;
  first.assets = sim::defaultAssets();
  first.scene = "GameScene";
  first.frames = 1000;
  first.quiet = true;
  first.input = scripts / "GameScene.input";
  // The save lands in this folder, and the second run finds it there because its options are
  // copied from these.
  first.dataDir = dir.path() / "data";
  first.dump = dir.path() / "first.json";
  first.screenshots = {{25, dir.path() / "title.png"}, {679, dir.path() / "talk.png"}};
  ASSERT_EQ(sim::run(first), 0);

  auto dump = readDump(*first.dump);
  EXPECT_THAT(logLines(dump, "error"), testing::IsEmpty());
  EXPECT_THAT(logLines(dump, "warning"), testing::IsEmpty());
  auto& game = dump["state"]["GameManager"];
  EXPECT_EQ(game["isStart"], true);
  EXPECT_EQ(game["flagID"][42], true) << "the rabbit's talk ended with its flag";
  EXPECT_EQ(game["saveNumber"], 1);
  EXPECT_EQ(dump["state"]["MessageWindowManager"]["isOpen"], false);
  EXPECT_EQ(dump["state"]["DialogManager"]["isOpen"], false);
  // The order of these lines isn't checked, and other log lines may stand between them.
  EXPECT_THAT(logLines(dump), testing::IsSupersetOf({"HelloEventstart", "YesEventstart", "AskEventstart", "SaveisStart"}));
  for (const char* shot : {"title.png", "talk.png"}) {
    auto image = engine::loadImageFile(dir.path() / shot, nullptr);
    // Stops the test before a picture that failed to load is dereferenced below.
    ASSERT_TRUE(image) << shot;
    EXPECT_EQ(image->width(), 667);
    EXPECT_EQ(image->height(), 375);
  }

  // Quit and start again with the same data folder: continue.
  sim::Options again = first;
  again.frames = 150;
  again.input = scripts / "GameSceneContinue.input";
  again.dump = dir.path() / "again.json";
  // The copied list still names frame 25, which a run of 150 frames reaches, so keeping it would
  // ask for title.png again.
  again.screenshots.clear();
  ASSERT_EQ(sim::run(again), 0);
  auto next = readDump(*again.dump);
  EXPECT_EQ(next["state"]["GameManager"]["isStart"], true);
  EXPECT_EQ(next["state"]["GameManager"]["flagID"][42], true) << "the flag was saved before the end";
  // `game` refers into the first run's dump, so this compares two runs: a save at [10, 20] must
  // give exactly [10, 20, 200], the depth being fixed and not saved.
  const auto& saved = game["playerSavePos"];
  EXPECT_EQ(next["state"]["MapManager"]["player"]["position"],
            nlohmann::json::array({saved[0], saved[1], 200.0}))
      << "the player stands where the game was saved";
}

}  // namespace
