#include "map/map_manager.hpp"

#include "engine/core/fields.hpp"

namespace Map {

void MapManager::awake() { DuplicateCheck(); }

void MapManager::notAvailable(const char* operation) {
  engine::Log::warning(std::string("MapManager.") + operation + ": not available yet");
}

void MapManager::AnimalAlignment() { notAvailable("AnimalAlignment"); }
void MapManager::AnimalCreate(engine::Vector3) { notAvailable("AnimalCreate"); }
void MapManager::SetEggTimer(float) { notAvailable("SetEggTimer"); }
void MapManager::MapReload() { notAvailable("MapReload"); }

}  // namespace Map

PAWPARADE_REGISTER_COMPONENT(Map::MapManager, "Map.MapManager");
