#pragma once
// Where the game keeps its files for this user: $XDG_DATA_HOME/pawparade, or
// ~/.local/share/pawparade when XDG_DATA_HOME is unset or not an absolute path.

#include <filesystem>

namespace engine {

[[nodiscard]] std::filesystem::path userDataFolder();

}  // namespace engine
