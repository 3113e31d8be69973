#include "engine/audio/clip_stream.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

std::atomic<int> ClipStream::live_{0};

namespace {
constexpr int kMaxChannels = 8;  // AudioClip refuses more
constexpr double kOne = 4294967296.0;  // 2^32: one frame in fixed point

// Catmull-Rom through p1 (t = 0) and p2 (t = 1).
inline float cubic(float p0, float p1, float p2, float p3, float t) {
  return p1 + 0.5f * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
}

inline std::int16_t toSample(float v) {
  return static_cast<std::int16_t>(std::clamp(std::lrint(v), -32768L, 32767L));
}
}  // namespace

std::unique_ptr<ClipStream> ClipStream::open(const AudioClip& clip, Format out, std::int64_t startFrame, float pitch,
                                             bool loop, std::string* why) {
  if (out.frequency <= 0 || out.channels < 1 || out.channels > kMaxChannels) {
    if (why) *why = "no output format to stream into";
    return nullptr;
  }
  if (clip.frames() <= 0 || clip.channels() < 1 || clip.channels() > kMaxChannels || clip.frequency() <= 0) {
    if (why) *why = "an empty clip";
    return nullptr;
  }
  auto reader = clip.openReader(why);
  if (!reader) return nullptr;
  // From the frame before the start, which the interpolation needs (before frame 0: silence).
  startFrame = std::clamp<std::int64_t>(startFrame, 0, clip.frames());
  const bool history = startFrame > 0;
  if (history && !reader->seek(startFrame - 1)) {
    if (why) *why = "cannot seek to frame " + std::to_string(startFrame);
    return nullptr;
  }
  std::unique_ptr<ClipStream> stream(new ClipStream(std::move(reader), clip.frequency(), out));
  if (!history) stream->count_ = 1;  // one frame of silence before the clip
  stream->setPitch(pitch);
  stream->setLoop(loop);
  return stream;
}

ClipStream::ClipStream(std::unique_ptr<AudioClip::Reader> reader, int clipFrequency, Format out)
    : reader_(std::move(reader)), clipFrequency_(clipFrequency), channels_(reader_->channels()), out_(out) {
  buffer_.assign(static_cast<std::size_t>(kBufferFrames * channels_), 0);
  // Nothing read yet: the first render() reads the frame before the play head and what follows.
  count_ = 0;
  head_ = 1;
  ++live_;
}

ClipStream::~ClipStream() { --live_; }

void ClipStream::setPitch(float pitch) {
  if (!(pitch > 0) || !std::isfinite(pitch)) pitch = 1;
  double step = static_cast<double>(clipFrequency_) * pitch / out_.frequency;
  step_.store(std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(step * kOne))),
              std::memory_order_relaxed);
}

void ClipStream::setLoop(bool loop) { loop_.store(loop, std::memory_order_relaxed); }

void ClipStream::pull(std::int16_t* to, std::int64_t frames) {
  // An ended clip starts again once it loops.
  if (drained_.load(std::memory_order_relaxed) && loop()) drained_.store(false, std::memory_order_relaxed);
  while (frames > 0) {
    if (!drained() && reader_->position() >= reader_->frames()) {
      // The clip's end: its first frame follows at once, or silence.
      if (loop() && reader_->seek(0)) loops_.fetch_add(1, std::memory_order_relaxed);
      else drained_.store(true, std::memory_order_relaxed);
    }
    if (drained()) {
      std::fill(to, to + frames * channels_, std::int16_t{0});
      return;
    }
    std::int64_t n = reader_->read(to, frames);
    if (n <= 0) {
      drained_.store(true, std::memory_order_relaxed);
      continue;
    }
    to += n * channels_;
    frames -= n;
  }
}

void ClipStream::refill() {
  // Keep the frame before the play head and everything after it; read on to fill the buffer.
  int from = head_ - 1;
  int keep = count_ - from;
  if (keep > 0) {
    std::memmove(buffer_.data(), buffer_.data() + static_cast<std::size_t>(from * channels_),
                 static_cast<std::size_t>(keep * channels_) * sizeof(std::int16_t));
  } else {
    // A high step went past the buffer: read through the frames it skips.
    std::int64_t skip = -static_cast<std::int64_t>(keep);
    while (skip > 0) {
      std::int64_t n = std::min<std::int64_t>(skip, kBufferFrames);
      pull(buffer_.data(), n);
      skip -= n;
    }
    keep = 0;
  }
  head_ = 1;
  count_ = keep;
  pull(buffer_.data() + static_cast<std::size_t>(count_ * channels_), kBufferFrames - count_);
  count_ = kBufferFrames;
}

void ClipStream::render(std::int16_t* out, int frames) {
  const int ch = channels_;
  const int outCh = out_.channels;
  const std::uint64_t step = step_.load(std::memory_order_relaxed);
  const std::uint64_t whole = step >> 32;
  const std::uint32_t part = static_cast<std::uint32_t>(step);
  float v[kMaxChannels];
  for (int f = 0; f < frames; ++f) {
    if (head_ + 2 >= count_) refill();
    const std::int16_t* p1 = buffer_.data() + static_cast<std::ptrdiff_t>(head_) * ch;
    if (fraction_ == 0) {
      for (int c = 0; c < ch; ++c) v[c] = p1[c];
    } else {
      const float t = static_cast<float>(fraction_ / kOne);
      for (int c = 0; c < ch; ++c) v[c] = cubic(p1[c - ch], p1[c], p1[c + ch], p1[c + 2 * ch], t);
    }
    if (outCh == ch) {
      for (int c = 0; c < ch; ++c) out[c] = toSample(v[c]);
    } else if (ch == 1) {
      const std::int16_t s = toSample(v[0]);
      for (int c = 0; c < outCh; ++c) out[c] = s;
    } else if (outCh == 1) {
      float sum = 0;
      for (int c = 0; c < ch; ++c) sum += v[c];
      out[0] = toSample(sum / static_cast<float>(ch));
    } else {
      for (int c = 0; c < outCh; ++c) out[c] = c < ch ? toSample(v[c]) : 0;
    }
    out += outCh;
    const std::uint64_t next = std::uint64_t{fraction_} + part;
    head_ += static_cast<int>(whole + (next >> 32));
    fraction_ = static_cast<std::uint32_t>(next);
  }
}

}  // namespace engine
