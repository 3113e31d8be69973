#pragma once
// The real sound backend: SDL_mixer, one mixer channel per voice (channels are added as needed,
// so any number of effect copies play at once). Pitch resamples the clip (SDL_mixer has no pitch
// of its own); pan is set again after every start because SDL_mixer drops it when a chunk ends.
// If no audio device can be opened the mixer logs why and keeps time silently.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_mixer.hpp"

namespace engine {

class SdlMixer final : public AudioMixer {
 public:
  // Opens the default audio device (SDL_AUDIODRIVER picks the driver; "dummy" works headless).
  SdlMixer();
  ~SdlMixer() override;
  SdlMixer(const SdlMixer&) = delete;
  SdlMixer& operator=(const SdlMixer&) = delete;

  [[nodiscard]] bool deviceOpen() const { return open_; }
  [[nodiscard]] int channelCount() const { return channels_; }
  // Whether SDL_mixer is really playing the voice's channel, not paused (tests; the clock
  // decides isPlaying).
  [[nodiscard]] bool outputPlaying(VoiceId voice) const;

  void endFrame(World& world) override;

  // The device's sample format, as SDL numbers it.
  struct Format {
    int frequency = 0;
    std::uint16_t sdlFormat = 0;
    int channels = 0;
  };
  // A clip from `startFrame` on, played at `pitch`, in the device's format: what a channel plays.
  [[nodiscard]] static std::vector<std::uint8_t> convert(const AudioClip& clip, std::int64_t startFrame,
                                                         float pitch, const Format& to);

 protected:
  bool startOutput(Voice& v, const AudioClip& clip) override;
  void stopOutput(Voice& v) override;
  void pauseOutput(Voice& v, bool paused) override;
  void changeOutput(Voice& v, const VoiceSettings& before) override;
  void loopOutput(Voice& v) override;

 private:
  struct Output;
  bool startChannel(Voice& v, const AudioClip& clip, bool fromStart);
  void halt(Voice& v);
  void applyVolumeAndPan(const Voice& v) const;
  std::shared_ptr<const std::vector<std::uint8_t>> wholeClip(const AudioClip& clip);

  bool open_ = false;
  Format format_;
  int channels_ = 0;
  std::vector<VoiceId> channelOwner_;
  std::unordered_map<VoiceId, std::unique_ptr<Output>> outputs_;
  // Clips converted at pitch 1, by clip; dropped once the clip is gone.
  std::unordered_map<std::uint64_t, std::pair<Ref<AudioClip>, std::shared_ptr<const std::vector<std::uint8_t>>>>
      cache_;
};

}  // namespace engine
