#pragma once
// The on-screen select and attack buttons and the generic press-sprite button. They are hit by
// distance from their image's centre (not by shape), tested against the last touch when several
// fingers are down, so a second finger works while the first holds the pad.

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"
#include "input/pointer_area.hpp"

namespace engine {
class Input;
}

namespace InputMng {

// What the three buttons share; each declares its own fields in its own order.
class PressButton : public engine::Component {
 public:
  static constexpr float kHitRadius = 64;  // screen pixels; does not scale with the screen

  engine::Ref<engine::Image> buttonImage;
  engine::Ref<engine::Sprite> buttonOn;
  engine::Ref<engine::Sprite> buttonOff;
  engine::Vector3 mousePos;  // last pointer position used for a hit test
  bool push = false;         // held

  // The pointer is within kHitRadius of the button image's centre on screen.
  [[nodiscard]] virtual bool MouseOn();
  // A press this frame: of the primary pointer with fewer than two touches, else of the last touch.
  [[nodiscard]] bool TouchDown() const;
  [[nodiscard]] bool TouchUp() const;
  [[nodiscard]] bool down();
  // A release on the button, or sliding off it while held; fixed at its first call in a frame
  // so every reader of the frame sees the same answer.
  [[nodiscard]] bool up();
  void setPush(bool value) { push = value; }
  void SpriteChange(bool on);

  void update() override;
  void onDisable() override;

 protected:
  [[nodiscard]] const engine::Input* input() const;
  // Whether presses on the button's own rectangle may push it now.
  [[nodiscard]] virtual bool acceptsPointer() const { return true; }

 private:
  PointerArea area_;
  std::uint64_t upFrame_ = 0;
  bool upValue_ = false;
};

class SelectButtonController : public PressButton {
 public:
  engine::Ref<engine::Text> buttonText;

  template <class V>
  void fields(V& v) {
    v("buttonImage", buttonImage);
    v("buttonOn", buttonOn);
    v("buttonOff", buttonOff);
    v("buttonText", buttonText);
    v("mousePos", mousePos);
    v("push", push);
  }

  void SetButtonText(const std::string& text);
};

class AttackButtonController : public PressButton {
 public:
  engine::Ref<engine::Image> maskImage;  // veils the button while it has no label
  bool masking = false;                  // the label is empty
  engine::Ref<engine::Text> buttonText;

  template <class V>
  void fields(V& v) {
    v("buttonImage", buttonImage);
    v("buttonOn", buttonOn);
    v("buttonOff", buttonOff);
    v("maskImage", maskImage);
    v("masking", masking);
    v("buttonText", buttonText);
    v("mousePos", mousePos);
    v("push", push);
  }

  // False while a dialog is open: the button cannot be pushed then.
  [[nodiscard]] bool MouseOn() override;
  void SetButtonText(const std::string& text);
  // The free-play label: dash while moving, else the water carried, else none.
  void SetButtonTextDefault(bool dash);

  void update() override;

 protected:
  [[nodiscard]] bool acceptsPointer() const override;
};

class ButtonSpriteChanger : public PressButton {
 public:
  template <class V>
  void fields(V& v) {
    v("buttonImage", buttonImage);
    v("buttonOff", buttonOff);
    v("buttonOn", buttonOn);
    v("mousePos", mousePos);
    v("push", push);
  }

  void update() override;
};

}  // namespace InputMng
