#pragma once
// The screen overlays that scripted scenes open through MessageWindowManager: the black fader
// (with the half-dark joining variant), the fade-out curtain, the focus lines and the count-down
// timer. Each is a fresh instance that removes itself when its time is up.

#include <cstdint>

#include "dialog/selection_widgets.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/render/ui/image.hpp"

namespace Message {

// Fades a black curtain in, holds it and fades it out. A joining fader only darkens halfway,
// shows the join effect and the new animal's name plate, and goes without fading out.
class BlackFaderController : public engine::Component {
 public:
  float fadeinTime = 1;   // seconds of fade-in still to run
  float waitTime = 1;     // seconds of hold still to run
  float fadeoutTime = 1;  // seconds of fade-out still to run
  bool joined = false;
  engine::Ref<engine::GameObject> JoinedEffect;
  engine::Ref<engine::Image> fadeImage;

  template <class V>
  void fields(V& v) {
    v("fadeinTime", fadeinTime);
    v("waitTime", waitTime);
    v("fadeoutTime", fadeoutTime);
    v("joined", joined);
    v("JoinedEffect", JoinedEffect);
    v("fadeImage", fadeImage);
  }

  // Before enabling: fade-in and hold together last waitTimeValue seconds; joinedID > 0 marks a join.
  void SetTimeValue(float waitTimeValue, int joinedID);

  void update() override;
};

// A curtain that covers the screen in about a second, clears in half of one and goes.
class FadeOutWindowController : public engine::Component {
 public:
  engine::Ref<engine::Image> backGround;

  template <class V>
  void fields(V& v) {
    v("backGround", backGround);
  }

  void onEnable() override;

 private:
  engine::Routine Fade();
};

// Focus lines, gone after 2 seconds.
class ShuchusenController : public engine::Component {
 public:
  template <class V>
  void fields(V&) {}

  void start() override;

 private:
  engine::Routine DestroyWait();
};

// A count-down in seconds with tenths. At 0 it fades the music, shows the fade-out curtain and,
// a second later, reports 1 unless some other window has reported first.
class CountTimerDisplayController : public engine::Component {
 public:
  engine::Ref<Dialog::NumberSet> timeNumber;
  float timer = 120;     // remaining seconds
  bool countUp = false;  // the time has run out and the end has started

  template <class V>
  void fields(V& v) {
    v("timeNumber", timeNumber);
    v("timer", timer);
    v("countUp", countUp);
  }

  void SetTimer(float time) { timer = time; }

  void onEnable() override;
  void update() override;

 private:
  void draw();
  [[nodiscard]] bool someoneReported() const;
  engine::Routine WaitFadeOut();

  std::uint64_t reportsAtStart_ = 0;
};

}  // namespace Message
