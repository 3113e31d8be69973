#pragma once
// Renders a recipe to mono samples in -1..1 at the recipe's rate.

#include <vector>

#include "recipe.hpp"

namespace soundsynth {

struct Rendered {
  std::vector<float> samples;
  int rate = 0;
};

// Effects end when their last note has died away. Music is exactly as long as its longest voice's
// time line, and whatever rings past the end (releases, echoes) wraps round to the start, so the
// file loops without a seam.
Rendered render(const Recipe& recipe);

}  // namespace soundsynth
