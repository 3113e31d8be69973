#pragma once
// Where the 667×375 logical canvas lands in the window: scaled by the largest whole number that
// fits (pixel-exact), centred, with black bars around it. Only a window smaller than the canvas
// itself gets a fractional (shrinking) scale.
//
// Coordinate systems:
//   logical pixels  the canvas, origin top-left, y down, 0 … 667 × 0 … 375
//   screen pixels   the window's drawable pixels, origin bottom-left, y up (as Input reports)

#include "engine/core/math.hpp"

namespace engine {

inline constexpr int kCanvasWidth = 667;
inline constexpr int kCanvasHeight = 375;

struct Viewport {
  int outputWidth = kCanvasWidth, outputHeight = kCanvasHeight;  // drawable pixels
  int canvasWidth = kCanvasWidth, canvasHeight = kCanvasHeight;
  // The canvas's rectangle in the output, from the top-left.
  int x = 0, y = 0, width = kCanvasWidth, height = kCanvasHeight;
  float scale = 1;

  [[nodiscard]] static Viewport fit(int outputWidth, int outputHeight,
                                    int canvasWidth = kCanvasWidth,
                                    int canvasHeight = kCanvasHeight);

  [[nodiscard]] Vector2 logicalToScreen(Vector2 logical) const {
    return {x + logical.x * scale, static_cast<float>(outputHeight) - (y + logical.y * scale)};
  }
  [[nodiscard]] Vector2 screenToLogical(Vector2 screen) const {
    return {(screen.x - x) / scale, (static_cast<float>(outputHeight) - screen.y - y) / scale};
  }
};

}  // namespace engine
