#pragma once
// The headless runner: runs the game's real scenes and components without a window or sound,
// for content authors and the test suite (docs/headless-runner.md).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"

namespace sim {

struct Screenshot {
  std::uint64_t frame = 0;
  std::filesystem::path file;
};

struct Options {
  std::string scene = "Splash";
  // The remote configuration's address (none: nothing is fetched, the defaults answer). Each
  // fetch is waited for before the next frame, so the frame its answer arrives in is fixed.
  std::string remoteConfig;
  std::filesystem::path assets;
  std::uint64_t frames = 600;
  float dt = 1.0f / 60.0f;
  std::uint64_t seed = 0;
  std::optional<std::filesystem::path> input;
  // A recorded play (docs/replays.md): its scene, seed, clock, data-folder state and input; its
  // frame count unless --frames is given.
  std::optional<std::filesystem::path> replay;
  bool framesGiven = false;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> dump;
  std::vector<Screenshot> screenshots;
  // The log the dump shows: the newest lines, with counts of every line by level (0: every line).
  std::size_t logLines = 10000;
  bool quiet = false;
  bool verbose = false;  // the console shows debug lines too
  // Exit 2 when an error was logged while the scene loaded: from reading its file to the end of
  // its first frame (awake, onEnable, start, the first update); later errors do not count.
  bool strict = false;
  bool help = false;
};

// Reads the command line; on a mistake returns nothing and sets `error`.
[[nodiscard]] std::optional<Options> parseArguments(const std::vector<std::string>& args, std::string& error);
[[nodiscard]] std::string usage();
// The assets folder used when --assets is not given.
[[nodiscard]] std::filesystem::path defaultAssets();

// Runs the frames; returns the exit status (0 after a run, 2 for input it could not use, and
// with `strict` for errors logged while the scene loaded).
int run(const Options& options);

// The error lines among `entries` (the strict run's verdict).
[[nodiscard]] std::vector<std::string> errorLines(const std::vector<engine::LogEntry>& entries);

}  // namespace sim
