#pragma once
// Seen from above, a tree or a house hides the player when the player stands behind it (higher up
// the screen) and is hidden by the player in front of it. HeightSorter moves the sprites of its
// object between two sorting orders by where the player's feet are against its own base line.

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace Map {

class HeightSorter : public engine::Component {
 public:
  int frontOrder = 10;    // the player is behind: drawn over the player
  int backOrder = -10;    // the player is in front: drawn under the player
  float baseOffset = 0;   // the base line's height above the object's position

  template <class V>
  void fields(V& v) {
    v("frontOrder", frontOrder);
    v("backOrder", backOrder);
    v("baseOffset", baseOffset);
  }

  void start() override;
  void lateUpdate() override;

 private:
  struct Layer {
    engine::Ref<engine::SpriteRenderer> renderer;
    int offset = 0;  // its own order, kept relative to the chosen one
  };
  std::vector<Layer> layers_;
  float placedY_ = 0;  // the object's height, as of the transform version below
  std::uint64_t placedVersion_ = 0;
  bool placed_ = false;
};

}  // namespace Map
