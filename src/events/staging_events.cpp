#include "events/staging_events.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "game/game_manager.hpp"
#include "map/map_manager.hpp"

namespace Events {

void PlayerMoveEventController::onEnable() {
  EventStep::LogStart(*this);
  startRoutine(Move());
}

engine::Routine PlayerMoveEventController::Move() {
  co_await engine::nextFrame();
  EventStep::LogEnd(*this);
  Map::MapManager* map = Map::MapManager::GetInstance();
  if (moveType == moveTypes::lastSavePos) {
    // A hit ends here: the player and the whole line are put back at the save point.
    const engine::Vector3 at = Game::GameManager::GetInstance()->playerSavePos;
    map->PlayerMove(at, 0);
    map->RestGameOver();
    map->AnimalDestroy();
    map->AllAnimalCreate(at);
  } else if (engine::Transform* target = targetPos.get()) {
    const engine::Vector3 at = target->position();
    map->PlayerMove(at, moveTime);
    if (moveTime <= 0 && animalMove) {
      map->AnimalDestroy();
      map->AllAnimalCreate(at);
    }
  } else {
    engine::Log::warning("TargetPosがアタッチされていません");
  }
  if (moveTime > 0) co_await engine::WaitSeconds{moveTime};
  EventStep::HandOver(*this, eventCtrl.get(), false);
}

}  // namespace Events

PAWPARADE_REGISTER_COMPONENT(Events::PlayerMoveEventController, "Events.PlayerMoveEventController");
