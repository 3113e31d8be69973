// The controls page played in the game scene through the runner (ControlsPage.input): the
// option dialog's controls row opens it, a cell takes the next key or pad button, the old key
// stops selecting, reset brings the game's controls back, and back closes both dialogs; a
// dragged on-screen control is kept where it was let go (ControlsLayout.input); a bindings file
// that cannot be used leaves the default controls working and is not rewritten.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/sim/runner.hpp"
#include "field_save.hpp"
#include "world_fixture.hpp"

namespace {

class ControlsPage : public testing::Test {
 protected:
  // Runs the page's script up to `frames` from a fresh copy of the meadow save.
  nlohmann::json play(std::uint64_t frames, const std::string& bindingsFile = {},
                      const char* script = "ControlsPage.input") {
    const auto data = dir.path() / ("data" + std::to_string(++runs));
    testing_support::writeFieldSave(data, 0, -100);
    if (!bindingsFile.empty()) dir.write(data.filename().string() + "/bindings.json", bindingsFile);
    sim::Options o;
    o.assets = sim::defaultAssets();
    o.scene = "GameScene";
    o.frames = frames;
    o.seed = 1;
    o.quiet = true;
    o.logLines = 0;
    o.input = sim::defaultAssets() / "Scenes" / "Scripts" / script;
    o.dataDir = data;
    o.dump = dir.path() / "dump.json";
    EXPECT_EQ(sim::run(o), 0);
    std::ifstream in(*o.dump);
    return nlohmann::json::parse(in);
  }
  nlohmann::json bindings() const {
    std::ifstream in(dir.path() / ("data" + std::to_string(runs)) / "bindings.json");
    if (!in) return nullptr;
    return nlohmann::json::parse(in, nullptr, false);
  }
  static bool has(const nlohmann::json& dump, const std::string& object) {
    for (const auto& o : dump["objects"])
      if (o == object) return true;
    return false;
  }
  testing_support::TempDir dir;
  int runs = 0;
};

TEST_F(ControlsPage, RebindsByPressingTheNewControlAndResets) {
  nlohmann::json dump = play(656);
  EXPECT_TRUE(has(dump, "DialogManager/ControlsDialog"));
  nlohmann::json file = bindings();
  ASSERT_TRUE(file.is_object());
  EXPECT_EQ(file["keyboard"]["Check"], "Key/Space");
  // Z at frame 600 started no wait: the arrows after it moved the focus, not rebound select.
  EXPECT_EQ(file["pad"]["MoveLeft"], "Pad/North");
  EXPECT_EQ(file["pad"]["Status"], "Pad/North");

  dump = play(780);
  file = bindings();
  EXPECT_EQ(file["keyboard"]["Check"], "Key/Z") << "Space, the new select, pressed reset";
  EXPECT_EQ(file["pad"]["MoveLeft"], "Pad/DpadLeft");
  EXPECT_FALSE(has(dump, "DialogManager/ControlsDialog"));
  EXPECT_FALSE(has(dump, "DialogManager/OptionDialog"));
  EXPECT_EQ(dump["state"]["DialogManager"]["isOpen"], false);
  EXPECT_EQ(dump["logCounts"]["error"], 0);
}

TEST_F(ControlsPage, ADraggedControlIsKeptWhereItWasLetGo) {
  const nlohmann::json dump = play(720, {}, "ControlsLayout.input");
  const nlohmann::json file = bindings();
  ASSERT_TRUE(file.is_object());
  const auto& select = file["onScreen"]["Select"];
  EXPECT_FLOAT_EQ(select["x"].get<float>(), -100);
  EXPECT_FLOAT_EQ(select["y"].get<float>(), 80);
  EXPECT_NEAR(select["scale"].get<float>(), 1.2f, 1e-6);
  // Sized by a drag of the secondary button from 20 to 30 pixels off its centre.
  EXPECT_NEAR(file["onScreen"]["Attack"]["scale"].get<float>(), 1.5f, 1e-4);
  EXPECT_FLOAT_EQ(file["onScreen"]["Attack"]["x"].get<float>(), 0);
  EXPECT_FALSE(file["onScreen"].contains("Pad")) << "only what was moved";
  // Escape ended the moving: the page and the options under it are back.
  EXPECT_TRUE(has(dump, "DialogManager/ControlsDialog/Panel"));
  EXPECT_TRUE(has(dump, "DialogManager/OptionDialog"));
  EXPECT_FALSE(has(dump, "DialogManager/ControlsDialog/Layout"));
  EXPECT_EQ(dump["logCounts"]["error"], 0);
}

TEST_F(ControlsPage, ABrokenBindingsFileLeavesTheDefaultsAndIsKept) {
  const std::string broken = "{\"version\": 1, \"keyboard\": {\"Check\": ";
  const nlohmann::json dump = play(520, broken);
  EXPECT_TRUE(has(dump, "DialogManager/OptionDialog")) << "Escape, the default option key, opened the options";
  bool warned = false;
  for (const auto& l : dump["log"])
    if (l["level"] == "warning" && std::string(l["text"]).find("bindings.json: not a JSON object") != std::string::npos)
      warned = true;
  EXPECT_TRUE(warned);
  std::ifstream in(dir.path() / "data1" / "bindings.json");
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), broken);
}

}  // namespace
