#pragma once
// The X server's side of an SDL window, for the window tests: its size and pixels as the server
// holds them, and the real pointer through XTest. Xlib stays in x11_probe.cpp (its macros clash
// with ordinary names such as None and Bool).

#include <SDL.h>

#include <memory>
#include <string>
#include <utility>

#include "window_scene.hpp"

namespace window_test {

class X11Probe {
 public:
  [[nodiscard]] static std::unique_ptr<X11Probe> of(SDL_Window* window, std::string* why);
  ~X11Probe();

  [[nodiscard]] std::pair<int, int> windowSize() const;
  [[nodiscard]] std::pair<int, int> screenSize() const;
  [[nodiscard]] bool hasXTest() const { return xtest_; }
  // Waits until the server has done everything asked of it so far.
  void sync() const;
  [[nodiscard]] Picture picture() const;
  // The real pointer to a pixel of the window; the left button down or up there.
  void movePointer(engine::Vector2 inWindow) const;
  void button(bool down) const;
  // The keyboard focus to the window, or away from it (to the root window).
  void focus(bool onWindow) const;
  // The window unmapped (hidden) or mapped again, as a window manager does when it minimises.
  void map(bool shown) const;

 private:
  X11Probe() = default;
  struct State;
  std::unique_ptr<State> state_;
  bool xtest_ = false;
};

}  // namespace window_test
