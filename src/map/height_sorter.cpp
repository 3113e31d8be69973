/*
 * Collects the object's sprite renderers once, then each late update gives them all one of two
 * base orders, keeping their order among themselves.
 */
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
  // A tree stands still: its height is read again only when its transform changed.
  const engine::Transform& t = transform();
  // placed_ forces the first read, whatever version the transform starts with.
  if (const std::uint64_t v = t.version(); !placed_ || v != placedVersion_) {
    placedY_ = t.position().y;
    placedVersion_ = v;
    placed_ = true;
  }
  const float base = placedY_ + baseOffset;
  // With a base line of 108, a player at 120 gives 10 by default, so a layer with offset 2 gets
  // 12; at exactly 108 it gets -8.
  const int order = game->humanPos.y > base ? frontOrder : backOrder;
  for (Layer& l : layers_)
    if (engine::SpriteRenderer* r = l.renderer.get()) r->sortingOrder = order + l.offset;
}

}  // namespace Map

PAWPARADE_REGISTER_COMPONENT(Map::HeightSorter, "Map.HeightSorter");
