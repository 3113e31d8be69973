#pragma once
// What every walker of the field (the player, a follower) does on a trigger: a stairs area keeps
// its facing to left and right, a switch carries its weight while it stands inside.

#include "engine/core/math.hpp"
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

// The four-direction walk of followers and enemies: the moving state a direction asks for, with
// its angle (1 up, 3 right, 5 down, 7 left) set; null when the state playing already fits or the
// direction is a diagonal beyond ±0.5 on both axes (the current state is kept).
inline const char* fourWayMove(engine::Vector2 v, int& angle) {
  const bool upDown = -0.5f < v.x && v.x < 0.5f;
  const bool side = -0.5f <= v.y && v.y <= 0.5f;
  struct Rule {
    bool holds;
    int angle;
    const char* state;
  };
  const Rule rules[] = {{upDown && v.y > 0, 1, "Move_U"},
                        {side && v.x > 0, 3, "Move_R"},
                        {upDown && v.y < 0, 5, "Move_D"},
                        {side && v.x < 0, 7, "Move_L"}};
  for (const Rule& r : rules)
    if (r.holds && angle != r.angle) {
      angle = r.angle;
      return r.state;
    }
  return nullptr;
}

}  // namespace Map::detail
