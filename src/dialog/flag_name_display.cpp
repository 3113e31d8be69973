/*
 * Builds the list in onEnable() by copying the `text` entry under this object, one copy for each
 * flag that may be shown, and keeps the copies in entries_ so that the next enabling can destroy
 * them. Flags are read only then: one that changes while the list is up shows at the next
 * enabling.
 */
#include "dialog/flag_name_display.hpp"

#include <algorithm>
#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/game_manager.hpp"
#include "masterdata/master_data_manager.hpp"

namespace Dialog {

void FlagNameDisplayController::onEnable() {
  // A list shown again is built afresh, not appended to the one before.
  for (auto& e : entries_)
    if (e) world().destroy(e.get());
  entries_.clear();

  auto* game = Game::GameManager::GetInstance();
  if (!game) return;
  if (!text) {
    engine::Log::error(gameObject()->path() + ": FlagNameDisplayController.text (the entry) is not set");
    return;
  }
  const int last = Game::GameManager::kFlagCount - 1;
  // Too wide a range is only reported, since the loop clamps it. A minNum of -1 passes, as the
  // list then starts at flag 0.
  if (minNum + 1 < 0 || maxNum > last)
    engine::Log::warning(gameObject()->path() + ": FlagNameDisplayController lists flags " + std::to_string(minNum + 1) +
                         " to " + std::to_string(maxNum) + "; only 0 to " + std::to_string(last) + " exist");
  const bool names = game->flagID[kRevealNames];
  const bool count = game->flagID[kRevealCount];
  const engine::Color grey{0.5f, 0.5f, 0.5f, 1};

  for (int n = std::max(minNum + 1, 0); n <= std::min(maxNum, last); ++n) {
    const bool set = game->flagID[static_cast<std::size_t>(n)];
    if (!set && !names && !count) continue;
    engine::GameObject* entry = world().instantiate(*text->gameObject(), gameObject());
    if (!entry) continue;
    auto* label = entry->getComponent<engine::Text>();
    if (set || names) label->setText(MasterData::GetText("frag" + std::to_string(n)));
    else label->setText("??????");
    if (!set) label->color = grey;
    entry->setActive(true);
    entries_.emplace_back(entry);
  }
}

}  // namespace Dialog

PAWPARADE_REGISTER_COMPONENT(Dialog::FlagNameDisplayController, "Dialog.FlagNameDisplayController");
