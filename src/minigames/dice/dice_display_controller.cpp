#include "minigames/dice/dice_display_controller.hpp"

#include <algorithm>
#include <cmath>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "minigames/dice/dice_throw.hpp"

namespace MiniGame {
namespace {
// Sixty steps of 1/60 s add up to a little under 1 in float: times are compared with this much
// slack, so a second lasts sixty frames and not sixty-one.
constexpr float kSlack = 1e-4f;
constexpr float kSubside = 0.5f;   // seconds of a still sum before it is shown
constexpr float kEnd = 1.5f;       // and before the throw is over
constexpr float kSpinHeld = 0.04f;  // seconds a face shows while select is held
constexpr float kSpinIdle = 0.15f;
constexpr int kSpinStep[DiceDisplayController::kDice] = {1, 5, 2};  // the dice do not spin in step
constexpr int kItemSixDice = 4;
constexpr float kStillSpin = 0.4f;  // radians per second, each axis summed over the dice

int nextFace(int face, int step) { return (face - 1 + step) % 6 + 1; }
}  // namespace

void DiceDisplayController::AutoStartSet(bool autoValue) {
  autoStart = autoValue;
  auto* game = Game::GameManager::GetInstance();
  sixDice = !autoValue && game && game->itemID[kItemSixDice] > 0;
  for (auto& die : diceThrows) {
    if (!die) continue;
    die->AutoStartSet(autoValue);
    if (sixDice) die->ChangeMaterial();
  }
}

bool DiceDisplayController::physical() const {
  return std::any_of(diceThrows.begin(), diceThrows.end(), [](const auto& d) { return bool(d); });
}

// From the enable, so the bowl's second runs with the window's own (its text panel).
void DiceDisplayController::onEnable() {
  if (rotated_) return;
  rotated_ = true;
  if (physical()) {
    diceValue = 0;
    for (const auto& die : diceThrows)
      if (die) diceValue += die->numberDisp;
  } else {
    draw();
  }
  startRoutine(BowlRotate());
}

engine::Routine DiceDisplayController::BowlRotate() {
  if (chawanAnima) chawanAnima->play("Rotate");
  co_await engine::WaitSeconds{1.0f};
  animationEnd = true;
}

void DiceDisplayController::update() {
  const float dt = world().time().deltaTime;
  if (physical()) return;  // in lateUpdate, once the dice have read their faces
  if (animationEnd && !thrown) {
    auto* input = InputMng::InputManager::GetInstance();
    spinTime_ += dt;
    if (spinTime_ + kSlack >= (input && input->onSelectButton() ? kSpinHeld : kSpinIdle)) {
      spinTime_ = 0;
      for (int i = 0; i < kDice; ++i) faces[i] = nextFace(faces[i], kSpinStep[i]);
    }
    if (autoStart || (input && input->onSelectButtonUp())) throwDice();
  } else if (thrown && !diceThrowStart) {
    if (tumble(dt)) {
      diceThrowStart = true;
      if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay(chinchiroClip.get(), 1, 0);
    }
  }
  if (diceThrowStart) stillness(dt);
  draw();
}

void DiceDisplayController::throwDice() {
  thrown = true;
  for (int i = 0; i < kDice; ++i) {
    rollLength_[i] = 0.6f + 0.3f * world().random().value();
    rollTime[i] = rollLength_[i];
    flipTime_[i] = 0;
  }
}

bool DiceDisplayController::tumble(float dt) {
  bool landed = true;
  for (int i = 0; i < kDice; ++i) {
    if (rollTime[i] <= 0) continue;
    rollTime[i] -= dt;
    if (rollTime[i] <= kSlack) {
      rollTime[i] = 0;
      faces[i] = sixDice ? 6 : world().random().range(1, 7);
      continue;
    }
    landed = false;
    // The faces turn over more slowly as the die runs out of speed.
    flipTime_[i] -= dt;
    if (flipTime_[i] <= kSlack) {
      flipTime_[i] = 0.04f + 0.16f * (1 - rollTime[i] / rollLength_[i]);
      faces[i] = nextFace(faces[i], kSpinStep[i] + 1);
    }
  }
  return landed;
}

void DiceDisplayController::stillness(float dt) {
  int sum = faces[0] + faces[1] + faces[2];
  if (sum != stillSum_) {
    stillSum_ = sum;
    subsideTime = 0;
    return;
  }
  subsideTime = std::min(kEnd, subsideTime + dt);
  if (!subside && subsideTime > kSubside + kSlack) {
    subside = true;
    if (numberSet) {
      numberSet->gameObject()->setActive(true);
      numberSet->CreateNum(static_cast<float>(sum));
    }
  }
  if (subside && subsideTime >= kEnd - kSlack) end = true;
}

void DiceDisplayController::lateUpdate() {
  if (physical()) updatePhysical(world().time().deltaTime);
}

// The dice move and read their faces themselves; the bowl waits for all three to land, then for
// them to lie still with an unchanged sum.
void DiceDisplayController::updatePhysical(float dt) {
  int sum = 0;
  engine::Vector3 spin{};
  bool allLanded = true;
  for (int i = 0; i < kDice; ++i) {
    diceThrow* die = diceThrows[static_cast<std::size_t>(i)].get();
    if (!die) {
      // Counted without it rather than waiting for ever for a die that is not there.
      if (!missingReported_) engine::Log::error(gameObject()->path() + ": DiceDisplayController.diceThrows[" + std::to_string(i) + "] is not set; the throw counts without it");
      continue;
    }
    if (!die->canThrow()) continue;  // logged by the die; it would never land
    faces[static_cast<std::size_t>(i)] = die->numberDisp;
    thrown = thrown || die->isThrow;
    allLanded = allLanded && die->isShine;
    spin += die->moving;
    sum += die->numberDisp;
  }
  missingReported_ = true;
  if (!diceThrowStart && allLanded) {
    diceThrowStart = true;
    if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay(chinchiroClip.get(), 1, 0);
  }
  if (diceThrowStart) {
    // Signed sums: two dice spinning against each other at the same rate count as still.
    const bool still = std::fabs(spin.x) < kStillSpin && std::fabs(spin.y) < kStillSpin &&
                       std::fabs(spin.z) < kStillSpin && sum == diceValue;
    subsideTime = still ? std::min(kEnd, subsideTime + dt) : 0;
    if (subsideTime >= kEnd - kSlack) end = true;
    if (!subside && subsideTime > kSubside + kSlack) {
      subside = true;
      if (numberSet) numberSet->gameObject()->setActive(true);
    }
    if (subside && numberSet) numberSet->CreateNum(static_cast<float>(diceValue));
  }
  diceValue = sum;
}

void DiceDisplayController::draw() {
  diceValue = faces[0] + faces[1] + faces[2];
  for (int i = 0; i < kDice; ++i) {
    if (!dice[i]) continue;
    const auto& face = diceFaces[static_cast<std::size_t>(std::clamp(faces[i], 1, 6) - 1)];
    if (face) dice[i]->sprite = face;
  }
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::DiceDisplayController, "MiniGame.DiceDisplayController");
