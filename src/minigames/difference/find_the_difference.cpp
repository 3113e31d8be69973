/*
 * Runs a quiz as two cooperating components. The window keeps the index of the current question
 * and opens that spot from its update until a result has been reported. The open spot turns a
 * click, or select on the framed button, into one answer, shows the mark, waits, hides itself and
 * then calls GetSpot or Fail on the window. Two latches keep this single-shot: push in the spot
 * and reported_ in the window.
 */
#include "minigames/difference/find_the_difference.hpp"

#include <algorithm>
#include <string>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/ui/rect_transform.hpp"
#include "input/input_manager.hpp"
#include "message/message_window_manager.hpp"

namespace MiniGame {
namespace {
void se(const char* name) {
  if (auto* a = Audio::AudioManager::GetInstance()) a->SePlay(name);
}
}  // namespace

// ---- the window

void FindTheDifferenceWindowController::update() {
  // After the last answer spotId is past the end, so without this check OpenSpot would take it for
  // a missing spot.
  if (reported_) return;
  OpenSpot(spotId);
}

void FindTheDifferenceWindowController::OpenSpot(int id) {
  if (reported_) return;
  const bool inRange = id >= 0 && id < static_cast<int>(spot.size());
  FindTheDifferenceSpot* s = inRange ? spot[static_cast<std::size_t>(id)].get() : nullptr;
  if (!s) {
    // A question that is not there can never be answered: the scene would wait for good.
    engine::Log::error(gameObject()->path() + ": FindTheDifferenceWindowController.spot[" + std::to_string(id) +
                       "] is not set; the game ends as lost");
    report(kFailed);
    return;
  }
  // update comes through here each frame, so only a spot that is still hidden is switched on.
  if (!s->gameObject()->activeSelf()) s->gameObject()->setActive(true);
}

void FindTheDifferenceWindowController::GetSpot() {
  if (reported_) return;
  // With three spots the index runs 0, 1, 2; the third right answer makes it 3, which is not below
  // the size, and kCleared is reported.
  ++spotId;
  if (spotId < static_cast<int>(spot.size())) OpenSpot(spotId);
  else report(kCleared);
}

void FindTheDifferenceWindowController::Fail() { report(kFailed); }

// The first result wins. It is handed to the message manager before the window is destroyed, and
// without a manager the window still goes.
void FindTheDifferenceWindowController::report(int value) {
  if (reported_) return;
  reported_ = true;
  engine::Log::info(gameObject()->name() + " FindTheDifference " + std::to_string(value) + " at spot " +
                    std::to_string(spotId));
  if (auto* manager = Message::MessageWindowManager::GetInstance()) manager->SetReturnValue(value);
  else engine::Log::error(gameObject()->path() + ": FindTheDifferenceWindowController: no MessageWindowManager to report to");
  world().destroy(gameObject());
}

// ---- one spot

int FindTheDifferenceSpot::buttonCount() const {
  return std::min(static_cast<int>(button.size()), kMaxButtons);
}

void FindTheDifferenceSpot::awake() {
  const int n = buttonCount();
  if (n == 0) engine::Log::error(gameObject()->path() + ": FindTheDifferenceSpot has no buttons; select answers nothing");
  if (answer < 0 || answer >= n)
    engine::Log::error(gameObject()->path() + ": FindTheDifferenceSpot.answer " + std::to_string(answer) +
                       " is not one of its " + std::to_string(n) + " buttons; no answer can be right");
  if (!FtDWindow) {
    // Without its window the spot's answer would reach nobody; the window it sits in will do.
    engine::Log::error(gameObject()->path() + ": FindTheDifferenceSpot.FtDWindow is not set; the window it sits in is used");
    if (engine::GameObject* up = gameObject()->parent())
      FtDWindow = up->getComponentInParent<FindTheDifferenceWindowController>();
  }
  // The inner max keeps the upper bound at 0 when there are no buttons, since std::clamp needs
  // bounds in order.
  choiceId = std::clamp(choiceId, 0, std::max(0, n - 1));
  std::vector<engine::Ref<engine::RectTransform>> rects;
  for (int i = 0; i < n; ++i) {
    engine::Button* b = button[static_cast<std::size_t>(i)].get();
    if (!b) {
      engine::Log::error(gameObject()->path() + ": FindTheDifferenceSpot.button[" + std::to_string(i) + "] is not set");
      // An empty entry keeps the frame's list in step with the button indices, so entry i still
      // belongs to button i.
      rects.emplace_back();
      continue;
    }
    b->onClick.addListener([this, i] { OnClickButton(i); });
    rects.emplace_back(b->getComponent<engine::RectTransform>());
  }
  if (selection) {
    // The frame goes round this spot's own buttons, starting on the chosen one.
    selection->choice = rects;
    selection->firstID = choiceId;
  }
  if (seigo) seigo->gameObject()->setActive(false);
}

void FindTheDifferenceSpot::frameOn(int id) {
  if (!selection || id < 0 || id >= buttonCount() || !button[static_cast<std::size_t>(id)]) return;
  selection->SetPosition(id);
}

void FindTheDifferenceSpot::update() {
  // Once answered the frame stays on the answer while its mark shows.
  if (push) return;
  InputMng::InputManager* input = InputMng::InputManager::GetInstance();
  if (!input) return;
  // Select is handled before the stick, so a frame that has both answers with the button framed so
  // far.
  if (input->onSelectButtonDown()) {
    OnClickButton(choiceId);
    return;
  }
  const float x = input->ControllPad().x;
  const int step = x < -kStick ? -1 : x > kStick ? 1 : 0;
  if (step == 0) {
    hit = false;
    return;
  }
  // One push of the stick is one step: hit blocks further steps until the stick is back within
  // kStick of the middle.
  if (hit) return;
  const int wanted = choiceId + step;
  // At the edge the choice stays put without a sound. With three buttons and choice 2, a push
  // right wants 3, gets 2, and still sets hit.
  const int next = std::clamp(wanted, 0, std::max(0, buttonCount() - 1));
  if (next == wanted) se("Choice");
  choiceId = next;
  frameOn(choiceId);
  hit = true;
}

void FindTheDifferenceSpot::OnClickButton(int buttonId) {
  if (push) return;
  if (buttonId < 0 || buttonId >= buttonCount()) {
    engine::Log::error(gameObject()->path() + ": FindTheDifferenceSpot has no button " + std::to_string(buttonId));
    return;
  }
  // Set only after the range check, so a bad id does not use up the spot's one answer.
  push = true;
  choiceId = buttonId;
  frameOn(buttonId);
  const bool right = buttonId == answer;
  se(right ? "Pingpong" : "Boo");
  if (seigo) {
    seigo->sprite = seigoSprite[right ? 0 : 1];
    if (engine::Button* b = button[static_cast<std::size_t>(buttonId)].get())
      seigo->transform().setPosition(b->transform().position());
    seigo->gameObject()->setActive(true);
  }
  startRoutine(WaitNext(right));
}

engine::Routine FindTheDifferenceSpot::WaitNext(bool right) {
  co_await engine::WaitSeconds{kMarkSeconds};
  // The spot hides before the window is told, so the next one opens with this one gone. Nothing
  // waits in between, so the window's update cannot reopen this spot before spotId has moved on.
  FindTheDifferenceWindowController* window = FtDWindow.get();
  gameObject()->setActive(false);
  if (!window) co_return;
  if (right) window->GetSpot();
  else window->Fail();
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::FindTheDifferenceWindowController, "MiniGame.FindTheDifferenceWindowController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::FindTheDifferenceSpot, "MiniGame.FindTheDifferenceSpot");
