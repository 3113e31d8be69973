#pragma once
// A sound clip: decoded to 16-bit samples at the clip's own rate. Clips load by asset path from a
// WAV or an OGG Vorbis file ("Sounds/Get" → Sounds/Get.wav or Sounds/Get.ogg); the loader is a
// default loader of every world's assets.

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
  // Longest clip decoded, so a damaged or hostile file cannot claim gigabytes (~20 minutes).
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
  // The decoded samples, interleaved; an OGG clip decodes on first use.
  [[nodiscard]] const std::vector<std::int16_t>& samples() const;

 private:
  AudioClip() = default;

  int frequency_ = 0;
  int channels_ = 0;
  std::int64_t frames_ = 0;
  mutable std::string encoded_;  // OGG bytes until decoded
  mutable std::once_flag decodeOnce_;
  mutable std::vector<std::int16_t> samples_;
};

}  // namespace engine
