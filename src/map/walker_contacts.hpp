#pragma once
// What every walker of the field (the player, a follower) does on a trigger: a stairs area keeps
// its facing to left and right, a switch carries its weight while it stands inside.

#include "engine/physics/collider2d.hpp"
#include "game/game_manager.hpp"

namespace Map::detail {

inline void walkerTriggerEnter(const engine::Collider2D& other, bool& isStairs, int& angle, float weight) {
  if (other.compareTag("Stairs") && !isStairs) {
    isStairs = true;
    angle = 0;
  } else if (other.compareTag("Switch")) {
    if (auto* g = Game::GameManager::GetInstance()) g->GetWeight(weight);
  }
}

inline void walkerTriggerExit(const engine::Collider2D& other, bool& isStairs, int& angle, float weight) {
  if (other.compareTag("Stairs") && isStairs) {
    isStairs = false;
    angle = 0;
  } else if (other.compareTag("Switch")) {
    if (auto* g = Game::GameManager::GetInstance()) g->GetWeight(-weight);
  }
}

}  // namespace Map::detail
