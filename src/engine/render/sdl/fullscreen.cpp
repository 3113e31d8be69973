/*
 * Switches a window in and out of fullscreen and tells which state it is in. A window covering its
 * display by itself is recorded in covering() with its old rectangle, and that entry is both the
 * sign of fullscreen and the way back. Other windows go through SDL's desktop fullscreen, where
 * SDL's window flags hold the state, so windowFullscreen() has to look in both places.
 */
#include "engine/render/sdl/fullscreen.hpp"

#include <SDL_syswm.h>

#include <string_view>
#include <unordered_map>

#if defined(PAWPARADE_HAVE_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace engine::sdl {
namespace {

// Windows covering their display by themselves, by SDL window id (ids are never reused): the
// place and size to go back to.
std::unordered_map<Uint32, SDL_Rect>& covering() {
  static std::unordered_map<Uint32, SDL_Rect> windows;
  return windows;
}

// True on an X server where no window manager announces itself (EWMH's supporting-WM check).
bool withoutWindowManager([[maybe_unused]] SDL_Window* window) {
#if defined(PAWPARADE_HAVE_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return false;
  SDL_SysWMinfo info;
  // SDL requires the version to be filled in before it will fill the rest of the structure.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  // True asks only for an atom that already exists; None means no client of this server ever named
  // it, so no window manager has announced itself.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int rc = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                              &type, &format, &count, &after, &data);
  bool found = rc == Success && data && count > 0;
  if (data) XFree(data);
  return !found;
#else
  return false;
#endif
}

}  // namespace

bool windowFullscreen(SDL_Window* window) {
  if (!window) return false;
  if (covering().count(SDL_GetWindowID(window))) return true;
  return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) !=
         0;
}

bool setWindowFullscreen(SDL_Window* window, bool on, std::string* why) {
  if (!window) return false;
  Uint32 id = SDL_GetWindowID(window);
  auto covered = covering().find(id);
  if (!on && covered != covering().end()) {
    // Copied first, because erasing the entry ends the reference to it.
    SDL_Rect back = covered->second;
    covering().erase(covered);
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, back.w, back.h);
    SDL_SetWindowPosition(window, back.x, back.y);
    return true;
  }
  // Saving again would replace the old place and size with those of the covering window.
  if (on && covered != covering().end()) return true;
  if (on && withoutWindowManager(window)) {
    int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect bounds;
    // A negative display index means SDL could not tell, and the first display is taken.
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) {
      if (why) *why = SDL_GetError();
      return false;
    }
    SDL_Rect back;
    SDL_GetWindowPosition(window, &back.x, &back.y);
    SDL_GetWindowSize(window, &back.w, &back.h);
    covering()[id] = back;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_RaiseWindow(window);
    return true;
  }
  // Leaving fullscreen ends up here too when the window has no entry in covering().
  if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    if (why) *why = SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace engine::sdl
