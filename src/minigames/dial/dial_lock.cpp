/*
 * Turns stick, arrow and button input into digits on the wheels and compares them with the
 * combination of the lock named through SetPassID. placeValue is the truth and the pictures follow
 * it: turn starts the roll from the old digit, then stores the new one. The arrows only publish
 * touch, which the window's update reads beside the stick. hitPad and hitTimer pace a held
 * direction, while open and reported_ shut input off once the lock is solved or a result has gone
 * out.
 */
#include "minigames/dial/dial_lock.hpp"

#include <algorithm>
#include <string>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/ui/methods.hpp"
#include "engine/render/ui/rect_transform.hpp"
#include "input/input_manager.hpp"
#include "message/message_window_manager.hpp"

namespace MiniGame {
namespace {
constexpr float kDead = 0.1f;
// Summed frame times can land just under the limit in float; without this slack a repeat could
// come one frame late.
constexpr float kSlack = 1e-4f;
constexpr float kNumSetSeconds = 0.1f;

void se(const char* name) {
  if (auto* a = Audio::AudioManager::GetInstance()) a->SePlay(name, 1, 0);
}
// Gives null for an index outside the list as well as for an unset entry, so callers need a single
// test.
template <class T>
T* at(const std::vector<engine::Ref<T>>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}
}  // namespace

// ---- the arrow

void DialLockArrowController::update() {
  const engine::Input* in = world().service<engine::Input>();
  if (!in) return;
  area_.poll(*in, getComponent<engine::RectTransform>());
  touch = area_.held();
}

// A disabled arrow gets no more updates, so a touch left true would keep turning the wheel.
void DialLockArrowController::onDisable() {
  area_.forget();
  touch = false;
}

// ---- the lock

void DialLockWindowController::awake() {
  // The index is captured by value, as each listener outlives the loop.
  for (std::size_t i = 0; i < placeButton.size(); ++i)
    if (placeButton[i]) placeButton[i]->onClick.addListener([this, i] { SetCursor(static_cast<int>(i)); });
  const std::string where = gameObject()->path() + ": DialLockWindowController.";
  if (placeValue.size() != static_cast<std::size_t>(kWheels)) {
    engine::Log::error(where + "placeValue must hold four digits; the missing wheels show 0");
    // Also cuts a longer list down to four, so the loops over kWheels and over the list's size
    // agree.
    placeValue.resize(kWheels, 0);
  }
  for (std::size_t i = 0; i < placeValue.size(); ++i)
    if (placeValue[i] < 0 || placeValue[i] > 9) {
      engine::Log::error(where + "placeValue[" + std::to_string(i) + "] is " + std::to_string(placeValue[i]) +
                         ", not a digit; it starts at 0");
      placeValue[i] = 0;
    }
  if (PlusAnimationName.size() != 10 || MinusAnimationName.size() != 10)
    engine::Log::error(where + "PlusAnimationName and MinusAnimationName need ten states each");
  for (const DialCombination& c : combinations)
    if (c.combination < 0 || c.combination > 9999)
      engine::Log::error(where + "combinations: the lock " + std::to_string(c.passId) + " has " +
                         std::to_string(c.combination) + ", which four wheels cannot show");
}

void DialLockWindowController::SetPassID(int pass) {
  passId = pass;
  // number() is never negative, so -1 matches no setting of the wheels if the search finds
  // nothing. With duplicate ids the first entry wins.
  password = -1;
  for (const DialCombination& c : combinations)
    if (c.passId == pass) {
      password = c.combination;
      return;
    }
  engine::Log::error(gameObject()->path() + ": DialLockWindowController: no combination for the lock " +
                     std::to_string(pass) + "; it cannot be opened");
}

void DialLockWindowController::onEnable() {
  // showDigit indexes placeValue unchecked and relies on awake having sized it and replaced
  // non-digits.
  for (int i = 0; i < kWheels; ++i) showDigit(i);
  MoveCursor();
}

void DialLockWindowController::start() {
  // A wheel that rolls rests on the end of the roll into its digit. Not before: the wheels'
  // animators wake after this window and would start their own default roll over it.
  for (int i = 0; i < kWheels; ++i)
    if (auto* anima = at(NumberAnima, i); anima && PlusAnimationName.size() == 10)
      anima->play(PlusAnimationName[static_cast<std::size_t>((placeValue[static_cast<std::size_t>(i)] + 9) % 10)], 1);
}

int DialLockWindowController::number() const {
  int n = 0;
  // Wheels 0, 0, 4, 2 give 42, so leading zeros don't count in the comparison.
  for (int i = 0; i < kWheels; ++i) n = n * 10 + placeValue[static_cast<std::size_t>(i)];
  return n;
}

void DialLockWindowController::update() {
  if (open || reported_) return;
  InputMng::InputManager* input = InputMng::InputManager::GetInstance();
  if (input && input->onSelectButtonDown()) {
    engine::Log::info("DialLock " + std::to_string(number()));
    // A wrong number only sounds; the window stays up for another try.
    if (number() != password) {
      se("Boo");
    } else {
      se("Pingpong");
      // Set before the routine starts, so no input can change the digits or give up during the
      // half second before the report.
      open = true;
      startRoutine(WaitOpen());
    }
    return;
  }
  if (input && input->onAttackButtonDown()) {
    se("Cancel");
    report(kGiveUp);
    return;
  }
  const engine::Vector2 stick = input ? input->ControllPad() : engine::Vector2{};
  const bool upHeld = UpArrow && UpArrow->touch;
  const bool downHeld = DownArrow && DownArrow->touch;
  // Sideways is tested first, so a diagonal stick moves the cursor and turns nothing.
  if (stick.x < -kDead || stick.x > kDead) {
    if (hitPad) {
      repeat();
      return;
    }
    hitPad = true;
    const int next = placeID + (stick.x < 0 ? -1 : 1);
    // The ends don't wrap: right from wheel 3 makes next 4, clamped back to 3, and no sound plays.
    placeID = std::clamp(next, 0, kWheels - 1);
    if (placeID == next) se("Choice");
    MoveCursor();
  } else if (stick.y < -kDead || downHeld) {
    if (hitPad) repeat();
    else OnClickDown();
  } else if (stick.y > kDead || upHeld) {
    if (hitPad) repeat();
    else OnClickUp();
  } else if (hitPad) {
    // Letting go clears the timer, so the next hold waits the full first delay again.
    hitTimer = 0;
    hitPad = false;
  }
}

// Runs while a direction is held and hitPad blocks it. At 0.4 s the block lifts and the next frame
// acts again; the timer restarts from 0.2, leaving 0.2 s to the following repeat.
void DialLockWindowController::repeat() {
  if (hitTimer + kSlack < kRepeatFirst) {
    hitTimer += world().time().deltaTime;
  } else {
    hitTimer = kRepeatNext;
    hitPad = false;
  }
}

void DialLockWindowController::SetCursor(int placeId) {
  if (open || reported_) return;
  if (placeId < 0 || placeId >= kWheels)
    engine::Log::error(gameObject()->path() + ": DialLockWindowController.SetCursor: no wheel " + std::to_string(placeId) +
                       "; the cursor goes to the nearest");
  engine::Log::info("SetCursor" + std::to_string(placeId));
  // Counts as a press, so a direction already held waits for the repeat delay before it moves on
  // from the chosen wheel.
  hitPad = true;
  placeID = std::clamp(placeId, 0, kWheels - 1);
  MoveCursor();
}

void DialLockWindowController::MoveCursor() {
  engine::Log::info("placeID" + std::to_string(placeID));
  engine::Image* wheel = at(Place, placeID);
  // Copies a local position, so the cursor lines up only if its parent shares the wheels'
  // coordinate space.
  if (cursorObject && wheel) cursorObject->transform().setLocalPosition(wheel->transform().localPosition());
}

void DialLockWindowController::OnClickUp() { turn(1); }
void DialLockWindowController::OnClickDown() { turn(-1); }

void DialLockWindowController::turn(int step) {
  if (open || reported_) return;
  hitPad = true;
  // Must come before the digit changes, because the roll is looked up by the digit it leaves.
  SetNumSprite(placeID, step > 0);
  int& digit = placeValue[static_cast<std::size_t>(placeID)];
  // Adding 10 keeps the remainder from going negative: 0 turned down is (0 - 1 + 10) % 10 = 9.
  digit = (digit + step + 10) % 10;
  se("Choice");
}

void DialLockWindowController::SetNumSprite(int id, bool plus) {
  if (id < 0 || id >= kWheels) return;
  const auto d = static_cast<std::size_t>(placeValue[static_cast<std::size_t>(id)]);
  const std::vector<std::string>& names = plus ? PlusAnimationName : MinusAnimationName;
  if (engine::Animator* anima = at(NumberAnima, id); anima && d < names.size()) {
    anima->play(names[d], 0);
  } else {
    // Without an animator or a state name the picture is swapped after a short wait. showDigit
    // reads the digit then, so it shows the turned value.
    startRoutine(WaitNumSet(id));
  }
}

engine::Routine DialLockWindowController::WaitNumSet(int id) {
  co_await engine::WaitSeconds{kNumSetSeconds};
  showDigit(id);
}

void DialLockWindowController::showDigit(int id) {
  engine::Image* wheel = at(Place, id);
  engine::Sprite* digit = at(NumberSprite, placeValue[static_cast<std::size_t>(id)]);
  if (wheel && digit) wheel->sprite = NumberSprite[static_cast<std::size_t>(placeValue[static_cast<std::size_t>(id)])];
}

engine::Routine DialLockWindowController::WaitOpen() {
  co_await engine::WaitSeconds{0.5f};
  se("LockOpen");
  report(kOpened);
}

void DialLockWindowController::report(int value) {
  if (reported_) return;
  // Raised before the manager is called, so a second result can't follow the first. The window is
  // destroyed even when there is no manager to tell.
  reported_ = true;
  if (auto* manager = Message::MessageWindowManager::GetInstance()) manager->SetReturnValue(value);
  else engine::Log::error(gameObject()->path() + ": DialLockWindowController: no MessageWindowManager to report to");
  world().destroy(gameObject());
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::DialLockWindowController, "MiniGame.DialLockWindowController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::DialLockArrowController, "MiniGame.DialLockArrowController");
PAWPARADE_REGISTER_METHOD(MiniGame::DialLockWindowController, "SetCursor", &MiniGame::DialLockWindowController::SetCursor);
PAWPARADE_REGISTER_METHOD(MiniGame::DialLockWindowController, "OnClickUp", &MiniGame::DialLockWindowController::OnClickUp);
PAWPARADE_REGISTER_METHOD(MiniGame::DialLockWindowController, "OnClickDown", &MiniGame::DialLockWindowController::OnClickDown);
