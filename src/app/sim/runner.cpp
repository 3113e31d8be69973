/*
 * Turns a command line into Options and runs a scene for a fixed number of frames without a
 * window. Control in run goes from the replay file to log capture, data folder, input script,
 * services, world and renderer, then the scene load, the frame loop and the reports. The order of
 * the local variables matters, since they are destroyed in reverse and later ones hold pointers or
 * references to earlier ones. Input that cannot be used ends the run with status 2, while a failed
 * screenshot or dump is remembered and changes the status only at the end.
 */
#include "app/sim/runner.hpp"

#include <algorithm>
#include <charconv>
#include <functional>
#include <tuple>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/core/state_dump.hpp"
#include "engine/core/world.hpp"
#include "engine/input/headless/input_script.hpp"
#include "engine/input/input.hpp"
#include "engine/render/offscreen.hpp"
#include "engine/render/render_system.hpp"
#include "app/recording.hpp"
#include "app/services.hpp"

#ifndef PAWPARADE_ASSET_DIR
#define PAWPARADE_ASSET_DIR "assets"
#endif

namespace sim {
namespace {

// Accepts the text only when all of it is a number that fits the type. For an unsigned target
// "600" passes, while an empty text, "12x", "-1" and a value too large for the type are refused.
template <class T>
bool parseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

// An empty text needs its own test: strtof would stop at its start, which is also its end, and it
// would pass as 0. Words such as "nan" and "inf" are accepted here, and the range check of --dt
// turns them down.
bool parseFloat(const std::string& text, float& out) {
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

// A fresh folder for the preference store, removed after the run.
class ScratchFolder {
 public:
  // mkdtemp replaces the X characters inside pattern itself, so it needs a writable string, and
  // the result is copied into path_ before that string goes away. On failure path_ stays empty.
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pawparade-sim-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
  }
  // The empty check keeps a folder that was never made from being removed, and the error code
  // keeps a failed removal from throwing out of the destructor.
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes the whole text, checking the open, the write and the close: on a full disk the write
// or the close fails, and that is an error rather than an empty file.
bool writeFile(const std::filesystem::path& file, std::string_view text, std::string& why) {
  // errno is cleared before each group of calls so that an older value is not reported as the
  // reason for this failure.
  errno = 0;
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    why = std::generic_category().message(errno ? errno : EIO);
    return false;
  }
  // Falls back to EIO when a call fails without setting errno. The result is therefore never 0,
  // which failed uses to mean that nothing went wrong.
  auto reason = [] { return errno ? errno : EIO; };
  int failed = 0;
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) failed = reason();
  errno = 0;
  if (std::fflush(out) != 0 && !failed) failed = reason();
  errno = 0;
  // The close runs even after a failed write, so the handle is released on each path. The first
  // reason is kept, because later failures are often only its consequences.
  if (std::fclose(out) != 0 && !failed) failed = reason();
  if (failed) why = std::generic_category().message(failed);
  return !failed;
}

}  // namespace

std::filesystem::path defaultAssets() {
  if (const char* env = std::getenv("PAWPARADE_ASSETS"); env && *env) return env;
  return PAWPARADE_ASSET_DIR;
}

std::string usage() {
  return "usage: pawparade-sim [options]\n"
         "  --scene NAME           scene to start in (default: Splash, which goes on to GameScene)\n"
         "  --remote-config URL    fetch the remote configuration from URL (default: none)\n"
         "  --assets DIR           content folder (default: the source assets)\n"
         "  --frames N             frames to run (default 600)\n"
         "  --dt SECONDS           time step of each frame (default 1/60)\n"
         "  --seed S               seed of the random generator\n"
         "  --input FILE           scripted input, one '<frame> <what>' per line\n"
         "  --replay FILE          play a recorded play again: its scene, seed, clock, data folder\n"
         "                         and input (and its length unless --frames is given)\n"
         "  --data-dir DIR         where the preference store lives (default: a fresh temp folder)\n"
         "  --dump FILE            after the last frame, write the state as JSON\n"
         "  --screenshot F:PATH    save a PNG of frame F (repeatable)\n"
         "  --log-lines N          the dump keeps the newest N log lines and counts the rest\n"
         "                         (default 10000; 0 keeps every line)\n"
         "  --quiet                do not echo log lines to the console\n"
         "  --verbose              echo the debug lines too (event steps, sounds)\n"
         "  --strict               exit 2 when loading the scene (up to the end of its first frame)\n"
         "                         logged an error; each one is named\n";
}

// Walks the arguments once, looking options with a value up in a table and handling plain switches
// directly. When an option is repeated the later value wins, except for --screenshot, which adds
// to a list. The first mistake ends the parse.
std::optional<Options> parseArguments(const std::vector<std::string>& args, std::string& error) {
  Options o;
  o.assets = defaultAssets();
  // Each option with a value: how to read it into the options, and what it needs when it cannot.
  using Reader = std::function<bool(const std::string&)>;
  // The readers write into o by reference. Those for plain text assign and then yield true through
  // the comma operator, so their empty description is never printed.
  const std::vector<std::tuple<const char*, Reader, const char*>> valued = {
      {"--scene", [&](const std::string& v) { return o.scene = v, true; }, ""},
      {"--remote-config", [&](const std::string& v) { return o.remoteConfig = v, true; }, ""},
      {"--assets", [&](const std::string& v) { return o.assets = v, true; }, ""},
      {"--input", [&](const std::string& v) { return o.input = v, true; }, ""},
      {"--replay", [&](const std::string& v) { return o.replay = v, true; }, ""},
      {"--data-dir", [&](const std::string& v) { return o.dataDir = v, true; }, ""},
      {"--dump", [&](const std::string& v) { return o.dump = v, true; }, ""},
      {"--frames", [&](const std::string& v) { return o.framesGiven = true, parseNumber(v, o.frames); }, "a whole number"},
      {"--seed", [&](const std::string& v) { return parseNumber(v, o.seed); }, "a whole number"},
      {"--log-lines", [&](const std::string& v) { return parseNumber(v, o.logLines); }, "a whole number"},
      {"--dt", [&](const std::string& v) { return parseFloat(v, o.dt) && o.dt > 0 && o.dt <= 1; },
       "a number of seconds above 0 and at most 1"},
      {"--screenshot",
       [&](const std::string& v) {
         // Splits at the first colon, so the path may contain more of them: "120:out/a.png" gives
         // frame 120 and the file out/a.png. A missing colon, an empty path as in "5:", or a bad
         // frame number is refused.
         auto colon = v.find(':');
         Screenshot shot;
         if (colon == std::string::npos || colon + 1 == v.size() || !parseNumber(v.substr(0, colon), shot.frame))
           return false;
         shot.file = v.substr(colon + 1);
         o.screenshots.push_back(shot);
         return true;
       },
       "FRAME:PATH"},
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      // Parsing goes on after the help switch, so a mistake later on the line is still reported as
      // an error instead of the help being shown.
      o.help = true;
      continue;
    }
    if (a == "--quiet" || a == "--verbose" || a == "--strict") {
      (a == "--quiet" ? o.quiet : a == "--verbose" ? o.verbose : o.strict) = true;
      continue;
    }
    auto option = std::find_if(valued.begin(), valued.end(), [&](auto& entry) { return a == std::get<0>(entry); });
    if (option == valued.end()) {
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return std::nullopt;
    }
    // The next argument is taken as the value whatever it looks like, so "--scene --quiet" asks
    // for a scene called "--quiet".
    const std::string& v = args[++i];
    if (!std::get<1>(*option)(v)) {
      error = a + " needs " + std::get<2>(*option) + ", not \"" + v + "\"";
      return std::nullopt;
    }
  }
  // The raw arguments are searched because the parsed options cannot tell a given value from a
  // default: a seed of 0 looks the same either way.
  if (o.replay) {
    // The recording fixes where the play starts; another start would be another play.
    for (const char* clash : {"--input", "--scene", "--seed"})
      if (std::find(args.begin(), args.end(), clash) != args.end()) {
        error = std::string("--replay takes the scene, the seed and the input from the recording; leave out ") + clash;
        return std::nullopt;
      }
  }
  return o;
}

int run(const Options& given) {
  Options options = given;
  std::optional<app::Recording> recording;
  // The text is kept because it is read twice: here as a recording, and further down as an input
  // script.
  std::string replayText;
  if (options.replay) {
    std::ifstream in(*options.replay, std::ios::binary);
    if (!in) {
      std::cerr << "pawparade-sim: cannot read the recording " << *options.replay << "\n";
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    replayText = text.str();
    std::string error;
    recording = app::readRecording(replayText, error, options.replay->string());
    if (!recording) {
      std::cerr << "pawparade-sim: the recording cannot be played:\n" << error << "\n";
      return 2;
    }
    options.scene = recording->scene;
    options.seed = recording->seed;
    // An explicit --frames wins, which allows a replay to be cut short or to run past the end of
    // the recording.
    if (!options.framesGiven) options.frames = recording->frames;
  }

  // Opened before the services and the world are made, so that what they log is counted in the
  // summary and can appear in the dump.
  engine::LogCapture capture(options.logLines);
  engine::Log::setConsoleEnabled(!options.quiet);
  engine::Log::setConsoleMinimumLevel(options.verbose ? engine::LogLevel::Debug : engine::LogLevel::Info);

  // Declared before the services and the world so that it is destroyed after them: the temporary
  // folder is removed only when the store and the other users of it are gone.
  std::optional<ScratchFolder> scratch;
  std::filesystem::path dataDir;
  if (options.dataDir) {
    dataDir = *options.dataDir;
    std::error_code ec;
    // A folder that already exists is not an error here, so earlier data in it is kept and used.
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
      std::cerr << "pawparade-sim: cannot use the data folder " << dataDir << ": " << ec.message() << "\n";
      return 2;
    }
  } else {
    scratch.emplace();
    dataDir = scratch->path();
  }

  std::optional<engine::InputScript> script;
  if (recording) {
    std::string error;
    script = engine::InputScript::parse(replayText, error, options.replay->string());
    if (!script) {
      std::cerr << "pawparade-sim: the recording's events have mistakes:\n" << error << "\n";
      return 2;
    }
  } else if (options.input) {
    std::ifstream in(*options.input, std::ios::binary);
    if (!in) {
      std::cerr << "pawparade-sim: cannot read the input script " << *options.input << "\n";
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    script = engine::InputScript::parse(text.str(), error, options.input->string());
    if (!script) {
      std::cerr << "pawparade-sim: the input script has mistakes:\n" << error << "\n";
      return 2;
    }
  }

  // The services outlive the world: they are made first and go last.
  std::unique_ptr<app::Services> services = app::Services::headless({dataDir, options.remoteConfig});
  if (recording) {
    // The data folder as it was when the play began, before anything reads it.
    std::string why;
    if (!app::restoreDataFolder(*recording, *services->store, dataDir, why)) {
      std::cerr << "pawparade-sim: cannot restore the recorded data folder: " << why << "\n";
      return 2;
    }
  }
  engine::WorldSettings settings{options.assets, options.seed};
  settings.moreAssetRoots = app::generatedAssetRoots();
  engine::World world(settings);
  // The clock stands still: each reading gives the recorded value, however long the replay takes.
  // The lambda holds its own copy, so it does not depend on the recording staying alive.
  if (recording) world.setClock([clock = recording->clock] { return clock; });
  services->attach(world);
  std::optional<engine::ScriptedInput> scripted;
  if (script) {
    // This has to follow attach, which loads the bindings that the script's names are checked
    // against. A wrong name stops the run before any frame.
    std::vector<std::string> problems = script->check(services->input.bindings());
    if (!problems.empty()) {
      std::cerr << "pawparade-sim: the input script names what the bindings do not have:\n";
      for (const std::string& p : problems) std::cerr << p << "\n";
      return 2;
    }
    // The world gets a pointer to the object inside the optional, so the optional must not be
    // reset or filled again while frames are still to run.
    scripted.emplace(services->input, std::move(*script));
    world.addSystem(&*scripted);
  }

  // The UI runs in every run (layout, clicks, focus); pictures are drawn only when asked for, at
  // the canvas's own size, so the screen that scripted pointer positions refer to is the same
  // with and without screenshots.
  std::string why;
  std::unique_ptr<engine::RenderSystem> render =
      engine::createHeadlessRenderer(world, !options.screenshots.empty(), &why);
  if (!render) {
    std::cerr << "pawparade-sim: cannot draw the screenshots: " << why << "\n";
    return 2;
  }
  // The screen size is set before the scene loads, so the first frame already sees the size that
  // scripted pointer positions refer to.
  engine::Viewport view = render->viewport();
  services->input.setScreenSize({static_cast<float>(view.outputWidth), static_cast<float>(view.outputHeight)});

  // The load window: what the scene logs from its file being read to the end of its first frame.
  // It has a capture of its own, so its errors are all kept however long the run's log grows.
  std::optional<engine::LogCapture> loadWindow(std::in_place);
  std::vector<std::string> loadErrors;
  // May be called more than once: the first call copies the errors and ends the capture, and later
  // ones return at once. That lets it run both after the first frame and after the loop.
  auto closeLoadWindow = [&] {
    if (!loadWindow) return;
    loadErrors = errorLines(loadWindow->entries());
    loadWindow.reset();
  };
  engine::LoadResult loaded = world.loadScene(options.scene);
  if (!loaded) {
    std::cerr << "pawparade-sim: scene \"" << options.scene << "\" failed to load:\n" << loaded.message() << "\n";
    return 2;
  }

  bool shotsSaved = true;
  // Stops at the frame limit or as soon as the game asks to quit, whichever comes first, so the
  // frames run can be fewer than options.frames. With a limit of 0 the scene is only loaded.
  for (std::uint64_t f = 0; f < options.frames && !world.quitRequested(); ++f) {
    // A fetch is over before the next frame begins: its answer arrives in a frame fixed by the
    // scene, not by the network (the service's own timeout bounds the wait).
    if (services->remoteConfig && services->remoteConfig->fetching())
      services->remoteConfig->waitForFetch(std::chrono::seconds(30));
    // The step is the configured one, not measured time, so the speed of the machine does not
    // change the simulated time. At 1/60, 600 frames are about 10 seconds.
    world.step(options.dt);
    if (f == 0) closeLoadWindow();
    for (const Screenshot& shot : options.screenshots) {
      // Compared with the world's own frame count after the step, not with f, which is still the
      // number of steps made before this one.
      if (shot.frame != world.time().frameCount) continue;
      if (render->saveScreenshot(shot.file, &why)) {
        engine::Log::info("screenshot of frame " + std::to_string(shot.frame) + " saved to " + shot.file.string());
      } else {
        std::cerr << "pawparade-sim: the screenshot of frame " << shot.frame << " failed: " << why << "\n";
        // A failed picture does not end the run. The remaining frames, the other pictures and the
        // dump are still made, and the exit status becomes 2.
        shotsSaved = false;
      }
    }
  }
  // Requests beyond the last frame are only mentioned on the console; they leave shotsSaved, and
  // so the exit status, as it was.
  for (const Screenshot& shot : options.screenshots)
    if (shot.frame > world.time().frameCount)
      std::cerr << "pawparade-sim: no screenshot of frame " << shot.frame << ": the run ended at frame "
                << world.time().frameCount << "\n";

  closeLoadWindow();  // no frames: the load alone

  std::size_t active = 0;
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  // Inactive objects are left out, including those switched off through a parent. The number is
  // counted separately because the list is moved into the dump before the summary prints it.
  world.forEachObject([&](engine::GameObject& o) {
    if (!o.activeInHierarchy()) return;
    objects.push_back(o.path());
    ++active;
  });

  bool dumpWritten = true;
  if (options.dump) {
    nlohmann::ordered_json dump;
    dump["scene"] = options.scene;
    dump["frames"] = world.time().frameCount;
    dump["time"] = world.time().time;
    dump["seed"] = options.seed;
    dump["state"] = engine::StateDump::collect(world);
    // What the preference store holds after the run (saved or still pending), by key. The store
    // hands the keys over sorted and unique, so they are appended as they come: an ordered_json
    // object's operator[] searches its keys one by one, which made a big store's dump quadratic.
    std::vector<std::pair<const std::string, nlohmann::ordered_json>> stored;
    stored.reserve(services->store->size());
    services->store->forEachValue([&](const std::string& key, const auto& value) { stored.emplace_back(key, value); });
    dump["store"] = nlohmann::ordered_json::object_t(stored.begin(), stored.end());
    dump["objects"] = std::move(objects);
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (const engine::LogEntry& e : capture.newest())
      lines.push_back({{"level", std::string(engine::logLevelName(e.level))}, {"text", e.text}});
    dump["log"] = std::move(lines);
    // These totals include lines the capture has already dropped, so they can be larger than the
    // number of entries under "log".
    nlohmann::ordered_json counts = nlohmann::ordered_json::object();
    for (engine::LogLevel level :
         {engine::LogLevel::Debug, engine::LogLevel::Info, engine::LogLevel::Warning, engine::LogLevel::Error})
      counts[std::string(engine::logLevelName(level))] = capture.logged(level);
    dump["logCounts"] = std::move(counts);
    dump["logDropped"] = capture.dropped();
    dump["loadErrors"] = loadErrors;
    // Log lines may carry bytes that are not UTF-8 (a file name, say): they are written as U+FFFD
    // rather than failing the dump.
    const std::string text = dump.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::string failure;
    if (!writeFile(*options.dump, text, failure)) {
      std::cerr << "pawparade-sim: cannot write the dump " << *options.dump << ": " << failure << "\n";
      dumpWritten = false;
    }
  }

  std::cerr << "pawparade-sim: ran " << world.time().frameCount << " frames of \"" << options.scene << "\" ("
            << world.time().time << " s); " << active << " active objects; " << capture.logged()
            << " log lines (" << capture.logged(engine::LogLevel::Warning) << " warnings, "
            << capture.logged(engine::LogLevel::Error) << " errors)"
            << (options.dump && dumpWritten ? "; dump written to " + options.dump->string() : std::string()) << "\n";
  // Checked after the dump and the summary, so a run that fails the strict check still leaves its
  // dump behind for finding the cause.
  if (options.strict && !loadErrors.empty()) {
    std::cerr << "pawparade-sim: --strict: loading \"" << options.scene << "\" logged " << loadErrors.size()
              << (loadErrors.size() == 1 ? " error:\n" : " errors:\n");
    for (const std::string& e : loadErrors) std::cerr << "  " << e << "\n";
    return 2;
  }
  // The conditional binds last: the status is 0 only when both flags hold.
  return shotsSaved && dumpWritten ? 0 : 2;
}

// Copies the texts in logging order, so the result stays valid after the capture that supplied the
// entries is closed.
std::vector<std::string> errorLines(const std::vector<engine::LogEntry>& entries) {
  std::vector<std::string> out;
  for (const engine::LogEntry& e : entries)
    if (e.level == engine::LogLevel::Error) out.push_back(e.text);
  return out;
}

}  // namespace sim
