#pragma once
// Fullscreen for a window, in one place for the shell and the drawing backend. Desktop fullscreen
// is asked of the window manager; on an X server without one (a bare Xvfb, a kiosk) nobody
// honours that request while SDL still reports the screen's size, so the picture would be drawn
// for a size the window does not have. There the window itself becomes a borderless window
// covering its display instead, and gets its old place and size back when fullscreen ends.

#include <SDL.h>

#include <string>

namespace engine::sdl {

[[nodiscard]] bool windowFullscreen(SDL_Window* window);
// False with the reason when the change could not be made.
bool setWindowFullscreen(SDL_Window* window, bool on, std::string* why);

}  // namespace engine::sdl
