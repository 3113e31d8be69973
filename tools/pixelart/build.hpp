// Turns a read project into the files it makes: PNGs and the engine's JSON side files.
#pragma once

#include <map>
#include <string>

#include "art.hpp"

namespace pixelart {

// Asset path (relative to the output folder) → bytes. The same sources give the same bytes.
[[nodiscard]] std::map<std::string, std::string> build(Project& project);

}  // namespace pixelart
