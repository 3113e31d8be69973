#pragma once
// What the renderer asks of a drawing backend. Everything is in logical pixels of the 667×375
// canvas (origin top-left, y down); the backend draws into a canvas-sized target and scales it
// to the window once, in present(). The SDL backend (sdl/) serves both the window and the
// headless offscreen case.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/viewport.hpp"

namespace engine {

struct QuadDraw {
  const ImageData* image = nullptr;  // null: a plain colour
  PixelRect src;
  Vector2
      corners[4];  // where the src rectangle's top-left, top-right, bottom-right, bottom-left go
  Rgba8 color{255, 255, 255, 255};
};

struct VertexDraw {
  Vector2 position;
  Rgba8 color;
  Vector2 uv;  // 0 … 1 across the image
};

struct TextDraw {
  ObjectId owner;
  std::string_view text;
  const TextStyle* style = nullptr;
  Vector2 corners[4];  // the label's rectangle: top-left, top-right, bottom-right, bottom-left
  float scale = 1;     // canvas pixels per unit of the label's own space
  Rgba8 color{255, 255, 255, 255};
  const std::string* objectPath = nullptr;  // for the log when the font is missing
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  // The window's (or offscreen output's) drawable size in pixels.
  [[nodiscard]] virtual int outputWidth() const = 0;
  [[nodiscard]] virtual int outputHeight() const = 0;

  virtual void beginFrame() = 0;  // the canvas is black and unclipped
  virtual void clear(Rgba8 color) = 0;
  virtual void setClip(const PixelRect* clip) = 0;  // null: none
  virtual void drawQuad(const QuadDraw& quad) = 0;
  virtual void drawTriangles(const ImageData* image, std::span<const VertexDraw> vertices) = 0;
  // Returns true when the label's pixels had to be made (not taken from the cache).
  virtual bool drawText(const TextDraw& text) = 0;

  // Draws that follow go into a transparent layer until endLayer, which hands the layer's
  // pixels within `bounds` (rows top-down, bounds.w × bounds.h) to `filter` and then blends the
  // result onto the canvas. Sprite masks use it.
  virtual void beginLayer(PixelRect bounds) = 0;
  virtual void endLayer(const std::function<void(Rgba8* pixels, PixelRect bounds)>& filter) = 0;

  // Shows the canvas in the output at the viewport.
  virtual void present(const Viewport& viewport) = 0;
  // The canvas as last drawn.
  [[nodiscard]] virtual std::shared_ptr<ImageData> captureCanvas(std::string* why) = 0;

  [[nodiscard]] virtual bool fullscreen() const { return false; }
  virtual void setFullscreen(bool) {}
};

[[nodiscard]] inline Rgba8 toRgba8(Color c) {
  // NaN reads as 0, so no value from data or code turns into an undefined conversion.
  auto b = [](float v) {
    return !(v > 0) ? std::uint8_t{0}
           : v >= 1 ? std::uint8_t{255}
                    : static_cast<std::uint8_t>(v * 255.0f + 0.5f);
  };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace engine
