/*
 * Runs a fishing game in two alternating phases, told apart by getting. While aiming, the stick
 * slides the cursor sideways, select casts and attack gives up. While sinking, the same cursor
 * object is the hook: it drops each frame until it passes the bottom or attack reels it in, which
 * returns to aiming. A fish whose trigger meets the hook calls GetFish, which sets end, holds the
 * hook still and reports the fish's id after a pause. Whichever way it finishes, report passes on
 * one value and destroys the window.
 */
#include "minigames/fishing/fishing_window.hpp"

#include <algorithm>
#include <string>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/ui/canvas.hpp"
#include "engine/render/viewport.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "map/map_manager.hpp"
#include "message/message_window_manager.hpp"

namespace MiniGame {
namespace {
// The bottom of the pond, in the window's units. Half the canvas rather than half the window's
// pixels: at 2x the pixels would put the bottom off the screen and the hook would sink out of
// sight for a second before coming back.
constexpr float kBottom = -static_cast<float>(engine::kCanvasHeight / 2);

InputMng::InputManager* controller() { return InputMng::InputManager::GetInstance(); }
void se(const char* name) {
  if (auto* a = Audio::AudioManager::GetInstance()) a->SePlay(name);
}
void se(const engine::Ref<engine::AudioClip>& clip) {
  if (!clip) return;
  if (auto* a = Audio::AudioManager::GetInstance()) a->SePlay(clip.get());
}
void show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

void FishingWindowController::awake() {
  if (!cursor)
    engine::Log::error(gameObject()->path() + ": FishingWindowController.cursor is not set; the window gives up at once");
  for (std::size_t i = 0; i < Stage.size(); ++i)
    if (!Stage[i])
      engine::Log::error(gameObject()->path() + ": FishingWindowController.Stage[" + std::to_string(i) + "] is not set");
}

void FishingWindowController::onEnable() {
  // The resting height is taken before any cast; reelIn puts the hook back there and drawLine
  // measures the line from it.
  if (cursor) originY = cursor->transform().localPosition().y;
  if (line) line->gameObject()->setActive(false);
  liftControls(true);
}

void FishingWindowController::onDisable() { liftControls(false); }

void FishingWindowController::liftControls(bool lift) {
  InputMng::InputManager* input = controller();
  engine::Canvas* canvas = input ? input->managerCanvas.get() : nullptr;
  // The lifted_ check keeps the calls paired. A second lift would otherwise save the raised order
  // as the one to restore, and a lowering without a lift would write an order that was never
  // saved.
  if (!canvas || lift == lifted_) return;
  if (lift) {
    controlsOrder_ = canvas->sortingOrder;
    // A canvas already above kControlsAbove keeps its own order.
    canvas->sortingOrder = std::max(controlsOrder_, kControlsAbove);
  } else {
    canvas->sortingOrder = controlsOrder_;
  }
  lifted_ = lift;
}

void FishingWindowController::SetStageId(int id) {
  for (auto& s : Stage) show(s, false);
  stageID = id;
  // Ids below 1 show the first stage and all others the second, so 0 gives Stage[0] while 1 and 7
  // both give Stage[1]. stageID keeps the id as passed.
  show(Stage[id < 1 ? 0 : 1], true);
}

void FishingWindowController::update() {
  if (reported_) return;
  if (!cursor) {
    // Nothing to aim or cast with: give up at once rather than keep the scene waiting.
    report(kGiveUp);
    return;
  }
  const float dt = world().time().deltaTime;
  InputMng::InputManager* input = controller();
  engine::Transform& hook = cursor->transform();

  if (!getting) {
    // Attack means give up only while aiming; once the hook is down the same button reels it in.
    if (input && input->onAttackButtonDown()) {
      se("Cancel");
      report(kGiveUp);
      return;
    }
    if (input && input->onSelectButtonDown()) {
      if (floatObject) {
        floatObject->transform().setLocalPosition(hook.localPosition());
        floatObject->setActive(true);
      }
      show(cursorObject, false);
      // Must be set before drawLine, which hides the line unless getting is true. Sinking starts
      // with the next update.
      getting = true;
      se(castSe);
      drawLine();
      return;
    }
    const float x = input ? input->ControllPad().x : 0;
    engine::Vector3 p = hook.localPosition();
    // A negative cursorMax counts as 0, which pins the cursor to the middle and keeps the clamp
    // bounds in order.
    const auto limit = static_cast<float>(std::max(0, cursorMax));
    p.x = std::clamp(p.x + x * kSideSpeed * dt, -limit, limit);
    hook.setLocalPosition(p);
    return;
  }

  // During the bite the hook stays where the fish took it, and attack no longer reels in.
  if (end) return;
  engine::Vector3 p = hook.localPosition();
  p.y -= kSinkSpeed * dt;
  hook.setLocalPosition(p);
  if (p.y < kBottom || (input && input->onAttackButtonDown())) reelIn();
  drawLine();
}

void FishingWindowController::drawLine() {
  if (!line) return;
  line->gameObject()->setActive(getting);
  if (!getting) return;
  const engine::Vector3 hook = cursor->transform().localPosition();
  // With originY at 100 and the hook at -50, the length is 150 and the line is placed at y 25,
  // midway between the two. The max keeps the length from going negative if the hook is above its
  // start.
  const float length = std::max(0.0f, originY - hook.y);
  line->sizeDelta.y = length;
  line->transform().setLocalPosition({hook.x, hook.y + length / 2, 0});
}

void FishingWindowController::reelIn() {
  se("Cancel");
  show(floatObject, false);
  show(cursorObject, true);
  engine::Vector3 p = cursor->transform().localPosition();
  p.y = originY;
  cursor->transform().setLocalPosition(p);
  // Cleared before drawLine so that the line is hidden, and the next update is back to aiming.
  getting = false;
  drawLine();
}

void FishingWindowController::GetFish(int fishID) {
  // Only the first fish counts: end is set at once, while the report follows after kBiteSeconds.
  if (end || reported_) return;
  end = true;
  engine::Log::info("FishID " + std::to_string(fishID));
  se(hitSe);
  if (exclamation) exclamation->color = engine::Color::white();
  if (auto* game = Game::GameManager::GetInstance()) game->Vibrate(0.5f, 0.5f, 0);
  startRoutine(WaitEnd(fishID));
}

engine::Routine FishingWindowController::WaitEnd(int fishID) {
  co_await engine::WaitSeconds{kBiteSeconds};
  if (auto* map = Map::MapManager::GetInstance()) map->PlayerAnimation("Fished", 1);
  report(fishID);
}

void FishingWindowController::report(int value) {
  // Guards against a second result, and update stops on the same flag.
  if (reported_) return;
  reported_ = true;
  if (auto* manager = Message::MessageWindowManager::GetInstance()) {
    // One of a catch; a give-up wins nothing.
    manager->SetGetItemValue(value == kGiveUp ? 0 : 1);
    manager->SetReturnValue(value);
  } else {
    engine::Log::error(gameObject()->path() + ": FishingWindowController: no MessageWindowManager to report to");
  }
  world().destroy(gameObject());
}

// ---- one fish

void FishController::start() {
  if (fishID == FishingWindowController::kGiveUp)
    engine::Log::error(gameObject()->path() + ": FishController.fishID 21 is the give-up report; a catch of it would read as giving up");
  if (!fishingWindowController)
    engine::Log::error(gameObject()->path() + ": FishController.fishingWindowController is not set; this fish cannot bite");
  if (fishAnima) fishAnima->play(fishAnimationName, world().random().value());
}

void FishController::onTriggerEnter2D(engine::Collider2D& other) {
  FishingWindowController* window = fishingWindowController.get();
  // A touch counts only after the cast, so fish that meet the cursor while the player is still
  // aiming are ignored.
  if (other.tag() != "Goal" || !window || !window->getting) return;
  if (fishAnima) fishAnima->speed = 0;
  window->GetFish(fishID);
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::FishingWindowController, "MiniGame.FishingWindowController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::FishController, "MiniGame.FishController");
