#pragma once
// A scene of known colours in a real AppShell window, for checking the picture the window shows
// and the pointer's way back through it: a blue background, a red 10×10 square in the canvas's
// top-left corner and a green button whose clicks are counted. Used on the offscreen driver and
// under Xvfb (window_test.cpp).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/input/sdl/sdl_input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl/app_shell.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/canvas.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/rect_transform.hpp"
#include "engine/render/viewport.hpp"

namespace window_test {

constexpr engine::Rgba8 kBackground{0, 0, 255, 255};
constexpr engine::Rgba8 kCorner{255, 0, 0, 255};
constexpr engine::Rgba8 kButton{0, 255, 0, 255};
constexpr engine::Rgba8 kBar{0, 0, 0, 255};
constexpr int kCornerSize = 10;
// The button's rectangle on the canvas (logical pixels, top-left origin).
constexpr int kButtonX = 500, kButtonY = 260, kButtonW = 80, kButtonH = 40;

// Pixels read from a window, rows top-down.
struct Picture {
  int width = 0, height = 0;
  std::vector<engine::Rgba8> pixels;
  [[nodiscard]] engine::Rgba8 at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * width + x];
  }
};

inline bool same(engine::Rgba8 a, engine::Rgba8 b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// What the window should show at (x, y) when the canvas fills it as `v` says.
inline engine::Rgba8 expected(const engine::Viewport& v, int x, int y) {
  if (x < v.x || y < v.y || x >= v.x + v.width || y >= v.y + v.height) return kBar;
  int lx = static_cast<int>((x - v.x) / v.scale), ly = static_cast<int>((y - v.y) / v.scale);
  if (lx < kCornerSize && ly < kCornerSize) return kCorner;
  if (lx >= kButtonX && lx < kButtonX + kButtonW && ly >= kButtonY && ly < kButtonY + kButtonH)
    return kButton;
  return kBackground;
}

// Compares a picture with the ideal one for its size; "" when they agree, else where they part.
inline std::string mismatch(const Picture& p) {
  engine::Viewport v = engine::Viewport::fit(p.width, p.height);
  int wrong = 0;
  std::string first;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      engine::Rgba8 want = expected(v, x, y), got = p.at(x, y);
      if (same(want, got)) continue;
      if (wrong++ == 0)
        first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): got " +
                std::to_string(got.r) + "," + std::to_string(got.g) + "," + std::to_string(got.b) +
                ", want " + std::to_string(want.r) + "," + std::to_string(want.g) + "," +
                std::to_string(want.b);
    }
  if (wrong == 0) return {};
  return std::to_string(wrong) + " of " + std::to_string(p.width * p.height) +
         " pixels differ from the canvas at scale " + std::to_string(v.scale) + " at (" +
         std::to_string(v.x) + ", " + std::to_string(v.y) + "); " + first;
}

// The centre of the region drawn in `colour`, in window pixels; none if it is not shown.
inline std::optional<engine::Vector2> centreOf(const Picture& p, engine::Rgba8 colour) {
  int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (same(p.at(x, y), colour)) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return std::nullopt;
  return engine::Vector2{(x0 + x1 + 1) / 2.0f, (y0 + y1 + 1) / 2.0f};
}

// The world of the scene, drawn into the shell's window, with SDL input as the game wires it.
class WindowScene {
 public:
  explicit WindowScene(engine::sdl::AppShell& shell) : shell_(shell), sdlInput_(input_) {
    world_.setService<engine::Input>(&input_);
    sdlInput_.setWindow(shell.window());
    world_.addSystem(&sdlInput_);
    shell.addEventHandler([this](const SDL_Event& e) { sdlInput_.handleEvent(e); });
    render_ = std::make_unique<engine::RenderSystem>(world_, shell.createBackend());

    auto* camObject = world_.createObject("Main Camera");
    camObject->setTag("MainCamera");
    camObject->transform().setPosition({0, 0, -10});
    auto* cam = camObject->addComponent<engine::Camera>();
    cam->backgroundColor = {0, 0, 1, 1};

    // World units are canvas pixels here; the canvas's centre is the world's origin.
    corner_ = std::make_unique<engine::Sprite>(
        engine::ImageData::create(kCornerSize, kCornerSize, kCorner),
        engine::PixelRect{0, 0, kCornerSize, kCornerSize}, engine::Vector2{0.5f, 0.5f});
    auto* square = world_.createObject("Corner");
    square->transform().setPosition(
        {kCornerSize / 2.0f - engine::kCanvasWidth / 2.0f,
         engine::kCanvasHeight / 2.0f - kCornerSize / 2.0f, 0});
    square->addComponent<engine::SpriteRenderer>()->sprite = corner_.get();

    auto* canvas = world_.createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    auto* b = world_.createObject("Button", canvas);
    auto* rt = b->addComponent<engine::RectTransform>();
    rt->sizeDelta = {kButtonW, kButtonH};
    rt->setAnchoredPosition({kButtonX + kButtonW / 2.0f - engine::kCanvasWidth / 2.0f,
                             engine::kCanvasHeight / 2.0f - (kButtonY + kButtonH / 2.0f)});
    auto* img = b->addComponent<engine::Image>();
    img->color = {0, 1, 0, 1};
    auto* button = b->addComponent<engine::Button>();
    // The look stays the same when pointed at or pressed, so the picture checks hold throughout.
    button->transition = engine::Transition::None;
    button->onClick.addListener([this] { ++clicks_; });
  }
  ~WindowScene() {
    render_.reset();
    world_.removeSystem(&sdlInput_);
  }

  // One frame as the game runs it: events, then the world's step (which draws and presents).
  bool frame() {
    if (!shell_.pumpEvents()) return false;
    world_.step(1.0f / 60);
    return true;
  }
  // Frames until `done` holds (at most `limit`); whether it did.
  bool frameUntil(const std::function<bool()>& done, int limit = 300) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }

  [[nodiscard]] engine::World& world() { return world_; }
  [[nodiscard]] engine::RenderSystem& render() { return *render_; }
  [[nodiscard]] engine::Input& input() { return input_; }
  [[nodiscard]] int clicks() const { return clicks_; }

 private:
  engine::sdl::AppShell& shell_;
  engine::World world_;
  engine::Input input_;
  engine::SdlInput sdlInput_;
  std::unique_ptr<engine::RenderSystem> render_;
  std::unique_ptr<engine::Sprite> corner_;
  int clicks_ = 0;
};

}  // namespace window_test
