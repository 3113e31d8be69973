#pragma once
// The dice bowl of the dice window. The bowl rotates for a second; then three dice spin (fast
// while select is held) until select is let go, or at once for an automatic throw. Thrown dice
// tumble a little while, each settles on a face, and once the sum has lain still the sum is shown
// and the throw ends. The dice (`diceThrows`) are bodies on the 3D world that throw themselves and
// read their own top faces; the bowl only waits for all three to land and for them to lie still.

#include <array>

#include "dialog/selection_widgets.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/render/animation/animator.hpp"

namespace MiniGame {

class diceThrow;

class DiceDisplayController : public engine::Component {
 public:
  static constexpr int kDice = 3;

  std::array<engine::Ref<diceThrow>, kDice> diceThrows{};  // the dice on the 3D world
  engine::Ref<Dialog::NumberSet> numberSet;  // the sum, hidden until the dice have lain still
  engine::Ref<engine::Animator> chawanAnima;  // the bowl; plays "Rotate" at the start
  engine::Ref<engine::AudioClip> chinchiroClip;  // the dice landing
  bool animationEnd = false;
  bool diceThrowStart = false;  // every die has landed
  int diceValue = 0;            // the sum of the faces shown
  bool subside = false;         // the sum is shown
  float subsideTime = 0;        // seconds the landed sum has not changed, up to 1.5
  bool end = false;             // the throw is over
  bool autoStart = false;       // thrown without the player
  std::array<int, kDice> faces{};  // each die's face on top (0: the die is missing)
  bool thrown = false;             // a die has been thrown
  bool sixDice = false;  // the player's own throw with the six-sided dice (item 4): all sixes

  template <class V>
  void fields(V& v) {
    v("diceThrows", diceThrows);
    v("numberSet", numberSet);
    v("chawanAnima", chawanAnima);
    v("chinchiroClip", chinchiroClip);
    v("animationEnd", animationEnd);
    v("diceThrowStart", diceThrowStart);
    v("diceValue", diceValue);
    v("subside", subside);
    v("subsideTime", subsideTime);
    v("end", end);
    v("autoStart", autoStart);
    v("faces", faces);
    v("thrown", thrown);
    v("sixDice", sixDice);
  }

  // Before enabling. The six-sided dice only work for the player's own throw.
  void AutoStartSet(bool autoValue);

  void onEnable() override;
  // After the dice's own updates, once they have read their faces.
  void lateUpdate() override;

 private:
  engine::Routine BowlRotate();

  bool rotated_ = false;
  float thrownTime_ = 0;  // seconds since the first die was thrown
  bool missingReported_ = false;
};

}  // namespace MiniGame
