/*
 * Ties a component's fields to one mixer voice at a time. play() starts the voice, lateUpdate()
 * passes on field changes, and disabling or destroying the source stops it. voice_ may outlast a
 * voice that ended by itself; the mixer gives each new voice the next id, so the old one simply
 * finds nothing.
 */
#include "engine/audio/audio_source.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace engine {

AudioMixer* AudioSource::mixer() const { return gameObject() ? world().service<AudioMixer>() : nullptr; }

VoiceSettings AudioSource::settings() const { return {mute ? 0.0f : volume, panStereo, pitch, loop}; }

void AudioSource::play() {
  AudioMixer* m = mixer();
  if (!m) {
    if (!warnedNoMixer_) Log::warning(gameObject()->path() + ": no sound, the world has no AudioMixer service");
    warnedNoMixer_ = true;
    return;
  }
  // The old voice goes first, even if clip is empty and nothing replaces it.
  if (voice_) m->stop(voice_);
  voice_ = 0;
  voiceClip_ = clip;
  if (const AudioClip* c = clip.get()) voice_ = m->play(*c, settings());
}

void AudioSource::pause() {
  if (AudioMixer* m = mixer(); m && voice_) m->setPaused(voice_, true);
}

void AudioSource::unPause() {
  if (AudioMixer* m = mixer(); m && voice_) m->setPaused(voice_, false);
}

void AudioSource::stop() {
  if (AudioMixer* m = mixer(); m && voice_) m->stop(voice_);
  voice_ = 0;
  voiceClip_ = nullptr;
}

bool AudioSource::isPlaying() const {
  AudioMixer* m = mixer();
  return m && voice_ && m->isPlaying(voice_);
}

bool AudioSource::isPaused() const {
  AudioMixer* m = mixer();
  return m && voice_ && m->isPaused(voice_);
}

float AudioSource::time() const {
  AudioMixer* m = mixer();
  return m && voice_ ? static_cast<float>(m->time(voice_)) : 0.0f;
}

void AudioSource::onEnable() {
  if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }
// After onDisable() voice_ is already 0, so a second stop is harmless.
void AudioSource::onDestroy() { stop(); }

void AudioSource::lateUpdate() {
  if (!voice_) return;
  AudioMixer* m = mixer();
  if (!m) return;
  if (clip.id() != voiceClip_.id()) {  // a new clip waits for the next play()
    stop();
    return;
  }
  // Sent every frame; the mixer drops settings that have not changed.
  m->change(voice_, settings());
}

}  // namespace engine

PAWPARADE_REGISTER_COMPONENT(engine::AudioSource, "Engine.AudioSource");
