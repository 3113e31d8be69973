/*
 * Draws the game's quads, triangles, text and filtered layers onto a canvas texture of fixed size,
 * then scales that canvas into the window. beginFrame() makes the canvas the render target, the
 * draw calls add to it, and present() switches to the output and shows it; the canvas keeps its
 * picture, so it can be shown again or captured. Between beginLayer() and endLayer() drawing goes
 * to a second texture, which is read back, filtered and laid over the canvas. Textures made from
 * images are cached by image uid and swept once the image is gone.
 */
#include "engine/render/sdl/sdl_backend.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/render/sdl/fullscreen.hpp"

namespace engine::sdl {
namespace {

SDL_Rect toSdl(PixelRect r) {
  return {r.x, r.y, r.w, r.h};
}

bool near(float a, float b) {
  return std::fabs(a - b) < 1e-3f;
}

// Whole pixels, kept in a range where the conversion to int is defined whatever a camera says.
int roundPx(float v) {
  // Both tests are negated so that NaN, which fails every comparison, leaves here instead of
  // reaching the cast.
  if (!(v > -1e6f)) return -1000000;
  if (!(v < 1e6f)) return 1000000;
  // Halves go up on both sides of zero (2.5 becomes 3, -2.5 becomes -2), so two quads sharing an
  // edge round it to the same pixel.
  return static_cast<int>(std::floor(v + 0.5f));
}

// Keeps only the source texels that land near the canvas, in whole texels, so a sprite blown up
// far past the canvas (scale 1000) is not stretched whole: the software renderer needs memory for
// all of a copy's destination. Copies within a margin of the canvas are left as they are. False
// when nothing of the copy is left.
bool clipToCanvas(SDL_Rect& src, SDL_Rect& dst, bool flipX, bool flipY) {
  // With a limit of 320, 16 texels drawn from -1000 across 16000 pixels give 1000 pixels a texel.
  // Then first is floor(0.936) = 0 and last is ceil(1.384) = 2, so 2 texels remain, covering -1000
  // to 1000.
  auto axis = [](int& s0, int& sLen, int& d0, int& dLen, bool flip, int limit) {
    constexpr int kMargin = 64;
    if (d0 >= -kMargin && d0 + dLen <= limit + kMargin) return true;
    if (sLen <= 0) return false;
    const double per = static_cast<double>(dLen) / sLen;  // destination pixels a texel
    const int first = std::max(0, static_cast<int>(std::floor((-kMargin - d0) / per)));
    const int last = std::min(sLen, static_cast<int>(std::ceil((limit + kMargin - d0) / per)));
    if (last <= first) return false;
    // The far end is worked out from the old d0, so it has to come before d0 moves.
    const int d1 = d0 + static_cast<int>(std::lround(last * per));
    d0 += static_cast<int>(std::lround(first * per));
    dLen = d1 - d0;
    s0 += flip ? sLen - last : first;  // a flipped copy reads its texels from the other end
    sLen = last - first;
    return dLen > 0;
  };
  return axis(src.x, src.w, dst.x, dst.w, flipX, kCanvasWidth) &&
         axis(src.y, src.h, dst.y, dst.h, flipY, kCanvasHeight);
}

// The largest side of a texture made at a scale; bigger pictures are stretched when drawn.
constexpr int kMaxVariantSide = 4096;
// Memory grows with the square of the scale: at 8, a variant takes 64 times the image's own
// texels.
constexpr int kMaxVariantScale = 8;

void destroyTextures(const auto& cached) {
  if (cached.texture) SDL_DestroyTexture(cached.texture);
  for (const auto& v : cached.variants)
    if (v.texture) SDL_DestroyTexture(v.texture);
}

}  // namespace

SdlBackend::SdlBackend(SDL_Renderer* renderer, SDL_Window* window, std::function<void()> release)
    : renderer_(renderer), window_(window), release_(std::move(release)) {
  text_ = std::make_unique<TextRenderer>(renderer_);
  SDL_RendererInfo info;
  // Only a software renderer gets the scaled and mirrored texture variants in drawQuad(); if SDL
  // cannot describe the renderer, they stay off.
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SdlBackend::~SdlBackend() {
  // Everything made from the renderer goes first and release_ runs last, because release_ may
  // destroy the renderer itself.
  text_.reset();
  for (auto& [uid, c] : textures_) destroyTextures(c);
  textures_.clear();
  for (SDL_Texture* t : {canvas_, layer_, upload_})
    if (t) SDL_DestroyTexture(t);
  if (release_) release_();
}

// SDL_GetRendererOutputSize answers with the target texture's size while one is set, and the
// canvas is the target for the whole frame: ask only while none is, and remember the answer.
void SdlBackend::refreshOutputSize() const {
  if (SDL_GetRenderTarget(renderer_)) return;
  int w = 0, h = 0;
  // A failed or empty answer leaves the last good size in place.
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) output_ = {w, h};
}

int SdlBackend::outputWidth() const {
  refreshOutputSize();
  return output_.w;
}

int SdlBackend::outputHeight() const {
  refreshOutputSize();
  return output_.h;
}

void SdlBackend::ensureTargets() {
  // Made on first use and then kept. If the canvas could not be made, the next frame tries again.
  if (canvas_) return;
  auto make = [&](int access, Uint32 format) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, format, access, kCanvasWidth, kCanvasHeight);
    if (!t)
      Log::error(std::string("render: cannot make a canvas texture: ") + SDL_GetError());
    else
      SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
  };
  canvas_ = make(SDL_TEXTUREACCESS_TARGET, SDL_PIXELFORMAT_ARGB8888);
  layer_ = make(SDL_TEXTUREACCESS_TARGET, SDL_PIXELFORMAT_ARGB8888);
  // The upload texture is RGBA32, the layout endLayer() reads back and hands to the filter, so the
  // filtered pixels go in unconverted.
  upload_ = make(SDL_TEXTUREACCESS_STREAMING, SDL_PIXELFORMAT_RGBA32);
  if (layer_) SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_BLEND);
  if (upload_) SDL_SetTextureBlendMode(upload_, SDL_BLENDMODE_BLEND);
}

namespace {

// The canvas is ARGB; keeping textures in its format spares a conversion on every copy. Each
// texel becomes a scale × scale block; a mirrored picture is read from the other side.
SDL_Texture* makeTexture(SDL_Renderer* renderer, const ImageData& image, int scale, int flip) {
  const int w = image.width() * scale, h = image.height() * scale;
  SDL_Texture* t =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) {
    Log::error(std::string("render: cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  std::vector<Uint32> argb(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    // At scale 3, rows 0 to 2 read image row 0 and rows 3 to 5 read row 1.
    int sy = y / scale;
    if (flip & SDL_FLIP_VERTICAL) sy = image.height() - 1 - sy;
    Uint32* row = argb.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      int sx = x / scale;
      if (flip & SDL_FLIP_HORIZONTAL) sx = image.width() - 1 - sx;
      Rgba8 p = image.at(sx, sy);
      // Packed as a number, not as bytes in memory: opaque red is 0xFFFF0000 on any machine.
      row[x] = (Uint32(p.a) << 24) | (Uint32(p.r) << 16) | (Uint32(p.g) << 8) | Uint32(p.b);
    }
  }
  SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  return t;
}

}  // namespace

SdlBackend::Cached* SdlBackend::cachedFor(const ImageData& image) {
  auto it = textures_.find(image.uid());
  if (it == textures_.end()) {
    // Holds the image weakly, so the cache does not keep it alive. A texture that failed is stored
    // as null too, which avoids a new attempt and a new error line at every draw. The texture is
    // not rebuilt for a uid already cached, so later changes to the pixels would not show.
    Cached c{image.weak_from_this(), makeTexture(renderer_, image, 1, SDL_FLIP_NONE), {}, {}};
    it = textures_.emplace(image.uid(), std::move(c)).first;
  }
  return it->second.texture ? &it->second : nullptr;
}

SDL_Texture* SdlBackend::textureFor(const ImageData& image) {
  Cached* c = cachedFor(image);
  return c ? c->texture : nullptr;
}

// Finds or makes the texture with the scale and mirroring already in its pixels. A failed one is
// remembered as null, and drawQuad() then stretches the plain texture instead.
SDL_Texture* SdlBackend::variantFor(Cached& cached, const ImageData& image, int scale, int flip) {
  if (scale == 1 && flip == SDL_FLIP_NONE) return cached.texture;
  for (const Variant& v : cached.variants)
    if (v.scale == scale && v.flip == flip) return v.texture;
  SDL_Texture* t = makeTexture(renderer_, image, scale, flip);
  cached.variants.push_back({scale, flip, t});
  return t;
}

bool SdlBackend::rectOpaque(Cached& cached, const ImageData& image, PixelRect src) {
  // Four 16-bit fields in one number: x 1, y 2, width 16, height 16 gives 0x0001000200100010. The
  // scan over the pixels is thus done once per rectangle and image.
  const std::uint64_t key = (std::uint64_t(std::uint16_t(src.x)) << 48) |
                            (std::uint64_t(std::uint16_t(src.y)) << 32) |
                            (std::uint64_t(std::uint16_t(src.w)) << 16) | std::uint16_t(src.h);
  auto it = cached.opaqueRects.find(key);
  if (it != cached.opaqueRects.end()) return it->second;
  const int x0 = std::max(0, src.x), y0 = std::max(0, src.y);
  const int x1 = std::min(image.width(), src.x + src.w), y1 = std::min(image.height(), src.y + src.h);
  // A rectangle reaching past the image reads transparent there.
  bool opaque = x0 == src.x && y0 == src.y && x1 == src.x + src.w && y1 == src.y + src.h;
  for (int y = y0; opaque && y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (image.at(x, y).a != 255) {
        opaque = false;
        break;
      }
  cached.opaqueRects.emplace(key, opaque);
  return opaque;
}

void SdlBackend::sweep() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.image.expired()) {
      destroyTextures(it->second);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlBackend::beginFrame() {
  // The text cache ages by frames drawn, not by presents (a paused window presents again).
  if (frames_ > 0) text_->endFrame();
  // The output size has to be asked for before the canvas becomes the target below, as
  // refreshOutputSize() does nothing while a target is set.
  ensureTargets();
  refreshOutputSize();
  if (++frames_ % 120 == 0) sweep();
  SDL_SetRenderTarget(renderer_, canvas_);
  clip_.reset();
  SDL_RenderSetClipRect(renderer_, nullptr);
  // The clear is put off until the first drawing, so a caller that begins with its own clear()
  // does not pay for two.
  clearPending_ = true;
}

void SdlBackend::clearIfPending() {
  if (!clearPending_) return;
  clear({0, 0, 0, 255});
}

void SdlBackend::clear(Rgba8 c) {
  clearPending_ = false;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  // The given alpha is ignored; the canvas background is opaque.
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_RenderClear(renderer_);
}

void SdlBackend::applyClip() {
  if (clip_) {
    SDL_Rect r = toSdl(*clip_);
    SDL_RenderSetClipRect(renderer_, &r);
  } else {
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
}

void SdlBackend::setClip(const PixelRect* clip) {
  // clip_ keeps the caller's rectangle uncut, so that endLayer() can restore it on the canvas
  // after the layer's limit is gone.
  if (clip)
    clip_ = *clip;
  else
    clip_.reset();
  // Inside a layer, the layer's bounds stay the outer limit.
  if (layerBounds_) {
    PixelRect b = *layerBounds_;
    if (clip_) {
      int x0 = std::max(b.x, clip_->x), y0 = std::max(b.y, clip_->y);
      int x1 = std::min(b.x + b.w, clip_->x + clip_->w),
          y1 = std::min(b.y + b.h, clip_->y + clip_->h);
      // Layer bounds {10, 10, 100, 50} and clip {90, 0, 50, 30} leave {90, 10, 20, 20}. Rectangles
      // that do not meet give a size of 0, not a negative one.
      b = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    SDL_Rect r = toSdl(b);
    SDL_RenderSetClipRect(renderer_, &r);
    return;
  }
  applyClip();
}

void SdlBackend::drawQuad(const QuadDraw& q) {
  clearIfPending();
  const Vector2* c = q.corners;
  // Corners run round the quad, with 0 to 1 along the top of the source and 3 to 2 along its
  // bottom. Upright means the sides still follow the axes, mirrored or not; a quarter turn fails
  // the test and takes the triangle path.
  bool upright =
      near(c[0].y, c[1].y) && near(c[2].y, c[3].y) && near(c[0].x, c[3].x) && near(c[1].x, c[2].x);
  Cached* cached = q.image ? cachedFor(*q.image) : nullptr;
  // An image whose texture could not be made draws nothing, rather than a plain coloured
  // rectangle.
  if (q.image && !cached) return;
  SDL_Texture* tex = cached ? cached->texture : nullptr;
  if (upright) {
    float fx0 = std::min(c[0].x, c[1].x), fx1 = std::max(c[0].x, c[1].x);
    float fy0 = std::min(c[0].y, c[3].y), fy1 = std::max(c[0].y, c[3].y);
    // Whole pixels: the art stays on the canvas's grid and unscaled copies take SDL's fast path.
    int x0 = roundPx(fx0), x1 = roundPx(fx1), y0 = roundPx(fy0), y1 = roundPx(fy1);
    if (x1 <= x0 || y1 <= y0) return;
    SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    if (!tex) {
      SDL_SetRenderDrawBlendMode(renderer_,
                                 q.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer_, q.color.r, q.color.g, q.color.b, q.color.a);
      SDL_RenderFillRect(renderer_, &dst);
      return;
    }
    SDL_Rect src = toSdl(q.src);
    int flip = SDL_FLIP_NONE;
    // Corners in reversed order mean a mirrored picture; the min and max above have already put
    // the destination the right way round.
    if (c[1].x < c[0].x) flip |= SDL_FLIP_HORIZONTAL;
    if (c[3].y < c[0].y) flip |= SDL_FLIP_VERTICAL;
    // Blending can be skipped only if neither the tint nor a source texel lets the background
    // through.
    const bool opaque = q.color.a == 255 && rectOpaque(*cached, *q.image, q.src);
    if (software_ && src.w > 0 && src.h > 0) {
      // A copy at a whole-number scale, or mirrored, becomes a 1:1 copy of a texture made so.
      const int scale = dst.w / src.w;
      if (scale >= 1 && scale <= kMaxVariantScale && dst.w == src.w * scale &&
          dst.h == src.h * scale && q.image->width() * scale <= kMaxVariantSide &&
          q.image->height() * scale <= kMaxVariantSide && (scale > 1 || flip != SDL_FLIP_NONE)) {
        if (SDL_Texture* v = variantFor(*cached, *q.image, scale, flip)) {
          tex = v;
          // In a mirrored texture the same texels lie at the other end: in an image 64 wide, x 0
          // with width 16 moves to 48, and at scale 3 to 144.
          if (flip & SDL_FLIP_HORIZONTAL) src.x = q.image->width() - src.x - src.w;
          if (flip & SDL_FLIP_VERTICAL) src.y = q.image->height() - src.y - src.h;
          src = {src.x * scale, src.y * scale, src.w * scale, src.h * scale};
          flip = SDL_FLIP_NONE;
        }
      }
    }
    // These settings stay on the shared texture between draws, so each draw has to set all three
    // for itself.
    SDL_SetTextureColorMod(tex, q.color.r, q.color.g, q.color.b);
    SDL_SetTextureAlphaMod(tex, q.color.a);
    SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Comes after the variant is chosen, because the source rectangle must count texels of the
    // texture that is really copied.
    if (!clipToCanvas(src, dst, flip & SDL_FLIP_HORIZONTAL, flip & SDL_FLIP_VERTICAL)) return;
    if (flip == SDL_FLIP_NONE)
      SDL_RenderCopy(renderer_, tex, &src, &dst);
    else
      SDL_RenderCopyEx(renderer_, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    return;
  }
  // Turned or sheared: two textured triangles.
  float iw = q.image ? static_cast<float>(q.image->width()) : 1,
        ih = q.image ? static_cast<float>(q.image->height()) : 1;
  float u0 = q.src.x / iw, v0 = q.src.y / ih, u1 = (q.src.x + q.src.w) / iw,
        v1 = (q.src.y + q.src.h) / ih;
  SDL_Color col{q.color.r, q.color.g, q.color.b, q.color.a};
  SDL_Vertex v[4] = {{{c[0].x, c[0].y}, col, {u0, v0}},
                     {{c[1].x, c[1].y}, col, {u1, v0}},
                     {{c[2].x, c[2].y}, col, {u1, v1}},
                     {{c[3].x, c[3].y}, col, {u0, v1}}};
  // The two triangles share the diagonal from corner 0 to corner 2.
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  if (tex) {
    // The colour already travels with the vertices; a tint left from an earlier copy would be
    // multiplied in as well.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  }
  SDL_RenderGeometry(renderer_, tex, v, 4, kIndices, 6);
}

void SdlBackend::drawTriangles(const ImageData* image, std::span<const VertexDraw> vs) {
  clearIfPending();
  SDL_Texture* tex = image ? textureFor(*image) : nullptr;
  if (image && !tex) return;
  vertices_.clear();
  for (const VertexDraw& v : vs)
    vertices_.push_back({{v.position.x, v.position.y},
                         {v.color.r, v.color.g, v.color.b, v.color.a},
                         {v.uv.x, v.uv.y}});
  if (tex) {
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  }
  // With no index list, each three vertices in a row form one triangle.
  SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(vertices_.size()), nullptr,
                     0);
}

bool SdlBackend::drawText(const TextDraw& t) {
  clearIfPending();
  return text_->draw(t);
}

void SdlBackend::beginLayer(PixelRect bounds) {
  ensureTargets();
  // Without a layer texture the drawing goes straight to the canvas, and endLayer() returns early
  // because no bounds were set, so the filter is skipped.
  if (!layer_) return;
  // Has to run while the canvas is still the target; later it would clear the layer and leave the
  // old frame on the canvas.
  clearIfPending();
  SDL_SetRenderTarget(renderer_, layer_);
  SDL_Rect r = toSdl(bounds);
  SDL_RenderSetClipRect(renderer_, &r);
  // Without blending, the transparent fill replaces what an earlier layer left. Only the bounds
  // are wiped, since drawing and reading back both stay within them.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderFillRect(renderer_, &r);
  layerBounds_ = bounds;
  // Applies the current clip again, now cut to the layer's bounds. There is one layer texture and
  // one set of bounds, so layers cannot be nested.
  setClip(clip_ ? &*clip_ : nullptr);
}

void SdlBackend::endLayer(const std::function<void(Rgba8*, PixelRect)>& filter) {
  if (!layer_ || !layerBounds_) return;
  PixelRect b = *layerBounds_;
  layerBounds_.reset();
  readBack_.resize(static_cast<std::size_t>(b.w) * b.h);
  SDL_Rect r = toSdl(b);
  bool ok =
      SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, readBack_.data(), b.w * 4) == 0;
  SDL_SetRenderTarget(renderer_, canvas_);
  applyClip();
  if (!ok) return;
  // The filter changes the pixels in place; rows are b.w pixels long with no padding.
  filter(readBack_.data(), b);
  SDL_UpdateTexture(upload_, &r, readBack_.data(), b.w * 4);
  // The layer has the canvas's size and coordinates, so one rectangle serves as both source and
  // destination.
  SDL_RenderCopy(renderer_, upload_, &r, &r);
}

void SdlBackend::present(const Viewport& v) {
  if (!canvas_) return;
  // A frame in which nothing was drawn is shown black instead of with the previous picture. When
  // the same frame is presented again the target is already the output, and the canvas is left as
  // it is.
  if (SDL_GetRenderTarget(renderer_) == canvas_) clearIfPending();
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  // The bars beside a picture that does not fill the output.
  if (v.x != 0 || v.y != 0 || v.width != v.outputWidth || v.height != v.outputHeight) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_Rect dst{v.x, v.y, v.width, v.height};
  // The canvas is the whole picture, so it replaces what lies under it instead of blending.
  SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer_, canvas_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

std::shared_ptr<ImageData> SdlBackend::captureCanvas(std::string* why) {
  if (!canvas_) {
    if (why) *why = "no frame has been drawn yet";
    return nullptr;
  }
  // A capture may come in the middle of a frame or after present(), so the target in use is noted
  // and put back.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, canvas_);
  // Makes sure a frame that has begun but drawn nothing is captured black, not as the picture
  // before it.
  clearIfPending();
  auto image = ImageData::create(kCanvasWidth, kCanvasHeight);
  int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image->data(),
                                kCanvasWidth * 4);
  SDL_SetRenderTarget(renderer_, previous);
  if (previous == canvas_) applyClip();
  if (rc != 0) {
    if (why) *why = std::string("cannot read the canvas back: ") + SDL_GetError();
    return nullptr;
  }
  // Blending may have left other alpha values on the canvas; the captured picture is made fully
  // opaque.
  for (int i = 0; i < kCanvasWidth * kCanvasHeight; ++i) image->data()[i].a = 255;
  return image;
}

bool SdlBackend::fullscreen() const {
  return windowFullscreen(window_);
}

void SdlBackend::setFullscreen(bool on) {
  // A backend made without a window, as the offscreen ones are, ignores the request.
  if (!window_) return;
  std::string why;
  if (!setWindowFullscreen(window_, on, &why)) Log::warning("render: cannot change fullscreen: " + why);
}

}  // namespace engine::sdl
