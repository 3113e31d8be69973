#pragma once
// A sound clip: 16-bit samples at the clip's own rate. Clips load by asset path from a WAV or an
// OGG Vorbis file ("Sounds/Get" → Sounds/Get.wav or Sounds/Get.ogg); the loader is a default
// loader of every world's assets.
//
// A WAV clip is decoded at load. An OGG clip stays encoded: its length comes from the stream's
// last granule position (no decode), and it plays through a Reader that decodes a block at a
// time (docs/audio.md). samples() still decodes it whole, for short clips and tests.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.hpp"

namespace engine {

class AudioClip : public Asset {
 public:
  // Longest clip accepted, so a damaged or hostile file cannot claim gigabytes (~20 minutes).
  static constexpr double kMaxSeconds = 20 * 60;

  // Clips from file contents; nothing, with `why`, if the bytes are not a usable sound.
  [[nodiscard]] static std::unique_ptr<AudioClip> fromWav(std::string_view bytes, std::string& why);
  [[nodiscard]] static std::unique_ptr<AudioClip> fromOgg(std::string bytes, std::string& why);
  // A clip of given samples (interleaved when stereo), e.g. sounds made in code.
  [[nodiscard]] static std::unique_ptr<AudioClip> fromSamples(std::vector<std::int16_t> samples, int frequency,
                                                              int channels);
  // The loader behind assets.load<AudioClip>(path): tries path + ".wav", then ".ogg".
  static std::unique_ptr<AudioClip> load(Assets& assets, const std::string& assetPath, std::string& why);
  static void registerLoader(Assets& assets);

  [[nodiscard]] double length() const { return frequency_ > 0 ? static_cast<double>(frames_) / frequency_ : 0; }
  [[nodiscard]] int frequency() const { return frequency_; }  // sample frames per second
  [[nodiscard]] int channels() const { return channels_; }
  [[nodiscard]] std::int64_t frames() const { return frames_; }
  // Kept encoded (an OGG clip): decoded as it plays.
  [[nodiscard]] bool encoded() const { return encoded_ != nullptr; }
  // The decoded samples, interleaved; an OGG clip decodes whole on first use (and keeps them).
  [[nodiscard]] const std::vector<std::int16_t>& samples() const;
  // Whether the whole clip sits decoded in memory (a WAV or made clip; an OGG after samples()).
  [[nodiscard]] bool decoded() const;

  // Reads a clip a block at a time: exactly the frames samples() holds, in order, from any frame.
  // A reader owns what it reads (the clip may go while it is open). One thread at a time.
  class Reader {
   public:
    virtual ~Reader() = default;
    // Moves to `frame` (0 … frames()). False if the stream cannot go there; it then stands at the
    // end.
    virtual bool seek(std::int64_t frame) = 0;
    // Up to `frames` frames into `out` (interleaved), never past the clip's end: fewer only there.
    // A stream that breaks off early reads as silence up to the announced length, as samples().
    virtual std::int64_t read(std::int16_t* out, std::int64_t frames) = 0;
    [[nodiscard]] std::int64_t position() const { return position_; }
    [[nodiscard]] std::int64_t frames() const { return frames_; }
    [[nodiscard]] int channels() const { return channels_; }

   protected:
    Reader(std::int64_t frames, int channels) : frames_(frames), channels_(channels) {}
    std::int64_t position_ = 0;
    const std::int64_t frames_;
    const int channels_;
  };
  // A reader at frame 0: decodes an OGG clip as it goes, copies a decoded one. Nothing, with
  // `why`, if the stream cannot be opened.
  [[nodiscard]] std::unique_ptr<Reader> openReader(std::string* why = nullptr) const;

 private:
  AudioClip() = default;

  int frequency_ = 0;
  int channels_ = 0;
  std::int64_t frames_ = 0;
  std::shared_ptr<const std::string> encoded_;  // OGG bytes, shared with the open readers
  mutable std::once_flag decodeOnce_;
  mutable std::shared_ptr<const std::vector<std::int16_t>> samples_;  // once decoded
};

}  // namespace engine
