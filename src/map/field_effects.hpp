#pragma once
// Small pieces the player creates on the field: the pop-up over a found acorn or egg, the water
// shot, and the stain effect that tells its shot when it may go.

#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace Map {

// Removes its object once `timer` seconds have run out.
class getAcornDisplayController : public engine::Component {
 public:
  float timer = 1;

  template <class V>
  void fields(V& v) {
    v("timer", timer);
  }
  void update() override;
};

// One water shot: flies for lifeTime seconds, then turns invisible and still, and is removed once
// its stain effect has finished (particleEnd).
class WaterSplashController : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody2D> thisRigid;
  engine::Ref<engine::ParticleSystem> stainParticle;
  engine::Ref<engine::SpriteRenderer> thisSprite;
  float speed = 300;      // units per second
  float lifeTime = 0.5f;  // seconds of flight
  bool hit = false;
  bool clear = false;
  bool particleEnd = false;
  engine::Vector2 velocity;

  template <class V>
  void fields(V& v) {
    v("thisRigid", thisRigid);
    v("stainParticle", stainParticle);
    v("thisSprite", thisSprite);
    v("speed", speed);
    v("lifeTime", lifeTime);
    v("hit", hit);
    v("clear", clear);
    v("particleEnd", particleEnd);
    v("velocity", velocity);
  }

  // newVelocity: the direction, of length 1.
  void SetAngle(engine::Vector2 newVelocity);
  // The stain is done: the shot may be removed.
  void DestroyThisObject();

  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
};

// On the stain effect of a shot: reports to the shot when the effect has stopped completely.
class StainController : public engine::Component {
 public:
  engine::Ref<WaterSplashController> water;

  template <class V>
  void fields(V& v) {
    v("water", water);
  }
  void onParticleSystemStopped() override;
};

}  // namespace Map
