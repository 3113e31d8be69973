/*
 * Builds renderers that need no visible window, for drawing into memory or for running a world
 * with no drawing at all. A hidden window with SDL's software renderer is tried first; if SDL
 * video, the window or its renderer fails, a plain memory surface takes its place. Either way the
 * backend receives a release function that owns the SDL objects.
 */
#include "engine/render/offscreen.hpp"

#include <SDL.h>

#include "engine/render/render_system.hpp"
#include "engine/render/sdl/sdl_backend.hpp"

namespace engine {

std::unique_ptr<RenderBackend> createOffscreenBackend(int width, int height, std::string* why) {
  width = std::max(1, width);
  height = std::max(1, height);
  // Without a display there is nothing to show; the software renderer draws the same pictures
  // and is faster here (measured: framebuffer acceleration doubles the frame time).
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  // A video driver that is already running cannot be changed by the hint, so a program with a real
  // window keeps its own.
  if (!SDL_WasInit(SDL_INIT_VIDEO))
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    SDL_Window* window =
        SDL_CreateWindow("Paw Parade (offscreen)", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE)
               : nullptr;
    if (renderer) {
      // The null window makes the backend's fullscreen calls do nothing. The release function
      // destroys the renderer before the window it draws into, then gives back this function's
      // start of SDL video.
      return std::make_unique<sdl::SdlBackend>(renderer, nullptr, [renderer, window] {
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
      });
    }
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Copied now, because the SDL calls below may replace the message.
  std::string videoError = SDL_GetError();
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    if (why) *why = "cannot draw offscreen: " + videoError + "; " + SDL_GetError();
    if (surface) SDL_FreeSurface(surface);
    return nullptr;
  }
  // The renderer draws straight into the surface's memory, so the surface is freed after it.
  return std::make_unique<sdl::SdlBackend>(renderer, nullptr, [renderer, surface] {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  });
}

std::unique_ptr<RenderSystem> createHeadlessRenderer(World& world, bool draw, std::string* why,
                                                     int width, int height) {
  std::unique_ptr<RenderBackend> backend;
  if (draw) {
    backend = createOffscreenBackend(width, height, why);
    if (!backend) return nullptr;
  }
  // Without drawing, the backend is null and the render system is made with none.
  return std::make_unique<RenderSystem>(world, std::move(backend));
}

}  // namespace engine
