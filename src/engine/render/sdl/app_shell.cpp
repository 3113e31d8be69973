/*
 * Starts SDL, opens the game's window with a renderer that suits the machine, then runs its
 * events, pause state and frame timing. Opening goes in a fixed order: driver hints, SDL itself,
 * window, renderer and last the clock. Window events set separate away flags, which updatePaused()
 * folds into one paused state and reports to the pause handlers. frameSeconds(), the end of a
 * pause and setCounter() share lastTicks_, and paceFrame() reads the same clock, so a replaced
 * counter governs them together.
 */
#include "engine/render/sdl/app_shell.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/render/sdl/fullscreen.hpp"
#include "engine/render/sdl/sdl_backend.hpp"
#include "engine/render/viewport.hpp"

namespace engine::sdl {

bool AppShell::displayAvailable() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as no display.
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

namespace {

// A machine with a graphics device shows it as a DRM node or an NVIDIA device; without one,
// OpenGL can only be Mesa drawing in software.
bool graphicsDevicePresent() {
  std::error_code ec;
  // With the error code, a missing /dev/dri gives an empty loop instead of an exception, and the
  // NVIDIA check below still runs.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("render") || name.starts_with("card")) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", ec);
}

// The OpenGL driver behind an SDL "opengl" renderer, when it draws in software (llvmpipe,
// softpipe, the old swrast): empty otherwise.
std::string softwareGlDriver(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  // The search also matches "opengles2"; a renderer of another kind has no GL driver name to ask
  // for.
  if (SDL_GetRendererInfo(renderer, &info) != 0 ||
      std::string_view(info.name).find("opengl") == std::string_view::npos)
    return {};
  using GetString = const unsigned char* (*)(unsigned int);
  // The function is looked up at run time, so the program needs no link to OpenGL; the renderer
  // must already exist, as its context answers the call.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return {};
  std::string driver(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (driver.find(soft) != std::string::npos) return driver;
  return {};
}

}  // namespace

std::unique_ptr<AppShell> AppShell::open(const ShellOptions& options, std::string* why) {
  std::unique_ptr<AppShell> shell(new AppShell());
  shell->offscreen_ = options.offscreen || !displayAvailable();
  if (shell->offscreen_) {
    // SDL reads the video driver hint when video starts, so it has to be set before
    // SDL_InitSubSystem below.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (why) *why = std::string("cannot start SDL video: ") + SDL_GetError();
    return nullptr;
  }

  int w = options.width, h = options.height;
  if (w <= 0 || h <= 0) {
    int scale = 2;
    SDL_Rect usable;
    // The 32 and 64 pixels are kept free around the window. For a canvas of 480 by 270 on a usable
    // area of 1920 by 1040, 1888 / 480 and 976 / 270 both give 3, so the window opens at three
    // times the canvas. A screen too small for one canvas still gets scale 1.
    if (!shell->offscreen_ && SDL_GetDisplayUsableBounds(0, &usable) == 0)
      scale = std::clamp(std::min((usable.w - 32) / kCanvasWidth, (usable.h - 64) / kCanvasHeight),
                         1, 4);
    w = kCanvasWidth * scale;
    h = kCanvasHeight * scale;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                 (shell->offscreen_ ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  shell->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!shell->window_) {
    if (why) *why = std::string("cannot open the window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_SetWindowMinimumSize(shell->window_, kCanvasWidth / 2, kCanvasHeight / 2);

  // Accelerated first; the software renderer draws the same pictures where there is no GPU.
  // OpenGL without a GPU is Mesa drawing in software on many threads, several times the work of
  // SDL's own software renderer; and then SDL's window surface must not be shown through OpenGL
  // either. A renderer named in SDL_RENDER_DRIVER is left to SDL.
  const bool driverNamed = std::getenv("SDL_RENDER_DRIVER") != nullptr;
  // An offscreen shell skips the accelerated attempt and both graphics checks, whatever the
  // options say.
  bool software = options.software || shell->offscreen_;
  bool softwareGl = false;
  if (!software && !driverNamed && !graphicsDevicePresent()) {
    Log::info("window: no graphics device here; drawing with SDL's software renderer");
    software = softwareGl = true;
  }
  if (!software) {
    Uint32 rf = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    shell->renderer_ = SDL_CreateRenderer(shell->window_, -1, rf);
    if (!shell->renderer_) {
      // A failure here is not final: renderer_ stays null and the software renderer is tried
      // below.
      Log::warning(std::string("no accelerated renderer (") + SDL_GetError() +
                   "); drawing in software");
    } else if (std::string gl = driverNamed ? std::string() : softwareGlDriver(shell->renderer_);
               !gl.empty()) {
      Log::info("window: OpenGL draws in software here (" + gl +
                "); drawing with SDL's software renderer instead");
      // A window holds one renderer at a time, so this one has to go before the software renderer
      // can be created for the same window.
      SDL_DestroyRenderer(shell->renderer_);
      shell->renderer_ = nullptr;
      softwareGl = true;
    }
  }
  if (softwareGl)
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  if (!shell->renderer_)
    shell->renderer_ =
        SDL_CreateRenderer(shell->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (!shell->renderer_) {
    if (why) *why = std::string("cannot create a renderer: ") + SDL_GetError();
    SDL_DestroyWindow(shell->window_);
    // Cleared because the shell's destructor destroys a window that is still set.
    shell->window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_RendererInfo info;
  // The flags tell what the renderer granted, which can differ from the vsync asked for; the pacer
  // is given this answer and still checks it against measured frames.
  if (SDL_GetRendererInfo(shell->renderer_, &info) == 0) {
    shell->rendererName_ = info.name;
    shell->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }
  shell->pacer_.setVsyncClaimed(shell->vsync_);
  SDL_DisplayMode mode;
  if (!shell->offscreen_ && SDL_GetWindowDisplayMode(shell->window_, &mode) == 0 &&
      mode.refresh_rate > 0)
    shell->displayRate_ = mode.refresh_rate;
  shell->pauseWhenInactive_ = options.pauseWhenInactive;
  if (options.fullscreen) shell->setFullscreen(true);
  // Read last, so the time spent opening the window is not counted in the first frame.
  shell->lastTicks_ = SDL_GetPerformanceCounter();
  return shell;
}

AppShell::~AppShell() {
  // The renderer draws into the window, so it goes first.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void AppShell::addEventHandler(std::function<void(const SDL_Event&)> handler) {
  handlers_.push_back(std::move(handler));
}

void AppShell::handleWindowKeys(const SDL_Event& e) {
  // Key repeats are skipped; otherwise holding F11 would flip fullscreen back and forth.
  if (e.type != SDL_KEYDOWN || e.key.repeat) return;
  SDL_Keycode k = e.key.keysym.sym;
  bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
  if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) toggleFullscreen();
}

bool AppShell::pumpEvents() {
  SDL_Event e;
  // The shell acts on an event before the handlers see it, so they find the quit and pause state
  // already up to date. A handler must not call addEventHandler() from here: growing the list
  // would invalidate the loop running over it.
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        handleWindowState(e.window);
        break;
      case SDL_KEYDOWN:
        handleWindowKeys(e);
        break;
      default:
        break;
    }
    for (auto& h : handlers_) h(e);
  }
  return !quit_;
}

void AppShell::handleWindowState(const SDL_WindowEvent& e) {
  // Focus or minimise news about another SDL window must not pause this one.
  if (window_ && e.windowID != SDL_GetWindowID(window_)) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST: focusLost_ = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost_ = false; break;
    case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
    case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
    case SDL_WINDOWEVENT_SHOWN: hidden_ = false; break;
    default: return;
  }
  updatePaused();
}

bool AppShell::paused() const {
  return paused_;
}

void AppShell::onPauseChanged(std::function<void(bool)> handler) {
  pauseHandlers_.push_back(std::move(handler));
}

void AppShell::setPauseWhenInactive(bool on) {
  pauseWhenInactive_ = on;
  updatePaused();
}

void AppShell::updatePaused() {
  // The flags are kept apart because one absence often raises several: a window that was minimised
  // and lost focus stays paused until both are undone.
  bool now = pauseWhenInactive_ && (focusLost_ || minimised_ || hidden_);
  if (now == paused_) return;
  // Stored before the handlers run, so paused() already gives the new state inside them. The early
  // return above keeps them from running twice for the same state.
  paused_ = now;
  Log::debug(now ? "window: paused while away" : "window: resumed");
  // The time away is no frame: the next one counts from here.
  if (!now) lastTicks_ = this->now();
  for (auto& h : pauseHandlers_) h(now);
}

void AppShell::waitForEvents(int timeoutMs) {
  // SDL takes a negative timeout as waiting without end, so it is raised to 0, which returns at
  // once.
  SDL_WaitEventTimeout(nullptr, std::max(0, timeoutMs));
}

void AppShell::setCounter(std::function<Uint64()> counter) {
  counter_ = std::move(counter);
  // The new counter may start from an unrelated value, so a difference across the two clocks would
  // be meaningless.
  lastTicks_ = now();
}

float AppShell::frameSeconds() {
  // At 10,000,000 ticks a second, 166,667 ticks give about 0.0167 s. A counter that went backwards
  // wraps to a huge unsigned difference and comes out as 0.25.
  Uint64 now = this->now();
  double s =
      static_cast<double>(now - lastTicks_) / static_cast<double>(SDL_GetPerformanceFrequency());
  lastTicks_ = now;
  return static_cast<float>(std::clamp(s, 0.0, 0.25));
}

void AppShell::paceFrame(int fps) {
  // A request for 120 on a 60 Hz display is paced at 60; with an unknown rate the request stands.
  if (displayRate_ > 0) fps = std::min(fps, displayRate_);
  Uint64 ticks = pacer_.sleepAfterFrame(now(), fps);
  if (ticks > 0) {
    if (sleeper_) {
      sleeper_(ticks);
    } else {
      const double seconds =
          static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency());
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
  }
  // The clock is read again after the sleep, so sleeping too long is not taken for time spent
  // drawing. This runs even when there was no sleep, because the pacer measures each frame from
  // here.
  pacer_.woke(now());
}

std::unique_ptr<RenderBackend> AppShell::createBackend() {
  // The backend borrows the renderer and window; the shell's destructor is what destroys them.
  return std::make_unique<SdlBackend>(renderer_, window_);
}

void AppShell::setFullscreen(bool on) {
  std::string why;
  if (!setWindowFullscreen(window_, on, &why)) Log::warning("cannot change fullscreen: " + why);
}

bool AppShell::fullscreen() const {
  return windowFullscreen(window_);
}

}  // namespace engine::sdl
