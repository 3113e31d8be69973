#pragma once
// The honeycomb of the bee fight on the field: the prize the wasps fly at. The bee-fight step
// resets it, sets how long wasps keep coming and clears the wasps when the fight ends.

#include <vector>

#include "engine/core/scene.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace MiniGame {

class HoneycombController : public engine::Component {
 public:
  static constexpr int kHitPoints = 10;

  int EndFlag = 42;  // the honeycomb is hidden while this flag is set
  engine::Ref<engine::SpriteRenderer> HoneycombSprite;
  engine::Ref<engine::Transform> waspRoot;
  engine::Ref<engine::Transform> homingBeeRoot;
  std::vector<engine::Ref<engine::Transform>> waspCreatePosition = std::vector<engine::Ref<engine::Transform>>(4);
  engine::Ref<engine::ParticleSystem> bombParticle;
  engine::Ref<engine::GameObject> hukidashi;
  int hp = kHitPoints;  // -1: broken
  float waspStart = 0;  // seconds of wasps still to come
  float waspCreateTimer = 0;
  float homingBeeTimer = 0;

  template <class V>
  void fields(V& v) {
    v("EndFlag", EndFlag);
    v("HoneycombSprite", HoneycombSprite);
    v("waspRoot", waspRoot);
    v("homingBeeRoot", homingBeeRoot);
    v("waspCreatePosition", waspCreatePosition);
    v("bombParticle", bombParticle);
    v("hukidashi", hukidashi);
    v("hp", hp);
    v("waspStart", waspStart);
    v("waspCreateTimer", waspCreateTimer);
    v("homingBeeTimer", homingBeeTimer);
  }

  void GameReset();
  void SetWasp(float time) { waspStart = time; }
  void AllWaspDestroy();

  void onEnable() override;
};

}  // namespace MiniGame
