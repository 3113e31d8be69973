#include "engine/render/ui/scroll_rect.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"

namespace engine {
namespace {

// Bounds of a rectangle's corners in another object's local space.
Rect boundsIn(const RectTransform& of, const Transform& space) {
  Vector3 c[4];
  of.worldCorners(c);
  Matrix4 inv = space.worldToLocalMatrix();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vector3 w : c) {
    Vector3 p = inv.transformPoint(w);
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// How far the content must move along one axis to cover the view (or, if smaller, to sit at
// its start: the top, or the left).
float clampOffset(float cMin, float cMax, float vMin, float vMax, bool startAtMax) {
  if (cMax - cMin <= vMax - vMin) return startAtMax ? vMax - cMax : vMin - cMin;
  if (cMin > vMin) return vMin - cMin;
  if (cMax < vMax) return vMax - cMax;
  return 0;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return getComponent<RectTransform>();
}

void ScrollRect::scrollBy(Vector2 delta) {
  RectTransform* c = content.get();
  if (!c) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  c->transform().translate({delta.x, delta.y, 0});
  clamp();
}

void ScrollRect::clamp() {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  if (!clamped || !c || !v || c == v) return;
  Rect view = v->rect();
  Rect cb = boundsIn(*c, v->transform());
  float dx = horizontal ? clampOffset(cb.x, cb.xMax(), view.x, view.xMax(), false) : 0;
  float dy = vertical ? clampOffset(cb.y, cb.yMax(), view.y, view.yMax(), true) : 0;
  if (dx == 0 && dy == 0) return;
  Vector3 worldDelta = v->transform().localToWorldMatrix().transformVector({dx, dy, 0});
  c->transform().translate(worldDelta);
}

PAWPARADE_REGISTER_COMPONENT(engine::ScrollRect, "Engine.ScrollRect");
PAWPARADE_REGISTER_COMPONENT(engine::RectMask2D, "Engine.RectMask2D");

}  // namespace engine
