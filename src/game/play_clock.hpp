#pragma once
// Play time, counted exactly. A float sum of frame steps drifts by percents over a long game and,
// from about 146 hours on, stops growing at all (a 1/60 s step is below half the float's
// precision there), so the 999-hour cap was never reached. The clock counts whole ticks of
// 2^-40 s instead: any float step longer than 8 µs (1/60 s among them) is a whole number of
// ticks, so the count is exact to the frame up to the cap, and the float that the game reads
// and saves is taken from it.

#include <cstdint>

namespace Game {

class PlayClock {
 public:
  // One frame of play. `seconds` is the field the rest of the game reads and may set (a load, a
  // new game); a value other than the one this clock gave out last is taken as the new count.
  // Under `cap` the step is added; at or over it (or not a number) the count becomes `cap`.
  void advance(float& seconds, float dt, float cap);

 private:
  std::int64_t ticks_ = 0;
  float given_ = 0;
};

}  // namespace Game
