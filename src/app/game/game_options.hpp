#pragma once
// The game window's command line: `pawparade [SCENE] [options]` (docs/rendering.md).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace game_app {

struct Shot {
  std::uint64_t frame = 0;
  std::filesystem::path file;
};

struct Options {
  std::string scene = "Splash";
  std::optional<std::filesystem::path> sceneFile;  // a scene file outside Scenes/
  std::filesystem::path assets;
  std::optional<std::filesystem::path> dataDir;
  bool offscreen = false;
  bool fullscreen = false;
  bool software = false;
  bool verbose = false;           // the console shows debug lines too
  bool pauseWhenInactive = true;  // --keep-running turns it off
  std::optional<std::uint64_t> frames;  // stop after this many frames
  std::vector<Shot> screenshots;
  bool help = false;
};

[[nodiscard]] std::optional<Options> parse(const std::vector<std::string>& args,
                                           std::string& error);
[[nodiscard]] std::string usage();

}  // namespace game_app
