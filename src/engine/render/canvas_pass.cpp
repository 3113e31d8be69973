// The UI canvases: laying out, finding pointer targets, drawing in hierarchy order with clips.

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/render/component_kind.hpp"
#include "engine/render/draw_pass.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/canvas.hpp"
#include "engine/render/ui/graphic.hpp"
#include "engine/render/ui/layout.hpp"
#include "engine/render/ui/scroll_rect.hpp"

namespace engine::detail {
namespace {

// An axis-aligned box in canvas pixels, y down. It may be inverted (x1 below x0) after
// intersect(), which means nothing shows.
struct Clip {
  float x0, y0, x1, y1;
};

// The canvas-pixel bounds of a rectangle drawn at matrix m.
Clip boundsOf(const Rect& r, const Matrix4& m, const Projection& p) {
  // All four corners are needed: y is flipped on the canvas, and a turned rectangle can have its
  // extremes at any of them. The result is the enclosing box, so a turned mask clips to more than
  // its own shape.
  Vector2 c[4] = {p.toLogical(m.transformPoint({r.x, r.y, 0})),
                  p.toLogical(m.transformPoint({r.x, r.yMax(), 0})),
                  p.toLogical(m.transformPoint({r.xMax(), r.yMax(), 0})),
                  p.toLogical(m.transformPoint({r.xMax(), r.y, 0}))};
  Clip out{c[0].x, c[0].y, c[0].x, c[0].y};
  for (Vector2 v : c) {
    out.x0 = std::min(out.x0, v.x);
    out.y0 = std::min(out.y0, v.y);
    out.x1 = std::max(out.x1, v.x);
    out.y1 = std::max(out.y1, v.y);
  }
  return out;
}

std::optional<Clip> intersect(const std::optional<Clip>& a, const Clip& b) {
  // No clip yet means unbounded, so the new box stands alone. Otherwise 0 to 100 and 60 to 150
  // give 60 to 100, while boxes that miss each other, 0 to 10 and 20 to 30, give the inverted 20
  // to 10.
  if (!a) return b;
  return Clip{std::max(a->x0, b.x0), std::max(a->y0, b.y0), std::min(a->x1, b.x1),
              std::min(a->y1, b.y1)};
}

// The rectangle a RectMask2D or ScrollRect on this object clips its children to, if any.
std::optional<Rect> clipRectOf(GameObject& o, const Matrix4& m, Matrix4& clipMatrix) {
  // An enabled ScrollRect with a view wins over a RectMask2D on the same object. Without a view
  // the mask is tried next.
  if (auto* sr = o.getComponent<ScrollRect>(); sr && sr->enabled()) {
    RectTransform* view = sr->viewRect();
    if (view && view->gameObject() != &o) {
      // The view is another object, so its rectangle has to be placed by its own matrix and not by
      // m.
      clipMatrix = view->transform().localToWorldMatrix();
      return view->rect();
    }
    if (view) {
      clipMatrix = m;
      return view->rect();
    }
  }
  if (auto* mask = o.getComponent<RectMask2D>(); mask && mask->enabled()) {
    if (auto* rt = o.getComponent<RectTransform>()) {
      clipMatrix = m;
      return rt->rect();
    }
  }
  return std::nullopt;
}

bool nestedRootCanvas(GameObject& child) {
  auto* c = child.getComponent<Canvas>();
  return c && c->enabled() && c->overrideSorting;
}

class CanvasDrawer {
 public:
  explicit CanvasDrawer(Context& ctx) : ctx_(ctx) {}
  // Takes off the last clip so that it does not carry over to what draws next.
  ~CanvasDrawer() {
    if (applied_) ctx_.backend().setClip(nullptr);
  }

  // Draws an object's graphics before its children, so the children lie on top. A mask on the
  // object clips its children but not its own graphics, which use the clip handed in.
  void walk(GameObject& o, const Matrix4& m, const std::optional<Clip>& clip) {
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
      auto* g = as<Graphic>(o.component(i));
      if (!g || !g->enabled() || g->destroyRequested()) continue;
      RectTransform* rt = g->rectTransform();
      if (!rt) continue;
      if (!applyClip(clip)) continue;
      ctx_.setMatrix(m);
      g->drawUi(ctx_, rt->rect());
    }
    std::optional<Clip> childClip = clip;
    Matrix4 clipMatrix;
    if (auto r = clipRectOf(o, m, clipMatrix))
      childClip = intersect(clip, boundsOf(*r, clipMatrix, ctx_.projection()));
    for (const auto& child : o.children()) {
      if (!child->activeSelf() || child->destroyRequested() || nestedRootCanvas(*child)) continue;
      walk(*child, m * localMatrix(child->transform()), childClip);
    }
  }

 private:
  // Sets the backend's clip for the next draw; false when nothing would show.
  bool applyClip(const std::optional<Clip>& clip) {
    if (!clip) {
      if (applied_) ctx_.backend().setClip(nullptr);
      applied_ = false;
      return true;
    }
    // Rounded to the nearest pixel edge: 10.4 to 20.6 becomes 10 to 21. A box that shrinks to
    // nothing, such as 10.1 to 10.4, draws nothing.
    int x0 = static_cast<int>(std::floor(clip->x0 + 0.5f)),
        y0 = static_cast<int>(std::floor(clip->y0 + 0.5f));
    int x1 = static_cast<int>(std::floor(clip->x1 + 0.5f)),
        y1 = static_cast<int>(std::floor(clip->y1 + 0.5f));
    if (x1 <= x0 || y1 <= y0) return false;
    PixelRect r{x0, y0, x1 - x0, y1 - y0};
    // Neighbours under the same mask share one setClip() call. current_ counts only while applied_
    // is true.
    if (!applied_ || !(r == current_)) ctx_.backend().setClip(&r);
    current_ = r;
    applied_ = true;
    return true;
  }

  Context& ctx_;
  bool applied_ = false;
  PixelRect current_;
};

class CanvasPreparer {
 public:
  CanvasPreparer(const Projection& p, std::vector<UiHit>& hits,
                 std::vector<Selectable*>& selectables)
      : proj_(p), hits_(hits), selectables_(selectables) {}

  void walk(GameObject& o, const Matrix4& m, const std::optional<Clip>& clip) {
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
      Component* c = o.component(i);
      if (!c->enabled() || c->destroyRequested()) continue;
      // Layout runs before the second loop reads rectangles and before the children are walked, so
      // hits and nested groups see the positions it set.
      if (auto* lg = as<LayoutGroup>(c)) lg->layout();
    }
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
      Component* c = o.component(i);
      if (!c->enabled() || c->destroyRequested()) continue;
      if (auto* g = as<Graphic>(c); g && g->raycastTarget) {
        if (RectTransform* rt = g->rectTransform()) {
          Rect r = rt->rect();
          UiHit hit;
          hit.object = &o;
          hit.quad[0] = proj_.toLogical(m.transformPoint({r.x, r.yMax(), 0}));
          hit.quad[1] = proj_.toLogical(m.transformPoint({r.xMax(), r.yMax(), 0}));
          hit.quad[2] = proj_.toLogical(m.transformPoint({r.xMax(), r.y, 0}));
          hit.quad[3] = proj_.toLogical(m.transformPoint({r.x, r.y, 0}));
          if (clip) {
            hit.clipped = true;
            hit.clipX0 = clip->x0;
            hit.clipY0 = clip->y0;
            hit.clipX1 = clip->x1;
            hit.clipY1 = clip->y1;
          }
          // Hits are added in the order CanvasDrawer draws, so within a canvas a later one lies
          // over an earlier one.
          hits_.push_back(hit);
        }
      }
      if (auto* s = as<Selectable>(c)) selectables_.push_back(s);
    }
    std::optional<Clip> childClip = clip;
    Matrix4 clipMatrix;
    if (auto r = clipRectOf(o, m, clipMatrix))
      childClip = intersect(clip, boundsOf(*r, clipMatrix, proj_));
    for (const auto& child : o.children()) {
      if (!child->activeSelf() || child->destroyRequested() || nestedRootCanvas(*child)) continue;
      walk(*child, m * localMatrix(child->transform()), childClip);
    }
    // Comes after the children's walk, when the layout groups reached below have already run.
    if (auto* sr = o.getComponent<ScrollRect>(); sr && sr->enabled()) sr->clamp();
  }

 private:
  const Projection& proj_;
  std::vector<UiHit>& hits_;
  std::vector<Selectable*>& selectables_;
};

}  // namespace

void drawCanvas(Canvas& canvas, Context& ctx) {
  CanvasDrawer drawer(ctx);
  drawer.walk(*canvas.gameObject(), canvas.transform().localToWorldMatrix(), std::nullopt);
}

// Appends to both lists without clearing them, so one caller can gather several canvases.
void prepareCanvas(Canvas& canvas, const Projection& projection, std::vector<UiHit>& hits,
                   std::vector<Selectable*>& selectables) {
  CanvasPreparer prep(projection, hits, selectables);
  prep.walk(*canvas.gameObject(), canvas.transform().localToWorldMatrix(), std::nullopt);
}

}  // namespace engine::detail
