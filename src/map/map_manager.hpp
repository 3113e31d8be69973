#pragma once
// The map manager: the field's map, the player's placement and the line of following animals.
// Its field and follower work comes with the field; until then the operations that event steps
// call say they are not available yet.

#include "engine/core/math.hpp"
#include "game/scene_singleton.hpp"

namespace Map {

class MapManager : public Game::SceneSingleton<MapManager> {
 public:
  void AnimalAlignment();
  void AnimalCreate(engine::Vector3 position);
  void SetEggTimer(float value);
  void MapReload();

  void awake() override;

 private:
  static void notAvailable(const char* operation);
};

}  // namespace Map
