#pragma once
// Engine.Physics2DSettings: a scene's 2D gravity and the layer pairs that never meet, applied to
// the World's PhysicsWorld2D while the component is enabled (docs/physics.md, "Physics settings
// in a scene"). The physics world outlives scenes, so what this changed is put back when it is
// disabled or its scene goes: the next scene starts from the values it had before.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

struct LayerPair {
  int a = 0;  // 0 … 31
  int b = 0;

  template <class V>
  void fields(V& v) {
    v("a", a);
    v("b", b);
  }
};

class Physics2DSettings : public Component {
 public:
  Vector2 gravity{0, -313.92f};  // units per second²
  std::vector<LayerPair> ignoreLayerPairs;

  template <class V>
  void fields(V& v) {
    v("gravity", gravity);
    v("ignoreLayerPairs", ignoreLayerPairs);
  }

  void onEnable() override;
  void onDisable() override;

 private:
  struct Saved {
    int a, b;
    bool collided;
  };
  bool applied_ = false;
  bool gravitySet_ = false;
  Vector2 savedGravity_{};
  std::vector<Saved> savedPairs_;
};

}  // namespace engine
