/*
 * Turns anchors, pivot and size into a rectangle, and converts between anchoredPosition and the
 * Transform's local position. Sizes are worked out on demand from the parent's rectangle, up the
 * chain of parents, and nothing is cached. The local position is written only when a placement is
 * applied, so a later change to the parent's size does not move the element by itself.
 */
#include "engine/render/ui/rect_transform.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"

namespace engine {

RectTransform* RectTransform::parentRect() const {
  GameObject* p = gameObject()->parent();
  return p ? p->getComponent<RectTransform>() : nullptr;
}

// In a parent 400 wide, anchors 0 to 1 and sizeDelta -20 give a width of 380, and pivot 0.5 puts x
// at -190. Without a parent rectangle the size is sizeDelta itself.
Rect RectTransform::rect() const {
  Vector2 parentSize;
  if (RectTransform* p = parentRect()) parentSize = p->size();
  Vector2 s{parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::setSize(Vector2 size) {
  Vector2 parentSize;
  if (RectTransform* p = parentRect()) parentSize = p->size();
  sizeDelta = {size.x - parentSize.x * (anchorMax.x - anchorMin.x),
               size.y - parentSize.y * (anchorMax.y - anchorMin.y)};
}

Vector2 RectTransform::anchorReference() const {
  RectTransform* p = parentRect();
  if (!p) return {};
  Rect pr = p->rect();
  return {pr.x + pr.width * lerp(anchorMin.x, anchorMax.x, pivot.x),
          pr.y + pr.height * lerp(anchorMin.y, anchorMax.y, pivot.y)};
}

Vector2 RectTransform::anchoredPosition() const {
  Vector3 lp = transform().localPosition();
  return Vector2{lp.x, lp.y} - anchorReference();
}

void RectTransform::setAnchoredPosition(Vector2 p) {
  Vector3 lp = transform().localPosition();
  Vector2 ref = anchorReference();
  // Depends on the anchors, pivot and parent size of this moment, so set those first. z is kept.
  transform().setLocalPosition({ref.x + p.x, ref.y + p.y, lp.z});
  placedAt_ = p;
  placed_ = true;
}

void RectTransform::awake() {
  if (placedAt_) setAnchoredPosition(*placedAt_);
}

void RectTransform::syncAnchoredPosition() {
  // Before the placement is applied, the transform does not reflect the file's value yet, and
  // reading it back would overwrite that value.
  if (placedAt_ && placed_ && gameObject()) placedAt_ = anchoredPosition();
}

void RectTransform::worldCorners(Vector3 out[4]) const {
  Rect r = rect();
  Matrix4 m = transform().localToWorldMatrix();
  out[0] = m.transformPoint({r.x, r.y, 0});
  out[1] = m.transformPoint({r.x, r.yMax(), 0});
  out[2] = m.transformPoint({r.xMax(), r.yMax(), 0});
  out[3] = m.transformPoint({r.xMax(), r.y, 0});
}

PAWPARADE_REGISTER_COMPONENT(engine::RectTransform, "Engine.RectTransform");

}  // namespace engine
