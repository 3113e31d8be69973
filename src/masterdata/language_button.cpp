/*
 * Lets the player pick the language by clicking a button or by moving the selection with the pad
 * and submitting. Both ways end in OnclicklanguageButton, which stores the choice and closes the
 * panel. Language ids count from 1 and button indices from 0, so the code shifts by one between
 * them.
 */
#include "masterdata/language_button.hpp"

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/input/input.hpp"
#include "engine/render/ui/methods.hpp"
#include "game/game_manager.hpp"

namespace MasterData {
namespace {
void playSe(const char* name) {
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay(name, 1, 0);
}
}  // namespace

void LanguageButton::start() {
  // Ids are index plus one and stop at 3, even if more buttons are set.
  for (std::size_t i = 0; i < languageButton.size() && i < 3; ++i) {
    if (!languageButton[i]) continue;
    int id = static_cast<int>(i) + 1;
    languageButton[i]->onClick.addListener([this, id] { OnclicklanguageButton(id); });
  }
}

void LanguageButton::onEnable() {
  auto* game = Game::GameManager::GetInstance();
  if (!game) return;
  // The stored language is read here, before it is set to 0 below; with none stored, id 2 is
  // preselected.
  if (game->language <= 0) {
    language = 2;
    selectButton(1);
  } else {
    language = game->language;
    selectButton(language - 1);
  }
  // While the panel is open nothing is chosen: a program ended now asks again at the next start.
  game->SetLanguage(0);
}

void LanguageButton::OnclicklanguageButton(int languageID) {
  // Ignores a second choice that arrives while the first is still being stored.
  if (pressButton) return;
  pressButton = true;
  language = languageID;
  if (auto* game = Game::GameManager::GetInstance()) game->SetLanguage(languageID);
  playSe("Select");
  // Cleared before the panel goes inactive; left set, it would block all input at the next
  // opening.
  pressButton = false;
  gameObject()->setActive(false);
}

void LanguageButton::update() {
  if (pressButton) return;
  const auto* input = world().service<engine::Input>();
  if (!input) return;
  if (input->action(_submitAction).pressedThisFrame && language > 0) {
    OnclicklanguageButton(language);
    return;
  }
  const int count = static_cast<int>(languageButton.size());
  float x = input->action(_navigateAction).value.x;
  // padHit allows one step for each push: the stick must return to within 0.5 of the centre before
  // the next one.
  if (x < -0.5f && !padHit) {
    padHit = true;
    if (--language >= 1) playSe("Choice");
    else language = 1;
    selectButton(language - 1);
  } else if (x > 0.5f && !padHit) {
    padHit = true;
    // At the last button the step is undone without a sound: with three buttons, 3 becomes 4 and
    // then 3 again.
    if (++language > count) language = count;
    else playSe("Choice");
    selectButton(language - 1);
  } else if (x >= -0.5f && x <= 0.5f) {
    padHit = false;
  }
}

void LanguageButton::selectButton(int index) {
  if (index < 0 || index >= static_cast<int>(languageButton.size())) return;
  if (engine::Button* b = languageButton[static_cast<std::size_t>(index)].get()) b->select();
}

}  // namespace MasterData

PAWPARADE_REGISTER_COMPONENT(MasterData::LanguageButton, "MasterData.LanguageButton");
PAWPARADE_REGISTER_METHOD(MasterData::LanguageButton, "OnclicklanguageButton",
                          &MasterData::LanguageButton::OnclicklanguageButton);
