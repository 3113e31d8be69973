#pragma once
// Floor switches and the doors they open. Walkers put their weight on any trigger tagged "Switch"
// (GameManager.weightValue); these components show the pressed plate and the weight on a label,
// and once the weight reaches the threshold set a flag, freeze the field for two seconds, point
// the camera at the first door and open the doors. A door opened earlier stands open at once when
// its switch is enabled again with its flag set.
//
// SwitchEventController: one plate with its own trigger, panel, label and doors.
// SubSwitchEventController: one plate of a multi-plate switch; it only shows being stood on.
// SwitchPanelEventController: the panel of such plates; pressed while any plate is.

#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/ui/text.hpp"

namespace Events {

// Seconds a plate stays pressed after the last contact with a body.
inline constexpr float kSwitchHold = 0.1f;

// What a switch and a switch panel share: the threshold, the label, the doors and their opening.
// Not a component of its own in scenes.
class DoorSwitch : public engine::Component {
 public:
  int onFrag = 0;  // flag set when the doors open (0: none)
  int weightBorder = 1;
  engine::Ref<engine::Text> weightText;
  std::vector<engine::Ref<engine::Animator>> doorAnima;  // entry 0 also gives the camera's target
  std::vector<std::string> animationName;                // the state played per door
  engine::Ref<engine::AudioClip> openSound;
  bool getOn = false;     // pressed
  bool onSwitch = false;  // the doors have been opened (once per life, never back)

  // The label for a weight: two decimals without trailing zeros, then "/" and the threshold
  // ("1.5/3"). Once open it shows at least the threshold.
  [[nodiscard]] static std::string WeightLabel(float weightValue, int weightBorder, bool opened);

  void onEnable() override;
  void start() override;

 protected:
  DoorSwitch(std::size_t doors, std::vector<std::string> names);

  // Every frame while pressed: opens once the weight is enough, and keeps the label up to date.
  void whilePressed();
  void showLabel(bool shown);
  // Logs, once from start(), a missing label, doors or door state names, and a flag out of range.
  void reportDoorSetup();
  // "<object path>: <Type>.<field> <consequence>" as an error.
  void reportMissing(const std::string& field, const std::string& consequence) const;

 private:
  struct OpeningGuard;
  engine::Routine DoorOpen();
  void openDoors();
  // Plays every set door's state from normalized time `at` (0 its start, 1 its end).
  void playDoors(float at);

  bool opening_ = false;       // DoorOpen is running
  bool doorsPending_ = false;  // opened by weight, but the doors have not been played yet
  bool restored_ = false;      // opened at enable because the flag was already set
};

class SwitchEventController : public DoorSwitch {
 public:
  engine::Ref<engine::SpriteRenderer> switchRenderer;
  std::array<engine::Ref<engine::Sprite>, 2> switchSprite{};  // [0] released, [1] pressed
  engine::Ref<engine::SpriteRenderer> panelRenderer;
  std::array<engine::Ref<engine::Sprite>, 2> panelSprite{};
  float displayLimit = 0;  // seconds the pressed state lasts after the last contact

  SwitchEventController() : DoorSwitch(2, {"Open", "Open"}) {}

  template <class V>
  void fields(V& v) {
    v("onFrag", onFrag);
    v("weightBorder", weightBorder);
    v("weightText", weightText);
    v("doorAnima", doorAnima);
    v("animationName", animationName);
    v("switchRenderer", switchRenderer);
    v("switchSprite", switchSprite);
    v("panelRenderer", panelRenderer);
    v("panelSprite", panelSprite);
    v("openSound", openSound);
    v("displayLimit", displayLimit);
    v("getOn", getOn);
    v("onSwitch", onSwitch);
  }

  void start() override;
  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerStay2D(engine::Collider2D& other) override;
};

class SubSwitchEventController : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> switchRenderer;
  std::array<engine::Ref<engine::Sprite>, 2> switchSprite{};  // [0] released, [1] pressed
  float displayLimit = 0;
  bool getOn = false;

  template <class V>
  void fields(V& v) {
    v("switchRenderer", switchRenderer);
    v("switchSprite", switchSprite);
    v("displayLimit", displayLimit);
    v("getOn", getOn);
  }

  void start() override;
  void lateUpdate() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerStay2D(engine::Collider2D& other) override;
};

class SwitchPanelEventController : public DoorSwitch {
 public:
  engine::Ref<engine::SpriteRenderer> panelRenderer;
  std::array<engine::Ref<engine::Sprite>, 2> panelSprite{};
  std::vector<engine::Ref<SubSwitchEventController>> subSwitch =
      std::vector<engine::Ref<SubSwitchEventController>>(2);

  SwitchPanelEventController() : DoorSwitch(1, {"Open"}) {}

  template <class V>
  void fields(V& v) {
    v("onFrag", onFrag);
    v("weightBorder", weightBorder);
    v("weightText", weightText);
    v("doorAnima", doorAnima);
    v("animationName", animationName);
    v("panelRenderer", panelRenderer);
    v("panelSprite", panelSprite);
    v("subSwitch", subSwitch);
    v("openSound", openSound);
    v("getOn", getOn);
    v("onSwitch", onSwitch);
  }

  void start() override;
  void update() override;
};

}  // namespace Events
