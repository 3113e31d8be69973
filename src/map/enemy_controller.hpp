#pragma once
// A field enemy: it guards its spot and chases the player who comes near, or walks a circuit of
// patrol points. Water shots take its hit points; touching the player stuns it for a moment, or
// ends a harmless one at once. An ended enemy stands still for good and starts its event.

#include <utility>
#include <vector>

#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "events/event_selector.hpp"
#include "map/field_objects.hpp"

namespace Map {

class EnemyController : public engine::Component {
 public:
  int hitPoint = 2;
  float walkSpeed = 100;      // units per second, as for the player
  float senseDistance = 64;   // a guarding enemy notices the player closer than this
  float abandonDistance = 64; // a chasing enemy gives up beyond this
  float weight = 1;           // put on a switch while inside its trigger
  std::vector<engine::Ref<engine::Transform>> prowlPos;  // patrol points; none: it guards
  int prowlPosID = 0;         // the patrol point being walked to
  bool Harmless = false;      // water does not hurt it; touching the player ends it at once
  engine::Ref<engine::Rigidbody2D> rigid2D;
  engine::Ref<engine::Animator> enemyAnima;           // may be absent
  engine::Ref<engine::ParticleSystem> damageParticle; // may be absent
  engine::Ref<engine::ParticleSystem> heatParticle;
  engine::Ref<OverheatSpriteAnimation> overHeat;  // the red blinking
  engine::Ref<Events::OverHeatEventSelector> eventSelector;  // may be absent
  engine::Vector2 originPosition;  // home; taken from the position when it wakes
  bool discover = false;           // chasing, or patrolling
  float leaveTimer = 0;            // seconds to stand after losing the player
  bool isDead = false;             // ended, or stunned after touching the player
  engine::Vector2 controllPad;
  int angle = 5;  // 1 up, 3 right, 5 down, 7 left; 0 none
  int maxHP = 2;
  bool isStairs = false;
  int myAttack = 2;  // hit points one water shot takes

  template <class V>
  void fields(V& v) {
    v("hitPoint", hitPoint);
    v("walkSpeed", walkSpeed);
    v("senseDistance", senseDistance);
    v("abandonDistance", abandonDistance);
    v("weight", weight);
    v("prowlPos", prowlPos);
    v("prowlPosID", prowlPosID);
    v("Harmless", Harmless);
    v("rigid2D", rigid2D);
    v("enemyAnima", enemyAnima);
    v("damageParticle", damageParticle);
    v("heatParticle", heatParticle);
    v("overHeat", overHeat);
    v("eventSelector", eventSelector);
    v("originPosition", originPosition);
    v("discover", discover);
    v("leaveTimer", leaveTimer);
    v("isDead", isDead);
    v("controllPad", controllPad);
    v("angle", angle);
    v("maxHP", maxHP);
    v("isStairs", isStairs);
    v("myAttack", myAttack);
  }

  // One water shot: takes `attack` hit points, at least 1; at 0 the enemy is ended.
  void HitWater(int attack);
  // Ends the enemy: its event starts, the heat effect and the red blinking stop.
  void Dead();

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;
  void onCollisionEnter2D(engine::Collision2D& collision) override;

 private:
  // Stunned after touching the player: stands for 1.1 s, then a guard is back home.
  engine::Routine Stop();
  void endStun();
  bool stunned_ = false;  // the stun routine runs
  void setVelocity(engine::Vector2 velocity);
  void play(std::string_view state);
  void chooseDirection(engine::Vector2 v, float speed);
  // The patrol point being walked to; null (and logged once) when it is missing.
  [[nodiscard]] engine::Transform* currentPoint();
  void missing(const char* field, unsigned bit);

  // The switches this enemy's weight is on, with the weight it put there: a switch entered while
  // the enemy was frozen or stopped never got its weight and must not lose it on the way out.
  std::vector<std::pair<engine::Ref<engine::Collider2D>, float>> onSwitches_;
  unsigned reported_ = 0;
};

}  // namespace Map
