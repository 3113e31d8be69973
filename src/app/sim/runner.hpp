#pragma once
// The headless runner: runs the game's real scenes and components without a window or sound,
// for content authors and the test suite (docs/headless-runner.md).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct Screenshot {
  std::uint64_t frame = 0;
  std::filesystem::path file;
};

struct Options {
  std::string scene = "GameScene";
  std::filesystem::path assets;
  std::uint64_t frames = 600;
  float dt = 1.0f / 60.0f;
  std::uint64_t seed = 0;
  std::optional<std::filesystem::path> input;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> dump;
  std::vector<Screenshot> screenshots;
  bool quiet = false;
  bool verbose = false;  // the console shows debug lines too
  bool help = false;
};

// Reads the command line; on a mistake returns nothing and sets `error`.
[[nodiscard]] std::optional<Options> parseArguments(const std::vector<std::string>& args, std::string& error);
[[nodiscard]] std::string usage();
// The assets folder used when --assets is not given.
[[nodiscard]] std::filesystem::path defaultAssets();

// Runs the frames; returns the exit status (0 after a run, 2 for input it could not use).
int run(const Options& options);

}  // namespace sim
