#pragma once
// Presses and releases on a UI element's own rectangle, one pointer at a time: the pointer
// (a finger, or the mouse when no finger is down) that pressed the element is the one whose
// release counts, wherever it is lifted, so a second finger elsewhere leaves it alone.

#include "engine/core/math.hpp"

namespace engine {
class Camera;
class Component;
class GameObject;
class Input;
class RectTransform;
}  // namespace engine

namespace InputMng {

struct PointerEdges {
  bool pressed = false;
  bool released = false;
};

class PointerArea {
 public:
  // This frame's press on `area` and release of the pointer that pressed it. A null area is
  // never pressed (its held pointer is still released).
  PointerEdges poll(const engine::Input& input, const engine::RectTransform* area);
  [[nodiscard]] bool held() const { return pointer_ != kNobody; }
  void forget() { pointer_ = kNobody; }

 private:
  static constexpr int kNobody = -2;
  static constexpr int kMouse = -1;
  int pointer_ = kNobody;
};

// Puts the screen-space canvas that draws `object` in front of its camera as the camera stands
// now. The renderer does this only when it draws, so once the camera has moved in this frame's
// updates a UI element's world position would still be last frame's: call it before reading one.
void fitCanvasOf(const engine::GameObject* object);
// The camera a UI object is drawn through (its canvas's camera, else the main camera), with the
// canvas fitted to it first, so world positions read next are this frame's.
[[nodiscard]] engine::Camera* cameraFor(const engine::GameObject* object);
// A world point in screen pixels through the camera (unchanged without one).
[[nodiscard]] engine::Vector3 toScreen(const engine::Camera* camera, engine::Vector3 world);
// True when a screen point lies on the element's rectangle as drawn.
[[nodiscard]] bool screenPointInside(const engine::RectTransform& area, engine::Vector2 screen);

}  // namespace InputMng
