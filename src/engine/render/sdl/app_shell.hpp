#pragma once
// The game's window on SDL2: it owns SDL's video and the event pump. Each frame pumpEvents()
// reads every waiting event, handles the window's own (close, resize, F11 and Alt+Enter for
// fullscreen) and hands every event to the registered handlers (the input backend's
// handleEvent, for instance). The window is resizable and high-DPI aware: drawing uses the
// drawable size, which the canvas fills by whole-number scales.
//
//
// While the window is minimised, hidden or has lost the input focus the shell reports paused()
// (unless ShellOptions::pauseWhenInactive is off): the loop then stops stepping the world and
// waits for events, and the handlers set with onPauseChanged hold the sound. The time spent
// paused is not handed to the next frame.
//
//   auto shell = engine::sdl::AppShell::open({}, &why);
//   shell->addEventHandler([&](const SDL_Event& e) { sdlInput.handleEvent(e); });
//   shell->onPauseChanged([&](bool paused) { mixer.setSuspended(paused); });
//   engine::RenderSystem render(world, shell->createBackend());
//   while (shell->pumpEvents()) {
//     if (shell->paused()) { shell->waitForEvents(); continue; }
//     world.step(shell->frameSeconds());
//   }

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_backend.hpp"
#include "engine/render/sdl/frame_pacer.hpp"

namespace engine::sdl {

struct ShellOptions {
  std::string title = "Paw Parade";
  // No window on screen: SDL's offscreen driver and the software renderer. Chosen by itself
  // when no display is available.
  bool offscreen = false;
  int width = 0, height = 0;  // 0: twice the canvas, or the largest whole multiple the screen holds
  bool fullscreen = false;
  bool vsync = true;
  // Skip the accelerated renderer. It is skipped by itself where OpenGL would only draw in
  // software (no GPU), since SDL's own software renderer is much cheaper there.
  bool software = false;
  bool pauseWhenInactive = true;
};

class AppShell {
 public:
  [[nodiscard]] static std::unique_ptr<AppShell> open(const ShellOptions& options,
                                                      std::string* why);
  ~AppShell();
  AppShell(const AppShell&) = delete;
  AppShell& operator=(const AppShell&) = delete;

  // True when a window system is reachable (an X11 or Wayland display is set).
  [[nodiscard]] static bool displayAvailable();

  void addEventHandler(std::function<void(const SDL_Event&)> handler);
  // Reads the waiting events; false once the window was closed or SDL asked to quit.
  bool pumpEvents();
  void requestQuit() { quit_ = true; }
  // Seconds since the previous call (at most 0.25: a long stall is not caught up). The first
  // call after a pause counts from the moment the pause ended.
  [[nodiscard]] float frameSeconds();

  // True while the window is away (minimised, hidden or without focus) and pausing is on.
  [[nodiscard]] bool paused() const;
  // Runs with the new state whenever paused() changes.
  void onPauseChanged(std::function<void(bool paused)> handler);
  void setPauseWhenInactive(bool on);
  [[nodiscard]] bool pauseWhenInactive() const { return pauseWhenInactive_; }
  // Sleeps until an event is waiting, or `timeoutMs` passed; takes no event from the queue.
  void waitForEvents(int timeoutMs = 100);
  // The clock frameSeconds and paceFrame read, in SDL performance-counter ticks (tests turn it by
  // hand), and how paceFrame sleeps a number of those ticks (tests turn the clock instead).
  void setCounter(std::function<Uint64()> counter);
  void setSleeper(std::function<void(Uint64 ticks)> sleeper) { sleeper_ = std::move(sleeper); }
  // Sleeps until the next frame is due at the display's rate (at most `fps` a second), unless the
  // renderer's present is seen to wait for the display itself (see FramePacer).
  void paceFrame(int fps);
  [[nodiscard]] const FramePacer& pacer() const { return pacer_; }

  // A backend drawing into this window; the shell must outlive it.
  [[nodiscard]] std::unique_ptr<RenderBackend> createBackend();
  void setFullscreen(bool on);
  [[nodiscard]] bool fullscreen() const;
  void toggleFullscreen() { setFullscreen(!fullscreen()); }

  [[nodiscard]] SDL_Window* window() const { return window_; }
  [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }
  [[nodiscard]] bool offscreen() const { return offscreen_; }
  [[nodiscard]] const std::string& rendererName() const { return rendererName_; }

 private:
  AppShell() = default;
  void handleWindowKeys(const SDL_Event& e);
  void handleWindowState(const SDL_WindowEvent& e);
  void updatePaused();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool offscreen_ = false;
  bool vsync_ = false;
  bool quit_ = false;
  std::string rendererName_;
  std::vector<std::function<void(const SDL_Event&)>> handlers_;
  std::vector<std::function<void(bool)>> pauseHandlers_;
  // Away only on news of it: a window that never got the focus (a bare X server) keeps running.
  bool focusLost_ = false, minimised_ = false, hidden_ = false;
  bool pauseWhenInactive_ = true;
  bool paused_ = false;
  [[nodiscard]] Uint64 now() const { return counter_ ? counter_() : SDL_GetPerformanceCounter(); }

  std::function<Uint64()> counter_;
  std::function<void(Uint64)> sleeper_;
  Uint64 lastTicks_ = 0;
  FramePacer pacer_{SDL_GetPerformanceFrequency()};
  int displayRate_ = 0;  // refreshes a second, 0 when the display does not say
};

}  // namespace engine::sdl
