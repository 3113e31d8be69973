// Every shipped scene and template loads without an error. Scenes go through the runner's strict
// run; templates are copied into the game scene, which has every manager and canvas they lean
// on, and run for a few frames there. An error is a content fault: the test names the file and
// each error line rather than letting the game draw a placeholder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/services.hpp"
#include "app/sim/runner.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/ui/canvas.hpp"
#include "engine/render/ui/rect_transform.hpp"
#include "world_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// The runner's own content folder: the source assets, or $PAWPARADE_ASSETS to check another one.
const fs::path kAssets = sim::defaultAssets();
const fs::path kGenerated = PAWPARADE_GENERATED_ASSET_DIR;

// Asset paths ("Templates/Windows/MessageWindow") of the templates under `root`/`folder`:
// JSON files that are not a sheet, an animation table or a sprite's side file.
std::vector<std::string> templatePaths(const fs::path& root, const std::string& folder) {
  std::vector<std::string> out;
  if (!fs::is_directory(root / folder)) return out;
  for (const auto& f : fs::recursive_directory_iterator(root / folder)) {
    if (!f.is_regular_file() || f.path().extension() != ".json") continue;
    fs::path rel = fs::relative(f.path(), root);
    rel.replace_extension();
    if (rel.has_extension()) continue;  // X.sheet.json, X.anim.json, X.sprite.json
    out.push_back(rel.generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> sceneNames() {
  std::vector<std::string> out;
  for (const auto& f : fs::directory_iterator(kAssets / "Scenes"))
    if (f.is_regular_file() && f.path().extension() == ".json") out.push_back(f.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string listed(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

TEST(ShippedScenes, EachLoadsStrictly) {
  testing_support::TempDir dir;
  const std::vector<std::string> scenes = sceneNames();
  ASSERT_THAT(scenes, testing::IsSupersetOf({"GameScene", "TalkDemo", "Example"}));
  for (const std::string& scene : scenes) {
    sim::Options o;
    o.assets = kAssets;
    o.scene = scene;
    o.frames = 3;
    o.quiet = true;
    o.strict = true;
    o.dataDir = dir.path() / scene;
    o.dump = dir.path() / (scene + ".json");
    const std::string file = (kAssets / "Scenes" / (scene + ".json")).string();
    const int status = sim::run(o);
    std::ifstream in(*o.dump);
    ASSERT_TRUE(in) << file << " did not load (status " << status << ")";
    const std::vector<std::string> errors = nlohmann::json::parse(in)["loadErrors"];
    EXPECT_EQ(status, 0) << file << " logged while loading:" << listed(errors);
  }
}

// The game scene as a host: its managers, its canvases, its camera. Its title screen is open,
// so the copies run as they would behind it.
class ShippedTemplates : public testing::Test {
 protected:
  ShippedTemplates() {
    engine::Log::setConsoleEnabled(false);
    services = app::Services::headless({dir.path(), {}});
    engine::WorldSettings settings{kAssets, 1};
    settings.moreAssetRoots = {kGenerated};
    world = std::make_unique<engine::World>(settings);
    services->attach(*world);
  }
  ~ShippedTemplates() override {
    world.reset();
    services.reset();
    engine::Log::setConsoleEnabled(true);
  }

  // A canvas of the host for UI templates (the message windows' own).
  engine::GameObject* uiParent() {
    engine::GameObject* best = nullptr;
    for (auto* canvas : world->findObjectsOfType<engine::Canvas>())
      if (!best || canvas->gameObject()->path() == "MessageWindowManager/Windows") best = canvas->gameObject();
    return best;
  }

  testing_support::TempDir dir;
  engine::LogCapture log;
  std::unique_ptr<app::Services> services;
  std::unique_ptr<engine::World> world;
};

TEST_F(ShippedTemplates, EachLoadsAndRunsInTheGameScene) {
  ASSERT_TRUE(world->loadScene("GameScene").ok());
  for (int i = 0; i < 3; ++i) world->step(testing_support::kFrame);
  ASSERT_THAT(sim::errorLines(log.entries()), testing::IsEmpty()) << "the host, GameScene, logged errors";
  engine::GameObject* ui = uiParent();
  ASSERT_NE(ui, nullptr);

  std::vector<std::pair<fs::path, std::string>> templates;
  for (const std::string& t : templatePaths(kAssets, "Templates")) templates.emplace_back(kAssets, t);
  for (const std::string& t : templatePaths(kGenerated, "Animals")) templates.emplace_back(kGenerated, t);
  ASSERT_THAT(templates, testing::Contains(testing::Pair(kAssets, "Templates/Windows/MessageWindow")));
  ASSERT_THAT(templates, testing::Contains(testing::Pair(kGenerated, "Animals/1/PlayerParent")));

  std::size_t copied = 0;
  for (const auto& [root, path] : templates) {
    const std::string file = (root / path).string() + ".json";
    log.clear();
    std::string why;
    engine::Template* t = world->loadTemplate(path, &why);
    if (!t) {
      ADD_FAILURE() << file << " does not load:\n" << why;
      continue;
    }
    // UI pieces go under a canvas, everything else into the field.
    const bool isUi = t->root().getComponent<engine::RectTransform>() != nullptr;
    // Held weakly: a window may be done and gone within the frames it runs.
    engine::Ref<engine::GameObject> copy = world->instantiateInactive(*t, isUi ? ui : nullptr);
    copy->setActive(true);
    for (int i = 0; i < 3; ++i) world->step(testing_support::kFrame);
    EXPECT_THAT(sim::errorLines(log.entries()), testing::IsEmpty()) << file << " logged:" << listed(sim::errorLines(log.entries()));
    ++copied;
    if (copy) world->destroy(copy.get());
    world->step(testing_support::kFrame);
  }
  EXPECT_EQ(copied, templates.size());
}

}  // namespace
