// pawparade: the game in its window. Opens the window (or, without a display, SDL's offscreen
// driver), builds the world with the renderer and the platform services, loads the scene named
// on the command line ("GameScene" by default) and runs the real-time loop until the window
// closes or the game quits.

#include <SDL.h>

#include <chrono>
#include <iostream>
#include <memory>

#include "app/game/game_options.hpp"
#include "app/services.hpp"
#include "debug/debug_display.hpp"
#include "engine/audio/sdl/sdl_mixer.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/device/sdl/system_device.hpp"
#include "engine/input/sdl/sdl_input.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl/app_shell.hpp"
#include "engine/store/data_folder.hpp"

namespace {

// Seeds the game's random numbers from the clock: every play differs (runs for tests are seeded).
std::uint64_t clockSeed() {
  return SDL_GetPerformanceCounter() ^ (std::uint64_t(SDL_GetTicks64()) << 32);
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  std::string error;
  auto options = game_app::parse(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "pawparade: " << error << "\n" << game_app::usage();
    return 2;
  }
  if (options->help) {
    std::cout << game_app::usage();
    return 0;
  }

  engine::Log::setConsoleMinimumLevel(options->verbose ? engine::LogLevel::Debug
                                                      : engine::LogLevel::Info);

  engine::sdl::ShellOptions shellOptions;
  shellOptions.pauseWhenInactive = options->pauseWhenInactive;
  shellOptions.offscreen = options->offscreen;
  shellOptions.fullscreen = options->fullscreen;
  shellOptions.software = options->software;
  if (!options->offscreen && !engine::sdl::AppShell::displayAvailable()) {
    std::cerr
        << "pawparade: no display found, so nothing can be shown. Run it under a display, or as\n"
           "  xvfb-run -a build/default/src/app/game/pawparade\n"
           "or try the headless runner: build/default/src/app/pawparade-sim --scene "
        << options->scene << " --screenshot 1:shot.png\n"
        << "Running offscreen for " << options->frames.value_or(600) << " frames.\n";
    if (!options->frames) options->frames = 600;
  }
  auto shell = engine::sdl::AppShell::open(shellOptions, &error);
  if (!shell) {
    std::cerr << "pawparade: " << error << "\n";
    return 1;
  }

  // Saves and options live in the user's data folder unless --data-dir says otherwise.
  std::filesystem::path dataFolder = options->dataDir.value_or(engine::userDataFolder());
  std::error_code ec;
  std::filesystem::create_directories(dataFolder, ec);
  auto services = app::Services::headless({dataFolder, app::remoteConfigAddress(options->assets, dataFolder)});
  services->mixer = std::make_unique<engine::SdlMixer>();
  engine::AudioMixer* mixer = services->mixer.get();
  shell->onPauseChanged([mixer](bool paused) { mixer->setSuspended(paused); });

  int status = 0;
  {
    engine::WorldSettings settings{options->assets, clockSeed()};
    settings.moreAssetRoots = app::generatedAssetRoots();
    engine::World world(settings);
    auto device = std::make_unique<engine::SystemDevice>(world, dataFolder);
    engine::SystemDevice* systemDevice = device.get();
    services->device = std::move(device);
    services->attach(world);

    engine::SdlInput input(services->input);
    input.setWindow(shell->window());
    world.addSystem(&input);
    shell->addEventHandler([&input](const SDL_Event& e) { input.handleEvent(e); });
    // F12 saves the picture of the frame drawn next, once that frame is on screen; F3 shows or
    // hides the debug overlay.
    bool screenshotAsked = false, overlayAsked = false;
    shell->addEventHandler([&screenshotAsked, &overlayAsked](const SDL_Event& e) {
      if (e.type != SDL_KEYDOWN || e.key.repeat) return;
      if (e.key.keysym.sym == SDLK_F12) screenshotAsked = true;
      if (e.key.keysym.sym == SDLK_F3) overlayAsked = true;
    });

    auto render = std::make_unique<engine::RenderSystem>(world, shell->createBackend());
    systemDevice->setCapture([&render](const std::filesystem::path& file) {
      std::string why;
      bool ok = render->saveScreenshot(file, &why);
      if (!ok) engine::Log::error("screenshot: " + why);
      return ok;
    });
    engine::Log::info("pawparade: drawing with the \"" + shell->rendererName() + "\" renderer" +
                      (shell->offscreen() ? " offscreen" : ""));

    engine::LoadResult loaded = options->sceneFile ? world.loadSceneFile(*options->sceneFile)
                                                   : world.loadScene(options->scene);
    if (!loaded) {
      std::cerr << "pawparade: the scene failed to load:\n" << loaded.message() << "\n";
      status = 2;
    } else {
      std::uint64_t frame = 0;
      while (shell->pumpEvents() && !world.quitRequested()) {
        if (shell->paused()) {
          // Away: nothing moves, the sound is held; the last picture stays in the window.
          render->presentAgain();
          shell->waitForEvents();
          continue;
        }
        world.step(frame == 0 ? 1.0f / 60 : shell->frameSeconds());
        if (++frame == 1) {
          auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now() - started);
          engine::Log::debug("pawparade: first frame shown " + std::to_string(ms.count()) +
                             " ms after start");
        }
        if (overlayAsked) {
          overlayAsked = false;
          Debug::ToggleDebugOverlay(world);
        }
        if (screenshotAsked) {
          screenshotAsked = false;
          Debug::ScreenShotGenerator::Capture(world);
        }
        for (const auto& s : options->screenshots) {
          if (s.frame != frame) continue;
          std::string why;
          if (render->saveScreenshot(s.file, &why))
            std::cerr << "pawparade: frame " << frame << " saved to " << s.file << "\n";
          else
            std::cerr << "pawparade: " << why << "\n";
        }
        if (options->frames && frame >= *options->frames) break;
        shell->paceFrame(world.targetFrameRate());
      }
    }
    render.reset();  // before the world: it leaves the frame loop and drops its textures
    world.removeSystem(&input);
  }
  return status;
}
