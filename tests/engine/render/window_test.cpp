// The game window on a real X server (run under xvfb-run on a 1920×1080 screen): the picture the
// server holds for the window fills it at the largest whole scale, centred, with black bars, at
// the opening size, after resizes and in fullscreen; and the real pointer, moved and pressed
// through XTest where the button is shown, presses it; and the loop stands still while the
// window has lost the focus or is hidden.

#include <gtest/gtest.h>

#include <cstdlib>

#include "window_scene.hpp"
#include "x11_probe.hpp"

namespace {

class XWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display (run under xvfb-run)";
    engine::Log::setConsoleEnabled(false);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    std::string why;
    shell_ = engine::sdl::AppShell::open({}, &why);
    ASSERT_TRUE(shell_) << why;
    ASSERT_FALSE(shell_->offscreen());
    x_ = window_test::X11Probe::of(shell_->window(), &why);
    ASSERT_TRUE(x_) << why;
    scene_ = std::make_unique<window_test::WindowScene>(*shell_);
  }
  void TearDown() override {
    scene_.reset();
    shell_.reset();
    engine::Log::setConsoleEnabled(true);
  }

  // The sizes as the server, SDL and the renderer see them, for failure messages.
  std::string sizes() {
    auto [xw, xh] = x_->windowSize();
    int sw = 0, sh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(shell_->window(), &sw, &sh);
    SDL_GetWindowSizeInPixels(shell_->window(), &pw, &ph);
    engine::Viewport v = scene_->render().viewport();
    return "server " + std::to_string(xw) + "×" + std::to_string(xh) + ", SDL " +
           std::to_string(sw) + "×" + std::to_string(sh) + " (" + std::to_string(pw) + "×" +
           std::to_string(ph) + " pixels), viewport output " + std::to_string(v.outputWidth) +
           "×" + std::to_string(v.outputHeight);
  }

  // Frames until the window is `w`×`h` on the server, in SDL and in the viewport, and drawn so.
  bool settle(int w, int h) {
    bool ok = scene_->frameUntil([&] {
      x_->sync();
      int pw = 0, ph = 0;
      SDL_GetWindowSizeInPixels(shell_->window(), &pw, &ph);
      engine::Viewport v = scene_->render().viewport();
      return x_->windowSize() == std::pair{w, h} && pw == w && ph == h && v.outputWidth == w &&
             v.outputHeight == h;
    });
    for (int i = 0; i < 3; ++i) scene_->frame();
    x_->sync();
    return ok;
  }

  // The real pointer to window pixel `at`, then pressed and released there, a frame apart.
  void clickAt(engine::Vector2 at) {
    x_->movePointer(at);
    scene_->frame();
    x_->button(true);
    scene_->frame();
    x_->button(false);
    scene_->frame();
    scene_->frame();
  }

  std::unique_ptr<engine::sdl::AppShell> shell_;
  std::unique_ptr<window_test::WindowScene> scene_;
  std::unique_ptr<window_test::X11Probe> x_;
};

TEST_F(XWindow, ThePictureFillsTheWindowWindowedResizedAndFullscreen) {
  auto [screenW, screenH] = x_->screenSize();
  // The opening size: the largest whole multiple of the canvas the screen holds (2× on 1920×1080).
  int scale = std::clamp(std::min((screenW - 32) / engine::kCanvasWidth,
                                  (screenH - 64) / engine::kCanvasHeight), 1, 4);
  int openW = engine::kCanvasWidth * scale, openH = engine::kCanvasHeight * scale;
  ASSERT_TRUE(settle(openW, openH)) << "the window did not open at " << openW << "×" << openH
                                    << ": " << sizes();
  EXPECT_EQ(window_test::mismatch(x_->picture()), "") << "as opened, " << openW << "×" << openH;

  // Resized: one with wide bars at 2×, one that only fits 1×. Kept on the screen, as XGetImage
  // needs the whole window visible.
  SDL_SetWindowPosition(shell_->window(), 0, 0);
  for (auto [w, h] : {std::pair{1500, 800}, std::pair{1200, 700}, std::pair{1700, 1000}}) {
    SDL_SetWindowSize(shell_->window(), w, h);
    ASSERT_TRUE(settle(w, h)) << "the window did not become " << w << "×" << h << ": " << sizes();
    EXPECT_EQ(window_test::mismatch(x_->picture()), "") << "resized to " << w << "×" << h;
  }

  shell_->setFullscreen(true);
  ASSERT_TRUE(settle(screenW, screenH)) << "fullscreen did not fill the screen: " << sizes();
  EXPECT_TRUE(shell_->fullscreen());
  EXPECT_EQ(window_test::mismatch(x_->picture()), "") << "fullscreen";

  shell_->setFullscreen(false);
  ASSERT_TRUE(settle(1700, 1000)) << "leaving fullscreen did not give the size back: " << sizes();
  EXPECT_FALSE(shell_->fullscreen());
  EXPECT_EQ(window_test::mismatch(x_->picture()), "") << "after fullscreen";
}

TEST_F(XWindow, TheRealPointerPressesTheButtonWhereItIsShown) {
  if (!x_->hasXTest()) GTEST_SKIP() << "the X server has no XTest";
  SDL_SetWindowPosition(shell_->window(), 0, 0);
  for (auto [w, h] : {std::pair{1334, 750}, std::pair{1500, 800}, std::pair{1000, 600}}) {
    SDL_SetWindowSize(shell_->window(), w, h);
    ASSERT_TRUE(settle(w, h));
    auto centre = window_test::centreOf(x_->picture(), window_test::kButton);
    ASSERT_TRUE(centre) << "the button is not shown at " << w << "×" << h;
    int before = scene_->clicks();
    clickAt(*centre);
    EXPECT_EQ(scene_->clicks(), before + 1) << "a click on the button at " << w << "×" << h;
    // On the background beside it, nothing.
    clickAt({centre->x, centre->y - (window_test::kButtonH / 2.0f + 4) *
                                        scene_->render().viewport().scale});
    EXPECT_EQ(scene_->clicks(), before + 1) << "a click beside the button at " << w << "×" << h;
  }
}

TEST_F(XWindow, LosingTheFocusOrBeingHiddenPausesTheLoopUntilItIsBack) {
  ASSERT_TRUE(settle(x_->windowSize().first, x_->windowSize().second));
  auto frames = [&] { return scene_->world().time().frameCount; };
  // The game's loop, as its main runs it, for a few rounds.
  auto run = [&](int rounds) {
    for (int i = 0; i < rounds; ++i) {
      x_->sync();
      ASSERT_TRUE(shell_->pumpEvents());
      if (!shell_->paused()) scene_->world().step(1.0f / 60);
    }
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    bool paused;
  } steps[] = {
      {"focused", [&] { x_->focus(true); }, false},
      {"focus elsewhere", [&] { x_->focus(false); }, true},
      {"focus back", [&] { x_->focus(true); }, false},
      {"hidden", [&] { x_->map(false); }, true},
      {"shown and focused", [&] { x_->map(true); x_->focus(true); }, false},
  };
  for (const Step& s : steps) {
    s.act();
    bool reached = false;
    for (int i = 0; i < 100 && !reached; ++i) {
      run(1);
      reached = shell_->paused() == s.paused;
    }
    ASSERT_TRUE(reached) << s.what;
    auto before = frames();
    run(10);
    EXPECT_EQ(frames() - before, s.paused ? 0u : 10u) << s.what;
  }
}

}  // namespace
