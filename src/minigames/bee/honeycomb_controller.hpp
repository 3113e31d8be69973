#pragma once
// The honeycomb of the bee fight on the field: the prize the wasps fly at. The bee-fight step
// resets it, sets how long wasps keep coming and clears the wasps when the fight ends. While
// wasps are due it sends one every 0.5 to 1 s from a spawn point and a homing bee from the
// player every 2 s; it takes ten hits and breaks on the eleventh (reporting 2), then mends
// itself 3 s later.

#include <vector>

#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace engine {
class Collider2D;
}

namespace MiniGame {

class HPDisplayCanvasController;

class HoneycombController : public engine::Component {
 public:
  static constexpr int kHitPoints = 10;
  static constexpr float kHomingBeeSeconds = 2;
  static constexpr float kMendSeconds = 3;
  static constexpr int kSpawnSpread = 128;  // whole units either way of a spawn point
  static constexpr float kHomingBeeLift = 32;
  // Where a homing bee flies with no wasp about.
  static constexpr engine::Vector3 kFarPoint{1024, 1024, 0};

  int EndFlag = 42;  // the honeycomb is hidden while this flag is set
  engine::Ref<engine::SpriteRenderer> HoneycombSprite;
  engine::Ref<HPDisplayCanvasController> HPDisplay;
  engine::Ref<engine::Template> waspObject;  // root carries MiniGame.WaspController
  engine::Ref<engine::Template> homingBee;   // root carries MiniGame.HomingBeeController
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
    v("HPDisplay", HPDisplay);
    v("waspObject", waspObject);
    v("homingBee", homingBee);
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
  // The enabled wasp nearest the player, or the far point when none is nearer.
  [[nodiscard]] engine::Vector3 WaspTargetSearch() const;

  void awake() override;
  void onEnable() override;
  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;

 private:
  void createWasp();
  void createHomingBee();
  void hit();
  engine::Routine Mend();
  bool complained_ = false;
};

}  // namespace MiniGame
