#pragma once
// A scrolling container: `content` moves inside `viewport` (this object's rectangle when not
// set), and everything drawn below this object is clipped to the viewport. The pointer drags the
// content while held on it (dragEnabled) and the wheel scrolls it by scrollSensitivity units a
// notch; with `clamped` the content cannot be moved past its edges. Screens that scroll by
// themselves call scrollBy or move the content directly.
//
// RectMask2D clips the UI drawn below its object to its rectangle, without scrolling.

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/ui/rect_transform.hpp"

namespace engine {

class ScrollRect : public Component {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  bool clamped = true;
  bool dragEnabled = true;
  float scrollSensitivity = 10;

  template <class V>
  void fields(V& v) {
    v("content", content);
    v("viewport", viewport);
    v("horizontal", horizontal);
    v("vertical", vertical);
    v("clamped", clamped);
    v("dragEnabled", dragEnabled);
    v("scrollSensitivity", scrollSensitivity);
  }

  [[nodiscard]] RectTransform* viewRect() const;
  // Moves the content by a world-space delta along the allowed axes, then clamps.
  void scrollBy(Vector2 delta);
  // Keeps the content's edges outside the viewport's (when clamped).
  void clamp();
};

class RectMask2D : public Component {};

}  // namespace engine
