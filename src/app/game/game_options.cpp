/*
 * Turns the command-line words into an Options value, or into a one-line reason that the caller
 * can print above usage(). parse() starts from the defaults in Options, picks the content folder,
 * then walks the words once from left to right, so a later option overwrites an earlier one. The
 * walk goes on after --help, so a bad word behind it still fails the parse. Paths are stored as
 * given, without a look at the disk.
 */
#include "app/game/game_options.hpp"

#include <charconv>
#include <cstdlib>

#ifndef PAWPARADE_ASSET_DIR
#define PAWPARADE_ASSET_DIR "assets"
#endif

namespace game_app {
namespace {

// The end check refuses "12x", where from_chars stops at the x with no error. By then `out`
// already holds 12, so use it only after true. Empty text, a sign or a number past 64 bits fails
// too.
bool whole(const std::string& s, std::uint64_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::string usage() {
  return "usage: pawparade [SCENE] [options]\n"
         "  SCENE                  scene to start in (default: Splash, which goes on to GameScene)\n"
         "  --scene-file FILE      start in a scene file instead (e.g. "
         "assets/Tests/Render/Showcase.json)\n"
         "  --assets DIR           content folder (default: the source assets)\n"
         "  --data-dir DIR         where saves and options live (default: the user's data folder)\n"
         "  --fullscreen           start fullscreen (F11 or Alt+Enter toggle it)\n"
         "  --software             draw with SDL's software renderer\n"
         "  --offscreen            no window (chosen by itself when there is no display)\n"
         "  --keep-running         do not pause while the window is minimised or not focused\n"
         "  --verbose              print the debug lines too (event steps, sounds)\n"
         "  --frames N             quit after N frames\n"
         "  --screenshot F:PATH    save a PNG of frame F (repeatable)\n";
}

std::optional<Options> parse(const std::vector<std::string>& args, std::string& error) {
  Options o;
  // An empty variable counts as unset. --assets, read later, overrides both sources.
  if (const char* env = std::getenv("PAWPARADE_ASSETS"); env && *env)
    o.assets = env;
  else
    o.assets = PAWPARADE_ASSET_DIR;
  bool sceneGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves `i` onto the value, so the loop does not read it again as an option. The next word is
    // taken whatever it looks like: "--assets --verbose" names a folder "--verbose".
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--software") {
      o.software = true;
    } else if (a == "--offscreen") {
      o.offscreen = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--keep-running") {
      o.pauseWhenInactive = false;
    } else if (a == "--assets" || a == "--data-dir" || a == "--scene-file") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (a == "--assets")
        o.assets = *v;
      else if (a == "--data-dir")
        o.dataDir = *v;
      else
        o.sceneFile = *v;
    } else if (a == "--frames") {
      const std::string* v = value();
      std::uint64_t n = 0;
      if (!v || !whole(*v, n)) {
        // With no value at all, value() has already written the error.
        if (v) error = "--frames needs a whole number, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--screenshot") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      // Only the first colon splits, so the path may hold more: "3:C:/a.png" is frame 3 and
      // "C:/a.png".
      auto colon = v->find(':');
      Shot s;
      if (colon == std::string::npos || colon + 1 == v->size() ||
          !whole(v->substr(0, colon), s.frame)) {
        error = "--screenshot needs FRAME:PATH, not \"" + *v + "\"";
        return std::nullopt;
      }
      s.file = v->substr(colon + 1);
      o.screenshots.push_back(s);
    } else if (!a.empty() && a[0] != '-' && !sceneGiven) {
      o.scene = a;
      sceneGiven = true;
    } else {
      // A second bare word and an empty one end up here too, not just unknown dashes.
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace game_app
