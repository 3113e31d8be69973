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

// The output is width × height pixels (the canvas is scaled into it as into a window). Sets the
// offscreen driver unless SDL's video is already running. Null, with why, if SDL cannot draw.
[[nodiscard]] std::unique_ptr<RenderBackend> createOffscreenBackend(int width, int height, std::string* why);

}  // namespace engine
