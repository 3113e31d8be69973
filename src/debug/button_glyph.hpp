#pragma once
// Two small widgets scenes place next to prompts: the glyph of a button as the current input
// device shows it, and an icon the player can push around with "Move" while waiting.

#include <array>
#include <string>

#include "engine/core/component.hpp"
#include "engine/input/input.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"

namespace Dialog {

// Shows buttonSprite[game.platformId] (0 keyboard, 1 touch or mouse, 2 game pad). With a pad,
// padSprite picks the glyph of the pad's family (Xbox, PlayStation, Nintendo) when it is set.
// With an `action`, the keyboard and pad glyphs show what is bound to it now (the player may
// have rebound it): the drawn glyph of that key or button when the sheet has one, else a blank
// key cap or pad button with the control's name written on it by `label`.
class ButtonAlphabetController : public engine::Component {
 public:
  static constexpr int kDevices = 3;
  engine::Ref<engine::Image> buttonImage;
  std::array<engine::Ref<engine::Sprite>, kDevices> buttonSprite{};
  std::array<engine::Ref<engine::Sprite>, 3> padSprite{};
  int platformId = 0;
  std::string action;  // empty: the fixed sprites above
  engine::Ref<engine::Text> label;
  std::string sheet = "Sprites/UI/ButtonGlyphs";
  engine::Color keyLabelColor{0.18f, 0.16f, 0.19f, 1};
  engine::Color padLabelColor{1, 1, 1, 1};

  template <class V>
  void fields(V& v) {
    v("action", action);
    v("label", label);
    v("sheet", sheet);
    v("keyLabelColor", keyLabelColor);
    v("padLabelColor", padLabelColor);
    v("buttonImage", buttonImage);
    v("buttonSprite", buttonSprite);
    v("padSprite", padSprite);
    v("platformId", platformId);
  }

  // Shows the glyph of device newId; an id outside 0 … 2 is logged and changes nothing.
  void ChangeSprite(int newId);

  void start() override;
  void update() override;

 private:
  [[nodiscard]] engine::PadFamily currentFamily() const;
  // The glyph of the control bound to `action` on the device (0 keyboard, 2 pad); false when
  // the action has none there, and the fixed sprite is shown.
  bool showBound(int device);
  engine::PadFamily family_ = engine::PadFamily::Xbox;
  std::uint64_t bindingsVersion_ = 0;
};

// Moves its object by the "Move" action while not stopped; speed is in units a second, so the
// icon keeps its pace at any frame rate (60 is one unit a frame at 60 frames a second).
class IconMoveController : public engine::Component {
 public:
  std::string _moveAction = "Move";
  bool stop = true;
  float speed = 60;

  template <class V>
  void fields(V& v) {
    v("_moveAction", _moveAction);
    v("stop", stop);
    v("speed", speed);
  }

  void SetStop(bool newValue) { stop = newValue; }

  void start() override;
  void update() override;

 private:
  engine::ActionRef move_;
};

}  // namespace Dialog
