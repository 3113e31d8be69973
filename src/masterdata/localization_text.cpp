/*
 * Turns a label's authored text into a lookup key and swaps in the localized text whenever the
 * label is enabled; the companion compares the game's language with the one it last saw in each
 * update and repeats the swap when they differ.
 */
#include "masterdata/localization_text.hpp"

#include "engine/core/fields.hpp"
#include "game/game_manager.hpp"
#include "masterdata/master_data_manager.hpp"

namespace MasterData {

void LocalizationText::awake() {
  if (!thisText) thisText = getComponent<engine::Text>();
  // The authored text is the key; it is kept so that the label can be refreshed any number of times.
  if (thisText && !thisText->text.empty()) {
    originText = thisText->text;
    hasKey_ = true;
  } else {
    hasKey_ = !originText.empty();
  }
}

void LocalizationText::onEnable() { ChangeText(); }

void LocalizationText::ChangeText() {
  if (!hasKey_ || !thisText) {
    engine::Log::error("Textがついていません");
    return;
  }
  thisText->setText(GetText(originText));
}

void LocalizationTextReload::start() {
  auto* game = Game::GameManager::GetInstance();
  languageId = game ? game->language : 0;
}

void LocalizationTextReload::update() {
  auto* game = Game::GameManager::GetInstance();
  // A language of 0 or below is ignored without being stored, so 2, 0, 2 causes no refresh while
  // 2, 0, 3 causes one.
  if (!game || game->language == languageId || game->language <= 0) return;
  languageId = game->language;
  if (localizationText) localizationText->ChangeText();
}

}  // namespace MasterData

PAWPARADE_REGISTER_COMPONENT(MasterData::LocalizationText, "MasterData.LocalizationText");
PAWPARADE_REGISTER_COMPONENT(MasterData::LocalizationTextReload, "MasterData.LocalizationTextReload");
