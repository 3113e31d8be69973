#pragma once
// A clip played a block at a time: how SdlMixer plays long clips (music, ambient loops; see
// docs/audio.md). It decodes while it plays, through an AudioClip::Reader, never the whole clip;
// resamples to the output's rate at the voice's pitch (4-point Catmull-Rom; an exact copy when
// the rates match); and loops without a seam: after the clip's last frame come its first frames
// again, through the same interpolation, so the loop point neither clicks nor drops a sample.
// Output is signed 16-bit native-endian samples, interleaved.
//
// Threads: render() runs on one thread at a time (SDL's audio thread, which holds SDL's audio lock
// while it mixes); setPitch() and setLoop() may come from any other thread meanwhile (atomics, no
// lock). The stream must not be freed while render() may run: SdlMixer frees it only after
// Mix_HaltChannel, which takes that lock and unregisters the effect that calls render(). No SDL
// here: tests drive it directly.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine {

class ClipStream {
 public:
  struct Format {
    int frequency = 0;  // frames per second
    int channels = 0;
  };
  // Source frames decoded ahead of the play head, at most (per channel: 2 bytes each).
  static constexpr int kBufferFrames = 2048;

  // A stream of `clip` from its frame `startFrame`, at `pitch` (playback speed) into `out`.
  // Cheap: opens the decoder and seeks; the first decode happens in the first render(). Nothing,
  // with `why`, if the clip cannot be read or `out` is no format.
  [[nodiscard]] static std::unique_ptr<ClipStream> open(const AudioClip& clip, Format out, std::int64_t startFrame,
                                                        float pitch, bool loop, std::string* why = nullptr);
  ~ClipStream();
  ClipStream(const ClipStream&) = delete;
  ClipStream& operator=(const ClipStream&) = delete;

  // Writes `frames` frames of output over `out`: the clip, and silence once a clip that does not
  // loop has ended.
  void render(std::int16_t* out, int frames);

  // Any thread: the next frame rendered has the new pitch; a clip that ended starts again when
  // looping is turned on.
  void setPitch(float pitch);
  void setLoop(bool loop);
  [[nodiscard]] bool loop() const { return loop_.load(std::memory_order_relaxed); }
  [[nodiscard]] const Format& format() const { return out_; }
  // A clip that does not loop has been read to its end: what is left is in the buffer, then
  // silence.
  [[nodiscard]] bool drained() const { return drained_.load(std::memory_order_relaxed); }
  // How often the stream went back to the clip's first frame.
  [[nodiscard]] int loops() const { return loops_.load(std::memory_order_relaxed); }

  // Streams alive in the process (tests: a stream freed while it is read shows here).
  [[nodiscard]] static int liveCount() { return live_.load(); }

 private:
  ClipStream(std::unique_ptr<AudioClip::Reader> reader, int clipFrequency, Format out);
  void refill();
  void pull(std::int16_t* to, std::int64_t frames);

  std::unique_ptr<AudioClip::Reader> reader_;
  const int clipFrequency_;
  const int channels_;  // the clip's
  const Format out_;
  std::vector<std::int16_t> buffer_;  // source frames [0, count_), the play head at head_
  int count_ = 0;
  int head_ = 0;             // the frame at the play head; head_ - 1 is kept for interpolation
  std::uint32_t fraction_ = 0;  // how far past head_, in 1/2^32 of a frame
  std::atomic<std::uint64_t> step_{0};  // source frames per output frame, 32.32 fixed point
  std::atomic<bool> loop_{false};
  std::atomic<bool> drained_{false};  // written by render() only
  std::atomic<int> loops_{0};         // written by render() only

  static std::atomic<int> live_;
};

}  // namespace engine
