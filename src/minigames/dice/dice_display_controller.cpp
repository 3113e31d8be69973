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
constexpr float kSubside = 0.5f;  // seconds of a still sum before it is shown
constexpr float kEnd = 1.5f;      // and before the throw is over
constexpr int kItemSixDice = 4;
constexpr float kStillSpin = 0.4f;  // radians per second, each axis summed over the dice
// A throw that has not settled this long after the release (a die knocked out of the bowl
// falls and turns for ever) ends with the faces it shows, rather than keeping the scene waiting.
constexpr float kGiveUp = 12.0f;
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

// From the enable, so the bowl's second runs with the window's own (its text panel).
void DiceDisplayController::onEnable() {
  if (rotated_) return;
  rotated_ = true;
  diceValue = 0;
  engine::Random& r = world().random();
  for (const auto& die : diceThrows) {
    if (!die) continue;
    // Each throw starts from a turn of its own: dice that all start face 1 up and are thrown at
    // once (the opponent's throw) would come down low far more often than the player's, which
    // spin first.
    die->gameObject()->transform().setRotation(engine::Quaternion::euler(r.value() * 360, r.value() * 360, r.value() * 360));
    die->readTopFace();
    diceValue += die->numberDisp;
  }
  startRoutine(BowlRotate());
}

engine::Routine DiceDisplayController::BowlRotate() {
  if (chawanAnima) chawanAnima->play("Rotate");
  co_await engine::WaitSeconds{1.0f};
  animationEnd = true;
}

// The dice move and read their faces themselves; the bowl waits for all three to land, then for
// them to lie still with an unchanged sum.
void DiceDisplayController::lateUpdate() {
  // The sum that ended the throw is the one shown and reported: a die that slid on after its
  // spin had died down must not turn it over in the second before the report.
  if (end) return;
  const float dt = world().time().deltaTime;
  int sum = 0;
  engine::Vector3 spin{};
  bool allLanded = true;
  for (int i = 0; i < kDice; ++i) {
    diceThrow* die = diceThrows[static_cast<std::size_t>(i)].get();
    faces[static_cast<std::size_t>(i)] = 0;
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
  if (thrown) thrownTime_ += dt;
  if (!end && thrown && thrownTime_ >= kGiveUp) {
    engine::Log::warning(gameObject()->path() + ": DiceDisplayController: the dice did not settle in " +
                         std::to_string(static_cast<int>(kGiveUp)) + " s; the throw ends with the faces shown");
    end = true;
    subside = true;
    if (numberSet) numberSet->gameObject()->setActive(true);
  }
  diceValue = sum;
  if (end) {
    if (numberSet) numberSet->CreateNum(static_cast<float>(diceValue));
    // The dice stay as they lie, as the sum does.
    for (auto& die : diceThrows)
      if (die && die->diceRigid) {
        die->diceRigid->setVelocity({});
        die->diceRigid->setAngularVelocity({});
        die->diceRigid->isKinematic = true;
      }
  }
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::DiceDisplayController, "MiniGame.DiceDisplayController");
