#pragma once
// The dice bowl of the dice window. The bowl rotates for a second; then three dice spin (fast
// while select is held) until select is let go, or at once for an automatic throw. Thrown dice
// tumble a little while, each settles on a face, and once the sum has lain still the sum is shown
// and the throw ends. With its three `diceThrows` set, the dice are bodies on the 3D world that
// throw themselves and read their own top faces; the bowl only waits for all three to land and
// for them to lie still. Without them it rolls flat dice on the world's seeded random generator.

#include <array>

#include "dialog/selection_widgets.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/image.hpp"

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
  // The flat roll.
  std::array<engine::Ref<engine::Image>, kDice> dice{};
  std::array<engine::Ref<engine::Sprite>, 6> diceFaces{};  // the pictures of faces 1 to 6
  std::array<int, kDice> faces{1, 4, 6};
  std::array<float, kDice> rollTime{};  // seconds each thrown die still tumbles
  bool thrown = false;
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
    v("dice", dice);
    v("diceFaces", diceFaces);
    v("faces", faces);
    v("rollTime", rollTime);
    v("thrown", thrown);
    v("sixDice", sixDice);
  }

  // Before enabling. The six-sided dice only work for the player's own throw.
  void AutoStartSet(bool autoValue);

  void onEnable() override;
  void update() override;
  void lateUpdate() override;

 private:
  engine::Routine BowlRotate();
  void throwDice();
  // Tumbles the dice still rolling; answers whether all three have landed.
  bool tumble(float dt);
  void stillness(float dt);
  [[nodiscard]] bool physical() const;
  void updatePhysical(float dt);
  void draw();

  float spinTime_ = 0;
  std::array<float, kDice> rollLength_{};
  std::array<float, kDice> flipTime_{};
  int stillSum_ = -1;
  bool rotated_ = false;
  bool missingReported_ = false;
};

}  // namespace MiniGame
