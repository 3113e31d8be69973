#pragma once
// The layer collision matrix both physics worlds keep: bit b of masks[a] says whether layer a
// meets layer b. By default the UI layer meets only itself and every other layer meets the rest.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/log.hpp"
#include "engine/physics/physics2d.hpp"

namespace engine::detail {

using LayerMasks = std::array<std::uint32_t, kLayerCount>;

inline void setDefaultLayers(LayerMasks& masks) {
  for (int i = 0; i < kLayerCount; ++i) masks[i] = i == kUILayer ? (1u << kUILayer) : ~(1u << kUILayer);
}

inline bool layersCollide(const LayerMasks& masks, int a, int b) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return (masks[a] >> b) & 1u;
}

// Sets both directions; false (and an error) for a layer outside 0 … 31.
inline bool setLayersCollide(LayerMasks& masks, int a, int b, bool collide) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    Log::error("physics: layers are 0 … 31, not " + std::to_string(a) + " and " + std::to_string(b));
    return false;
  }
  auto set = [&](int x, int y) {
    if (collide) masks[x] |= 1u << y;
    else masks[x] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
  return true;
}

}  // namespace engine::detail
