/*
 * Runs the on-screen press buttons. A button's update() feeds its held flag from two routes, the
 * rectangle tracked by its PointerArea and the radius test around its image's centre, and both
 * write the same push. Other readers can ask down() and up() at any point in the frame, since up()
 * settles its answer once per frame count. The attack button adds a dialog lock, a label chosen
 * from the game's state, and a veil that fades in when the label is empty.
 */
#include "input/on_screen_buttons.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/ui/rect_transform.hpp"
#include "game/game_manager.hpp"
#include "input/accessors.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"

namespace InputMng {

const engine::Input* PressButton::input() const { return detail::input(world()); }

// mousePos changes only while a pointer is down. With nothing held it keeps the last place, so a
// release can still be tested against the spot where the pointer last was.
bool PressButton::MouseOn() {
  const engine::Input* in = input();
  if (!in) return false;
  if (in->touchCount() >= 2) {
    engine::Vector2 p = in->getTouch(in->touchCount() - 1).position;
    mousePos = {p.x, p.y, 0};
  } else if (in->getMouseButton(0)) {
    engine::Vector2 p = in->mousePosition();
    mousePos = {p.x, p.y, 0};
  }
  engine::Image* image = buttonImage.get();
  engine::Camera* camera = engine::Camera::main();
  if (!image || !camera) return false;
  fitCanvasOf(image->gameObject());
  engine::Vector3 centre = camera->worldToScreenPoint(image->transform().position());
  return engine::Vector3::distance(mousePos, centre) < kHitRadius;
}

bool PressButton::TouchDown() const {
  const engine::Input* in = input();
  if (!in) return false;
  if (in->touchCount() < 2) return in->getMouseButtonDown(0);
  return in->getTouch(in->touchCount() - 1).phase == engine::TouchPhase::Began;
}

bool PressButton::TouchUp() const {
  const engine::Input* in = input();
  if (!in) return false;
  if (in->touchCount() < 2) return in->getMouseButtonUp(0);
  engine::TouchPhase phase = in->getTouch(in->touchCount() - 1).phase;
  return phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Canceled;
}

bool PressButton::down() { return MouseOn() && TouchDown(); }

// The answer depends on push, which update() clears as soon as it sees true here. Without the
// stored value, a later caller in the same frame would find push already false and miss a slide
// off the button.
bool PressButton::up() {
  std::uint64_t now = world().time().frameCount;
  if (upFrame_ != now) {
    bool on = MouseOn();
    upValue_ = (on && TouchUp()) || (!on && push);
    upFrame_ = now;
  }
  return upValue_;
}

void PressButton::SpriteChange(bool on) {
  if (engine::Image* image = buttonImage.get()) image->sprite = on ? buttonOn : buttonOff;
}

void PressButton::update() {
  if (const engine::Input* in = input()) {
    // The button's own rectangle (or its image's) takes presses like any UI element.
    auto* rect = getComponent<engine::RectTransform>();
    if (!rect && buttonImage) rect = buttonImage->getComponent<engine::RectTransform>();
    // Polled even when presses are refused, so the area keeps following its finger and does not
    // take an old press for a new one later.
    PointerEdges e = area_.poll(*in, rect);
    if (acceptsPointer()) {
      // Press is applied before release: when one poll reports both, push ends false and the
      // button does not stick.
      if (e.pressed) setPush(true);
      if (e.released) setPush(false);
    }
  }
  if (MouseOn() && TouchDown()) push = true;
  if (up()) push = false;
}

// A hidden button cannot see its finger lift; it must not stay held.
void PressButton::onDisable() {
  push = false;
  area_.forget();
}

void SelectButtonController::SetButtonText(const std::string& text) {
  if (engine::Text* t = buttonText.get()) t->text = text;
}

// Answering false has a second effect: a button held when the dialog opens counts as slid off, so
// up() turns true and the base update drops push.
bool AttackButtonController::MouseOn() {
  if (detail::dialogOpen()) return false;
  return PressButton::MouseOn();
}

bool AttackButtonController::acceptsPointer() const { return !detail::dialogOpen(); }

void AttackButtonController::SetButtonText(const std::string& text) {
  if (engine::Text* t = buttonText.get()) t->text = text;
  masking = text.empty();
}

void AttackButtonController::SetButtonTextDefault(bool dash) {
  if (dash) {
    SetButtonText(MasterData::GetText("button49"));
    return;
  }
  // The label is emptied only if it is not empty already. With no text object SetButtonText still
  // runs, because it also sets masking.
  auto* game = Game::GameManager::GetInstance();
  if (game && game->waterValue > 0) {
    SetButtonText(MasterData::GetText("button51") + ":" + std::to_string(game->waterValue));
  } else if (engine::Text* t = buttonText.get(); !t || !t->text.empty()) {
    SetButtonText("");
  }
}

void AttackButtonController::update() {
  PressButton::update();
  if (!detail::messageOpen() && !detail::dialogOpen()) {
    float m = 0;
    if (auto* manager = InputManager::GetInstance()) {
      // Holding the right trigger or select leaves m at 0, so the dash label needs a pad length of
      // at least 0.5 with neither held.
      if (!manager->onRTrigger() && !manager->onSelectButton()) m = manager->ControllPad().length();
    }
    SetButtonTextDefault(m >= 0.5f);
  }
  if (engine::Image* veil = maskImage.get()) {
    // The veil covers a share k of the remaining distance each frame. At a deltaTime of 0.02, k is
    // 0.2 and alpha goes 0, 0.2, 0.36 toward 1; from 0.1 seconds up, k is 1 and it jumps straight
    // to the target.
    float k = std::clamp(10 * world().time().deltaTime, 0.0f, 1.0f);
    float alpha = masking ? 1.0f : 0.0f;
    auto toward = [k](float c, float target) { return std::clamp(c + (target - c) * k, 0.0f, 1.0f); };
    veil->color = {toward(veil->color.r, 1), toward(veil->color.g, 1), toward(veil->color.b, 1),
                   toward(veil->color.a, alpha)};
  }
}

// The sprite is chosen before the base update, so up() is settled from push before this frame's
// poll can change it, and the base then reuses that answer.
void ButtonSpriteChanger::update() {
  // With no manager to do it, the button shows its own press.
  if (down()) SpriteChange(true);
  else if (up()) SpriteChange(false);
  PressButton::update();
}

}  // namespace InputMng

PAWPARADE_REGISTER_COMPONENT(InputMng::SelectButtonController, "InputMng.SelectButtonController");
PAWPARADE_REGISTER_COMPONENT(InputMng::AttackButtonController, "InputMng.AttackButtonController");
PAWPARADE_REGISTER_COMPONENT(InputMng::ButtonSpriteChanger, "InputMng.ButtonSpriteChanger");
PAWPARADE_REGISTER_METHOD(InputMng::PressButton, "setPush", &InputMng::PressButton::setPush);
PAWPARADE_REGISTER_METHOD(InputMng::PressButton, "SpriteChange", &InputMng::PressButton::SpriteChange);
PAWPARADE_REGISTER_METHOD(InputMng::SelectButtonController, "SetButtonText",
                          &InputMng::SelectButtonController::SetButtonText);
PAWPARADE_REGISTER_METHOD(InputMng::AttackButtonController, "SetButtonText",
                          &InputMng::AttackButtonController::SetButtonText);
