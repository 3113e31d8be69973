#pragma once
// Find the difference: a message window that asks its spots one after the other. Each spot shows
// a picture and its changed copy with up to four answer areas on the copy; one of them is where
// the two differ. A right answer moves on to the next spot, the first wrong one ends the game.
// The window reports 2 when every spot was answered right, 1 at the first wrong answer, and goes.
// Opened only by MessageWindowManager::SetFindTheDifference.

#include <array>
#include <vector>

#include "dialog/selection_widgets.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/image.hpp"

namespace MiniGame {

class FindTheDifferenceSpot;

class FindTheDifferenceWindowController : public engine::Component {
 public:
  static constexpr int kFailed = 1;
  static constexpr int kCleared = 2;

  std::vector<engine::Ref<FindTheDifferenceSpot>> spot = std::vector<engine::Ref<FindTheDifferenceSpot>>(3);
  int spotId = 0;

  template <class V>
  void fields(V& v) {
    v("spot", spot);
    v("spotId", spotId);
  }

  void OpenSpot(int id);
  // The spot on show was answered right: on to the next, or the game is won.
  void GetSpot();
  // The spot on show was answered wrong: the game is lost.
  void Fail();

  void update() override;

 private:
  void report(int value);
  bool reported_ = false;
};

class FindTheDifferenceSpot : public engine::Component {
 public:
  static constexpr int kMaxButtons = 4;
  static constexpr float kMarkSeconds = 1;
  static constexpr float kStick = 0.1f;

  engine::Ref<FindTheDifferenceWindowController> FtDWindow;
  engine::Ref<Dialog::SelectionFlame> selection;
  std::vector<engine::Ref<engine::Button>> button = std::vector<engine::Ref<engine::Button>>(3);
  engine::Ref<engine::Image> seigo;                 // the right / wrong mark
  std::array<engine::Ref<engine::Sprite>, 2> seigoSprite{};  // [0] right, [1] wrong
  int answer = 0;
  int choiceId = 0;
  bool push = false;  // answered: only the first answer counts
  bool hit = false;   // the stick made its step and has not come back

  template <class V>
  void fields(V& v) {
    v("FtDWindow", FtDWindow);
    v("selection", selection);
    v("button", button);
    v("seigo", seigo);
    v("seigoSprite", seigoSprite);
    v("answer", answer);
    v("choiceId", choiceId);
    v("push", push);
    v("hit", hit);
  }

  // An answer: a tap on an area, or select on the framed one.
  void OnClickButton(int buttonId);
  // How many of its buttons the spot offers (at most four).
  [[nodiscard]] int buttonCount() const;

  void awake() override;
  void update() override;

 private:
  engine::Routine WaitNext(bool right);
  void frameOn(int id);
};

}  // namespace MiniGame
