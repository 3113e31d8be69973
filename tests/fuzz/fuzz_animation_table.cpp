// Animation tables (*.anim.json), with their sheets and sprites from the shipped content.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/assets.hpp"
#include "engine/render/animation/animation_table.hpp"
#include "fuzz_support.hpp"

#ifndef PAWPARADE_ASSET_DIR
#error "the fuzz target needs the shipped assets folder"
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A fresh cache per input: a table that names a sprite must not find it left by another.
  engine::Assets assets(PAWPARADE_ASSET_DIR);
  std::string why;
  auto table = engine::AnimationTable::parse(fuzz::text(data, size), "Fuzz.anim.json", assets, why);
  if (!table) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (!table->find(table->defaultState)) std::abort();  // an animator starts there
  // The animator asks each state for the frame at times before, inside and long past its end.
  for (const auto& state : table->states) {
    for (float t : {-1.0f, 0.0f, 0.016f, 0.5f, 1.0f, 7.5f, 1e6f}) {
      (void)state.frameAt(t);
      float local = state.localTime(t);
      (void)state.frameAt(local);
      if (!std::isfinite(local)) std::abort();
      // JSON has no NaN or infinity, so nothing a table holds may blend into one.
      float value[4] = {0, 0, 0, 0};
      for (const auto& track : state.tracks) {
        track.sample(local, value);
        for (float v : value)
          if (!std::isfinite(v)) std::abort();
      }
    }
  }
  return 0;
}
