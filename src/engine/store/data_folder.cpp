/*
 * Builds the path of the user's data folder from the first usable source, without creating
 * anything on disk.
 */
#include "engine/store/data_folder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace engine {

std::filesystem::path userDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "pawparade";
  std::filesystem::path home;
  // A relative HOME is ignored, since the result would then depend on the working directory; the
  // password database is asked next.
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  } else {
    home = std::filesystem::temp_directory_path();  // no home at all: still somewhere writable
  }
  return home / ".local" / "share" / "pawparade";
}

}  // namespace engine
