// The seeded animal generator: a few body shapes dressed in palettes and features picked from a
// hash of (seed, id), so an id always gets the same animal and different ids look different.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "image.hpp"

namespace pixelart {

inline constexpr int kFaceSide = 24;  // texels; baked 2× to 48×48
inline constexpr int kBodySide = 32;  // texels; baked 2× to 64×64

struct AnimalArt {
  Image face, body;
  std::vector<std::pair<std::string, Image>> walk;  // in walkFrameNames() order, 16×16 each
};

// idle_U_0, idle_U_1, walk_U_0, walk_U_1, then R, D and L: the walk sheet's frames, in order.
std::vector<std::string> walkFrameNames();

[[nodiscard]] AnimalArt generateAnimal(int id, std::uint64_t seed);

}  // namespace pixelart
