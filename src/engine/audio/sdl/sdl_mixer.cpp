#include "engine/audio/sdl/sdl_mixer.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/clip_stream.hpp"
#include "engine/core/log.hpp"

namespace engine {

struct SdlMixer::Output {
  std::shared_ptr<const std::vector<std::uint8_t>> data;  // a short clip, converted
  Mix_Chunk chunk{};
  std::unique_ptr<ClipStream> stream;  // a long clip, read by the channel's effect
};

namespace {
constexpr int kFirstChannels = 32;
constexpr int kSilentFrames = 1024;

int frameBytes(const SdlMixer::Format& f) { return SDL_AUDIO_BITSIZE(f.sdlFormat) / 8 * f.channels; }
}  // namespace

SdlMixer::SdlMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::error(std::string("sound is off: SDL audio could not start: ") + SDL_GetError());
    return;
  }
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
    Log::error(std::string("sound is off: no audio device: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  format_ = {frequency, format, channels};
  channels_ = Mix_AllocateChannels(kFirstChannels);
  channelOwner_.assign(static_cast<std::size_t>(channels_), 0);
  open_ = true;
  // Streams write 16-bit samples: on a device of another format long clips play converted too.
  if (format_.sdlFormat == AUDIO_S16SYS) {
    silence_.assign(static_cast<std::size_t>(kSilentFrames * frameBytes(format_)), 0);
    silentChunk_ = std::make_unique<Mix_Chunk>();
    silentChunk_->allocated = 0;
    silentChunk_->abuf = silence_.data();
    silentChunk_->alen = static_cast<Uint32>(silence_.size());
    silentChunk_->volume = MIX_MAX_VOLUME;
  }
}

SdlMixer::~SdlMixer() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  outputs_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::vector<std::uint8_t> SdlMixer::convert(const AudioClip& clip, std::int64_t startFrame, float pitch,
                                            const Format& to) {
  const auto& samples = clip.samples();
  const int channels = clip.channels();
  startFrame = std::clamp<std::int64_t>(startFrame, 0, clip.frames());
  // Played `pitch` times faster: the clip's samples are taken as if recorded at rate × pitch.
  // (One SDL_AudioCVT pass: SDL 2.26's SDL_AudioStream drops the tail when it resamples.)
  int fromRate = std::max(1, static_cast<int>(std::lround(clip.frequency() * static_cast<double>(pitch))));
  std::vector<std::uint8_t> out;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(channels), fromRate, to.sdlFormat,
                        static_cast<Uint8>(to.channels), to.frequency) < 0)
    return out;
  const std::size_t count = samples.size() - static_cast<std::size_t>(startFrame * channels);
  const std::size_t bytes = count * sizeof(std::int16_t);
  if (bytes == 0 || bytes > static_cast<std::size_t>(INT32_MAX / std::max(1, cvt.len_mult))) return out;
  out.resize(bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(out.data(), samples.data() + startFrame * channels, bytes);
  cvt.buf = out.data();
  cvt.len = static_cast<int>(bytes);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return {};
  out.resize(cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : bytes);
  return out;
}

std::shared_ptr<const std::vector<std::uint8_t>> SdlMixer::wholeClip(const AudioClip& clip) {
  const auto key = (std::uint64_t(clip.objectId().index) << 32) | clip.objectId().generation;
  auto it = cache_.find(key);
  if (it != cache_.end() && it->second.first) return it->second.second;
  auto data = std::make_shared<const std::vector<std::uint8_t>>(convert(clip, 0, 1.0f, format_));
  cache_[key] = {Ref<AudioClip>(const_cast<AudioClip*>(&clip)), data};
  return data;
}

bool SdlMixer::streams(const AudioClip& clip) const {
  return open_ && silentChunk_ && clip.length() > kStreamSeconds;
}

int SdlMixer::playOnFreeChannel(Mix_Chunk* chunk, int loops) {
  int channel = Mix_PlayChannel(-1, chunk, loops);
  if (channel < 0) {  // every channel busy: add more
    channels_ = Mix_AllocateChannels(channels_ * 2);
    channelOwner_.resize(static_cast<std::size_t>(channels_), 0);
    channel = Mix_PlayChannel(-1, chunk, loops);
  }
  return channel;
}

int SdlMixer::freeChannel() {
  for (int c = 0; c < channels_; ++c)
    if (!Mix_Playing(c)) return c;
  int first = channels_;
  channels_ = Mix_AllocateChannels(channels_ * 2);
  channelOwner_.resize(static_cast<std::size_t>(channels_), 0);
  return first < channels_ ? first : -1;
}

bool SdlMixer::startChannel(Voice& v, const AudioClip& clip, bool fromStart) {
  if (streams(clip)) return startStream(v, clip);
  auto out = std::make_unique<Output>();
  const int fb = frameBytes(format_);
  std::size_t skip = 0;
  v.startedPart = !fromStart && v.time > 0;
  if (v.settings.pitch == 1.0f) {
    out->data = wholeClip(clip);
    if (v.startedPart) skip = static_cast<std::size_t>(std::llround(v.time * format_.frequency)) * fb;
  } else {
    auto startFrame = v.startedPart ? static_cast<std::int64_t>(std::llround(v.time * clip.frequency())) : 0;
    out->data = std::make_shared<const std::vector<std::uint8_t>>(convert(clip, startFrame, v.settings.pitch, format_));
  }
  if (skip >= out->data->size()) return false;
  out->chunk.allocated = 0;
  out->chunk.abuf = const_cast<Uint8*>(out->data->data()) + skip;
  out->chunk.alen = static_cast<Uint32>(out->data->size() - skip);
  out->chunk.volume = MIX_MAX_VOLUME;
  const int loops = v.settings.loop && !v.startedPart ? -1 : 0;

  int channel = playOnFreeChannel(&out->chunk, loops);
  if (channel < 0) {
    Log::warning(std::string("a sound could not start: ") + Mix_GetError());
    return false;
  }
  v.channel = channel;
  channelOwner_[static_cast<std::size_t>(channel)] = v.id;
  if (v.paused || suspended()) Mix_Pause(channel);
  applyVolumeAndPan(v);
  outputs_[v.id] = std::move(out);
  return true;
}

bool SdlMixer::startStream(Voice& v, const AudioClip& clip) {
  auto out = std::make_unique<Output>();
  std::string why;
  const auto startFrame = static_cast<std::int64_t>(std::llround(v.time * clip.frequency()));
  out->stream = ClipStream::open(clip, {format_.frequency, format_.channels}, startFrame, v.settings.pitch,
                                 v.settings.loop, &why);
  if (!out->stream) {
    Log::warning("a sound could not start: " + why);
    return false;
  }
  v.startedPart = false;  // a stream loops by itself, from wherever it began
  // The effect goes on a free channel before it starts, so the channel's first block is already
  // the stream's (a held voice gets it once its channel is paused, so not one block plays), and
  // before the panning, which SDL_mixer then applies to what the stream wrote.
  const bool held = v.paused || suspended();
  auto attach = [&](int c) {
    return Mix_RegisterEffect(c, &SdlMixer::streamEffect, nullptr, out->stream.get()) != 0;
  };
  int channel = freeChannel();
  bool started = channel >= 0;
  if (started) Mix_UnregisterAllEffects(channel);  // a pan set on it after its last chunk ended
  started = started && (held || attach(channel));
  started = started && Mix_PlayChannel(channel, silentChunk_.get(), -1) == channel;
  if (started && held) {
    Mix_Pause(channel);
    started = attach(channel);
  }
  if (!started) {
    Log::warning(std::string("a sound could not start: ") + Mix_GetError());
    if (channel >= 0) {
      Mix_HaltChannel(channel);  // nothing may call into the stream once it is gone
      Mix_UnregisterAllEffects(channel);
    }
    return false;
  }
  v.channel = channel;
  channelOwner_[static_cast<std::size_t>(channel)] = v.id;
  applyVolumeAndPan(v);  // the panning effect comes after the stream's
  outputs_[v.id] = std::move(out);
  return true;
}

void SdlMixer::streamEffect(int /*channel*/, void* buffer, int bytes, void* stream) {
  auto* s = static_cast<ClipStream*>(stream);
  const int frameBytes = static_cast<int>(sizeof(std::int16_t)) * s->format().channels;
  const int frames = bytes / frameBytes;
  s->render(static_cast<std::int16_t*>(buffer), frames);
  if (int rest = bytes - frames * frameBytes; rest > 0)
    std::memset(static_cast<std::uint8_t*>(buffer) + frames * frameBytes, 0, static_cast<std::size_t>(rest));
}

void* SdlMixer::streamOf(VoiceId voice) const {
  auto it = outputs_.find(voice);
  return it != outputs_.end() ? it->second->stream.get() : nullptr;
}

void SdlMixer::applyVolumeAndPan(const Voice& v) const {
  // Not a channel that another voice took after this one's chunk ended.
  if (v.channel < 0 || channelOwner_[static_cast<std::size_t>(v.channel)] != v.id) return;
  Mix_Volume(v.channel, static_cast<int>(std::lround(v.settings.volume * MIX_MAX_VOLUME)));
  float pan = v.settings.pan;
  auto left = static_cast<Uint8>(std::lround(255 * std::clamp(1.0f - pan, 0.0f, 1.0f)));
  auto right = static_cast<Uint8>(std::lround(255 * std::clamp(1.0f + pan, 0.0f, 1.0f)));
  Mix_SetPanning(v.channel, left, right);
}

void SdlMixer::halt(Voice& v) {
  if (v.channel >= 0 && channelOwner_[static_cast<std::size_t>(v.channel)] == v.id) {
    // Takes the audio lock, so it waits for the mixing thread, and unregisters the channel's
    // effects: the chunk or the stream may go after it.
    Mix_HaltChannel(v.channel);
    channelOwner_[static_cast<std::size_t>(v.channel)] = 0;
  }
  v.channel = -1;
  outputs_.erase(v.id);
}

bool SdlMixer::startOutput(Voice& v, const AudioClip& clip) {
  if (!open_) return true;  // no device: the clock alone
  return startChannel(v, clip, false);
}

void SdlMixer::stopOutput(Voice& v) {
  if (open_) halt(v);
}

void SdlMixer::pauseOutput(Voice& v, bool paused) {
  if (!open_ || v.channel < 0 || channelOwner_[static_cast<std::size_t>(v.channel)] != v.id) return;
  if (paused) Mix_Pause(v.channel);
  else Mix_Resume(v.channel);
}

void SdlMixer::changeOutput(Voice& v, const VoiceSettings& before) {
  if (!open_) return;
  if (auto it = outputs_.find(v.id); it != outputs_.end() && it->second->stream) {
    // A stream changes in place: no new start, no gap.
    it->second->stream->setPitch(v.settings.pitch);
    it->second->stream->setLoop(v.settings.loop);
    applyVolumeAndPan(v);
    return;
  }
  if (v.settings.pitch == before.pitch && v.settings.loop == before.loop) {
    applyVolumeAndPan(v);
    return;
  }
  // A new pitch needs a new resampled copy: start again where the clock stands.
  halt(v);
  if (const AudioClip* clip = v.clip.get()) startChannel(v, *clip, false);
}

void SdlMixer::loopOutput(Voice& v) {
  // A stream loops by itself, seamlessly; so does a chunk that began at the clip's start.
  if (!open_ || !v.startedPart) return;
  // The output began mid-clip, so it cannot loop by itself: loop the whole clip from now on.
  halt(v);
  if (const AudioClip* clip = v.clip.get()) startChannel(v, *clip, true);
}

bool SdlMixer::outputPlaying(VoiceId voice) const {
  for (int c = 0; c < channels_; ++c)
    if (channelOwner_[static_cast<std::size_t>(c)] == voice) return Mix_Playing(c) != 0 && Mix_Paused(c) == 0;
  return false;
}

void SdlMixer::endFrame(World&) {
  std::erase_if(cache_, [](const auto& entry) { return !entry.second.first; });
}

}  // namespace engine
