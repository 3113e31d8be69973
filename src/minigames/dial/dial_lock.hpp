#pragma once
// The dial lock: four wheels of digits in a window. The stick (or a wheel's own button) picks a
// wheel, up and down turn it with a rolling animation, select tries the number. Reports 2 when it
// opens and 1 when the player gives up, then goes. Opened only by
// MessageWindowManager::SetDialLockWindow, whose id names the lock: the combination of each lock
// is content (the template's `combinations`), so the event never carries the number itself.

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/image.hpp"
#include "input/pointer_area.hpp"

namespace MiniGame {

// An on-screen arrow: `touch` while a pointer holds it down.
class DialLockArrowController : public engine::Component {
 public:
  bool touch = false;

  template <class V>
  void fields(V& v) {
    v("touch", touch);
  }
  void update() override;
  void onDisable() override;

 private:
  InputMng::PointerArea area_;
};

// The number that opens one lock.
struct DialCombination {
  int passId = 0;
  int combination = 0;  // 0..9999, the leftmost wheel the thousands
  template <class V>
  void fields(V& v) {
    v("passId", passId);
    v("combination", combination);
  }
};

class DialLockWindowController : public engine::Component {
 public:
  static constexpr int kWheels = 4;
  static constexpr float kRepeatFirst = 0.4f;  // a held direction acts again after this …
  static constexpr float kRepeatNext = 0.2f;   // … and then every this many seconds
  static constexpr int kGiveUp = 1;
  static constexpr int kOpened = 2;

  engine::Ref<DialLockArrowController> UpArrow;
  engine::Ref<DialLockArrowController> DownArrow;
  std::vector<engine::Ref<engine::Button>> placeButton = std::vector<engine::Ref<engine::Button>>(kWheels);
  std::vector<engine::Ref<engine::Animator>> NumberAnima = std::vector<engine::Ref<engine::Animator>>(kWheels);
  std::vector<std::string> PlusAnimationName{"0-1", "1-2", "2-3", "3-4", "4-5", "5-6", "6-7", "7-8", "8-9", "9-0"};
  std::vector<std::string> MinusAnimationName{"0-9", "1-0", "2-1", "3-2", "4-3", "5-4", "6-5", "7-6", "8-7", "9-8"};
  std::vector<engine::Ref<engine::Sprite>> NumberSprite = std::vector<engine::Ref<engine::Sprite>>(10);
  std::vector<engine::Ref<engine::Image>> Place = std::vector<engine::Ref<engine::Image>>(kWheels);
  engine::Ref<engine::GameObject> cursorObject;
  std::vector<int> placeValue = std::vector<int>(kWheels);
  int password = -1;  // never a number on the wheels until a lock is named
  int passId = 0;
  std::vector<DialCombination> combinations;
  int placeID = 0;
  bool hitPad = false;
  float hitTimer = 0;
  bool open = false;

  template <class V>
  void fields(V& v) {
    v("UpArrow", UpArrow);
    v("DownArrow", DownArrow);
    v("placeButton", placeButton);
    v("NumberAnima", NumberAnima);
    v("PlusAnimationName", PlusAnimationName);
    v("MinusAnimationName", MinusAnimationName);
    v("NumberSprite", NumberSprite);
    v("Place", Place);
    v("cursorObject", cursorObject);
    v("placeValue", placeValue);
    v("password", password);
    v("passId", passId);
    v("combinations", combinations);
    v("placeID", placeID);
    v("hitPad", hitPad);
    v("hitTimer", hitTimer);
    v("open", open);
  }

  // Names the lock: its combination comes from `combinations`. An id without one is an error,
  // and that lock cannot be opened (the player can still give up).
  void SetPassID(int pass);
  void SetCursor(int placeId);
  void MoveCursor();
  void OnClickUp();
  void OnClickDown();
  void SetNumSprite(int id, bool plus);
  // The number on the wheels, the leftmost the thousands.
  [[nodiscard]] int number() const;

  void awake() override;
  void onEnable() override;
  void start() override;
  void update() override;

 private:
  engine::Routine WaitOpen();
  engine::Routine WaitNumSet(int id);
  void turn(int step);
  void repeat();
  void showDigit(int id);
  void report(int value);

  bool reported_ = false;
};

}  // namespace MiniGame
