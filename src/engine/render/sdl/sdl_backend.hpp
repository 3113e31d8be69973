#pragma once
// The SDL drawing backend: SDL_Renderer (accelerated in a window, or software offscreen) drawing
// into a canvas-sized target texture that present() scales once into the output.
//
// On the software renderer a stretched or mirrored copy costs several times a plain one, and the
// game's art is always drawn at whole multiples of its texels (two canvas pixels a texel on the
// field). So an image drawn at k× or mirrored gets a texture made at that size and facing once,
// and the copy itself is 1:1. Rectangles of an image that are fully opaque are copied without
// blending.

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/render/render_backend.hpp"
#include "engine/render/sdl/text_renderer.hpp"

namespace engine::sdl {

class SdlBackend : public RenderBackend {
 public:
  // Draws with `renderer` (which must outlive the backend unless `release` frees it); `window`
  // may be null (a renderer on a surface). `release` runs last in the destructor.
  SdlBackend(SDL_Renderer* renderer, SDL_Window* window, std::function<void()> release = {});
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  [[nodiscard]] int outputWidth() const override;
  [[nodiscard]] int outputHeight() const override;
  void beginFrame() override;
  void clear(Rgba8 color) override;
  void setClip(const PixelRect* clip) override;
  void drawQuad(const QuadDraw& quad) override;
  void drawTriangles(const ImageData* image, std::span<const VertexDraw> vertices) override;
  bool drawText(const TextDraw& text) override;
  void beginLayer(PixelRect bounds) override;
  void endLayer(const std::function<void(Rgba8* pixels, PixelRect bounds)>& filter) override;
  void present(const Viewport& viewport) override;
  [[nodiscard]] std::shared_ptr<ImageData> captureCanvas(std::string* why) override;
  [[nodiscard]] bool fullscreen() const override;
  void setFullscreen(bool on) override;

  [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }
  [[nodiscard]] std::size_t textureCount() const { return textures_.size(); }

 private:
  // The image at a whole-number scale and facing, made on first use (software renderer only).
  struct Variant {
    int scale = 1;
    int flip = SDL_FLIP_NONE;
    SDL_Texture* texture = nullptr;
  };
  struct Cached {
    std::weak_ptr<const ImageData> image;
    SDL_Texture* texture = nullptr;
    std::vector<Variant> variants;
    std::unordered_map<std::uint64_t, bool> opaqueRects;  // by packed rectangle
  };
  Cached* cachedFor(const ImageData& image);
  SDL_Texture* textureFor(const ImageData& image);
  SDL_Texture* variantFor(Cached& cached, const ImageData& image, int scale, int flip);
  [[nodiscard]] static bool rectOpaque(Cached& cached, const ImageData& image, PixelRect src);
  // The canvas is cleared to black before the first thing is drawn on it, unless a camera's clear
  // came first: one clear a frame.
  void clearIfPending();
  void ensureTargets();
  void applyClip();
  void sweep();
  void refreshOutputSize() const;

  SDL_Renderer* renderer_;
  SDL_Window* window_;
  std::function<void()> release_;
  SDL_Texture* canvas_ = nullptr;
  SDL_Texture* layer_ = nullptr;
  SDL_Texture* upload_ = nullptr;
  std::optional<PixelRect> clip_;
  std::optional<PixelRect> layerBounds_;
  std::unordered_map<std::uint64_t, Cached> textures_;
  std::unique_ptr<TextRenderer> text_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<Rgba8> readBack_;
  std::uint64_t frames_ = 0;
  bool software_ = false;
  bool clearPending_ = false;
  struct Size {
    int w = kCanvasWidth, h = kCanvasHeight;
  };
  mutable Size output_;  // the window's drawable size, as last seen with no target set
};

}  // namespace engine::sdl
