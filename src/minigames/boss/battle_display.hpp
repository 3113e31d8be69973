#pragma once
// The pieces the boss-battle windows draw with: the self-typing action line, one side's gauges
// with their icon counters, the growing beam ring, the intro fade, the shaking window root, the
// boss's picture with its damage blink, an animal's body picture, the short-lived turn label and
// the wavy background. None of them knows the battle's rules; the windows call them.

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"

namespace Boss {

// One line of the battle's log. The window copies its disabled template, sets `message`,
// `waitPushButton` and the colour, then enables the copy; it types itself one character at a
// time, stays `destroyTimer` seconds and goes (a line that waits for a press goes only once the
// press has come, one made during the typing counting too).
class LastBossMessageController : public engine::Component {
 public:
  engine::Ref<engine::Text> messageText;
  float destroyTimer = 1;
  std::string message;
  std::string displayText;
  int textCharNumber = 0;  // characters (code points) typed so far
  float displayTextSpeed = 0.01f;
  float displayTextTime = 0;
  bool waitPushButton = false;
  bool isPushButton = false;

  template <class V>
  void fields(V& v) {
    v("messageText", messageText);
    v("destroyTimer", destroyTimer);
    v("message", message);
    v("displayText", displayText);
    v("textCharNumber", textCharNumber);
    v("displayTextSpeed", displayTextSpeed);
    v("displayTextTime", displayTextTime);
    v("waitPushButton", waitPushButton);
    v("isPushButton", isPushButton);
  }

  void SetText(const std::string& newMessage, bool pushButton);
  void SetColor(engine::Color newColor);
  // The copy of a line template (enabled) under the template's own parent, or null and an error.
  static LastBossMessageController* Create(LastBossMessageController& prototype, const std::string& text,
                                           bool pushButton, engine::Color color);
  [[nodiscard]] bool typed() const { return typedBytes_ >= message.size(); }

  void onEnable() override;
  void update() override;

 private:
  std::size_t typedBytes_ = 0;
};

// One counter: up to three icons, and from 4 on a multiplier "x(v − 2)" beside the third, so two
// single icons and the third times the multiplier add up to the value.
class ParamDisplayController : public engine::Component {
 public:
  engine::Ref<engine::Image> iconImage;  // disabled templates among the counter's children
  engine::Ref<engine::Text> textObject;

  template <class V>
  void fields(V& v) {
    v("iconImage", iconImage);
    v("textObject", textObject);
  }

  void SetValue(int newValue);
};

// One side's gauges: 0 life, 1 charge, 2 the special value. A bar glides to its value at a full
// bar per 3 seconds; the counters show the value at once.
class ParamRootController : public engine::Component {
 public:
  static constexpr int kGauges = 3;
  engine::Ref<ParamDisplayController> lifeDisp, chargeDisp, specialDisp;
  std::vector<engine::Ref<engine::Image>> gauge;
  std::array<float, kGauges> gaugeDispBase{3, 3, 3};  // the value of a full bar
  std::array<float, kGauges> gaugeValue{};
  std::array<float, kGauges> gaugeDisp{};

  template <class V>
  void fields(V& v) {
    v("lifeDisp", lifeDisp);
    v("chargeDisp", chargeDisp);
    v("specialDisp", specialDisp);
    v("gauge", gauge);
    v("gaugeDispBase", gaugeDispBase);
    v("gaugeValue", gaugeValue);
    v("gaugeDisp", gaugeDisp);
  }

  void SetLifeParam(int value) { set(0, value, lifeDisp.get()); }
  void SetChargeParam(int value) { set(1, value, chargeDisp.get()); }
  void SetSpecialParam(int value) { set(2, value, specialDisp.get()); }

  void awake() override;
  void update() override;

 private:
  void set(int index, int value, ParamDisplayController* counter);
  bool complained_ = false;
};

// The beam ring: fades in while it grows for a second, then goes.
class BeamController : public engine::Component {
 public:
  engine::Ref<engine::Image> circleImage;
  float timer = 0;

  template <class V>
  void fields(V& v) {
    v("circleImage", circleImage);
    v("timer", timer);
  }

  void update() override;
};

// The curtain the battle opens behind: PlayAnimation plays its state and the curtain goes half a
// second later.
class BossFadeOutController : public engine::Component {
 public:
  static constexpr float kLinger = 0.5f;
  engine::Ref<engine::Animator> FadeAnima;
  float destroyTime = 0;
  bool destroy = false;

  template <class V>
  void fields(V& v) {
    v("FadeAnima", FadeAnima);
    v("destroyTime", destroyTime);
    v("destroy", destroy);
  }

  void PlayAnimation(const std::string& AnimaName);
  void update() override;
};

// The window's root, which shakes for a while when the player is hit.
class LastBossWindowRootController : public engine::Component {
 public:
  float shakingTime = 0;
  bool shaking = false;
  engine::Vector3 originPos{};

  template <class V>
  void fields(V& v) {
    v("shakingTime", shakingTime);
    v("shaking", shaking);
    v("originPos", originPos);
  }

  void SetShaking(float newTime);
  void onEnable() override;
  void update() override;
};

// The last boss's picture: trembles and blinks between its two colours while hurt; once dead
// it wipes away.
class BossImageController : public engine::Component {
 public:
  static constexpr float kBlink = 0.1f;
  static constexpr float kWipePerSecond = 0.3f;
  engine::Ref<engine::Image> bossImage;
  engine::Color bossColor = engine::Color::white();
  engine::Color damageColor{1, 0.3f, 0.3f, 1};
  engine::Ref<engine::Animator> bossAnima;
  engine::Vector3 originPos{};
  bool damage = false;
  float damageTimer = 0;
  int damageCount = 0;
  bool dead = false;

  template <class V>
  void fields(V& v) {
    v("bossImage", bossImage);
    v("bossColor", bossColor);
    v("damageColor", damageColor);
    v("bossAnima", bossAnima);
    v("originPos", originPos);
    v("damage", damage);
    v("damageTimer", damageTimer);
    v("damageCount", damageCount);
    v("dead", dead);
  }

  void SetDamage(float newTime);
  void SetDeath(float time);
  void PlayAnimation(const std::string& AnimationName);

  void onEnable() override;
  void update() override;

 private:
  engine::Routine EndDamage(float time);
  engine::RoutineId endDamage_{};
};

// An animal's picture as it attacks: closes after half a second and goes half a second later.
class BodyImageController : public engine::Component {
 public:
  engine::Ref<engine::Animator> thisAnima;

  template <class V>
  void fields(V& v) {
    v("thisAnima", thisAnima);
  }

  void start() override;

 private:
  engine::Routine WaitDestroy();
};

// A word that shows for `destroyTimer` seconds and goes.
class TurnTextController : public engine::Component {
 public:
  float destroyTimer = 0.5f;

  template <class V>
  void fields(V& v) {
    v("destroyTimer", destroyTimer);
  }

  void update() override;
};

// The wavy background: each of the object's first 512 children is one horizontal strip, moved
// sideways along a sine wave that runs on by `sp` radians a frame.
class RasterScroll : public engine::Component {
 public:
  static constexpr int kStrips = 512;
  std::vector<engine::Vector2> pos = std::vector<engine::Vector2>(kStrips);
  std::vector<float> zure = std::vector<float>(kStrips);
  float speed = 0;
  float sindou = 0.1f;
  float haba = 32;
  float sp = 0.01f;

  template <class V>
  void fields(V& v) {
    v("pos", pos);
    v("zure", zure);
    v("speed", speed);
    v("sindou", sindou);
    v("haba", haba);
    v("sp", sp);
  }

  void update() override;

 private:
  bool complained_ = false;
};

}  // namespace Boss
