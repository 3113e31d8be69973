#pragma once
// The sound service: voices that play clips. Every backend keeps each voice's clock the same way,
// from the frame's time step (a voice plays for exactly its clip's length divided by its pitch, and
// paused time does not count), so the game behaves the same with sound and without. The backends
// differ only in what comes out: SdlMixer plays through SDL_mixer, SilentMixer plays nothing.
//
// Wiring: world.addSystem(&mixer); world.setService<AudioMixer>(&mixer). The mixer must outlive
// the world's sound sources (create it before the world, destroy it after).

#include <cstdint>
#include <unordered_map>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

namespace engine {

struct VoiceSettings {
  float volume = 1;  // 0 … 1
  float pan = 0;     // -1 left … 1 right
  float pitch = 1;   // playback speed and pitch together, kMinPitch … kMaxPitch
  bool loop = false;
  bool operator==(const VoiceSettings&) const = default;
};

using VoiceId = std::uint64_t;  // 0 is no voice

class AudioMixer : public FrameSystem {
 public:
  static constexpr float kMinPitch = 0.25f;
  static constexpr float kMaxPitch = 3.0f;

  ~AudioMixer() override = default;

  // Starts a clip `offset` seconds in; 0 when nothing can play (an empty clip, an offset past
  // its end).
  VoiceId play(const AudioClip& clip, VoiceSettings settings, double offset = 0);
  void stop(VoiceId voice);
  void setPaused(VoiceId voice, bool paused);
  // New volume, pan, pitch or looping for a playing voice.
  void change(VoiceId voice, VoiceSettings settings);

  // Playing and not paused.
  [[nodiscard]] bool isPlaying(VoiceId voice) const;
  [[nodiscard]] bool isPaused(VoiceId voice) const;
  // Seconds into the clip (0 for a voice that is gone).
  [[nodiscard]] double time(VoiceId voice) const;
  [[nodiscard]] int voiceCount() const { return static_cast<int>(voices_.size()); }

  // Holds every voice still, clock and output, while the game is away (its window minimised or
  // without focus). Voices the game paused itself stay paused when this ends.
  void setSuspended(bool suspended);
  [[nodiscard]] bool suspended() const { return suspended_; }

  // Advances every voice's clock by the frame's time step.
  void beginFrame(World& world) override;
  // The same, for a given step (tests, and the runner between frames).
  void advance(double seconds);

  [[nodiscard]] static VoiceSettings clamped(VoiceSettings s);

 protected:
  struct Voice {
    VoiceId id = 0;
    Ref<AudioClip> clip;
    double length = 0;  // of the clip, seconds
    double time = 0;
    VoiceSettings settings;
    bool paused = false;
    int channel = -1;         // the backend's output, if it has one
    bool startedPart = false;  // the output began mid-clip
  };

  // What a backend does with its output; the clock above is already kept. An output started
  // while suspended() starts paused.
  virtual bool startOutput(Voice&, const AudioClip&) { return true; }
  virtual void stopOutput(Voice&) {}
  virtual void pauseOutput(Voice&, bool /*paused*/) {}
  virtual void changeOutput(Voice&, const VoiceSettings& /*before*/) {}
  // A looping voice's clock went past the clip's end and starts again from the beginning.
  virtual void loopOutput(Voice&) {}

 private:
  void finish(std::unordered_map<VoiceId, Voice>::iterator it);

  std::unordered_map<VoiceId, Voice> voices_;
  VoiceId nextId_ = 1;
  bool suspended_ = false;
};

}  // namespace engine
