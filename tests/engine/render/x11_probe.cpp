/*
 * Asks the X server for the size and pixels it holds for an SDL window, and drives the real
 * pointer, the focus and the window's visibility. Everything starts at of(), which takes the
 * display and window from SDL; the other methods work on those two handles. Methods that change
 * something end with XSync, so the server has handled the request on return, but SDL sees the
 * resulting events only when its queue is next pumped. The connection stays SDL's, so the probe
 * must not be used after the window is gone.
 */
#include "x11_probe.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace window_test {

struct X11Probe::State {
  Display* display = nullptr;  // SDL's own connection: its events then come in the usual order
  Window window = 0;
};

std::unique_ptr<X11Probe> X11Probe::of(SDL_Window* window, std::string* why) {
  SDL_SysWMinfo info;
  // SDL reads this version to learn which struct layout the caller was built with, so it must be
  // set before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) {
    if (why) *why = std::string("no window-system information: ") + SDL_GetError();
    return nullptr;
  }
  if (info.subsystem != SDL_SYSWM_X11) {
    if (why) *why = "the window is not an X11 window";
    return nullptr;
  }
  std::unique_ptr<X11Probe> probe(new X11Probe());
  probe->state_ = std::make_unique<State>();
  probe->state_->display = info.info.x11.display;
  probe->state_->window = info.info.x11.window;
  int event = 0, error = 0, major = 0, minor = 0;
  probe->xtest_ = XTestQueryExtension(probe->state_->display, &event, &error, &major, &minor);
  return probe;
}

X11Probe::~X11Probe() = default;

std::pair<int, int> X11Probe::windowSize() const {
  XWindowAttributes a;
  XGetWindowAttributes(state_->display, state_->window, &a);
  return {a.width, a.height};
}

std::pair<int, int> X11Probe::screenSize() const {
  int s = DefaultScreen(state_->display);
  return {DisplayWidth(state_->display, s), DisplayHeight(state_->display, s)};
}

void X11Probe::sync() const {
  XSync(state_->display, False);
}

Picture X11Probe::picture() const {
  auto [w, h] = windowSize();
  Picture p;
  XImage* image = XGetImage(state_->display, state_->window, 0, 0, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return p;
  // Scales the bits under a mask to 0–255 for whatever depth the visual has. With mask 0xF800 the
  // shift is 11 and the maximum 31, so a stored 31 gives 255 and 16 gives 131.
  auto channel = [](unsigned long pixel, unsigned long mask) {
    if (!mask) return std::uint8_t{0};
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    unsigned long max = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
  };
  p.width = w;
  p.height = h;
  p.pixels.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned long px = XGetPixel(image, x, y);
      p.pixels[static_cast<std::size_t>(y) * w + x] = {channel(px, image->red_mask),
                                                       channel(px, image->green_mask),
                                                       channel(px, image->blue_mask), 255};
    }
  // Frees the pixel data too, so it comes after the last XGetPixel.
  XDestroyImage(image);
  return p;
}

void X11Probe::movePointer(engine::Vector2 at) const {
  int rx = 0, ry = 0;
  Window child;
  // XTest moves the pointer in root coordinates, so the window pixel is translated first;
  // fractions are cut off, not rounded.
  XTranslateCoordinates(state_->display, state_->window, DefaultRootWindow(state_->display),
                        static_cast<int>(at.x), static_cast<int>(at.y), &rx, &ry, &child);
  XTestFakeMotionEvent(state_->display, -1, rx, ry, CurrentTime);
  XSync(state_->display, False);
}

void X11Probe::button(bool down) const {
  XTestFakeButtonEvent(state_->display, 1, down ? True : False, CurrentTime);
  XSync(state_->display, False);
}

void X11Probe::focus(bool onWindow) const {
  // X refuses the focus to a window that is not viewable, so a hidden one needs map(true) first.
  XSetInputFocus(state_->display, onWindow ? state_->window : DefaultRootWindow(state_->display),
                 RevertToParent, CurrentTime);
  XSync(state_->display, False);
}

void X11Probe::map(bool shown) const {
  if (shown)
    XMapWindow(state_->display, state_->window);
  else
    XUnmapWindow(state_->display, state_->window);
  XSync(state_->display, False);
}

}  // namespace window_test
