#pragma once

#include <cstdint>

namespace engine {

// The frame clock. deltaTime is the time step of the running frame, in seconds.
struct Time {
  float deltaTime = 0;
  double time = 0;             // seconds since the world started, at the start of this frame
  std::uint64_t frameCount = 0;  // frames begun so far (the running frame's number, from 1)
  float fixedDeltaTime = 1.0f / 60.0f;
};

// A local calendar date and time of day.
struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
};

// The machine's local date and time now.
[[nodiscard]] DateTime systemLocalTime();

// One seedable generator for everything random in the game (PCG32: the same numbers for a seed on
// every machine).
class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { setSeed(seed); }
  void setSeed(std::uint64_t seed);

  // A float in 0 … 1 (both ends included).
  [[nodiscard]] float value();
  // An integer in min … max - 1; min when max ≤ min.
  [[nodiscard]] int range(int min, int maxExclusive);
  // A float in min … max (both included).
  [[nodiscard]] float range(float min, float max);
  [[nodiscard]] std::uint32_t nextU32();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 1;
};

}  // namespace engine
