#pragma once
// Small objects placed on the field map: acorns to collect, the red pulse of an overheated enemy,
// thunder clouds and their balls, a lightning flash, the pushable sofa and ball that press
// switches, a trigger that sets a flag, a trigger that shows a roof, a drifting cloud, a sprite
// mask that follows an animated sprite and an image that fades in.
//
// A missing setting never stops the game: the part that needs it is skipped and the log names the
// object and the field once.

#include <cstdint>

#include "engine/core/scene.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/ui/image.hpp"

namespace Map {

// An acorn lying on the field: taken when the player walks into its trigger, and gone for good
// once taken (GameManager.acornID remembers it).
class acornController : public engine::Component {
 public:
  int acornIDNum = 0;  // index in GameManager.acornID

  template <class V>
  void fields(V& v) {
    v("acornIDNum", acornIDNum);
  }
  void onEnable() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;

 private:
  bool taken();
  bool reportedId_ = false;
};

// The red pulse of an overheated enemy: a red tint that fades to white once a second.
class OverheatSpriteAnimation : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> thisRenderer;
  bool overHeat = true;
  float BlinkTimer = 0;  // seconds left of the running pulse

  template <class V>
  void fields(V& v) {
    v("thisRenderer", thisRenderer);
    v("overHeat", overHeat);
    v("BlinkTimer", BlinkTimer);
  }
  // false also turns the sprite white again.
  void SetOverHeat(bool isHeat);
  void update() override;

 private:
  unsigned reported_ = 0;
};

// Throws thunder balls at random pauses of up to intervalTimer seconds while the player is within
// 512 units and no window is open.
class ThunderCloudController : public engine::Component {
 public:
  engine::Ref<engine::Template> thunderObj;  // the ball
  float intervalTimer = 5;     // the longest pause; from awake on, the time to the next ball
  float intervalTimerTemp = 0;  // the longest pause, kept from awake on

  template <class V>
  void fields(V& v) {
    v("thunderObj", thunderObj);
    v("intervalTimer", intervalTimer);
    v("intervalTimerTemp", intervalTimerTemp);
  }
  void awake() override;
  void update() override;

 private:
  void throwBall();
  unsigned reported_ = 0;
};

// A thunder ball: flies off in a random direction, holds still while a window is open, and fades
// out after lifeTime seconds or on touching the player.
class ThunderController : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody2D> rigid2D;
  engine::Ref<engine::SpriteRenderer> image;
  bool isFadeOut = false;
  bool isStop = false;  // held by an open window
  float lifeTime = 1;   // seconds before the fade-out begins
  engine::Vector2 tempVelocity;  // the velocity the hold took away

  template <class V>
  void fields(V& v) {
    v("rigid2D", rigid2D);
    v("image", image);
    v("isFadeOut", isFadeOut);
    v("isStop", isStop);
    v("lifeTime", lifeTime);
    v("tempVelocity", tempVelocity);
  }

  // Pushes the ball with a force of distance towards angle (degrees, counter-clockwise from +x).
  void Shoot(float angle, float distance);

  void awake() override;
  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onCollisionEnter2D(engine::Collision2D& collision) override;

 private:
  void touched(const engine::GameObject& other);
  void startFadeOut();
  void fade(float dt);
  unsigned reported_ = 0;
  std::uint64_t fadeStartFrame_ = 0;
  float fadeElapsed_ = 0;
};

// A short flash: removes its object half a second after it was made.
class LightningController : public engine::Component {
 public:
  template <class V>
  void fields(V&) {}
  void update() override;

 private:
  float elapsed_ = 0;
};

// A heavy sofa the player pushes onto switches; pushing gives short rumble pulses.
class InsanitySofaController : public engine::Component {
 public:
  float weight = 1;    // put on a switch while inside its trigger
  float vibeTime = 0;  // seconds until the next pulse may come
  engine::Vector3 originPos;  // where it stood when made
  engine::Ref<engine::Rigidbody2D> thisRigid;

  template <class V>
  void fields(V& v) {
    v("weight", weight);
    v("vibeTime", vibeTime);
    v("originPos", originPos);
    v("thisRigid", thisRigid);
  }
  void awake() override;
  void onEnable() override;
  void update() override;
  void onCollisionStay2D(engine::Collision2D& collision) override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;

 private:
  unsigned reported_ = 0;
};

// A ball that rolls when pushed and presses switches; back at its place whenever enabled.
class ballController : public engine::Component {
 public:
  float weight = 0.2f;  // put on a switch while inside its trigger
  engine::Ref<engine::Animator> ballAnima;  // the rolling animation
  engine::Ref<engine::Rigidbody2D> thisRigid;
  engine::Vector3 originPos;

  template <class V>
  void fields(V& v) {
    v("weight", weight);
    v("ballAnima", ballAnima);
    v("thisRigid", thisRigid);
    v("originPos", originPos);
  }
  void awake() override;
  void onEnable() override;
  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;

 private:
  unsigned reported_ = 0;
};

// Sets flag ID when the player walks in, then switches its object off.
class TouchObjectController : public engine::Component {
 public:
  int ID = 0;  // the flag; 0 sets nothing

  template <class V>
  void fields(V& v) {
    v("ID", ID);
  }
  void onTriggerEnter2D(engine::Collider2D& other) override;
};

// Shows a ship's roof while the player is inside the trigger.
class ShipActiveCollider : public engine::Component {
 public:
  engine::Ref<engine::GameObject> ShipCeilling;

  template <class V>
  void fields(V& v) {
    v("ShipCeilling", ShipCeilling);
  }
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;

 private:
  void show(bool shown);
  bool reported_ = false;
};

// A cloud drifting right across the map, faster once flag flagID is set; past the right edge it
// comes back in from the left.
class CloudMoveController : public engine::Component {
 public:
  int flagID = 108;

  template <class V>
  void fields(V& v) {
    v("flagID", flagID);
  }
  void update() override;

 private:
  bool reported_ = false;
};

// Keeps a sprite mask on the sprite its renderer shows, so the mask follows an animation.
class SpriteMaskChanger : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  engine::Ref<engine::SpriteMask> mask;

  template <class V>
  void fields(V& v) {
    v("spriteRenderer", spriteRenderer);
    v("mask", mask);
  }
  // After the frame's animation has picked its sprite.
  void lateUpdate() override;

 private:
  unsigned reported_ = 0;
};

// Fades a UI image in over half a second from tempColor.
class ImageCrossFadeController : public engine::Component {
 public:
  engine::Ref<engine::Image> image;
  engine::Color tempColor{1, 1, 1, 0};

  template <class V>
  void fields(V& v) {
    v("image", image);
    v("tempColor", tempColor);
  }
  void awake() override;
  void update() override;

 private:
  bool reported_ = false;
};

}  // namespace Map
