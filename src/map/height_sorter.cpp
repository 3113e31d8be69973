#include "map/height_sorter.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "game/game_manager.hpp"

namespace Map {

void HeightSorter::start() {
  for (engine::SpriteRenderer* r : gameObject()->getComponentsInChildren<engine::SpriteRenderer>(true))
    layers_.push_back({r, r->sortingOrder});
}

void HeightSorter::lateUpdate() {
  auto* game = Game::GameManager::GetInstance();
  const float base = transform().position().y + baseOffset;
  const int order = game->humanPos.y > base ? frontOrder : backOrder;
  for (Layer& l : layers_)
    if (l.renderer) l.renderer->sortingOrder = order + l.offset;
}

}  // namespace Map

PAWPARADE_REGISTER_COMPONENT(Map::HeightSorter, "Map.HeightSorter");
