#pragma once
// What the drawing benchmarks share: a renderer on the offscreen software backend (by default at
// 1334×750, the canvas at 2×) and a main camera at (0, 0, -10), one unit a canvas pixel.

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/offscreen.hpp"
#include "engine/render/render_system.hpp"

namespace bench_support {

inline std::unique_ptr<engine::RenderSystem> offscreenFrame(engine::World& world, int width = 1334,
                                                            int height = 750) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
  engine::Log::setConsoleEnabled(false);
  std::string why;
  auto render = std::make_unique<engine::RenderSystem>(world, engine::createOffscreenBackend(width, height, &why));
  auto* cam = world.createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 0, -10});
  cam->addComponent<engine::Camera>();
  return render;
}

}  // namespace bench_support
