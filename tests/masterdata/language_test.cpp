// Localized labels and the language panel, on a real UI with real buttons and input actions.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/audio_manager.hpp"
#include "engine/input/input.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/store/preference_store.hpp"
#include "game/game_manager.hpp"
#include "masterdata/language_button.hpp"
#include "masterdata/localization_text.hpp"
#include "ui_fixture.hpp"

using Game::GameManager;
using MasterData::LanguageButton;

namespace {

// Drives the language panel and the localized labels with scripted stick and key input, then
// checks the game's language, the stored preference, the selected button and the logged sounds.
// Panel tests build the panel inactive, activate it and advance it with frame(), one input state
// per step. Languages are numbered from 1 in the table's column order while buttons_ counts from
// 0, so language 2 is the button at index 1. Call panel() once per test, since buttons_ only grows
// and selected() searches it from the start.
class Language : public render_test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // The columns after the key stand for languages 1, 2 and 3, so title1 in language 3 is
    // Desfile.
    assetDir.write("MasterData/Localization.csv", "key,jp,en,es\ntitle1,ぱれーど,Parade,Desfile\n");
    store_ = std::make_unique<engine::PreferenceStore>(assetDir.path() / "data");
    world().setService<engine::PreferenceStore>(store_.get());
    world().setService<engine::Input>(&input_);
    // Sound effects are counted through the log of a manager without a template.
    GameManager::GetInstance();
    Audio::AudioManager::GetInstance();
  }
  void TearDown() override {
    // The world was given a raw pointer to the store, so the base teardown runs before the store
    // is freed.
    UiFixture::TearDown();
    store_.reset();
  }

  LanguageButton* panel() {
    engine::GameObject* root = world().createObject("LanguagePanel", canvasObject());
    // Inactive until the test activates it, so the button list is filled before the panel opens.
    root->setActive(false);
    auto* p = root->addComponent<LanguageButton>();
    p->languageButton.clear();
    for (int i = 0; i < 3; ++i) {
      auto* img = image("Button" + std::to_string(i), {80, 30}, {-100.0f + 100.0f * i, 0}, engine::Color::white(), root);
      buttons_.push_back(img->gameObject()->addComponent<engine::Button>());
      p->languageButton.push_back(buttons_.back());
    }
    return p;
  }
  // The defaults are a centred stick and a released key, so a bare frame() also ends a push. Input
  // is set between beginFrame() and endEvents(), before step() runs the components.
  void frame(engine::Vector2 navigate = {}, bool submit = false) {
    input_.beginFrame();
    input_.setVirtualAxis("Navigate", navigate);
    input_.setKey(engine::Key::Return, submit);
    input_.endEvents();
    step();
  }
  std::size_t sounds() { return log().count("Audio.AudioManager: AudioManager has no sound-effect template"); }
  int selected() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
      if (buttons_[i]->isSelected()) return static_cast<int>(i);
    return -1;
  }
  GameManager& game() { return *GameManager::GetInstance(); }

  engine::Input input_;
  std::unique_ptr<engine::PreferenceStore> store_;
  std::vector<engine::Button*> buttons_;
};

TEST_F(Language, FirstStartHighlightsEnglishAndSubmitStoresIt) {
  LanguageButton* p = panel();
  p->gameObject()->setActive(true);
  frame();
  EXPECT_EQ(p->language, 2);
  EXPECT_EQ(selected(), 1);
  frame({}, true);
  EXPECT_EQ(game().language, 2);
  EXPECT_EQ(store_->getInt("language", -1), 2);
  EXPECT_FALSE(p->gameObject()->activeSelf());  // the panel closes itself
  EXPECT_EQ(sounds(), 1u);
}

TEST_F(Language, OpeningWithAStoredLanguageHighlightsItAndStoresNothingChosen) {
  game().SetLanguage(3);
  LanguageButton* p = panel();
  p->gameObject()->setActive(true);
  frame();
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(game().language, 0);
  // With a fallback of -1, reading 0 means a 0 was stored, not that the entry is missing.
  EXPECT_EQ(store_->getInt("language", -1), 0);  // quitting now asks again at the next start
}

TEST_F(Language, TheStickMovesOneStepPerPushAndStopsAtTheEnds) {
  game().SetLanguage(1);
  LanguageButton* p = panel();
  p->gameObject()->setActive(true);
  frame();
  log().clear();
  frame({-1, 0});  // left from Japanese: stays, no sound
  EXPECT_EQ(p->language, 1);
  EXPECT_EQ(sounds(), 0u);
  frame({0, 0});
  frame({1, 0});
  frame({1, 0});  // held: one step only
  EXPECT_EQ(p->language, 2);
  EXPECT_EQ(sounds(), 1u);
  // Centring the stick lets the next push count: it moves 2 to 3 and makes the second sound.
  frame({0, 0});
  frame({1, 0});
  frame({0, 0});
  frame({1, 0});  // right from Spanish: stays, no sound
  EXPECT_EQ(p->language, 3);
  EXPECT_EQ(sounds(), 2u);
  EXPECT_EQ(selected(), 2);
  // Index 2 is highlighted here, so ending on language 1 shows that a click chooses its own
  // button, not the highlighted one.
  buttons_[0]->click();
  EXPECT_EQ(game().language, 1);
}

TEST_F(Language, LabelsShowTheirKeyInTheLanguageAndTheCompanionFollowsChanges) {
  engine::Text* plain = label("Plain", "title1", {200, 30}, {0, 60});
  auto* lt = plain->gameObject()->addComponent<MasterData::LocalizationText>();
  engine::Text* followed = label("Followed", "title1", {200, 30}, {0, -60});
  auto* ft = followed->gameObject()->addComponent<MasterData::LocalizationText>();
  followed->gameObject()->addComponent<MasterData::LocalizationTextReload>()->localizationText = ft;
  EXPECT_EQ(plain->text, "Parade");  // language 0 reads English
  frame();  // the companion notes the language it was shown in
  // Set directly on the field, so the companion has to notice the change during the next frame.
  game().language = 1;
  frame();
  EXPECT_EQ(followed->text, "ぱれーど");
  EXPECT_EQ(plain->text, "Parade");  // without the companion, only on the next enable
  game().language = 0;
  frame();
  EXPECT_EQ(followed->text, "ぱれーど");  // a change to 0 is ignored
  // Enabling again translates from the key kept in originText, as the label itself already shows
  // Parade.
  plain->gameObject()->setActive(false);
  plain->gameObject()->setActive(true);
  EXPECT_EQ(plain->text, "Parade");
  game().language = 3;
  frame();
  EXPECT_EQ(followed->text, "Desfile");
  EXPECT_EQ(lt->originText, "title1");

  log().clear();
  engine::GameObject* bare = world().createObject("Bare", canvasObject());
  bare->addComponent<MasterData::LocalizationText>();
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "Textがついていません"));
}

}  // namespace
