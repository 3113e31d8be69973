/*
 * Projects world-space shapes onto the canvas for the backend, and orders and draws one camera's
 * scene. For a camera, drawCameraScene() has a Collector walk the scenes into lists, one per
 * sorting group, then flattens them into a single back-to-front order. Items are drawn from that
 * order one by one, except that neighbouring renderers under the same masks are drawn as a run,
 * through a clip or an off-screen layer. The order holds pointers into the Collector's lists, so
 * the lists must not change once they are flattened.
 */
#include "engine/render/draw_pass.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"
#include "engine/render/component_kind.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/ui/canvas.hpp"

namespace engine {

void DrawContext::sprite(const Sprite& s, const Matrix4& m, Color color, bool flipX, bool flipY) {
  Vector2 size = s.size();
  // A pivot of (0.5, 0) on a 2 by 4 sprite gives left -1, right 1, bottom 0, top 4.
  float left = -s.pivot().x * size.x, bottom = -s.pivot().y * size.y;
  float right = left + size.x, top = bottom + size.y;
  // Flipping mirrors the picture about its pivot.
  if (flipX) {
    left = -left;
    right = -right;
  }
  if (flipY) {
    top = -top;
    bottom = -bottom;
  }
  Vector3 corners[4] = {m.transformPoint({left, top, 0}), m.transformPoint({right, top, 0}),
                        m.transformPoint({right, bottom, 0}), m.transformPoint({left, bottom, 0})};
  image(s.image().get(), s.rect(), corners, color);
}

namespace detail {
namespace {

// Tests the bounding box, so a turned quad that just misses a corner of the canvas is still drawn.
bool offCanvas(const Vector2 p[4]) {
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, p[i].x);
    x1 = std::max(x1, p[i].x);
    y0 = std::min(y0, p[i].y);
    y1 = std::max(y1, p[i].y);
  }
  return x1 < 0 || y1 < 0 || x0 > kCanvasWidth || y0 > kCanvasHeight;
}

}  // namespace

Matrix4 localMatrix(const Transform& t) {
  return Matrix4::trs(t.localPosition(), t.localRotation(), t.localScale());
}

void Context::image(const ImageData* img, PixelRect src, const Vector3 corners[4], Color color) {
  QuadDraw q;
  q.image = img;
  q.src = src;
  for (int i = 0; i < 4; ++i) q.corners[i] = projection_.toLogical(corners[i]);
  if (offCanvas(q.corners)) return;
  q.color = toRgba8(color);
  if (q.color.a == 0) return;
  backend_.drawQuad(q);
  ++stats_.quads;
}

void Context::triangles(const ImageData* img, std::span<const WorldVertex> vertices) {
  scratch_.clear();
  for (const WorldVertex& v : vertices)
    scratch_.push_back(
        {projection_.toLogical({v.position.x, v.position.y, 0}), toRgba8(v.color), v.uv});
  backend_.drawTriangles(img, scratch_);
  ++stats_.quads;
}

void Context::text(ObjectId owner, std::string_view text, const TextStyle& style,
                   const Vector3 corners[4], Color color, const std::string& objectPath) {
  TextDraw t;
  t.owner = owner;
  t.text = text;
  t.style = &style;
  for (int i = 0; i < 4; ++i) t.corners[i] = projection_.toLogical(corners[i]);
  // The object's x axis sets the size: at k = 1 an object with world scale 2 gets scale 2,
  // whatever its rotation. Its y scale does not enter.
  t.scale = projection_.k * matrix_.transformVector({1, 0, 0}).length();
  t.color = toRgba8(color);
  t.objectPath = &objectPath;
  if (backend_.drawText(t)) ++stats_.textRenders;
  ++stats_.texts;
}

// ---- the sprites of one camera ----------------------------------------------------------------

namespace {

// One entry in a drawing list. renderer is set for kind Renderer and canvas for kind Canvas; a
// Group has neither and stands for the list it names.
struct Item {
  enum class Kind : std::uint8_t { Renderer, Group, Canvas };
  Kind kind = Kind::Renderer;
  int order = 0;
  float z = 0;
  std::uint32_t seq = 0;
  Renderer2D* renderer = nullptr;
  Canvas* canvas = nullptr;
  int list = 0;  // a group's own list, or the list (mask scope) a renderer belongs to
  Matrix4 matrix;
};

// scope is the list the mask was found in; the mask reaches that list and the groups inside it.
struct MaskEntry {
  SpriteMask* mask;
  Matrix4 matrix;
  int scope;
};

class Collector {
 public:
  Collector(Camera& camera, Camera* mainCamera) : camera_(camera), main_(mainCamera) {
    lists.emplace_back();
    parents.push_back(-1);
  }

  std::vector<std::vector<Item>> lists;  // 0 is the camera's own; one more per sorting group
  std::vector<int> parents;              // the list that holds each list's group
  std::vector<MaskEntry> masks;

  void walk(GameObject& o, const Matrix4& parent, int list) {
    Matrix4 m = parent * localMatrix(o.transform());
    float z = m.m[14];
    int current = list;
    // The first enabled group on an object puts one item in the enclosing list, and the object's
    // renderers and children then go to the group's own list. They are thus sorted among
    // themselves and move through the outer order as one block.
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
      auto* g = as<SortingGroup>(o.component(i));
      if (!g || !g->enabled() || g->destroyRequested()) continue;
      int index = static_cast<int>(lists.size());
      lists.emplace_back();
      parents.push_back(current);
      Item item;
      item.kind = Item::Kind::Group;
      item.order = g->sortingOrder;
      item.z = z;
      item.seq = seq_++;
      item.list = index;
      lists[current].push_back(item);
      current = index;
      break;
    }
    // Layer 3 is tested against bit 3 of the mask; & 31 keeps the shift inside the 32 bits. Hidden
    // objects are still walked, because a child may sit on another layer.
    const bool visible = (camera_.cullingMask >> (o.layer() & 31)) & 1u;
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
      Component* c = o.component(i);
      if (!c->enabled() || c->destroyRequested()) continue;
      if (auto* r = as<Renderer2D>(c)) {
        if (!visible) continue;
        Item item;
        item.order = r->sortingOrder;
        item.z = z;
        item.seq = seq_++;
        item.renderer = r;
        item.list = current;
        item.matrix = m;
        lists[current].push_back(item);
      } else if (auto* cv = as<Canvas>(c)) {
        if (!cv->isRootCanvas() || !drawnHere(*cv, visible)) continue;
        Item item;
        item.kind = Item::Kind::Canvas;
        item.order = cv->sortingOrder;
        item.z = z;
        item.seq = seq_++;
        item.canvas = cv;
        item.list = current;
        lists[current].push_back(item);
      } else if (auto* mask = as<SpriteMask>(c)) {
        masks.push_back({mask, m, current});
      }
    }
    for (const auto& child : o.children())
      if (child->activeSelf() && !child->destroyRequested()) walk(*child, m, current);
  }

  // Sorts every list and writes the drawing order.
  void flatten(int list, std::vector<const Item*>& out) {
    auto& items = lists[list];
    // Lower order first, then canvases last, then the larger z, then the order of the walk. At
    // order 0, z 5 draws before z 2, and order 1 follows both. seq differs for each item, so ties
    // come out in walk order, which std::sort alone does not promise.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.order != b.order) return a.order < b.order;
      bool ac = a.kind == Item::Kind::Canvas, bc = b.kind == Item::Kind::Canvas;
      if (ac != bc) return bc;  // a canvas draws after the sprites of its order
      if (a.z != b.z) return a.z > b.z;
      return a.seq < b.seq;
    });
    for (const Item& it : items) {
      if (it.kind == Item::Kind::Group)
        flatten(it.list, out);
      else
        out.push_back(&it);
    }
  }

  // Climbs from the renderer's list towards list 0, whose parent is -1. With group 2 inside group
  // 1, a mask in 1 reaches lists 1 and 2 but not 0.
  [[nodiscard]] bool inScope(int scope, int list) const {
    for (int l = list; l >= 0; l = parents[l])
      if (l == scope) return true;
    return false;
  }

 private:
  // World-space canvases obey the layer mask; camera-space ones ignore it and belong to one
  // camera, the main one if none is named. Other modes are not drawn in this pass.
  bool drawnHere(Canvas& cv, bool visible) const {
    if (cv.renderMode == RenderMode::WorldSpace) return visible;
    if (cv.renderMode != RenderMode::ScreenSpaceCamera) return false;
    Camera* target = cv.worldCamera.get();
    if (!target) target = main_;
    return target == &camera_;
  }

  Camera& camera_;
  Camera* main_;
  std::uint32_t seq_ = 0;
};

// Texel to canvas pixel for a mask's sprite, inverted: pixel → texel (from the bottom-left).
struct MaskShape {
  const Sprite* sprite;
  int cutoff;
  Vector2 origin;        // pixel of texel (0, 0)
  float inv[4];          // 2×2 inverse of [dx dy]
  float x0, y0, x1, y1;  // pixel bounds

  [[nodiscard]] bool covers(float px, float py) const {
    if (px < x0 || px > x1 || py < y0 || py > y1) return false;
    float dx = px - origin.x, dy = py - origin.y;
    float tx = inv[0] * dx + inv[1] * dy, ty = inv[2] * dx + inv[3] * dy;
    return sprite->alphaAt(static_cast<int>(std::floor(tx)), static_cast<int>(std::floor(ty))) >
           cutoff;
  }
};

// Builds the map from pixels back to texels, or returns false for a mask that can cover nothing:
// no sprite, an empty rectangle, or one squashed to a line.
bool makeShape(const MaskEntry& e, const Projection& p, MaskShape& out) {
  const Sprite* s = e.mask->sprite.get();
  if (!s || s->rect().empty()) return false;
  Vector2 size = s->size();
  float ppu = s->pixelsPerUnit();
  Vector2 base{-s->pivot().x * size.x, -s->pivot().y * size.y};
  auto texelToPixel = [&](float tx, float ty) {
    return p.toLogical(e.matrix.transformPoint({base.x + tx / ppu, base.y + ty / ppu, 0}));
  };
  Vector2 o = texelToPixel(0, 0);
  Vector2 ax = texelToPixel(1, 0) - o, ay = texelToPixel(0, 1) - o;
  float det = ax.x * ay.y - ay.x * ax.y;
  if (std::fabs(det) < 1e-9f) return false;
  out.sprite = s;
  // 0.5 gives 127, and covers() asks for more than that, so alpha 128 is the lowest that counts.
  out.cutoff = static_cast<int>(clamp01(e.mask->alphaCutoff) * 255.0f);
  out.origin = o;
  // With steps of (2, 0) and (0, -2), det is -4 and the inverse is 0.5, 0, 0, -0.5: a pixel 10 to
  // the right of and 6 above the origin is texel (5, 3).
  out.inv[0] = ay.y / det;
  out.inv[1] = -ay.x / det;
  out.inv[2] = -ax.y / det;
  out.inv[3] = ax.x / det;
  Vector2 c[4] = {o, texelToPixel(s->rect().w, 0), texelToPixel(s->rect().w, s->rect().h),
                  texelToPixel(0, s->rect().h)};
  out.x0 = out.x1 = c[0].x;
  out.y0 = out.y1 = c[0].y;
  for (Vector2 v : c) {
    out.x0 = std::min(out.x0, v.x);
    out.x1 = std::max(out.x1, v.x);
    out.y0 = std::min(out.y0, v.y);
    out.y1 = std::max(out.y1, v.y);
  }
  return true;
}

PixelRect clampToCanvas(float x0, float y0, float x1, float y1) {
  // Rounded outwards so that partly covered pixels stay in: 3.2 to 7.1 becomes start 3, width 5. A
  // box wholly off the canvas collapses to width or height 0.
  int ix0 = std::clamp(static_cast<int>(std::floor(x0)), 0, kCanvasWidth);
  int iy0 = std::clamp(static_cast<int>(std::floor(y0)), 0, kCanvasHeight);
  int ix1 = std::clamp(static_cast<int>(std::ceil(x1)), 0, kCanvasWidth);
  int iy1 = std::clamp(static_cast<int>(std::ceil(y1)), 0, kCanvasHeight);
  return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

void drawItem(const Item& it, Context& ctx) {
  ctx.setMatrix(it.matrix);
  it.renderer->draw(ctx);
}

// Draws a run inside or outside its masks: through a backend clip in the simplest case, otherwise
// into a layer whose pixels are filtered once the run is drawn. shapes must not be empty.
void drawMasked(const std::vector<const Item*>& run, const std::vector<MaskShape>& shapes,
                MaskInteraction mode, Context& ctx, RenderStats& stats) {
  const bool inside = mode == MaskInteraction::VisibleInsideMask;
  // A single upright rectangle of solid texels is a plain clip.
  if (inside && shapes.size() == 1 && shapes[0].sprite->opaque() && shapes[0].inv[1] == 0 &&
      shapes[0].inv[2] == 0) {
    const MaskShape& s = shapes[0];
    PixelRect clip = clampToCanvas(s.x0, s.y0, s.x1, s.y1);
    if (clip.empty()) return;
    ctx.backend().setClip(&clip);
    for (const Item* it : run) drawItem(*it, ctx);
    ctx.backend().setClip(nullptr);
    return;
  }
  // Outside masking can keep pixels anywhere, so its layer spans the canvas; inside masking needs
  // no more than the box around the shapes.
  PixelRect bounds{0, 0, kCanvasWidth, kCanvasHeight};
  if (inside) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const MaskShape& s : shapes) {
      x0 = std::min(x0, s.x0);
      y0 = std::min(y0, s.y0);
      x1 = std::max(x1, s.x1);
      y1 = std::max(y1, s.y1);
    }
    bounds = clampToCanvas(x0, y0, x1, y1);
    if (bounds.empty()) return;
  }
  ++stats.maskedPasses;
  ctx.backend().beginLayer(bounds);
  for (const Item* it : run) drawItem(*it, ctx);
  ctx.backend().endLayer([&](Rgba8* px, PixelRect b) {
    for (int y = 0; y < b.h; ++y)
      for (int x = 0; x < b.w; ++x) {
        Rgba8& p = px[static_cast<std::size_t>(y) * b.w + x];
        if (p.a == 0) continue;
        // The centre of the pixel in canvas coordinates; px itself is indexed from the corner of
        // b.
        float cx = b.x + x + 0.5f, cy = b.y + y + 0.5f;
        bool covered = false;
        for (const MaskShape& s : shapes)
          if (s.covers(cx, cy)) {
            covered = true;
            break;
          }
        if (covered != inside) {
          p = {};
        } else if (p.a < 255) {
          // The layer holds colour already multiplied by alpha; undo it before blending again.
          p.r = static_cast<std::uint8_t>(std::min(255, p.r * 255 / p.a));
          // At alpha 128 a stored 64 becomes 127. Alpha 0 was skipped above, so the division
          // holds, and min() stops a channel larger than its alpha from wrapping round.
          p.g = static_cast<std::uint8_t>(std::min(255, p.g * 255 / p.a));
          p.b = static_cast<std::uint8_t>(std::min(255, p.b * 255 / p.a));
        }
      }
  });
}

}  // namespace

void drawCameraScene(World& world, Camera& camera, Camera* mainCamera, Context& ctx) {
  Collector collect(camera, mainCamera);
  auto walkScene = [&](const Scene& s) {
    for (const auto& root : s.roots())
      if (root->activeSelf() && !root->destroyRequested()) collect.walk(*root, Matrix4{}, 0);
  };
  for (const auto& s : world.scenes()) walkScene(*s);
  // Walked last, so its items get the highest seq and come after equal ones from the other scenes.
  walkScene(world.persistentScene());

  std::vector<const Item*> order;
  collect.flatten(0, order);
  const Projection& proj = ctx.projection();

  for (std::size_t i = 0; i < order.size();) {
    const Item& it = *order[i];
    if (it.kind == Item::Kind::Canvas) {
      drawCanvas(*it.canvas, ctx);
      ++i;
      continue;
    }
    MaskInteraction mode = it.renderer->maskInteraction;
    if (mode == MaskInteraction::None || !it.renderer->isActiveAndEnabled()) {
      if (it.renderer->isActiveAndEnabled()) drawItem(it, ctx);
      ++i;
      continue;
    }
    // The masks this renderer answers to; a run of neighbours with the same ones draws together.
    auto masksFor = [&](const Item& r) {
      std::vector<int> ids;
      for (std::size_t m = 0; m < collect.masks.size(); ++m) {
        const MaskEntry& e = collect.masks[m];
        if (collect.inScope(e.scope, r.list) && e.mask->affects(r.renderer->sortingOrder))
          ids.push_back(static_cast<int>(m));
      }
      return ids;
    };
    std::vector<int> ids = masksFor(it);
    std::vector<const Item*> run{&it};
    std::size_t j = i + 1;
    // Stops at the first item that differs, so that the drawing order is kept: neighbours with
    // masks A, A, B, A make three runs.
    while (j < order.size() && order[j]->kind == Item::Kind::Renderer &&
           order[j]->renderer->maskInteraction == mode && masksFor(*order[j]) == ids) {
      run.push_back(order[j]);
      ++j;
    }
    std::vector<MaskShape> shapes;
    for (int id : ids) {
      MaskShape s;
      // A mask that makeShape() turns down is ignored; if none is left, the run is treated as
      // having no mask.
      if (makeShape(collect.masks[static_cast<std::size_t>(id)], proj, s)) shapes.push_back(s);
    }
    if (shapes.empty()) {
      // Nothing to be inside of: inside-masked sprites stay hidden, outside-masked ones show.
      if (mode == MaskInteraction::VisibleOutsideMask)
        for (const Item* r : run) drawItem(*r, ctx);
    } else {
      drawMasked(run, shapes, mode, ctx, ctx.stats());
    }
    i = j;
  }
}

}  // namespace detail
}  // namespace engine
