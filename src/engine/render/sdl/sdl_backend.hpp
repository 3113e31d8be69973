#pragma once
// The SDL drawing backend: SDL_Renderer (accelerated in a window, or software offscreen) drawing
// into a canvas-sized target texture that present() scales once into the output.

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
  struct Cached {
    std::weak_ptr<const ImageData> image;
    SDL_Texture* texture = nullptr;
  };
  SDL_Texture* textureFor(const ImageData& image);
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
  struct Size {
    int w = kCanvasWidth, h = kCanvasHeight;
  };
  mutable Size output_;  // the window's drawable size, as last seen with no target set
};

}  // namespace engine::sdl
