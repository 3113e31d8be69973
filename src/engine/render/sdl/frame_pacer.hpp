#pragma once
// How long the window's loop sleeps after each frame so that it runs at the display's rate and no
// faster. Frames are due a period apart on a steady schedule, so the average rate is exact whatever
// the sleeps' rounding; a frame late by more than a whole period starts the schedule over instead
// of being caught up with a burst. When the renderer's present itself waits for the display, the
// loop does not sleep at all. A renderer's word that it waits is not enough: SDL's software
// renderer, and GL on a virtual X server, say so and return at once. It is believed once the
// frames, present included, are seen to take about a period.
//
//   FramePacer pacer(SDL_GetPerformanceFrequency());
//   pacer.setVsyncClaimed(rendererInfoSaysVsync);
//   ... draw, present ...
//   sleepFor(pacer.sleepAfterFrame(now(), 60));
//   pacer.woke(now());

#include <algorithm>
#include <cstdint>

namespace engine::sdl {

class FramePacer {
 public:
  explicit FramePacer(std::uint64_t ticksPerSecond) : frequency_(std::max<std::uint64_t>(1, ticksPerSecond)) {}

  void setVsyncClaimed(bool claimed) {
    claimed_ = claimed;
    if (!claimed) presentWaits_ = false;
  }
  // True while the present is seen to wait for the display.
  [[nodiscard]] bool presentWaits() const { return presentWaits_; }

  // The clock's reading once a frame is presented; answers how many ticks to sleep.
  std::uint64_t sleepAfterFrame(std::uint64_t now, int fps) {
    const std::uint64_t period = frequency_ / static_cast<std::uint64_t>(std::clamp(fps, 1, 1000));
    if (claimed_ && awake_) {
      // Busy share of a period (work and present), smoothed over about ten frames; hysteresis
      // keeps one odd frame from flipping the decision.
      const double busy = static_cast<double>(now - wokeAt_) / static_cast<double>(period);
      busyShare_ += (std::min(busy, 2.0) - busyShare_) * 0.1;
      if (!presentWaits_ && busyShare_ >= 0.8) presentWaits_ = true;
      if (presentWaits_ && busyShare_ < 0.5) presentWaits_ = false;
    }
    if (presentWaits_ || !scheduled_) {
      due_ = now;
      scheduled_ = true;
      return 0;
    }
    const std::uint64_t next = due_ + period;
    if (now >= next + period) {
      due_ = now;
      return 0;
    }
    due_ = next;
    return next > now ? next - now : 0;
  }

  // The clock's reading after the sleep: the next frame's work starts here.
  void woke(std::uint64_t now) {
    wokeAt_ = now;
    awake_ = true;
  }

 private:
  std::uint64_t frequency_;
  bool claimed_ = false;
  bool presentWaits_ = false;
  double busyShare_ = 0;
  bool scheduled_ = false;
  std::uint64_t due_ = 0;  // when the frame just drawn was due to start
  bool awake_ = false;
  std::uint64_t wokeAt_ = 0;
};

}  // namespace engine::sdl
