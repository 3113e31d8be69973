#pragma once
// The celebration after a perfect ending: the speaker thanks the player between the voices of
// every animal of the parade, then everyone dances to the closing music. It can be closed once
// it has run for 20 seconds.

#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/render/animation/animator.hpp"

namespace Dialog {

class CompleteDialogController : public engine::Component {
 public:
  static constexpr float kClosableAfter = 20;

  std::vector<engine::Ref<engine::AudioClip>> thankyouVoice = std::vector<engine::Ref<engine::AudioClip>>(4);
  engine::Ref<engine::AudioClip> vibes;      // the closing music
  std::vector<engine::Ref<engine::Animator>> grooveAnimator =
      std::vector<engine::Ref<engine::Animator>>(70);  // entry 0 is the speaker
  engine::Ref<engine::AudioClip> waveSound;  // the opening music
  float timer = 0;

  template <class V>
  void fields(V& v) {
    v("thankyouVoice", thankyouVoice);
    v("vibes", vibes);
    v("grooveAnimator", grooveAnimator);
    v("waveSound", waveSound);
    v("timer", timer);
  }

  void start() override;
  void update() override;

 private:
  engine::Routine Staging();
  // The speaker talks over thank-you voice `index` for `seconds`, then stands idle.
  engine::Routine Thanks(int index, float seconds);
  // One animal voice every second frame, first to last.
  engine::Routine Voices(int first, int last);
  void speaker(const char* state);
  bool closing_ = false;
};

}  // namespace Dialog
