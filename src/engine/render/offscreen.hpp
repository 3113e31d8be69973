#pragma once
// Drawing without a window, for the headless runner and the tests: SDL's offscreen video driver
// with the software renderer (or, where video cannot start at all, a software renderer on a
// plain surface) produces the same pictures as the game window.
//
//   std::string why;
//   auto backend = engine::createOffscreenBackend(667, 375, &why);   // output size in pixels
//   engine::RenderSystem render(world, std::move(backend));
//   world.step(dt);  ...  render.saveScreenshot("shot.png", &why);

#include <memory>
#include <string>

#include "engine/render/render_backend.hpp"

namespace engine {

class RenderSystem;
class World;

// The output is width × height pixels (the canvas is scaled into it as into a window). Sets the
// offscreen driver unless SDL's video is already running. Null, with why, if SDL cannot draw.
[[nodiscard]] std::unique_ptr<RenderBackend> createOffscreenBackend(int width, int height,
                                                                    std::string* why);

// The renderer of a run without a window (the headless runner): it joins `world` at once and
// must be destroyed before it. With `draw` it draws offscreen at width × height, so that
// saveScreenshot() can write any frame; without, it runs the UI (layout, clicks, focus) and
// draws nothing. Null, with why, when drawing was asked for and SDL cannot draw.
[[nodiscard]] std::unique_ptr<RenderSystem> createHeadlessRenderer(World& world, bool draw,
                                                                   std::string* why,
                                                                   int width = 667,
                                                                   int height = 375);

}  // namespace engine
