#pragma once
// The real sound backend: SDL_mixer, one mixer channel per voice (channels are added as needed,
// so any number of effect copies play at once). If no audio device can be opened the mixer logs
// why and keeps time silently.
//
// Two kinds of voice (docs/audio.md):
// - Short clips (kStreamSeconds or less: effects, voices) are converted whole into the device's
//   format and played as a Mix_Chunk. Pitch resamples the clip (SDL_mixer has no pitch of its
//   own); pan is set again after every start because SDL_mixer drops it when a chunk ends.
// - Long clips (music, ambient loops) stream: the channel plays a looping silent chunk, and a
//   channel effect, registered before the panning, writes a ClipStream's output over it, a block
//   at a time on SDL's audio thread. Volume, panning and pause are SDL_mixer's as for a chunk;
//   pitch and looping are the stream's, changed in place (atomics). SDL_mixer runs effects with
//   its audio lock held; a voice's stream is freed only after Mix_HaltChannel, which takes that
//   lock and unregisters the effect, so the audio thread never reads a stream that is gone.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_mixer.hpp"

struct Mix_Chunk;

namespace engine {

class SdlMixer final : public AudioMixer {
 public:
  // Clips longer than this stream (every music and ambient clip of the game; no effect or voice).
  static constexpr double kStreamSeconds = 4;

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
  // Whether a clip plays streamed on this device.
  [[nodiscard]] bool streams(const AudioClip& clip) const;

  void endFrame(World& world) override;

  // The device's sample format, as SDL numbers it.
  struct Format {
    int frequency = 0;
    std::uint16_t sdlFormat = 0;
    int channels = 0;
  };
  [[nodiscard]] const Format& format() const { return format_; }
  // A clip from `startFrame` on, played at `pitch`, in the device's format: what a channel of a
  // short clip plays.
  [[nodiscard]] static std::vector<std::uint8_t> convert(const AudioClip& clip, std::int64_t startFrame,
                                                         float pitch, const Format& to);

  // The audio thread's side of streamed voices, reachable for tests: SDL_mixer calls
  // streamEffect(channel, buffer, bytes, streamOf(voice)) with SDL's audio lock held.
  // streamOf is null for a voice that does not stream (or is gone).
  [[nodiscard]] void* streamOf(VoiceId voice) const;
  static void streamEffect(int channel, void* buffer, int bytes, void* stream);

 protected:
  bool startOutput(Voice& v, const AudioClip& clip) override;
  void stopOutput(Voice& v) override;
  void pauseOutput(Voice& v, bool paused) override;
  void changeOutput(Voice& v, const VoiceSettings& before) override;
  void loopOutput(Voice& v) override;

 private:
  struct Output;
  bool startChannel(Voice& v, const AudioClip& clip, bool fromStart);
  bool startStream(Voice& v, const AudioClip& clip);
  int playOnFreeChannel(Mix_Chunk* chunk, int loops);
  int freeChannel();
  void halt(Voice& v);
  void applyVolumeAndPan(const Voice& v) const;
  std::shared_ptr<const std::vector<std::uint8_t>> wholeClip(const AudioClip& clip);

  bool open_ = false;
  Format format_;
  int channels_ = 0;
  std::vector<VoiceId> channelOwner_;
  std::unordered_map<VoiceId, std::unique_ptr<Output>> outputs_;
  // What a streamed voice's channel plays under its stream: silence, looped.
  std::vector<std::uint8_t> silence_;
  std::unique_ptr<Mix_Chunk> silentChunk_;
  // Clips converted at pitch 1, by clip; dropped once the clip is gone.
  std::unordered_map<std::uint64_t, std::pair<Ref<AudioClip>, std::shared_ptr<const std::vector<std::uint8_t>>>>
      cache_;
};

}  // namespace engine
