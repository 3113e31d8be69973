#include "minigames/dice/dice_throw.hpp"

#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider3d.hpp"
#include "input/input_manager.hpp"
#include "minigames/dice/dice_display_controller.hpp"

namespace MiniGame {
namespace {
constexpr float kSpinHeld = 50;   // times the own spin while select is held
constexpr float kSpinThrown = 100;
constexpr float kThrowForce = 10000;  // the most of each axis, applied over one step
}  // namespace

void diceThrow::AutoStartSet(bool autoValue) {
  autoStart = autoValue;
  if (maximumObj) maximumObj->setActive(autoValue);
}

void diceThrow::ChangeMaterial() { sixDice = true; }

int diceThrow::topFace(std::span<const engine::Vector3, 6> markers, std::span<const bool, 6> present) {
  int best = 0;
  float bestZ = INFINITY;
  for (int k = 0; k < 6; ++k) {
    if (!present[k] || !(markers[k].z <= bestZ)) continue;  // NaN never wins
    bestZ = markers[k].z;
    best = k + 1;
  }
  return best;
}

void diceThrow::readTopFace() {
  if (sixDice) {
    numberDisp = 6;
    return;
  }
  std::array<engine::Vector3, 6> at{};
  std::array<bool, 6> present{};
  for (int k = 0; k < 6; ++k) {
    if (!_diceSpots[k]) continue;
    at[k] = _diceSpots[k]->transform().position();
    present[k] = true;
  }
  int face = topFace(at, present);
  if (face == 0) return;  // reported in awake; keeps the last face
  numberDisp = face;
}

void diceThrow::awake() {
  const std::string& path = gameObject()->path();
  for (int k = 0; k < 6; ++k)
    if (!_diceSpots[k]) engine::Log::error(path + ": diceThrow._diceSpots[" + std::to_string(k) + "] is not set; face " + std::to_string(k + 1) + " can never be read");
  if (!diceRigid) engine::Log::error(path + ": diceThrow.diceRigid is not set; the die cannot move");
  if (!diceDisplay) engine::Log::error(path + ": diceThrow.diceDisplay is not set; the die is never thrown");
  if (!maximumObj) engine::Log::error(path + ": diceThrow.maximumObj is not set; an automatic throw shows no badge");
  if (!shineParticle) engine::Log::error(path + ": diceThrow.shineParticle is not set; the die lands without a shine");
  engine::Random& r = world().random();
  diceRotate = {r.value() * 2, r.value() * 2, r.value() * 2};
  if (diceRigid) {
    diceRigid->setUseGravity(false);
    diceRigid->setAngularVelocity(diceRotate);
  }
  readTopFace();
}

void diceThrow::update() {
  if (!diceRigid || !diceDisplay || !diceDisplay->animationEnd) return;
  moving = diceRigid->angularVelocity();
  if (!isThrow) {
    auto* input = InputMng::InputManager::GetInstance();
    // Without its badge an automatic die still goes at once rather than waiting for the player.
    const bool automatic = maximumObj ? maximumObj->activeSelf() : autoStart;
    if ((input && input->onSelectButtonUp()) || automatic)
      throwDie();
    else
      diceRigid->setAngularVelocity(diceRotate * (input && input->onSelectButton() ? kSpinHeld : 1.0f));
  }
  readTopFace();
}

void diceThrow::throwDie() {
  isThrow = true;
  diceRigid->setAngularVelocity(diceRotate * kSpinThrown);
  diceRigid->setUseGravity(true);
  engine::Random& r = world().random();
  diceRigid->addForce({r.value() * kThrowForce, r.value() * kThrowForce, r.value() * kThrowForce});
}

// Only once thrown: floating dice that brush each other while they spin have not landed.
void diceThrow::onCollisionEnter3D(engine::Collision3D& collision) {
  if (isShine || !isThrow) return;
  isShine = true;
  if (!shineParticle) return;
  // The glint sits where the die struck, seen from above; its effect is not the die's child, so it
  // stays there while the die tumbles on.
  engine::Vector3 at = gameObject()->transform().position();
  if (collision.contactCount > 0) {
    engine::Vector3 sum{};
    for (const engine::ContactPoint3D& c : collision.contacts()) sum += c.point;
    at = sum * (1.0f / static_cast<float>(collision.contactCount));
  }
  engine::Transform& t = shineParticle->gameObject()->transform();
  t.setPosition({at.x, at.y, t.position().z});
  shineParticle->play();
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::diceThrow, "MiniGame.diceThrow");
