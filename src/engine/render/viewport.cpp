/*
 * Computes the canvas's scale and centred position for a given output size.
 */
#include "engine/render/viewport.hpp"

#include <algorithm>

namespace engine {

Viewport Viewport::fit(int outputWidth, int outputHeight, int canvasWidth, int canvasHeight) {
  Viewport v;
  // At least 1 on each side, so the divisions below never divide by zero.
  v.outputWidth = std::max(1, outputWidth);
  v.outputHeight = std::max(1, outputHeight);
  v.canvasWidth = std::max(1, canvasWidth);
  v.canvasHeight = std::max(1, canvasHeight);
  // Integer division drops the fraction. A 1920×1080 output with a 667×375 canvas gives min(2, 2)
  // = 2, so the picture is 1334×750 at x 293, y 165.
  int whole = std::min(v.outputWidth / v.canvasWidth, v.outputHeight / v.canvasHeight);
  if (whole >= 1) {
    v.scale = static_cast<float>(whole);
    v.width = v.canvasWidth * whole;
    v.height = v.canvasHeight * whole;
  } else {
    // Smaller than the canvas: shrink to fit, keeping the shape.
    v.scale = std::min(static_cast<float>(v.outputWidth) / v.canvasWidth,
                       static_cast<float>(v.outputHeight) / v.canvasHeight);
    v.width = std::max(1, static_cast<int>(v.canvasWidth * v.scale));
    v.height = std::max(1, static_cast<int>(v.canvasHeight * v.scale));
  }
  v.x = (v.outputWidth - v.width) / 2;
  v.y = (v.outputHeight - v.height) / 2;
  return v;
}

}  // namespace engine
