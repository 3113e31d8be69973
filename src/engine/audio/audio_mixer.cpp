/*
 * Keeps a clock for each voice and tells the backend, through the output hooks, when to start,
 * hold, change, loop or stop. Voices live in a map by id, and a call with an id that is gone does
 * nothing or returns a neutral value. Each frame advance() moves the clocks, and these, not the
 * backend, decide when a voice ends.
 */
#include "engine/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {
// Clock slack, so that 30 steps of 1/60 s end a 0.5 s clip exactly.
constexpr double kEpsilon = 1e-9;
}  // namespace

// NaN and infinity become volume 0, pan 0 or pitch 1. A negative pitch loses its sign: -2 plays as
// 2.
VoiceSettings AudioMixer::clamped(VoiceSettings s) {
  s.volume = clamp01(std::isfinite(s.volume) ? s.volume : 0);
  s.pan = std::clamp(std::isfinite(s.pan) ? s.pan : 0.0f, -1.0f, 1.0f);
  s.pitch = std::clamp(std::isfinite(s.pitch) ? std::fabs(s.pitch) : 1.0f, kMinPitch, kMaxPitch);
  return s;
}

VoiceId AudioMixer::play(const AudioClip& clip, VoiceSettings settings, double offset) {
  double length = clip.length();
  // Written as a negation so that NaN also becomes 0.
  if (!(offset >= 0)) offset = 0;
  if (length <= 0 || offset >= length - kEpsilon) return 0;
  Voice v;
  v.id = nextId_++;
  v.clip = const_cast<AudioClip*>(&clip);
  v.length = length;
  v.time = offset;
  v.settings = clamped(settings);
  if (!startOutput(v, clip)) return 0;
  VoiceId id = v.id;
  voices_.emplace(id, std::move(v));
  return id;
}

void AudioMixer::finish(std::unordered_map<VoiceId, Voice>::iterator it) {
  stopOutput(it->second);
  voices_.erase(it);
}

void AudioMixer::stop(VoiceId voice) {
  if (auto it = voices_.find(voice); it != voices_.end()) finish(it);
}

void AudioMixer::setPaused(VoiceId voice, bool paused) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || it->second.paused == paused) return;
  it->second.paused = paused;
  // While suspended every output is held already; the resume lets only unpaused voices go.
  if (!suspended_) pauseOutput(it->second, paused);
}

void AudioMixer::setSuspended(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  // Voices paused on their own are skipped both ways: their output is already held and must stay
  // so on resume.
  for (auto& [id, v] : voices_)
    if (!v.paused) pauseOutput(v, suspended);
}

void AudioMixer::change(VoiceId voice, VoiceSettings settings) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  settings = clamped(settings);
  // Compared after clamping, so a volume going from 1 to 1.5 does not reach the backend.
  if (settings == it->second.settings) return;
  VoiceSettings before = it->second.settings;
  it->second.settings = settings;
  changeOutput(it->second, before);
}

bool AudioMixer::isPlaying(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && !it->second.paused;
}

bool AudioMixer::isPaused(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && it->second.paused;
}

double AudioMixer::time(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0 : it->second.time;
}

void AudioMixer::beginFrame(World& world) { advance(world.time().deltaTime); }

void AudioMixer::advance(double seconds) {
  if (!(seconds > 0) || suspended_) return;
  std::vector<VoiceId> done;
  for (auto& [id, v] : voices_) {
    if (v.paused) continue;
    v.time += seconds * v.settings.pitch;
    if (v.time < v.length - kEpsilon) continue;
    if (v.settings.loop) {
      // Keeps the overshoot: a 0.5 s clip at 0.6 s goes on from 0.1 s.
      v.time = std::fmod(v.time, v.length);
      loopOutput(v);
    } else {
      done.push_back(id);
    }
  }
  // Stopping erases from voices_, which would break the loop above if done inside it.
  for (VoiceId id : done) stop(id);
}

}  // namespace engine
