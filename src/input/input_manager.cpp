/*
 * Answers the game's questions about input by joining the on-screen pad and buttons with the
 * player's bound actions, and decides when those controls are visible. Each frame update applies
 * the player's placements, shows the pad around touches and hides controls under a dialog or
 * message; after that it handles pinching, button sprites and the option and log actions. While
 * the player arranges the controls, just the placements are applied.
 */
#include "input/input_manager.hpp"

#include "engine/input/player_bindings.hpp"

#include <algorithm>
#include <cmath>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "game/game_manager.hpp"
#include "input/accessors.hpp"
#include "input/on_screen_buttons.hpp"
#include "input/virtual_pad.hpp"

namespace InputMng {

const engine::Input* InputManager::input() const { return detail::input(world()); }

// A missing input service gives a default ActionState, so the button queries below need no check
// of their own.
engine::ActionState InputManager::action(const engine::ActionRef& ref, std::string_view name) const {
  const engine::Input* in = input();
  return in ? ref.read(*in, name) : engine::ActionState{};
}

bool InputManager::padHeld() const {
  const ArrowKeyRootController* pad = arrowKeyRoot.get();
  return pad && pad->touch;
}

// Gives a direction at most 1 long. While the mouse button is down and no dialog is open it comes
// from the on-screen pad, otherwise from the bound move action.
engine::Vector2 InputManager::ControllPad() const {
  const engine::Input* in = input();
  if (!in) return {};
  bool dialog = detail::dialogOpen();
  if (!in->getMouseButton(0) || dialog) {
    engine::Vector2 v = moveRef_.read(*in, _moveAction).value;
    float length = v.length();
    // Below 0.25 the input counts as at rest. Above 1 it is scaled back, so (1, 1) becomes about
    // (0.71, 0.71) and a diagonal is no stronger.
    if (length < 0.25f) return {};
    if (length > 1) return {v.x / length, v.y / length};
    return v;
  }
  engine::Vector2 p = in->mousePosition();
  int touches = in->touchCount();
  // The right half belongs to the buttons.
  if (touches < 2 && p.x > in->screenSize().x * 0.5f) return {};
  if (!padHeld()) return {};
  // With several fingers the first touch steers, and the half-screen test above is not made.
  if (touches >= 2) p = in->getTouch(0).position;
  const ArrowKeyRootController* pad = arrowKeyRoot.get();
  engine::Camera* camera = cameraFor(pad->gameObject());  // fits the canvas: read the position after
  engine::Vector3 c = toScreen(camera, pad->transform().position());
  double dx = static_cast<double>(p.x) - c.x, dy = static_cast<double>(p.y) - c.y;
  double r = std::sqrt(dx * dx + dy * dy);
  // Past padRadius only the direction counts; inside it the strength grows with the distance. With
  // a padRadius of 100, (120, 160) is 200 away and gives (0.6, 0.8), while (30, 40) is 50 away and
  // gives (0.3, 0.4), provided padMinRadius is below 50.
  if (r > padRadius) return {static_cast<float>(dx / r), static_cast<float>(dy / r)};
  if (r > padMinRadius) return {static_cast<float>(dx / padRadius), static_cast<float>(dy / padRadius)};
  return {};
}

bool InputManager::onSelectButtonDown() const {
  auto* b = selectButton.get();
  return (b && b->down()) || action(checkRef_, _checkAction).pressedThisFrame;
}
bool InputManager::onSelectButtonUp() const {
  auto* b = selectButton.get();
  return (b && b->up()) || action(checkRef_, _checkAction).releasedThisFrame;
}
bool InputManager::onSelectButton() const {
  auto* b = selectButton.get();
  return (b && b->push) || action(checkRef_, _checkAction).held;
}
bool InputManager::onAttackButtonDown() const {
  auto* b = attackButton.get();
  return (b && b->down()) || action(runRef_, _runAction).pressedThisFrame;
}
bool InputManager::onAttackButtonUp() const {
  auto* b = attackButton.get();
  return (b && b->up()) || action(runRef_, _runAction).releasedThisFrame;
}
bool InputManager::onAttackButton() const {
  auto* b = attackButton.get();
  return (b && b->push) || action(runRef_, _runAction).held;
}
// The on-screen option button is not asked here: it calls OnClickOption through the listener set
// in start.
bool InputManager::onOptionButtonDown() const { return action(optionRef_, "Option").pressedThisFrame; }
bool InputManager::onOptionButtonUp() const { return action(optionRef_, "Option").releasedThisFrame; }
bool InputManager::onXButtonDown() const { return action(statusRef_, "Status").pressedThisFrame; }
bool InputManager::onXButtonUp() const { return action(statusRef_, "Status").releasedThisFrame; }
bool InputManager::onLTrigger() const { return action(lTriggerRef_, "LTrigger").held; }
bool InputManager::onLTriggerDown() const { return action(lTriggerRef_, "LTrigger").pressedThisFrame; }
bool InputManager::onLTriggerUp() const { return action(lTriggerRef_, "LTrigger").releasedThisFrame; }
bool InputManager::onRTrigger() const { return action(rTriggerRef_, "RTrigger").held; }
bool InputManager::onRTriggerDown() const { return action(rTriggerRef_, "RTrigger").pressedThisFrame; }
bool InputManager::onRTriggerUp() const { return action(rTriggerRef_, "RTrigger").releasedThisFrame; }

void InputManager::SetSelectButtonText(const std::string& text) {
  if (auto* b = selectButton.get()) b->SetButtonText(text);
  selectButtonTextOn = !text.empty();
}

void InputManager::SetAttackButtonText(const std::string& text) {
  if (auto* b = attackButton.get()) b->SetButtonText(text);
  attackButtonTextOn = !text.empty();
}

void InputManager::setPadRootActive(bool active) {
  if (auto* pad = arrowKeyRoot.get()) pad->gameObject()->setActive(active);
}

// The value is the new active state, so true shows the controls and false hides them. The option
// and log buttons are not touched.
void InputManager::HideButton(bool value) {
  setPadRootActive(value);
  if (auto* b = selectButton.get()) b->gameObject()->setActive(value);
  if (auto* b = attackButton.get()) b->gameObject()->setActive(value);
}

void InputManager::setButtonsActive(bool active) {
  if (auto* b = selectButton.get()) b->gameObject()->setActive(active);
  if (auto* b = attackButton.get()) b->gameObject()->setActive(active);
  if (auto* b = optionButton.get()) b->gameObject()->setActive(active);
  if (auto* b = logButton.get()) b->gameObject()->setActive(active);
}

// Fingers that steer or hold a button must not zoom as well.
bool InputManager::CanPinch() const {
  return ControllPad().length() == 0 && !padHeld() && !onAttackButton() && !onSelectButton();
}

bool InputManager::dialogMayOpen() const {
  if (detail::dialogOpen() || detail::messageOpen()) return false;
  // The check also plays the opening sound, so call it only when a dialog is to be opened next.
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay(DialogOpenSound.get(), 1, 0);
  return true;
}

void InputManager::OnClickOption() {
  if (!dialogMayOpen()) return;
  if (auto* d = Dialog::DialogManager::GetInstance()) d->optionDialogSet(false);
}

void InputManager::OnClickLog() {
  if (!dialogMayOpen()) return;
  if (auto* d = Dialog::DialogManager::GetInstance()) d->backLogDialogSet();
}

// start and update test this flag, so a duplicate does none of their work.
void InputManager::awake() { duplicate_ = !DuplicateCheck(); }

void InputManager::start() {
  if (duplicate_) return;
  SetSelectButtonText("");
  SetAttackButtonText("");
  if (auto* pad = arrowKeyRoot.get(); pad && pad->gameObject()->activeSelf()) setPadRootActive(false);
  // Code-side listeners: the scene data's own click calls stay as they are.
  if (auto* b = optionButton.get()) b->onClick.addListener([this] { OnClickOption(); });
  if (auto* b = logButton.get()) b->onClick.addListener([this] { OnClickLog(); });
}

void InputManager::pinchZoom() {
  const engine::Input* in = input();
  // The caller must have made sure of an input service and two touches.
  engine::Touch a = in->getTouch(0), b = in->getTouch(1);
  float distance = engine::Vector2::distance(a.position, b.position);
  // The base distance stays fixed until a finger begins anew, so the step is added again each
  // frame: going from 300 down to 200 gives 0.1 per frame, and holding still there keeps raising
  // zoomValue up to 1.
  if (a.phase == engine::TouchPhase::Began || b.phase == engine::TouchPhase::Began) baseDistance = distance;
  float step = std::clamp((baseDistance - distance) / 1000.0f, -1.0f, 1.0f);
  zoomValue = std::clamp(zoomValue + step, 0.0f, 1.0f);
  if (auto* game = Game::GameManager::GetInstance()) game->cameraZoom = zoomValue;
}

// Each name must also be known to OnScreenControl, and is the key under which the player's
// placement is looked up.
const std::vector<std::string>& OnScreenControlNames() {
  static const std::vector<std::string> names = {"Pad", "Select", "Attack"};
  return names;
}

engine::Transform* InputManager::OnScreenControl(const std::string& name) const {
  engine::Component* c = name == "Pad"      ? static_cast<engine::Component*>(arrowKeyRoot.get())
                         : name == "Select" ? static_cast<engine::Component*>(selectButton.get())
                         : name == "Attack" ? static_cast<engine::Component*>(attackButton.get())
                                            : nullptr;
  return c ? &c->transform() : nullptr;
}

void InputManager::applyPlacements() {
  const auto* player = world().service<engine::PlayerBindings>();
  if (!player || player->placementsVersion() == placementsVersion_) return;
  placementsVersion_ = player->placementsVersion();
  // Recorded once, before the first move. Later placements are measured from these values and do
  // not add up: a base x of 100 with offset 20 and then 30 ends at 130, not 150.
  if (placed_.empty())
    for (const std::string& name : OnScreenControlNames())
      if (engine::Transform* t = OnScreenControl(name)) placed_.push_back({name, {t, t->localPosition(), t->localScale()}});
  for (auto& [name, p] : placed_) {
    const engine::ControlPlacement at = player->placement(name);
    p.transform->setLocalPosition({p.position.x + at.offset.x, p.position.y + at.offset.y, p.position.z});
    p.transform->setLocalScale({p.scale.x * at.scale, p.scale.y * at.scale, p.scale.z});
  }
}

// While arranging, the controls stay visible even under a dialog, and update does not hide them.
// Switching it off puts back the state that the dialog and touchTime call for.
void InputManager::SetArranging(bool on) {
  arranging_ = on;
  const bool dialog = detail::dialogOpen();
  setPadRootActive(on || (!dialog && touchTime > 0));
  setButtonsActive(on || !dialog);
}

void InputManager::update() {
  if (duplicate_) return;
  // Comes before the arranging test, so that a changed placement shows while the player is still
  // arranging.
  applyPlacements();
  if (arranging_) return;
  if (managerCanvas && !managerCanvas->worldCamera) {
    if (engine::Camera* main = engine::Camera::main()) {
      managerCanvas->worldCamera = main;
      engine::Log::warning("MainCameraを自動的にアタッチしました " + gameObject()->name());
    }
  }

  const engine::Input* in = input();
  bool dialog = detail::dialogOpen();
  bool message = detail::messageOpen();
  ArrowKeyRootController* pad = arrowKeyRoot.get();
  bool held = in && in->getMouseButton(0);

  // Unless the buttons are off, a press sets touchTime to 5. It runs down only after release, so
  // the pad stays for about five seconds after the last touch.
  if (!held) {
    if (touchTime > 0) touchTime = std::max(0.0f, touchTime - world().time().deltaTime);
    if (touchTime <= 0 && pad && pad->gameObject()->activeSelf()) setPadRootActive(false);
  } else if (!detail::buttonsOff()) {
    touchTime = 5;
    if (pad && !pad->gameObject()->activeSelf() && !dialog) setPadRootActive(true);
  }

  // hideButton remembers that a dialog has hidden the controls, so this block switches them only
  // when a dialog opens or closes.
  if (hideButton && !dialog) {
    hideButton = false;
    if (touchTime > 0) setPadRootActive(true);
    setButtonsActive(true);
  } else if (!hideButton && dialog) {
    hideButton = true;
    setPadRootActive(false);
    setButtonsActive(false);
  }

  if (hideMenuButton && !message) {
    hideMenuButton = false;
    if (touchTime > 0) setPadRootActive(true);
    setButtonsActive(true);
  } else if (!hideMenuButton && message) {
    // A message hides just the option and log buttons; this branch leaves select, attack and the
    // pad as they are.
    hideMenuButton = true;
    if (auto* b = optionButton.get()) b->gameObject()->setActive(false);
    if (auto* b = logButton.get()) b->gameObject()->setActive(false);
  }

  if (in && in->touchCount() > 1 && CanPinch() && !dialog && !message) pinchZoom();

  if (auto* b = selectButton.get()) {
    if (onSelectButtonDown()) b->SpriteChange(true);
    else if (onSelectButtonUp()) b->SpriteChange(false);
  }
  if (auto* b = attackButton.get()) {
    if (onAttackButtonDown()) b->SpriteChange(true);
    else if (onAttackButtonUp()) b->SpriteChange(false);
  }

  // The bound actions go through the same handlers as the clicks, with the same check for an open
  // dialog or message.
  if (onOptionButtonDown()) OnClickOption();
  if (onXButtonDown()) OnClickLog();
}

}  // namespace InputMng

PAWPARADE_REGISTER_COMPONENT(InputMng::InputManager, "InputMng.InputManager");
// The quoted name is plain text, separate from the C++ name: renaming the method does not change
// it.
PAWPARADE_REGISTER_METHOD(InputMng::InputManager, "OnClickOption", &InputMng::InputManager::OnClickOption);
PAWPARADE_REGISTER_METHOD(InputMng::InputManager, "OnClickLog", &InputMng::InputManager::OnClickLog);
PAWPARADE_REGISTER_METHOD(InputMng::InputManager, "HideButton", &InputMng::InputManager::HideButton);
PAWPARADE_REGISTER_METHOD(InputMng::InputManager, "SetSelectButtonText", &InputMng::InputManager::SetSelectButtonText);
PAWPARADE_REGISTER_METHOD(InputMng::InputManager, "SetAttackButtonText", &InputMng::InputManager::SetAttackButtonText);
