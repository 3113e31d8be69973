#pragma once
// Two small widgets scenes place next to prompts: the glyph of a button as the current input
// device shows it, and an icon the player can push around with "Move" while waiting.

#include <array>
#include <string>

#include "engine/core/component.hpp"
#include "engine/input/input.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/image.hpp"

namespace Dialog {

// Shows buttonSprite[game.platformId] (0 keyboard, 1 touch or mouse, 2 game pad). With a pad,
// padSprite picks the glyph of the pad's family (Xbox, PlayStation, Nintendo) when it is set.
class ButtonAlphabetController : public engine::Component {
 public:
  static constexpr int kDevices = 3;
  engine::Ref<engine::Image> buttonImage;
  std::array<engine::Ref<engine::Sprite>, kDevices> buttonSprite{};
  std::array<engine::Ref<engine::Sprite>, 3> padSprite{};
  int platformId = 0;

  template <class V>
  void fields(V& v) {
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
  engine::PadFamily family_ = engine::PadFamily::Xbox;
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
