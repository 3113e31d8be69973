// pawparade: the game in its window. Opens the window (or, without a display, SDL's offscreen
// driver), builds the world with the renderer and the platform services, loads the scene named
// on the command line ("GameScene" by default) and runs the real-time loop until the window
// closes or the game quits.

#include <SDL.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <iostream>
#include <memory>

#include "app/game/game_options.hpp"
#include "app/recording.hpp"
#include "app/services.hpp"
#include "debug/debug_display.hpp"
#include "engine/audio/sdl/sdl_mixer.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/device/sdl/system_device.hpp"
#include "engine/input/sdl/sdl_input.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/viewport.hpp"
#include "engine/render/sdl/app_shell.hpp"
#include "engine/store/data_folder.hpp"

namespace {

// Seeds the game's random numbers from the clock: every play differs (runs for tests are seeded).
std::uint64_t clockSeed() {
  return SDL_GetPerformanceCounter() ^ (std::uint64_t(SDL_GetTicks64()) << 32);
}

// F9 starts a recorded play: the game starts its scene again from the data folder as it is
// now (the store, in memory too, and the player's bindings), with a new seed and a clock fixed at
// the start, and from then on steps at 1/60 s, so that the runner's --replay is frame-exact.
// F9 again (or closing the window) writes the recording to Recordings/ in the data folder.
struct Recorder {
  std::filesystem::path folder;  // the data folder
  bool startAsked = false, stopAsked = false;
  std::optional<app::Recording> next;  // the start of the recording the next world plays
  std::optional<app::Recording> header;  // the recording under way
  std::unique_ptr<app::InputRecorder> events;

  [[nodiscard]] bool recording() const { return events != nullptr; }

  void save(const engine::World& world) {
    if (!events) return;
    header->frames = world.time().frameCount;
    std::error_code ec;
    std::filesystem::path dir = folder / "Recordings";
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path file = app::newRecordingFile(dir, header->clock);
    std::ofstream out(file, std::ios::binary);
    out << app::recordingHeader(*header) << events->events();
    out.close();
    if (out)
      engine::Log::info("recording saved to " + file.string() + " (" + std::to_string(header->frames) + " frames, " +
                        std::to_string(events->eventCount()) + " events)");
    else
      engine::Log::error("recording: cannot write " + file.string() + "; the play is not kept");
    events.reset();
    header.reset();
  }
};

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
  engine::SdlInput input(services->input);
  input.setWindow(shell->window());
  shell->addEventHandler([&input](const SDL_Event& e) { input.handleEvent(e); });
  // F12 saves the picture of the frame drawn next, once that frame is on screen; F3 shows or
  // hides the debug overlay; F9 starts and stops a recorded play.
  bool screenshotAsked = false, overlayAsked = false;
  Recorder recorder{dataFolder};
  shell->addEventHandler([&](const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat) return;
    if (e.key.keysym.sym == SDLK_F12) screenshotAsked = true;
    if (e.key.keysym.sym == SDLK_F3) overlayAsked = true;
    if (e.key.keysym.sym == SDLK_F9) (recorder.recording() ? recorder.stopAsked : recorder.startAsked) = true;
  });
  const std::string title = SDL_GetWindowTitle(shell->window());
  std::uint64_t frame = 0;
  for (bool again = true; again;) {
    again = false;
    const bool recording = recorder.next.has_value();
    engine::WorldSettings settings{options->assets, recording ? recorder.next->seed : clockSeed()};
    settings.moreAssetRoots = app::generatedAssetRoots();
    engine::World world(settings);
    if (recording) world.setClock([clock = recorder.next->clock] { return clock; });
    auto device = std::make_unique<engine::SystemDevice>(world, dataFolder);
    engine::SystemDevice* systemDevice = device.get();
    services->device = std::move(device);
    services->attach(world);

    world.addSystem(&input);

    auto render = std::make_unique<engine::RenderSystem>(world, shell->createBackend());
    systemDevice->setCapture([&render](const std::filesystem::path& file) {
      std::string why;
      bool ok = render->saveScreenshot(file, &why);
      if (!ok) engine::Log::error("screenshot: " + why);
      return ok;
    });
    engine::Log::info("pawparade: drawing with the \"" + shell->rendererName() + "\" renderer" +
                      (shell->offscreen() ? " offscreen" : ""));

    engine::LoadResult loaded = recording            ? world.loadScene(recorder.next->scene)
                                : options->sceneFile ? world.loadSceneFile(*options->sceneFile)
                                                     : world.loadScene(options->scene);
    if (recording) {
      // Pointer positions are written for the runner's screen: the canvas at 667×375, y up.
      engine::RenderSystem* drawn = render.get();
      recorder.header = std::move(recorder.next);
      recorder.next.reset();
      recorder.events = std::make_unique<app::InputRecorder>(services->input, world, [drawn](engine::Vector2 p) {
        engine::Vector2 l = drawn->viewport().screenToLogical(p);
        return engine::Vector2{l.x, static_cast<float>(engine::kCanvasHeight) - l.y};
      });
      recorder.events->ignoreKey(engine::Key::F9);
      recorder.events->writeHeld();
      SDL_SetWindowTitle(shell->window(), (title + "  [REC]").c_str());
      engine::Log::info("recording a play of \"" + recorder.header->scene + "\" (seed " +
                        std::to_string(recorder.header->seed) + "); F9 stops it");
    }
    if (!loaded) {
      std::cerr << "pawparade: the scene failed to load:\n" << loaded.message() << "\n";
      status = 2;
    } else {
      while (shell->pumpEvents() && !world.quitRequested()) {
        if (shell->paused()) {
          // Away: nothing moves, the sound is held; the last picture stays in the window.
          render->presentAgain();
          shell->waitForEvents();
          continue;
        }
        // A recorded play steps at a fixed 1/60 s whatever the display does, as its replay will.
        const float dt = shell->frameSeconds();
        world.step(frame == 0 || recorder.recording() ? 1.0f / 60 : dt);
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
        if (recorder.stopAsked) {
          recorder.stopAsked = false;
          recorder.save(world);
          SDL_SetWindowTitle(shell->window(), title.c_str());
        }
        if (recorder.startAsked) {
          recorder.startAsked = false;
          app::Recording start;
          engine::Scene* scene = world.activeScene();
          start.scene = scene && !scene->name().empty() ? scene->name() : options->scene;
          start.seed = clockSeed();
          start.clock = engine::systemLocalTime();
          start.store = app::storeSnapshot(*services->store);
          app::snapshotFiles(start, dataFolder);
          recorder.next = std::move(start);
          again = true;
          break;
        }
        if (options->frames && frame >= *options->frames) break;
        shell->paceFrame(world.targetFrameRate());
      }
    }
    recorder.save(world);  // a window closed while recording keeps its play
    render.reset();  // before the world: it leaves the frame loop and drops its textures
    world.removeSystem(&input);
    // The device stays until the next world's replaces it: this world's components may still
    // reach it while they go.
  }
  return status;
}
