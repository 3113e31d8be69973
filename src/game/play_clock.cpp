/*
 * Keeps play time as whole ticks and hands it out as a float.
 */
#include "game/play_clock.hpp"

#include <algorithm>

namespace Game {
namespace {

constexpr double kTicksPerSecond = 1099511627776.0;  // 2^40
constexpr double kSecondsPerTick = 1.0 / kTicksPerSecond;

// `seconds` in 0 … cap, which keeps the ticks far inside 64 bits (999 hours ≈ 2^61.8 ticks).
std::int64_t toTicks(double seconds) {
  return static_cast<std::int64_t>(seconds * kTicksPerSecond + 0.5);
}

}  // namespace

void PlayClock::advance(float& seconds, float dt, float cap) {
  // An unchanged field keeps the exact ticks; converting the float back each frame would bring its
  // rounding into the count. NaN fails both comparisons and takes the cap.
  if (seconds != given_) ticks_ = seconds >= 0 && seconds < cap ? toTicks(seconds) : toTicks(cap);
  const std::int64_t capTicks = toTicks(cap);
  if (ticks_ >= capTicks)
    ticks_ = capTicks;
  else if (dt > 0)
    ticks_ += toTicks(std::min<double>(dt, cap));
  seconds = given_ = static_cast<float>(static_cast<double>(ticks_) * kSecondsPerTick);
}

}  // namespace Game
