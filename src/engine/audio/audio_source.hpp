#pragma once
// A sound source on a scene object: content places it in scenes as "Engine.AudioSource". It plays
// its clip through the world's AudioMixer service; without one it stays silent and logs why.

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/core/component.hpp"

namespace engine {

class AudioSource : public Component {
 public:
  Ref<AudioClip> clip;
  float volume = 1;     // 0 … 1
  float pitch = 1;      // 1 normal; 2 an octave up and twice as fast (AudioMixer::kMinPitch … kMaxPitch)
  float panStereo = 0;  // -1 left … 1 right
  bool loop = false;
  bool playOnAwake = true;  // plays whenever the source becomes enabled
  bool mute = false;

  template <class V>
  void fields(V& v) {
    v("clip", clip);
    v("volume", volume);
    v("pitch", pitch);
    v("panStereo", panStereo);
    v("loop", loop);
    v("playOnAwake", playOnAwake);
    v("mute", mute);
  }

  // Plays the clip from its start (also when paused or already playing).
  void play();
  void pause();
  void unPause();
  void stop();
  // Playing and not paused; a paused source is not playing.
  [[nodiscard]] bool isPlaying() const;
  [[nodiscard]] bool isPaused() const;
  // Seconds into the clip; 0 when stopped.
  [[nodiscard]] float time() const;
  [[nodiscard]] float clipLength() const { return clip ? static_cast<float>(clip->length()) : 0.0f; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  // Hands volume, pan, pitch and looping changes made this frame to the mixer.
  void lateUpdate() override;

 private:
  [[nodiscard]] AudioMixer* mixer() const;
  [[nodiscard]] VoiceSettings settings() const;

  VoiceId voice_ = 0;
  Ref<AudioClip> voiceClip_;  // the clip the voice plays
  bool warnedNoMixer_ = false;
};

}  // namespace engine
