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
    if ((input && input->onSelectButtonUp()) || (maximumObj && maximumObj->activeSelf()))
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
void diceThrow::onCollisionEnter3D(engine::Collision3D&) {
  if (isShine || !isThrow) return;
  isShine = true;
  if (shineParticle) shineParticle->play();
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::diceThrow, "MiniGame.diceThrow");
