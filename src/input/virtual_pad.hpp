#pragma once
// The virtual pad (a root with four arrows that light up with the direction), the touch panel and
// the key-name label.

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"
#include "input/pointer_area.hpp"

namespace InputMng {

class ArrowKeyController : public engine::Component {
 public:
  engine::Ref<engine::Image> arrowKeyImage;
  engine::Ref<engine::Sprite> arrowOff;
  engine::Ref<engine::Sprite> arrowOn;
  bool changeSprite = false;  // showing arrowOn

  template <class V>
  void fields(V& v) {
    v("arrowKeyImage", arrowKeyImage);
    v("arrowOff", arrowOff);
    v("arrowOn", arrowOn);
    v("changeSprite", changeSprite);
  }

  // Lit (true) or dark; the sprite changes only when the state does.
  void SpriteSet(bool spriteType);
};

// Press and release on the object's own rectangle: `touch` held, `down` / `up` for the frame of
// the press / release. Shared by the pad root and the touch panel.
class TouchArea : public engine::Component {
 public:
  bool touch = false;
  bool up = false;
  bool down = false;

  void onDisable() override;

 protected:
  // Takes this frame's press and release; then, after the owner's work, clearEdges().
  void pollPointer();
  void clearEdges();

 private:
  PointerArea area_;
};

class ArrowKeyRootController : public TouchArea {
 public:
  engine::Ref<ArrowKeyController> arrowKeyL, arrowKeyR, arrowKeyU, arrowKeyD;
  engine::Vector2 key;  // last pad output

  template <class V>
  void fields(V& v) {
    v("arrowKeyL", arrowKeyL);
    v("arrowKeyR", arrowKeyR);
    v("arrowKeyU", arrowKeyU);
    v("arrowKeyD", arrowKeyD);
    v("touch", touch);
    v("up", up);
    v("down", down);
    v("key", key);
  }

  void update() override;
};

class GamePanelController : public TouchArea {
 public:
  template <class V>
  void fields(V& v) {
    v("touch", touch);
    v("up", up);
    v("down", down);
  }

  void update() override;
};

class KeyTextController : public engine::Component {
 public:
  engine::Ref<engine::Text> keyText;
  std::string Key_PC;
  std::string Key_Switch;

  template <class V>
  void fields(V& v) {
    v("keyText", keyText);
    v("Key_PC", Key_PC);
    v("Key_Switch", Key_Switch);
  }

  void start() override;
};

}  // namespace InputMng
