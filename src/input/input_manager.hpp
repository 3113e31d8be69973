#pragma once
// The scene singleton through which the game reads the player's input: the named actions merged
// with the on-screen controls (virtual pad, select and attack buttons) drawn on its own canvas,
// the pinch zoom, and the visibility and labels of the on-screen controls.

#include <string>
#include <utility>
#include <vector>

#include "engine/input/input.hpp"

#include "engine/audio/audio_clip.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/canvas.hpp"
#include "game/scene_singleton.hpp"

namespace InputMng {

class ArrowKeyRootController;
class SelectButtonController;
class AttackButtonController;

// The names of the on-screen controls a player may move and size (bindings.json, "onScreen").
[[nodiscard]] const std::vector<std::string>& OnScreenControlNames();

class InputManager : public Game::SceneSingleton<InputManager> {
 public:
  // The actions read (the action set is the game's Input).
  std::string _moveAction = "Move";
  std::string _lookAction = "Look";
  std::string _checkAction = "Check";
  std::string _runAction = "Run";
  engine::Ref<engine::Canvas> managerCanvas;
  engine::Ref<ArrowKeyRootController> arrowKeyRoot;
  engine::Ref<SelectButtonController> selectButton;
  engine::Ref<AttackButtonController> attackButton;
  engine::Ref<engine::Button> optionButton;
  engine::Ref<engine::Button> logButton;
  engine::Ref<engine::AudioClip> DialogOpenSound;
  float padRadius = 80;
  float padMinRadius = 10;
  float baseDistance = 0;
  float zoomValue = 0;
  bool selectButtonTextOn = false;
  bool attackButtonTextOn = false;
  bool hideButton = false;
  bool hideMenuButton = false;
  float touchTime = 0;

  template <class V>
  void fields(V& v) {
    v("_moveAction", _moveAction);
    v("_lookAction", _lookAction);
    v("_checkAction", _checkAction);
    v("_runAction", _runAction);
    v("managerCanvas", managerCanvas);
    v("arrowKeyRoot", arrowKeyRoot);
    v("selectButton", selectButton);
    v("attackButton", attackButton);
    v("optionButton", optionButton);
    v("logButton", logButton);
    v("DialogOpenSound", DialogOpenSound);
    v("padRadius", padRadius);
    v("padMinRadius", padMinRadius);
    v("baseDistance", baseDistance);
    v("zoomValue", zoomValue);
    v("selectButtonTextOn", selectButtonTextOn);
    v("attackButtonTextOn", attackButtonTextOn);
    v("hideButton", hideButton);
    v("hideMenuButton", hideMenuButton);
    v("touchTime", touchTime);
  }

  // Movement for this frame, length 0 … 1: the "Move" action (dead zone 0.25), or the virtual pad
  // while the screen is held (dead zone padMinRadius pixels, full length at padRadius).
  [[nodiscard]] engine::Vector2 ControllPad() const;

  [[nodiscard]] bool onSelectButtonDown() const;
  [[nodiscard]] bool onSelectButtonUp() const;
  [[nodiscard]] bool onSelectButton() const;
  [[nodiscard]] bool onAttackButtonDown() const;
  [[nodiscard]] bool onAttackButtonUp() const;
  [[nodiscard]] bool onAttackButton() const;
  [[nodiscard]] bool onOptionButtonDown() const;
  [[nodiscard]] bool onOptionButtonUp() const;
  [[nodiscard]] bool onXButtonDown() const;
  [[nodiscard]] bool onXButtonUp() const;
  [[nodiscard]] bool onLTrigger() const;
  [[nodiscard]] bool onLTriggerDown() const;
  [[nodiscard]] bool onLTriggerUp() const;
  [[nodiscard]] bool onRTrigger() const;
  [[nodiscard]] bool onRTriggerDown() const;
  [[nodiscard]] bool onRTriggerUp() const;

  void SetSelectButtonText(const std::string& text);
  void SetAttackButtonText(const std::string& text);
  // True shows the pad, select and attack buttons; false hides them.
  void HideButton(bool value);
  [[nodiscard]] bool CanPinch() const;
  void OnClickOption();
  void OnClickLog();
  // The on-screen controls the player may move and size ("Pad", "Select", "Attack"), by name.
  [[nodiscard]] engine::Transform* OnScreenControl(const std::string& name) const;
  // While the player moves them (the controls page), the pad, select and attack stay shown
  // and do nothing else.
  void SetArranging(bool on);
  [[nodiscard]] bool arranging() const { return arranging_; }

  void awake() override;
  void start() override;
  void update() override;

 private:
  [[nodiscard]] const engine::Input* input() const;
  // Reads an action through `ref`, which finds it by name once (the followers ask every frame).
  [[nodiscard]] engine::ActionState action(const engine::ActionRef& ref, std::string_view name) const;
  [[nodiscard]] bool padHeld() const;
  void setPadRootActive(bool active);
  void setButtonsActive(bool active);
  void pinchZoom();
  // Plays the dialog sound and answers true, unless a dialog is up or message mode is on.
  bool dialogMayOpen() const;

  // Moves and sizes the pad, select and attack as the player placed them (bindings.json).
  void applyPlacements();

  bool duplicate_ = false;  // removing itself; it must not touch the controls
  std::uint64_t placementsVersion_ = 0;
  bool arranging_ = false;
  struct Placed {
    engine::Transform* transform = nullptr;
    engine::Vector3 position, scale;
  };
  std::vector<std::pair<std::string, Placed>> placed_;  // each control's place as made
  engine::ActionRef moveRef_, checkRef_, runRef_, optionRef_, statusRef_, lTriggerRef_, rTriggerRef_;
};

}  // namespace InputMng
