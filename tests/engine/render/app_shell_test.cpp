// The window shell on SDL's offscreen driver: the fullscreen keys, a clean quit on close, every
// event reaching the handlers, and the canvas scale following the window's size.

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl/app_shell.hpp"
#include "render_fixture.hpp"

namespace {

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    render_test::headlessVideo();
    engine::Log::setConsoleEnabled(false);
    std::string why;
    engine::sdl::ShellOptions o;
    o.offscreen = true;
    shell = engine::sdl::AppShell::open(o, &why);
    ASSERT_TRUE(shell) << why;
  }
  void TearDown() override { engine::Log::setConsoleEnabled(true); }

  void key(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    e.key.windowID = SDL_GetWindowID(shell->window());
    SDL_PushEvent(&e);
  }

  std::unique_ptr<engine::sdl::AppShell> shell;
};

TEST_F(Shell, F11AndAltEnterToggleFullscreen) {
  struct Case {
    SDL_Keycode key;
    Uint16 mod;
    bool toggles;
  } cases[] = {
      {SDLK_F11, KMOD_NONE, true},
      {SDLK_RETURN, KMOD_LALT, true},
      {SDLK_KP_ENTER, KMOD_RALT, true},
      {SDLK_RETURN, KMOD_NONE, false},  // Enter alone is the game's
  };
  for (const Case& c : cases) {
    bool before = shell->fullscreen();
    key(c.key, c.mod);
    EXPECT_TRUE(shell->pumpEvents());
    EXPECT_EQ(shell->fullscreen(), c.toggles ? !before : before)
        << SDL_GetKeyName(c.key) << " mod " << c.mod;
  }
}

TEST_F(Shell, ClosingTheWindowQuitsAndHandlersSeeEveryEvent) {
  std::vector<Uint32> seen;
  shell->addEventHandler([&](const SDL_Event& e) { seen.push_back(e.type); });
  key(SDLK_a);
  EXPECT_TRUE(shell->pumpEvents());
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(shell->window());
  SDL_PushEvent(&close);
  EXPECT_FALSE(shell->pumpEvents());
  EXPECT_NE(std::find(seen.begin(), seen.end(), Uint32(SDL_KEYDOWN)), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), Uint32(SDL_WINDOWEVENT)), seen.end());
}

TEST_F(Shell, TheCanvasScaleFollowsTheWindowSize) {
  engine::World world;
  engine::RenderSystem render(world, shell->createBackend());
  struct Case {
    int w, h;
    float scale;
  } cases[] = {{667, 375, 1}, {2001, 1125, 3}, {1500, 800, 2}};
  for (const Case& c : cases) {
    SDL_SetWindowSize(shell->window(), c.w, c.h);
    shell->pumpEvents();
    world.step(1.0f / 60);
    engine::Viewport v = render.viewport();
    EXPECT_EQ(v.outputWidth, c.w);
    EXPECT_EQ(v.scale, c.scale) << c.w << "×" << c.h;
    auto shot = render.captureFrame(false, nullptr);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), c.w);
  }
}

}  // namespace
