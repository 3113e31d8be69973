/*
 * Runs the honeycomb's side of the fight. While update still has waspStart to spend, two timers
 * make wasps and homing bees; collisions go through onTriggerEnter2D to hit, which takes hp down
 * to 0 and then to -1, and Mend later restores it through GameReset. hp and waspStart are the
 * state everything shares: hp below 0 shuts off both spawning and further hits, and waspStart at 0
 * stops spawning alone. GameReset zeroes waspStart and onEnable calls GameReset, so SetWasp has to
 * come after both.
 */
#include "minigames/bee/honeycomb_controller.hpp"

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/ui/methods.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/bee/bee_fight.hpp"

namespace MiniGame {

void HoneycombController::GameReset() {
  hp = kHitPoints;
  // Zero here ends any fight under way. Both spawn timers at zero make the first update after
  // SetWasp send a wasp and a homing bee at once.
  waspStart = 0;
  waspCreateTimer = 0;
  homingBeeTimer = 0;
}

// Clears only the wasps in flight: waspStart is left alone, so new ones keep coming while it is
// above 0. Inactive children and the homing bees stay.
void HoneycombController::AllWaspDestroy() {
  engine::Transform* root = waspRoot.get();
  if (!root) return;
  // Destroying waits for the end of the frame, so the list stays as it is while we walk it.
  engine::GameObject* parent = root->gameObject();
  for (std::size_t i = 0; i < parent->childCount(); ++i)
    if (engine::GameObject* wasp = parent->child(i); wasp->activeSelf()) world().destroy(wasp);
}

engine::Vector3 HoneycombController::WaspTargetSearch() const {
  const engine::Vector3 player = Game::GameManager::GetInstance()->humanPos;
  // Starting from the far point makes it the distance to beat, so a wasp farther from the player
  // than that point is never chosen.
  engine::Vector3 best = kFarPoint;
  const engine::Transform* root = waspRoot.get();
  if (!root) return best;
  const engine::GameObject* parent = root->gameObject();
  for (std::size_t i = 0; i < parent->childCount(); ++i) {
    const engine::GameObject* wasp = parent->child(i);
    // A wasp cleared by AllWaspDestroy stays in the list until the frame ends, so it has to be
    // skipped here or a bee could be sent after it.
    if (!wasp->activeSelf() || wasp->destroyRequested()) continue;
    const engine::Vector3 p = wasp->transform().position();
    if (engine::Vector3::distance(p, player) < engine::Vector3::distance(best, player)) best = p;
  }
  return best;
}

void HoneycombController::awake() { KeepBeeFightLayerApart(world()); }

void HoneycombController::update() {
  if (waspStart <= 0) return;
  const float dt = world().time().deltaTime;
  // Counted down before the checks below, so the fight's time runs out even while the honeycomb is
  // broken or a reference is missing.
  waspStart -= dt;
  // A broken honeycomb sends nothing more: the fight is over until it is started again.
  if (hp < 0) return;
  if (!waspRoot || !homingBeeRoot || !waspObject || !homingBee) {
    if (!complained_)
      engine::Log::error(gameObject()->path() + ": HoneycombController needs waspRoot, homingBeeRoot, waspObject and "
                         "homingBee; no wasps come");
    complained_ = true;
    return;
  }
  // The wasp's turn comes before the homing bee's, so when both fall due in one frame the bee's
  // target search can already find the new wasp. A timer is refilled before its create call, so a
  // failed creation is tried again only after the next interval.
  if (waspCreateTimer > 0) {
    waspCreateTimer -= dt;
  } else {
    waspCreateTimer = 0.5f + 0.5f * world().random().value();
    createWasp();
  }
  if (homingBeeTimer > 0) {
    homingBeeTimer -= dt;
  } else {
    homingBeeTimer = kHomingBeeSeconds;
    createHomingBee();
  }
}

void HoneycombController::createWasp() {
  engine::Random& random = world().random();
  // The upper end of an integer range is left out: four entries give an index from 0 to 3, and the
  // spread below gives whole offsets from -128 to 127.
  const auto& spawn = waspCreatePosition[static_cast<std::size_t>(
      random.range(0, static_cast<int>(waspCreatePosition.size())))];
  if (!spawn) {
    engine::Log::error(gameObject()->path() + ": HoneycombController.waspCreatePosition has an empty entry");
    return;
  }
  const float dx = static_cast<float>(random.range(-kSpawnSpread, kSpawnSpread));
  const float dy = static_cast<float>(random.range(-kSpawnSpread, kSpawnSpread));
  // Made inactive so that its position and target are in place before it first runs. Launch comes
  // last because it needs the target.
  engine::GameObject* made = world().instantiateInactive(*waspObject, waspRoot->gameObject());
  auto* wasp = made->getComponent<WaspController>();
  if (!wasp) {
    engine::Log::error(gameObject()->path() + ": HoneycombController.waspObject has no MiniGame.WaspController");
    world().destroy(made);
    return;
  }
  made->transform().setPosition(spawn->position() + engine::Vector3{dx, dy, 0});
  wasp->targetTransform = &transform();
  made->setActive(true);
  wasp->Launch();
}

void HoneycombController::createHomingBee() {
  engine::GameObject* made = world().instantiateInactive(*homingBee, homingBeeRoot->gameObject());
  auto* bee = made->getComponent<HomingBeeController>();
  if (!bee) {
    engine::Log::error(gameObject()->path() + ": HoneycombController.homingBee has no MiniGame.HomingBeeController");
    world().destroy(made);
    return;
  }
  // The bee starts above the player, not at the honeycomb. It is handed a point, not a wasp, so
  // targetPos does not follow the wasp by itself; with no wasp about it is kFarPoint.
  made->transform().setPosition(Game::GameManager::GetInstance()->humanPos + engine::Vector3{0, kHomingBeeLift, 0});
  bee->targetPos = WaspTargetSearch();
  made->setActive(true);
}

void HoneycombController::onTriggerEnter2D(engine::Collider2D& other) {
  // Ignoring hits while broken also keeps a second Mend from starting during the wait.
  if (hp < 0 || other.tag() != "MinigameEnemy") return;
  // A wasp already stung to death is only falling.
  if (auto* wasp = other.gameObject()->getComponent<WaspController>(); wasp && wasp->isDead) return;
  hit();
}

void HoneycombController::hit() {
  if (HPDisplayCanvasController* display = HPDisplay.get()) {
    display->SetGaugeValue(static_cast<float>(hp), kHitPoints);
    display->SetHPText(-1);
  }
  if (bombParticle) bombParticle->play();
  auto* audio = Audio::AudioManager::GetInstance();
  // Ten hits take hp from 10 to 0 through the lower branch; the next one finds 0 and breaks the
  // honeycomb.
  if (hp <= 0) {
    if (audio) {
      audio->SePlay("CriticalDamage");
      audio->SePlay("Bomb");
    }
    // Has to be below 0, not 0: update, onTriggerEnter2D and Mend all recognise a broken honeycomb
    // by hp < 0.
    hp = -1;
    if (hukidashi) hukidashi->setActive(true);
    Message::MessageWindowManager::GetInstance()->SetReturnValue(2);
    startRoutine(Mend());
  } else {
    if (audio) {
      audio->SePlay("Damage");
      audio->SePlay("Bomb");
    }
    hp -= 1;
  }
}

engine::Routine HoneycombController::Mend() {
  co_await engine::WaitSeconds{kMendSeconds};
  if (hukidashi) hukidashi->setActive(false);
  // A fight started again within the 3 s has reset the honeycomb already; resetting now would
  // stop its wasps and hand the player a win for nothing.
  if (hp < 0) GameReset();
}

void HoneycombController::onEnable() {
  if (auto* sprite = HoneycombSprite.get()) {
    const auto* game = Game::GameManager::GetInstance();
    // The range check comes first, so an EndFlag outside the flag table, such as -1, counts as not
    // ended and leaves the honeycomb visible. Only the sprite is switched off; the component
    // itself goes on working.
    const bool ended = EndFlag >= 0 && EndFlag < Game::GameManager::kFlagCount &&
                       game->flagID[static_cast<std::size_t>(EndFlag)];
    sprite->setEnabled(!ended);
  }
  GameReset();
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::HoneycombController, "MiniGame.HoneycombController");
PAWPARADE_REGISTER_METHOD(MiniGame::HoneycombController, "GameReset", &MiniGame::HoneycombController::GameReset);
PAWPARADE_REGISTER_METHOD(MiniGame::HoneycombController, "SetWasp", &MiniGame::HoneycombController::SetWasp);
PAWPARADE_REGISTER_METHOD(MiniGame::HoneycombController, "AllWaspDestroy", &MiniGame::HoneycombController::AllWaspDestroy);
