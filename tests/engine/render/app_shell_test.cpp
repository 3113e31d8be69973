// The window shell on SDL's offscreen driver: the fullscreen keys, a clean quit on close, every
// event reaching the handlers, the canvas scale following the window's size, the picture the
// window really shows and the pointer's way back through it, and pausing while the window is away.

#include <gtest/gtest.h>

#include "engine/audio/headless/silent_mixer.hpp"
#include "engine/core/log.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl/app_shell.hpp"
#include "render_fixture.hpp"
#include "window_scene.hpp"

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

  void windowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    e.window.windowID = SDL_GetWindowID(shell->window());
    SDL_PushEvent(&e);
  }

  void mouse(Uint32 type, engine::Vector2 at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(shell->window());
      e.motion.x = static_cast<Sint32>(at.x);
      e.motion.y = static_cast<Sint32>(at.y);
    } else {
      e.button.windowID = SDL_GetWindowID(shell->window());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = static_cast<Sint32>(at.x);
      e.button.y = static_cast<Sint32>(at.y);
    }
    SDL_PushEvent(&e);
  }

  // A finger at a window pixel; SDL gives fingers as 0 … 1 across the window.
  void finger(Uint32 type, engine::Vector2 at) {
    int w = 0, h = 0;
    SDL_GetWindowSize(shell->window(), &w, &h);
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.windowID = SDL_GetWindowID(shell->window());
    e.tfinger.x = at.x / static_cast<float>(w);
    e.tfinger.y = at.y / static_cast<float>(h);
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    SDL_PushEvent(&e);
  }

  // What the window shows: its own pixels as last presented, not the canvas.
  window_test::Picture presented() {
    window_test::Picture p;
    SDL_GetRendererOutputSize(shell->renderer(), &p.width, &p.height);
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    EXPECT_EQ(SDL_RenderReadPixels(shell->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32,
                                   p.pixels.data(), p.width * 4),
              0)
        << SDL_GetError();
    return p;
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

TEST_F(Shell, ThePresentedPictureFillsTheWindowAtTheLargestWholeScale) {
  window_test::WindowScene scene(*shell);
  struct Case {
    int w, h;
    float scale;
  } cases[] = {{1334, 750, 2}, {2001, 1125, 3}, {1500, 800, 2}, {1200, 700, 1}, {667, 375, 1}};
  for (const Case& c : cases) {
    SDL_SetWindowSize(shell->window(), c.w, c.h);
    scene.frame();
    scene.frame();
    window_test::Picture p = presented();
    ASSERT_EQ(p.width, c.w);
    ASSERT_EQ(p.height, c.h);
    EXPECT_EQ(scene.render().viewport().scale, c.scale);
    EXPECT_EQ(window_test::mismatch(p), "") << c.w << "×" << c.h;
    // A screenshot of the window is what the window shows.
    auto shot = scene.render().captureFrame(false, nullptr);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), c.w);
    int differ = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) differ += !window_test::same(shot->at(x, y), p.at(x, y));
    EXPECT_EQ(differ, 0) << "screenshot pixels unlike the window at " << c.w << "×" << c.h;
  }
}

TEST_F(Shell, AClickOrATapWhereTheButtonIsShownPressesIt) {
  window_test::WindowScene scene(*shell);
  for (auto [w, h] : {std::pair{1334, 750}, std::pair{1500, 800}, std::pair{2001, 1125}}) {
    SDL_SetWindowSize(shell->window(), w, h);
    scene.frame();
    scene.frame();
    auto centre = window_test::centreOf(presented(), window_test::kButton);
    ASSERT_TRUE(centre) << "the button is not shown at " << w << "×" << h;
    int before = scene.clicks();
    mouse(SDL_MOUSEMOTION, *centre);
    scene.frame();
    mouse(SDL_MOUSEBUTTONDOWN, *centre);
    scene.frame();
    mouse(SDL_MOUSEBUTTONUP, *centre);
    scene.frame();
    EXPECT_EQ(scene.clicks(), before + 1) << w << "×" << h;
    // A tap goes the same way.
    finger(SDL_FINGERDOWN, *centre);
    scene.frame();
    finger(SDL_FINGERUP, *centre);
    scene.frame();
    scene.frame();
    EXPECT_EQ(scene.clicks(), before + 2) << "a tap at " << w << "×" << h;
    // Just beside the button, in the background, nothing is pressed.
    engine::Vector2 beside{centre->x, centre->y - (window_test::kButtonH / 2.0f + 4) *
                                                      scene.render().viewport().scale};
    mouse(SDL_MOUSEBUTTONDOWN, beside);
    scene.frame();
    mouse(SDL_MOUSEBUTTONUP, beside);
    scene.frame();
    EXPECT_EQ(scene.clicks(), before + 2) << "beside the button at " << w << "×" << h;
  }
}

TEST_F(Shell, AWindowAwayPausesUntilItIsBack) {
  using Ev = SDL_WindowEventID;
  struct Case {
    const char* what;
    std::vector<Ev> events;
    bool paused;
  } cases[] = {
      {"focus lost", {SDL_WINDOWEVENT_FOCUS_LOST}, true},
      {"focus back", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, false},
      {"minimised", {SDL_WINDOWEVENT_MINIMIZED}, true},
      {"restored", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, false},
      {"hidden", {SDL_WINDOWEVENT_HIDDEN}, true},
      {"shown again", {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}, false},
      // Both must be over: restored but still without focus stays paused.
      {"restored, no focus",
       {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
       true},
      {"restored, then focus",
       {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_RESTORED,
        SDL_WINDOWEVENT_FOCUS_GAINED},
       false},
  };
  for (bool pausing : {true, false}) {
    for (const Case& c : cases) {
      SetUp();  // a fresh window each time
      shell->setPauseWhenInactive(pausing);
      engine::SilentMixer mixer;
      std::vector<bool> changes;
      shell->onPauseChanged([&](bool p) {
        changes.push_back(p);
        mixer.setSuspended(p);
      });
      EXPECT_FALSE(shell->paused()) << c.what;
      for (Ev e : c.events) windowEvent(e);
      EXPECT_TRUE(shell->pumpEvents());
      bool want = pausing && c.paused;
      EXPECT_EQ(shell->paused(), want) << c.what << (pausing ? "" : " (pausing off)");
      EXPECT_EQ(mixer.suspended(), want) << c.what;
      if (!pausing) {
        EXPECT_TRUE(changes.empty()) << c.what;
      }
      // The handlers hear of every change, and only of changes.
      for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_NE(changes[i], changes[i - 1]);
    }
  }
}

TEST_F(Shell, ThePausedLoopStandsStillAndTheTimeAwayIsNoFrame) {
  window_test::WindowScene scene(*shell);
  engine::SilentMixer mixer;
  auto clip = engine::AudioClip::fromSamples(std::vector<std::int16_t>(8000, 0), 8000, 1);
  auto voice = mixer.play(*clip, {});
  shell->onPauseChanged([&](bool p) { mixer.setSuspended(p); });
  Uint64 ticks = 1'000'000, second = SDL_GetPerformanceFrequency();
  shell->setCounter([&] { return ticks; });

  // The game's loop, as its main runs it.
  auto loop = [&](int iterations) {
    for (int i = 0; i < iterations; ++i) {
      ASSERT_TRUE(shell->pumpEvents());
      if (shell->paused()) continue;
      float dt = shell->frameSeconds();
      scene.world().step(dt);
      mixer.advance(dt);
      ticks += second / 60;
    }
  };
  loop(10);
  auto frames = scene.world().time().frameCount;
  double voiceTime = mixer.time(voice);

  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  loop(1);
  ticks += 30 * second;  // half a minute away
  loop(5);
  EXPECT_EQ(scene.world().time().frameCount, frames);
  EXPECT_EQ(mixer.time(voice), voiceTime);

  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(shell->pumpEvents());
  ticks += second / 60;
  EXPECT_NEAR(shell->frameSeconds(), 1.0 / 60, 1e-4);  // not the time away
}

// The loop's pace on a clock turned by hand: a frame's work, then paceFrame.
struct PacedLoop {
  static constexpr Uint64 kSecond = 600'000;  // ticks; a 60th is 10,000
  engine::sdl::FramePacer pacer{kSecond};
  Uint64 now = 1'000'000;
  std::vector<Uint64> sleeps;
  // One frame: `work` ticks of drawing and presenting, then the sleep the pacer asks for.
  void frame(Uint64 work) {
    now += work;
    Uint64 s = pacer.sleepAfterFrame(now, 60);
    sleeps.push_back(s);
    now += s;
    pacer.woke(now);
  }
};

TEST(FramePacer, RunsAtTheDisplayRateWhetherOrNotThePresentWaits) {
  struct Case {
    const char* what;
    bool claimed;   // the renderer says its present waits for the display
    Uint64 work;    // ticks a frame takes, present included
    bool sleeps;    // the loop should sleep
  } cases[] = {
      {"no vsync, a light frame", false, 1'500, true},
      {"vsync claimed but the present returns at once", true, 1'500, true},
      {"the present waits for the display", true, 10'000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PacedLoop loop;
    loop.pacer.setVsyncClaimed(c.claimed);
    loop.frame(c.work);
    const Uint64 start = loop.now;
    for (int i = 0; i < 600; ++i) loop.frame(c.work);
    // Ten seconds of frames at 60 a second, give or take a frame, whatever the sleeps' rounding.
    EXPECT_NEAR(static_cast<double>(loop.now - start), 10.0 * PacedLoop::kSecond, 10'000);
    EXPECT_EQ(loop.sleeps.back() > 0, c.sleeps);
    EXPECT_EQ(loop.pacer.presentWaits(), c.claimed && !c.sleeps);
  }
}

TEST(FramePacer, AStalledFrameIsNotCaughtUpWithABurst) {
  PacedLoop loop;
  for (int i = 0; i < 10; ++i) loop.frame(2'000);
  loop.frame(60'000);  // six frames' time in one
  EXPECT_EQ(loop.sleeps.back(), 0u);
  const Uint64 afterStall = loop.now;
  loop.frame(2'000);
  loop.frame(2'000);
  // The schedule started over: the next frames come a period apart, not at once.
  EXPECT_EQ(loop.now - afterStall, 2u * 10'000);
}

TEST_F(Shell, PaceFrameSleepsWhatThePacerAsksOnTheShellsClock) {
  Uint64 ticks = 5'000'000;
  const Uint64 second = SDL_GetPerformanceFrequency();
  shell->setCounter([&] { return ticks; });
  shell->setSleeper([&](Uint64 t) { ticks += t; });
  shell->paceFrame(60);
  const Uint64 start = ticks;
  for (int i = 0; i < 120; ++i) {
    ticks += second / 500;  // 2 ms of work
    shell->paceFrame(60);
  }
  EXPECT_NEAR(static_cast<double>(ticks - start) / static_cast<double>(second), 2.0, 1.0 / 60);
}

}  // namespace
