#pragma once
// A positional ambient sound in the field: it plays only while no music and no priority effect is
// playing, louder the nearer the player, and at half volume while a dialog or message is open.

#include "engine/audio/audio_source.hpp"

namespace Audio {

class PlaySoundObjectController : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> audioSource;
  float hearingDistance = 512;
  float distance = 0;
  float nimusVolume = 0;
  bool isPlay = false;

  template <class V>
  void fields(V& v) {
    v("audioSource", audioSource);
    v("hearingDistance", hearingDistance);
    v("distance", distance);
    v("nimusVolume", nimusVolume);
    v("isPlay", isPlay);
  }

  void PlaySound();
  void PauseSound();
  void GetMinusVolume(float volumeValue) { nimusVolume += volumeValue; }
  void SetMinusVolume(float volumeValue) { nimusVolume = volumeValue; }

  void update() override;
};

}  // namespace Audio
