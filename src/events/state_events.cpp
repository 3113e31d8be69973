/*
 * Changes the game state as steps of a scene, working through the shared managers. The joining
 * step does all its work in onEnable. The others set isStart there, and the next update acts once,
 * clears it, and either hands over or switches its own object off. The ending step already saves
 * and opens the credits in onEnable, leaving only the closing of the message to update.
 */
#include "events/state_events.hpp"

#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "map/map_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Events {
namespace {
// This and message() dereference without a check, so both managers must exist before a step uses
// them. The input manager below may be absent; then no label is cleared.
Game::GameManager& game() { return *Game::GameManager::GetInstance(); }
Message::MessageWindowManager& message() { return *Message::MessageWindowManager::GetInstance(); }
void clearLabels(bool attackToo) {
  if (auto* input = InputMng::InputManager::GetInstance()) {
    input->SetSelectButtonText("");
    if (attackToo) input->SetAttackButtonText("");
  }
}
}  // namespace

void AnimalJoinEventController::onEnable() {
  if (passiveObj) passiveObj->setActive(false);
  game().JoinAnimal(animalID);
  Map::MapManager* map = Map::MapManager::GetInstance();
  map->AnimalAlignment();
  // passiveObj is already switched off here, but its position still serves as the place of the new
  // animal, unless this object's own is asked for.
  engine::Vector3 at = (!passiveObj || useThisObjectPosition) ? transform().position() : passiveObj->transform().position();
  map->AnimalCreate(at);
  EventStep::HandOver(*this, eventCtrl.get(), false);
}

void DataSaveEventController::onEnable() {
  EventStep::LogStart(*this);
  clearLabels(false);
  isStart = true;
}

void DataSaveEventController::update() {
  if (!isStart) return;
  EventStep::LogEnd(*this);
  isStart = false;
  if (savePos) {
    // The position handed to the save has 32 added to y: a savePos at (100, 50, 0) gives (100, 82,
    // 0).
    game().DataSave(savePos->position() + engine::Vector3{0, 32, 0}, true);
    Map::MapManager::GetInstance()->SetEggTimer(1);
  } else {
    engine::Log::warning("SavePosがアタッチされていません");
  }
  EventStep::HandOver(*this, eventCtrl.get(), true);
}

void DataWindowOpenEventController::onEnable() {
  EventStep::LogStart(*this);
  clearLabels(false);
  isStart = true;
}

void DataWindowOpenEventController::update() {
  if (!isStart) return;
  EventStep::LogEnd(*this);
  isStart = false;
  message().OpenDataWindow();
  EventStep::HandOver(*this, eventCtrl.get(), true);
}

void EndEventController::onEnable() {
  clearLabels(true);
  isStart = true;
}

void EndEventController::update() {
  if (!isStart) return;
  isStart = false;
  message().CloseMessage();
  // With onFrag at 0 or below no flag is set, and the check for all animals is skipped too.
  if (onFrag > 0) {
    // The bound is tested before the index is used. A flag that is already true is only logged,
    // without another map reload.
    if (onFrag < Game::GameManager::kFlagCount && game().flagID[static_cast<std::size_t>(onFrag)]) {
      engine::Log::warning("flag" + std::to_string(onFrag) + " is true");
    } else {
      game().FragSet(onFrag, true);
      Map::MapManager::GetInstance()->MapReload();
    }
    // Gathering the last of every animal rolls the true ending.
    if (game().allAnimalsJoined()) Dialog::DialogManager::GetInstance()->creditDialogSet(true, true);
  }
  gameObject()->setActive(false);
}

void EndingEventController::onEnable() {
  EventStep::LogStart(*this);
  clearLabels(true);
  // The flag is set before the save below, so that the game state already holds it when the save
  // is made.
  if (onFrag > 0) game().FragSet(onFrag, true);
  game().DataSave(game().humanPos, false);
  Dialog::DialogManager::GetInstance()->creditDialogSet(true, game().allAnimalsJoined());
  isStart = true;
}

void EndingEventController::update() {
  if (!isStart) return;
  EventStep::LogEnd(*this);
  isStart = false;
  message().CloseMessage();
  gameObject()->setActive(false);
}

}  // namespace Events

PAWPARADE_REGISTER_COMPONENT(Events::AnimalJoinEventController, "Events.AnimalJoinEventController");
PAWPARADE_REGISTER_COMPONENT(Events::DataSaveEventController, "Events.DataSaveEventController");
PAWPARADE_REGISTER_COMPONENT(Events::DataWindowOpenEventController, "Events.DataWindowOpenEventController");
PAWPARADE_REGISTER_COMPONENT(Events::EndEventController, "Events.EndEventController");
PAWPARADE_REGISTER_COMPONENT(Events::EndingEventController, "Events.EndingEventController");
