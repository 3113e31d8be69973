#include "minigames/jewel/jewel_windows.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/ui/rect_transform.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "message/message_window_manager.hpp"

namespace MiniGame {
namespace {
void se(const char* name) {
  if (auto* a = Audio::AudioManager::GetInstance()) a->SePlay(name);
}
InputMng::InputManager* controller() { return InputMng::InputManager::GetInstance(); }

// Both windows report once and go.
void reportAndGo(engine::Component& window, int value) {
  if (auto* manager = Message::MessageWindowManager::GetInstance()) manager->SetReturnValue(value);
  else engine::Log::error(window.gameObject()->path() + ": no MessageWindowManager to report to");
  window.world().destroy(window.gameObject());
}
}  // namespace

float signedAngle(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

// ---- one jewel

void JewelObjectRotationController::awake() {
  if (!gem) gem = getComponent<engine::MeshImage>();
  if (!gem) engine::Log::error(gameObject()->path() + ": JewelObjectRotationController.gem is not set; the jewel is not drawn");
  prepare();
}

void JewelObjectRotationController::prepare() {
  if (posed_) return;
  posed_ = true;
  setAngles(startAngles);
}

engine::Vector3 JewelObjectRotationController::angles() const {
  const engine::Vector3 e = pose_.eulerAngles();
  return {signedAngle(e.x), signedAngle(e.y), signedAngle(e.z)};
}

void JewelObjectRotationController::setPose(const engine::Quaternion& q) {
  posed_ = true;
  pose_ = q.normalized();
  show();
}

void JewelObjectRotationController::show() {
  if (gem) gem->rotation = pose_.eulerAngles();
}

void JewelObjectRotationController::turn(float aboutX, float aboutY) {
  // About the world's axes: the step goes in front of the pose.
  setPose(engine::Quaternion::euler({aboutX, aboutY, 0}) * pose_);
}

void JewelObjectRotationController::update() {
  const engine::Input* in = world().service<engine::Input>();
  // A drag on the jewel itself turns it, a pixel at a time, whoever holds the stick.
  engine::Vector2 dragged{};
  if (in) {
    const engine::RectTransform* area = gem ? gem->getComponent<engine::RectTransform>() : nullptr;
    const InputMng::PointerEdges edges = drag_.poll(*in, area);
    const engine::Vector2 p = in->mousePosition();
    if (edges.pressed) lastPointer_ = p;
    if (drag_.held() && !edges.pressed) dragged = {p.x - lastPointer_.x, p.y - lastPointer_.y};
    if (drag_.held()) lastPointer_ = p;
  }
  if (!rotate) return;
  const InputMng::InputManager* input = controller();
  const engine::Vector2 stick = input ? input->ControllPad() : engine::Vector2{};
  if ((std::fabs(stick.x) > kStickDead || dragged.x != 0) && moveVelecity > 0) moveVelecity = 0;
  turn(stick.y * kStickDegrees + dragged.y * kDragDegrees,
       moveVelecity + stick.x * kStickDegrees + dragged.x * kDragDegrees);
}

// ---- the viewer

void JewelWindowController::SetObject(int ID) {
  if (jewelObject.empty()) {
    engine::Log::error(gameObject()->path() + ": JewelWindowController.jewelObject is empty; nothing to show");
    return;
  }
  const int shown = std::clamp(ID, 0, static_cast<int>(jewelObject.size()) - 1);
  if (shown != ID) engine::Log::warning(gameObject()->path() + ": jewel " + std::to_string(ID) + " is not there; jewel " +
                                        std::to_string(shown) + " is shown");
  for (std::size_t i = 0; i < jewelObject.size(); ++i)
    if (jewelObject[i]) jewelObject[i]->gameObject()->setActive(static_cast<int>(i) == shown);
}

void JewelWindowController::update() {
  if (reported_) return;
  InputMng::InputManager* input = controller();
  if (input && input->onAttackButtonDown()) {
    reported_ = true;
    reportAndGo(*this, kLeave);
  }
}

// ---- the lock

bool JewelPanelWindowController::upright(engine::Vector3 a) {
  return std::fabs(a.x) < kUpright && std::fabs(a.y) < kUpright && std::fabs(a.z) < kUpright;
}

void JewelPanelWindowController::awake() {
  const Game::GameManager* game = Game::GameManager::GetInstance();
  for (std::size_t i = 0; i < jewelObj.size(); ++i) {
    if (!jewelObj[i]) {
      // A jewel that is not there can never lock: the lock cannot open, but it can be left.
      engine::Log::error(gameObject()->path() + ": JewelPanelWindowController.jewelObj[" + std::to_string(i) +
                         "] is not set; the lock cannot open");
      continue;
    }
    const int item = kJewelItems[i];
    const bool owned = game && game->itemID[static_cast<std::size_t>(item)] > 0;
    // A hidden jewel never wakes, but the lock still reads its pose.
    jewelObj[i]->prepare();
    jewelObj[i]->gameObject()->setActive(owned);
  }
}

void JewelPanelWindowController::update() {
  if (reported_) return;
  const float dt = world().time().deltaTime;
  const float ease = std::min(1.0f, 2 * dt);
  for (std::size_t i = 0; i < jewelObj.size(); ++i) {
    JewelObjectRotationController* j = jewelObj[i].get();
    if (!j) continue;
    const engine::Vector3 a = j->angles();
    if (!upright(a)) continue;
    if (j->rotate) {
      se("Pingpong");
      j->SetRotate(false);
      engine::Log::info(gameObject()->name() + " jewel " + std::to_string(i) + " set");
      if (setParticle[i]) setParticle[i]->play();
    }
    j->setAngles(a - a * ease);
  }
  if (opened) return;
  const bool all = std::all_of(jewelObj.begin(), jewelObj.end(), [](const auto& j) { return j && !j->rotate; });
  if (all) {
    opened = true;
    startRoutine(OpenWait());
    return;
  }
  InputMng::InputManager* input = controller();
  if (input && input->onAttackButtonDown()) {
    se("Cancel");
    report(kGiveUp);
  }
}

engine::Routine JewelPanelWindowController::OpenWait() {
  co_await engine::WaitSeconds{kOpenSeconds};
  report(kOpened);
}

void JewelPanelWindowController::report(int value) {
  if (reported_) return;
  reported_ = true;
  reportAndGo(*this, value);
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::JewelObjectRotationController, "MiniGame.JewelObjectRotationController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::JewelWindowController, "MiniGame.JewelWindowController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::JewelPanelWindowController, "MiniGame.JewelPanelWindowController");
