/*
 * Drives the virtual pad's arrows, the touch panel and the key label. The pad root and the panel
 * share one update order: pollPointer() raises the flags, the owner reacts to them, and
 * clearEdges() lowers down and up last. The direction itself comes from the InputManager, not from
 * the touched rectangle.
 */
#include "input/virtual_pad.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/ui/rect_transform.hpp"
#include "input/accessors.hpp"
#include "input/input_manager.hpp"

namespace InputMng {

void ArrowKeyController::SpriteSet(bool spriteType) {
  if (spriteType == changeSprite) return;
  changeSprite = spriteType;
  if (engine::Image* image = arrowKeyImage.get()) image->sprite = spriteType ? arrowOn : arrowOff;
}

void TouchArea::pollPointer() {
  const engine::Input* in = detail::input(world());
  if (!in) return;
  PointerEdges e = area_.poll(*in, getComponent<engine::RectTransform>());
  if (e.pressed) {
    // When press and release arrive in one poll, touch ends false but both edges stay raised, so a
    // quick tap is still noticed.
    touch = true;
    down = true;
  }
  if (e.released) {
    touch = false;
    up = true;
  }
}

// An edge survives this call while the mouse button reports the same edge, so components updated
// later in the frame can still read it.
void TouchArea::clearEdges() {
  const engine::Input* in = detail::input(world());
  if (!in || !in->getMouseButtonDown(0)) down = false;
  if (!in || !in->getMouseButtonUp(0)) up = false;
}

// Hidden while held (a dialog opened), the area never sees the finger lift.
void TouchArea::onDisable() {
  touch = down = up = false;
  area_.forget();
}

void ArrowKeyRootController::update() {
  pollPointer();
  // Testing up as well gives one more pass after the finger lifts, which lets the arrows follow
  // the pad's new output. A key of (0.7, 0.05) lights only the right arrow; a diagonal lights two.
  if (touch || up || down) {
    if (auto* manager = InputManager::GetInstance()) key = manager->ControllPad();
    if (auto* a = arrowKeyL.get()) a->SpriteSet(key.x <= -0.1f);
    if (auto* a = arrowKeyR.get()) a->SpriteSet(key.x >= 0.1f);
    if (auto* a = arrowKeyU.get()) a->SpriteSet(key.y >= 0.1f);
    if (auto* a = arrowKeyD.get()) a->SpriteSet(key.y <= -0.1f);
  }
  clearEdges();
}

void GamePanelController::update() {
  pollPointer();
  clearEdges();
}

void KeyTextController::start() {
  if (engine::Text* t = keyText.get()) t->text = Key_PC;
}

}  // namespace InputMng

PAWPARADE_REGISTER_COMPONENT(InputMng::ArrowKeyController, "InputMng.ArrowKeyController");
PAWPARADE_REGISTER_COMPONENT(InputMng::ArrowKeyRootController, "InputMng.ArrowKeyRootController");
PAWPARADE_REGISTER_COMPONENT(InputMng::GamePanelController, "InputMng.GamePanelController");
PAWPARADE_REGISTER_COMPONENT(InputMng::KeyTextController, "InputMng.KeyTextController");
