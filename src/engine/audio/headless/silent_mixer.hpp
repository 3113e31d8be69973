#pragma once
// The headless sound backend: plays nothing, keeps every voice's clock (see AudioMixer).

#include "engine/audio/audio_mixer.hpp"

namespace engine {

class SilentMixer final : public AudioMixer {};

}  // namespace engine
