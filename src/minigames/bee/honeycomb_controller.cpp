#include "minigames/bee/honeycomb_controller.hpp"

#include "engine/core/fields.hpp"
#include "engine/render/ui/methods.hpp"
#include "game/game_manager.hpp"

namespace MiniGame {

void HoneycombController::GameReset() {
  hp = kHitPoints;
  waspStart = 0;
  waspCreateTimer = 0;
  homingBeeTimer = 0;
}

void HoneycombController::AllWaspDestroy() {
  engine::Transform* root = waspRoot.get();
  if (!root) return;
  // Destroying waits for the end of the frame, so the list stays as it is while we walk it.
  engine::GameObject* parent = root->gameObject();
  for (std::size_t i = 0; i < parent->childCount(); ++i)
    if (engine::GameObject* wasp = parent->child(i); wasp->activeSelf()) world().destroy(wasp);
}

void HoneycombController::onEnable() {
  if (auto* sprite = HoneycombSprite.get()) {
    const auto* game = Game::GameManager::GetInstance();
    const bool ended = EndFlag >= 0 && EndFlag < Game::GameManager::kFlagCount &&
                       game->flagID[static_cast<std::size_t>(EndFlag)];
    sprite->setEnabled(!ended);
  }
  GameReset();
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::HoneycombController, "MiniGame.HoneycombController");
PAWPARADE_REGISTER_METHOD(MiniGame::HoneycombController, "GameReset", &MiniGame::HoneycombController::GameReset);
PAWPARADE_REGISTER_METHOD(MiniGame::HoneycombController, "SetWasp", &MiniGame::HoneycombController::SetWasp);
PAWPARADE_REGISTER_METHOD(MiniGame::HoneycombController, "AllWaspDestroy", &MiniGame::HoneycombController::AllWaspDestroy);
