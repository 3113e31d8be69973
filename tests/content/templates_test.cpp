// The shipped templates and scenes: labels that should follow a language change have a reload
// companion that knows which label to refresh, and the title screen's labels really do follow it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/render/ui/text.hpp"
#include "game/game_manager.hpp"
#include "masterdata/localization_text.hpp"
#include "masterdata/master_data_manager.hpp"
#include "world_fixture.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = PAWPARADE_ASSET_DIR;

// Asset paths ("Templates/Dialogs/GameTitle") of every file under assets/<folder>.
std::vector<std::string> assetPaths(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& f : fs::recursive_directory_iterator(kAssets / folder)) {
    if (!f.is_regular_file() || f.path().extension() != ".json") continue;
    fs::path rel = fs::relative(f.path(), kAssets);
    rel.replace_extension();
    out.push_back(rel.generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// "where: why" for every reload companion under `root` that would refresh nothing.
void collectUnwired(const engine::GameObject& root, const std::string& file, std::vector<std::string>& out) {
  for (auto* reload : root.getComponentsInChildren<MasterData::LocalizationTextReload>(true)) {
    if (!reload->localizationText) {
      out.push_back(file + ": " + reload->gameObject()->path() + ": LocalizationTextReload has no localizationText");
    }
  }
}

class ShippedContent : public testing_support::WorldFixture {
 protected:
  ShippedContent() : WorldFixture(PAWPARADE_ASSET_DIR) {}
};

TEST_F(ShippedContent, EveryReloadCompanionHasALabelToRefresh) {
  std::vector<std::string> unwired;
  auto templates = assetPaths("Templates");
  ASSERT_THAT(templates, testing::Contains("Templates/Dialogs/GameTitle"));
  for (const std::string& path : templates) {
    std::string why;
    engine::Template* t = world().loadTemplate(path, &why);
    ASSERT_NE(t, nullptr) << path << ": " << why;
    collectUnwired(t->root(), path, unwired);
  }
  auto scenes = assetPaths("Scenes");
  ASSERT_FALSE(scenes.empty());
  for (const std::string& path : scenes) {
    rebuildWorld();
    auto loaded = world().loadSceneFile(kAssets / (path + ".json"));
    ASSERT_TRUE(loaded.ok()) << path << ": " << loaded.message();
    world().forEachObject([&](engine::GameObject& o) {
      if (!o.parent()) collectUnwired(o, path, unwired);
    });
  }
  EXPECT_THAT(unwired, testing::IsEmpty());
}

// A companion refreshes a label of its own (on its object or below it), not a neighbour's: one
// wired to the wrong button leaves its own label in the old language.
TEST_F(ShippedContent, ReloadCompanionsRefreshTheirOwnLabel) {
  for (const std::string& path : assetPaths("Templates")) {
    engine::Template* t = world().loadTemplate(path);
    ASSERT_NE(t, nullptr) << path;
    for (auto* reload : t->root().getComponentsInChildren<MasterData::LocalizationTextReload>(true)) {
      auto* target = reload->localizationText.get();
      if (!target) continue;  // reported above
      bool own = false;
      for (const engine::GameObject* o = target->gameObject(); o && !own; o = o->parent()) own = o == reload->gameObject();
      EXPECT_TRUE(own) << path << ": " << reload->gameObject()->path() << " refreshes " << target->gameObject()->path();
    }
  }
}

TEST_F(ShippedContent, TheTitleButtonsFollowALanguageChange) {
  world().createObject("GameManager")->addComponent<Game::GameManager>();
  world().createObject("MasterDataManager")->addComponent<MasterData::MasterDataManager>();
  auto* game = Game::GameManager::GetInstance();
  game->language = 2;  // English
  engine::Template* title = world().loadTemplate("Templates/Dialogs/GameTitle");
  ASSERT_NE(title, nullptr);
  engine::GameObject* copy = world().instantiate(*title);
  copy->setActive(true);
  step(2);

  struct Case {
    const char* label;
    const char* english;
    const char* spanish;
  } cases[] = {{"Continue/Label", "Continue", "Continuar"},
               {"Start/Label", "New game", "Nueva partida"},
               {"Option/Label", "Options", "Opciones"}};
  auto shown = [&](const Case& c) {
    engine::GameObject* o = world().findObject(std::string("GameTitle/") + c.label);
    return o && o->getComponent<engine::Text>() ? o->getComponent<engine::Text>()->text : std::string("(missing)");
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c), c.english) << c.label;

  game->language = 3;  // Spanish, while the title stays open
  step();
  for (const Case& c : cases) EXPECT_EQ(shown(c), c.spanish) << c.label << " kept the old language";
}

}  // namespace
