#pragma once
// The bee fight on the field: the ring of bees circling the player, the wasps flying at the
// honeycomb, the homing bees the honeycomb sends after the nearest wasp, and the honeycomb's
// hit-point gauge. The honeycomb itself is in honeycomb_controller.hpp.
//
// Everything of the fight sits on one collision layer that meets only itself, so the bees and
// wasps never push, trip or block anything else on the field.

#include <array>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"

namespace engine {
class World;
class Collider2D;
}  // namespace engine

namespace MiniGame {

inline constexpr int kBeeFightLayer = 12;
// Keeps the fight's layer apart from every other layer (idempotent).
void KeepBeeFightLayerApart(engine::World& world);

// One bee of the ring: a quarter turn a second about the player at Speed 1.
class BeeController : public engine::Component {
 public:
  static constexpr float kDegreesPerSecond = 90;

  float Speed = 1;

  template <class V>
  void fields(V& v) {
    v("Speed", Speed);
  }

  // Stands `radius` to the right of the player, then turns about the player by angle − 90.
  void SetAngle(float angle, float radius);
  void update() override;
};

// Makes and clears the ring. beeRoot sits on the player, so the ring walks with it.
class BeeManager : public engine::Component {
 public:
  static constexpr int kBeeItem = 33;  // each one owned is one more bee
  static constexpr float kRadius = 64;

  engine::Ref<engine::Transform> beeRoot;
  engine::Ref<engine::Template> bee;  // root carries MiniGame.BeeController

  template <class V>
  void fields(V& v) {
    v("beeRoot", beeRoot);
    v("bee", bee);
  }

  void CreateBee(int quantityNum);
  void DestroyBee();
  void awake() override;
};

class WaspController : public engine::Component {
 public:
  static constexpr float kGoalLift = 32;   // the wasps aim above the honeycomb's foot
  static constexpr float kReach = 8;
  static constexpr float kWingBeat = 0.05f;
  static constexpr float kWobble = 10;
  static constexpr int kVoice = 126;  // the wasps' voice; 88 is an animal's face

  engine::Ref<engine::Transform> targetTransform;
  engine::Ref<engine::Rigidbody2D> rigid2D;
  engine::Ref<engine::SpriteRenderer> image;
  std::array<engine::Ref<engine::Sprite>, 4> sp{};  // 0/1 flying left, 2/3 flying right
  engine::Ref<engine::ParticleSystem> deadParticle;
  bool rotate = false;
  float speed = 20;
  float MoveValue = 0;
  float MoveValueTemp = 0;
  int vx = 0;
  float FlappingTimer = kWingBeat;
  int spNum = 0;
  float rotateRad = 0;  // degrees
  bool isDead = false;
  float deadTimer = 1;
  engine::Vector3 deadPos;

  template <class V>
  void fields(V& v) {
    v("targetTransform", targetTransform);
    v("rigid2D", rigid2D);
    v("image", image);
    v("sp", sp);
    v("deadParticle", deadParticle);
    v("rotate", rotate);
    v("speed", speed);
    v("MoveValue", MoveValue);
    v("MoveValueTemp", MoveValueTemp);
    v("vx", vx);
    v("FlappingTimer", FlappingTimer);
    v("spNum", spNum);
    v("rotateRad", rotateRad);
    v("isDead", isDead);
    v("deadTimer", deadTimer);
    v("deadPos", deadPos);
  }

  // Picks its own rhythm and sets off; called by the honeycomb once the target is set.
  void Launch();
  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;

 private:
  [[nodiscard]] engine::Vector2 goal() const;
  void setVelocity(engine::Vector2 v);
  void die();
};

class HomingBeeController : public engine::Component {
 public:
  static constexpr float kReach = 8;

  engine::Vector3 targetPos;
  engine::Ref<engine::SpriteRenderer> thisSprite;
  engine::Ref<engine::Rigidbody2D> rigid2D;
  float speed = 100;
  bool die = false;
  float destroyTimer = 0;

  template <class V>
  void fields(V& v) {
    v("targetPos", targetPos);
    v("thisSprite", thisSprite);
    v("rigid2D", rigid2D);
    v("speed", speed);
    v("die", die);
    v("destroyTimer", destroyTimer);
  }

  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
};

// A damage number over the honeycomb; it goes after a second.
class HPTextDisplayController : public engine::Component {
 public:
  engine::Ref<engine::Text> text;
  float timer = 1;

  template <class V>
  void fields(V& v) {
    v("text", text);
    v("timer", timer);
  }
  void update() override;
};

// The honeycomb's gauge: shown for five seconds after each change.
class HPDisplayCanvasController : public engine::Component {
 public:
  static constexpr float kShowSeconds = 5;

  engine::Ref<engine::Image> gaugeBase;
  engine::Ref<engine::Image> gaugeImage;
  engine::Ref<engine::Template> hpText;  // root carries MiniGame.HPTextDisplayController
  float tempValue = 10;
  float tempMaxValue = 10;
  bool display = false;
  float timer = 0;

  template <class V>
  void fields(V& v) {
    v("gaugeBase", gaugeBase);
    v("gaugeImage", gaugeImage);
    v("hpText", hpText);
    v("tempValue", tempValue);
    v("tempMaxValue", tempMaxValue);
    v("display", display);
    v("timer", timer);
  }

  void SetGaugeValue(float value, float maxValue);
  void SetHPText(int value);
  void onEnable() override;
  void update() override;

 private:
  void show(bool on);
};

}  // namespace MiniGame
