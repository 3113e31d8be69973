#pragma once
// The rectangle of a UI element, laid out in its parent's rectangle. The object's Transform stays
// the one truth for where it is (so physics bodies and scripts that move UI elements just work);
// the anchors, pivot and size say how big the rectangle is and how anchoredPosition maps to the
// local position:
//
//   size           = parent size × (anchorMax − anchorMin) + sizeDelta
//   localPosition  = parent rect min + parent size × lerp(anchorMin, anchorMax, pivot) +
//   anchoredPosition
//
// A file that gives anchoredPosition places the element there when it wakes; otherwise its
// position is the object's own "position". Units are the canvas's pixels at 1×.

#include <optional>
#include <type_traits>

#include "engine/core/component.hpp"
#include "engine/core/component_type.hpp"
#include "engine/core/math.hpp"

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: the bottom-left corner
  [[nodiscard]] float xMax() const { return x + width; }
  [[nodiscard]] float yMax() const { return y + height; }
  [[nodiscard]] Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  [[nodiscard]] bool contains(Vector2 p) const {
    return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax();
  }
  bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};

  template <class V>
  void fields(V& v) {
    // Dumps and template copies see where the element is now, not where the file put it.
    if constexpr (!std::is_same_v<V, FieldReader>) syncAnchoredPosition();
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("pivot", pivot);
    v("sizeDelta", sizeDelta);
    v("anchoredPosition", placedAt_);
  }

  void awake() override;

  // The rectangle in the object's own space (the pivot at the origin).
  [[nodiscard]] Rect rect() const;
  [[nodiscard]] Vector2 size() const { return {rect().width, rect().height}; }
  // Sets sizeDelta so that the rectangle has this size with the current anchors.
  void setSize(Vector2 size);
  [[nodiscard]] Vector2 anchoredPosition() const;
  void setAnchoredPosition(Vector2 p);
  // Bottom-left, top-left, top-right, bottom-right, in world space.
  void worldCorners(Vector3 out[4]) const;
  [[nodiscard]] RectTransform* parentRect() const;

 private:
  [[nodiscard]] Vector2 anchorReference() const;  // in the parent's space
  void syncAnchoredPosition();
  std::optional<Vector2> placedAt_;
  // The placement has been applied to the transform (a template that never woke keeps the file's).
  bool placed_ = false;
};

}  // namespace engine
