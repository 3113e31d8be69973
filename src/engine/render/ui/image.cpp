#include "engine/render/ui/image.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/fields.hpp"

namespace engine {

namespace {

// One piece of the picture: texels `src` over the local rectangle `dst`.
void piece(DrawContext& ctx, const ImageData* image, PixelRect src, const Rect& dst, Color c) {
  if (dst.width <= 0 || dst.height <= 0) return;
  const Matrix4& m = ctx.worldMatrix();
  Vector3 corners[4] = {
      m.transformPoint({dst.x, dst.yMax(), 0}), m.transformPoint({dst.xMax(), dst.yMax(), 0}),
      m.transformPoint({dst.xMax(), dst.y, 0}), m.transformPoint({dst.x, dst.y, 0})};
  ctx.image(image, src, corners, c);
}

Rect fitAspect(const Rect& r, Vector2 spriteSize) {
  if (spriteSize.x <= 0 || spriteSize.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  float s = std::min(r.width / spriteSize.x, r.height / spriteSize.y);
  float w = spriteSize.x * s, h = spriteSize.y * s;
  return {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
}

}  // namespace

void Image::drawUi(DrawContext& ctx, const Rect& rectIn) {
  Sprite* s = activeSprite();
  Color c = drawColor();
  if (c.a <= 0) return;
  Rect rect = (preserveAspect && s) ? fitAspect(rectIn, s->size()) : rectIn;
  if (type == ImageType::Filled) return drawFilled(ctx, rect, s, c);
  if (type == ImageType::Sliced && s && s->border().any()) return drawSliced(ctx, rect, *s, c);
  piece(ctx, s ? s->image().get() : nullptr, s ? s->rect() : PixelRect{}, rect, c);
}

void Image::drawSliced(DrawContext& ctx, const Rect& rect, const Sprite& s, Color c) {
  const SpriteBorder& b = s.border();
  PixelRect r = s.rect();
  float ppu = s.pixelsPerUnit();
  // Texel columns and rows of the nine pieces (image rows run top-down).
  int tx[4] = {r.x, r.x + static_cast<int>(b.left), r.x + r.w - static_cast<int>(b.right),
               r.x + r.w};
  int ty[4] = {r.y, r.y + static_cast<int>(b.top), r.y + r.h - static_cast<int>(b.bottom),
               r.y + r.h};
  // Local edges, bottom-up; the border keeps its size unless the rectangle is too small for it.
  float l = b.left / ppu, rr = b.right / ppu, bo = b.bottom / ppu, to = b.top / ppu;
  float sx = (l + rr > rect.width && l + rr > 0) ? rect.width / (l + rr) : 1;
  float sy = (bo + to > rect.height && bo + to > 0) ? rect.height / (bo + to) : 1;
  float lx[4] = {rect.x, rect.x + l * sx, rect.xMax() - rr * sx, rect.xMax()};
  float ly[4] = {rect.yMax(), rect.yMax() - to * sy, rect.y + bo * sy, rect.y};  // top-down, as ty
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      PixelRect src{tx[col], ty[row], tx[col + 1] - tx[col], ty[row + 1] - ty[row]};
      if (src.empty()) continue;
      Rect dst{lx[col], ly[row + 1], lx[col + 1] - lx[col], ly[row] - ly[row + 1]};
      piece(ctx, s.image().get(), src, dst, c);
    }
}

void Image::drawFilled(DrawContext& ctx, const Rect& rect, const Sprite* s, Color c) {
  float amount = clamp01(fillAmount);
  if (!(amount > 0)) return;  // nothing, and NaN too
  const ImageData* image = s ? s->image().get() : nullptr;
  PixelRect src = s ? s->rect() : PixelRect{};
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    bool horizontal = fillMethod == FillMethod::Horizontal;
    bool fromFar = fillOrigin == 1;  // from the right, or from the top
    Rect dst = rect;
    if (image) {
      // Whole texels only, so the edge of the fill lands on the art's pixel grid.
      int full = horizontal ? src.w : src.h;
      int shown = static_cast<int>(std::lround(full * amount));
      float f = full > 0 ? static_cast<float>(shown) / full : 0;
      if (horizontal) {
        if (fromFar) src.x += src.w - shown;
        src.w = shown;
      } else {
        if (!fromFar) src.y += src.h - shown;  // image rows run top-down
        src.h = shown;
      }
      amount = f;
    }
    if (horizontal) {
      dst.width = rect.width * amount;
      if (fromFar) dst.x = rect.xMax() - dst.width;
    } else {
      dst.height = rect.height * amount;
      if (fromFar) dst.y = rect.yMax() - dst.height;
    }
    if (image && src.empty()) return;
    return piece(ctx, image, src, dst, c);
  }

  // Radial: a fan from the centre, from the origin's side round by amount × 360°.
  static constexpr float kStart[4] = {270, 0, 90,
                                      180};  // bottom, right, top, left (degrees, ccw from +x)
  float start = kStart[std::clamp(fillOrigin, 0, 3)];
  float sweep = amount * 360;
  float dir = fillClockwise ? -1.0f : 1.0f;
  auto edgePoint = [](float degrees) {  // on the square −1 … 1
    float a = degrees * kDegToRad;
    float x = std::cos(a), y = std::sin(a);
    float m = std::max(std::fabs(x), std::fabs(y));
    return Vector2{x / m, y / m};
  };
  std::vector<Vector2> outline{edgePoint(start)};
  // Corners passed on the way, in sweep order.
  std::vector<std::pair<float, Vector2>> passed;
  for (int k = 0; k < 4; ++k) {
    float cornerAngle = 45.0f + 90.0f * k;
    float along =
        std::fmod((cornerAngle - start) * dir + 720.0f, 360.0f);  // how far along the sweep
    if (along > 0 && along < sweep) passed.emplace_back(along, edgePoint(cornerAngle));
  }
  std::sort(passed.begin(), passed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& p : passed) outline.push_back(p.second);
  outline.push_back(edgePoint(start + dir * sweep));

  const Matrix4& m = ctx.worldMatrix();
  auto vertex = [&](Vector2 n) {
    float u = (n.x + 1) * 0.5f, v = (n.y + 1) * 0.5f;  // 0 … 1 from the bottom-left
    Vector3 w = m.transformPoint({rect.x + u * rect.width, rect.y + v * rect.height, 0});
    Vector2 uv;
    if (image) {
      uv = {(src.x + u * src.w) / image->width(), (src.y + (1 - v) * src.h) / image->height()};
    }
    return WorldVertex{{w.x, w.y}, c, uv};
  };
  std::vector<WorldVertex> tris;
  WorldVertex centre = vertex({0, 0});
  for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
    tris.push_back(centre);
    tris.push_back(vertex(outline[i]));
    tris.push_back(vertex(outline[i + 1]));
  }
  ctx.triangles(image, tris);
}

PAWPARADE_REGISTER_COMPONENT(engine::Image, "Engine.Image");

}  // namespace engine
