/*
 * Plays music through one source and sound effects through copies of a template object. SePlay and
 * VoicePlay set up the template and then call playCopy, so effects can overlap without cutting
 * each other off. A copy that carries AudioSourseController starts its sound and destroys its
 * object once the sound ends. Music stops in two stages: BgmStop only arms a fade, and update
 * carries it out frame by frame.
 */
#include "audio/audio_manager.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <utility>

#include "engine/core/fields.hpp"
#include "game/game_manager.hpp"

namespace Audio {
namespace {
Game::GameManager* game() { return Game::GameManager::GetInstance(); }
// Without a game manager both volumes fall back to 0.5, so sound also works in a scene that has
// none.
float seVolume() { return game() ? game()->seVolume : 0.5f; }
float bgmVolume() { return game() ? game()->bgmVolume : 0.5f; }
}  // namespace

void AudioManager::BgmPlay(const std::string& bgmName) {
  const std::pair<const char*, engine::Ref<engine::AudioClip>*> table[] = {
      {"Title", &titleBgm},   {"Save", &titleBgm},          {"Boss", &bossBgm},
      {"Ending", &endingBgm}, {"TrueEnding", &trueEndingBgm}, {"GameOver", &gameOverBgm},
      {"MiniGame1", &miniGame1Bgm}, {"MiniGame2", &miniGame2Bgm},
  };
  for (auto& [name, clip] : table)
    if (bgmName == name) return BgmPlay(clip->get());
  // An unknown name is not fatal: it is logged and the title music plays instead.
  engine::Log::info(bgmName + " not found");
  BgmPlay(titleBgm.get());
}

void AudioManager::BgmPlay(engine::AudioClip* bgmClip) {
  if (!bgmSource) {
    engine::Log::error(gameObject()->path() + ": AudioManager has no music source");
  } else {
    bgmSource->clip = bgmClip;
    bgmSource->volume = bgmVolume();
    bgmSource->play();
  }
  // Cancels a fade still in progress; otherwise update would go on lowering the volume and then
  // stop the music just started.
  bgmStopTimer = 0;
  checkBGMPlay = true;
  bgmStop = false;
}

// The value is both the remaining fade and the starting volume factor, hence the cap at 1. Update
// lowers it by half the frame time, so 1 fades over 2 seconds, 0.5 starts at half volume and takes
// 1 second, and 0 stops at the next update.
void AudioManager::BgmStop(float timerValue) {
  bgmStopTimer = std::min(timerValue, 1.0f);
  bgmStop = true;
}

void AudioManager::SePlay(const std::string& seName, float volume, float stereo) {
  struct Entry {
    const char* name;
    engine::Ref<engine::AudioClip>* clip;
    bool priority;
  };
  const Entry table[] = {
      {"Select", &selectSe, false},         {"Cancel", &cancelSe, false},
      {"Choice", &choiceSe, false},         {"Switch", &switchSe, false},
      {"DoorOpen", &doorOpenSe, false},     {"AutoDoorOpen", &automaticDoorOpenSe, false},
      {"CageOpen", &cageOpenSe, false},     {"LockOpen", &lockOpenSe, false},
      {"Get", &getSe, true},                {"Joined", &joinSe, true},
      {"Damage", &damageSe, false},         {"CriticalDamage", &criticalDamageSe, false},
      {"Attack", &attackSe, false},         {"CriticalAttack", &criticalAttackSe, false},
      {"Pingpong", &pingpongSe, false},     {"Boo", &booSe, false},
      {"Bomb", &bombSe, false},             {"Electric", &electricSe, false},
  };
  if (seSource) {
    seSource->volume = seVolume() * volume;
    seSource->panStereo = stereo;
  }
  const Entry* found = nullptr;
  for (const Entry& e : table)
    if (seName == e.name) found = &e;
  engine::AudioClip* clip = nullptr;
  if (found) {
    clip = found->clip->get();
    // Lengths add up: priority clips of 1.5 and 2 seconds started together leave 3.5 seconds on
    // the timer, which update counts down. A missing clip adds nothing.
    if (found->priority && clip) prioritySEStopTimer += static_cast<float>(clip->length());
  } else {
    engine::Log::info(seName + " not found");
    clip = cancelSe.get();
  }
  if (seSource) seSource->clip = clip;
  playCopy();
}

void AudioManager::SePlay(engine::AudioClip* seClip, float volume, float stereo) {
  engine::Log::debug(fmt::format("SePlay:{} {}", volume, stereo));
  if (seSource) {
    seSource->volume = seVolume() * volume;
    seSource->panStereo = stereo;
    seSource->clip = seClip;
  }
  playCopy();
}

// An ID out of range or an empty slot plays nothing and logs nothing. Only the clip is set here;
// volume and pan stay as the template last had them.
void AudioManager::VoicePlay(int voiceID) {
  if (voiceID < 0 || voiceID >= static_cast<int>(voice.size())) return;
  engine::AudioClip* clip = voice[static_cast<std::size_t>(voiceID)].get();
  if (!clip) return;
  if (seSource) seSource->clip = clip;
  playCopy();
}

void AudioManager::SetVolume() {
  if (bgmSource) bgmSource->volume = bgmVolume();
  if (seSource) seSource->volume = seVolume();
}

void AudioManager::playCopy() {
  if (!seSource) {
    engine::Log::error(gameObject()->path() + ": AudioManager has no sound-effect template");
    return;
  }
  engine::GameObject* copy = world().instantiate(*seSource->gameObject(), gameObject());
  // Activated explicitly, so the template object itself can stay inactive and silent.
  copy->setActive(true);
}

void AudioManager::awake() { DuplicateCheck(); }

void AudioManager::start() {
  if (!bgmSource) return;
  bgmSource->volume = bgmVolume();
  if (bgmSource->clip) bgmSource->play();
}

void AudioManager::update() {
  float dt = world().time().deltaTime;
  if (bgmStop) {
    if (bgmStopTimer > 0) {
      bgmStopTimer -= dt * 0.5f;
      if (bgmSource) bgmSource->volume = std::max(bgmStopTimer, 0.0f) * bgmVolume();
    } else {
      checkBGMPlay = false;
      if (bgmSource) {
        bgmSource->stop();
        // The volume is restored after the stop, so the faded level does not carry over to the
        // next playback.
        bgmSource->volume = bgmVolume();
      }
      bgmStop = false;
    }
  }
  if (prioritySEStopTimer > 0) prioritySEStopTimer -= dt;
}

void AudioSourseController::start() {
  if (!audioSource) audioSource = getComponent<engine::AudioSource>();
  if (audioSource) audioSource->play();
}

// Relies on start having begun playback before the first update; a copy without a source or a
// playing sound is removed at once.
void AudioSourseController::update() {
  if (!audioSource || !audioSource->isPlaying()) world().destroy(gameObject());
}

void PitchRandomizer::start() {
  auto* source = getComponent<engine::AudioSource>();
  if (!source) {
    engine::Log::error(gameObject()->path() + ": PitchRandomizer needs a sound source on its object");
    return;
  }
  // With randomPercent 10, r lies between -0.1 and 0.1, so a pitch of 1 ends up between 0.9 and
  // 1.1. Multiplying keeps the pitch set on the source as the centre.
  float r = world().random().range(-randomPercent / 100.0f, randomPercent / 100.0f);
  source->pitch *= 1 + r;
}

}  // namespace Audio

PAWPARADE_REGISTER_COMPONENT(Audio::AudioManager, "Audio.AudioManager");
PAWPARADE_REGISTER_COMPONENT(Audio::AudioSourseController, "Audio.AudioSourseController");
PAWPARADE_REGISTER_COMPONENT(Audio::PitchRandomizer, "Audio.PitchRandomizer");
