/*
 * Turns WAV and Ogg Vorbis bytes into clips and hands out readers that deliver their 16-bit
 * frames. WAV and code-made sounds end in fromSamples and hold their samples from the start, while
 * an OGG clip keeps its encoded bytes plus the rate, channel count and length found when it was
 * checked. Whether encoded_ is set decides which kind of reader a clip gives out. Bytes and
 * samples sit behind shared pointers to const data, so several readers can work at once, each with
 * its own position.
 */
#include "engine/audio/audio_clip.hpp"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"

namespace engine {
namespace {

// Reads Vorbis from memory.
struct MemoryFile {
  // Borrowed, not owned: the string has to stay in place until ov_clear, since the decoder reads
  // through this pointer.
  const std::string* bytes;
  std::size_t pos = 0;

  // Follows fread: only whole items are copied and counted. With size 4, count 10 and 30 bytes
  // left, n is 30 / 4 * 4 = 28 and the result is 7.
  static size_t read(void* out, size_t size, size_t count, void* self) {
    auto* f = static_cast<MemoryFile*>(self);
    if (size == 0) return 0;
    std::size_t want = size * count;
    std::size_t left = f->bytes->size() - f->pos;
    std::size_t n = std::min(want, left) / size * size;
    std::memcpy(out, f->bytes->data() + f->pos, n);
    f->pos += n;
    return n / size;
  }
  // A target outside 0 … size returns -1 and leaves pos alone, so the subtraction in read() cannot
  // wrap. The size itself is a valid target, as with a real file.
  static int seek(void* self, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(self);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->pos)
                                                                   : static_cast<ogg_int64_t>(f->bytes->size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(f->bytes->size())) return -1;
    f->pos = static_cast<std::size_t>(to);
    return 0;
  }
  static long tell(void* self) { return static_cast<long>(static_cast<MemoryFile*>(self)->pos); }
};

// The null entry is the close callback: the bytes belong to the caller, so ov_clear has nothing to
// close.
constexpr ov_callbacks kMemoryCallbacks = {&MemoryFile::read, &MemoryFile::seek, nullptr, &MemoryFile::tell};

// Given to ov_read as the byte order, so that what it writes can be used directly as std::int16_t.
constexpr int kHostEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;

// What ov_open's error codes mean, for the reason a file is refused.
std::string openFailure(int code) {
  switch (code) {
    case OV_EREAD: return "not an Ogg Vorbis file (it cannot be read)";
    case OV_ENOTVORBIS: return "not an Ogg Vorbis file (no Vorbis stream in it)";
    case OV_EVERSION: return "not an Ogg Vorbis file (an unknown Vorbis version)";
    case OV_EBADHEADER: return "not an Ogg Vorbis file (a broken Vorbis header)";
    case OV_EFAULT: return "not an Ogg Vorbis file (the decoder failed)";
    default: return "not an Ogg Vorbis file";
  }
}

// An OGG clip decoded a block at a time from its encoded bytes (shared with the clip).
class OggReader final : public AudioClip::Reader {
 public:
  // bytes_ is declared before file_ and is therefore initialised first; file_ takes its pointer
  // from it.
  OggReader(std::shared_ptr<const std::string> bytes, std::int64_t frames, int channels)
      : Reader(frames, channels), bytes_(std::move(bytes)), file_{bytes_.get()} {}
  ~OggReader() override {
    if (open_) ov_clear(&vf_);
  }
  // vf_ holds the address of this object's file_, so a copied reader would go on reading through
  // the other one's position.
  OggReader(const OggReader&) = delete;
  OggReader& operator=(const OggReader&) = delete;

  // Has to return 0 before seek() or read() is used, since both work on vf_.
  int open() {
    int code = ov_open_callbacks(&file_, &vf_, nullptr, 0, kMemoryCallbacks);
    open_ = code == 0;
    return code;
  }

  bool seek(std::int64_t frame) override {
    frame = std::clamp<std::int64_t>(frame, 0, frames_);
    // Seeking to the current frame costs nothing while the decoder is in step. With lost_ set, an
    // equal position proves nothing about the decoder, so the work below is needed.
    if (frame == position_ && !lost_) return true;
    if (frame == frames_) {  // the end: nothing left to decode
      position_ = frames_;
      lost_ = true;
      return true;
    }
    // After a failure the position is the end, so read() gives 0 frames until a later seek
    // succeeds.
    if (ov_pcm_seek(&vf_, frame) != 0) {
      position_ = frames_;
      lost_ = true;
      return false;
    }
    position_ = frame;
    lost_ = false;
    return true;
  }

  std::int64_t read(std::int16_t* out, std::int64_t frames) override {
    frames = std::clamp<std::int64_t>(frames, 0, frames_ - position_);
    std::int64_t done = 0;
    // ov_read may return less than asked, hence the loop. In stereo a frame takes 4 bytes, so n =
    // 4096 adds 1024 to done.
    while (done < frames && !lost_) {
      const std::int64_t bytes = std::min<std::int64_t>((frames - done) * channels_ * 2, 1 << 20);
      int section = 0;
      long n = ov_read(&vf_, reinterpret_cast<char*>(out + done * channels_), static_cast<int>(bytes), kHostEndian,
                       2, 1, &section);
      if (n == OV_HOLE) continue;  // a gap in the stream; keep going
      if (n <= 0) {
        lost_ = true;  // ended early (or damaged): silence up to the announced length
        break;
      }
      done += n / (2 * channels_);
    }
    if (done < frames) std::fill(out + done * channels_, out + frames * channels_, std::int16_t{0});
    // Counts the silent tail too. lost_ stays set after a break, so later reads are silent until a
    // seek puts the decoder back in place.
    position_ += frames;
    return frames;
  }

 private:
  std::shared_ptr<const std::string> bytes_;
  MemoryFile file_;
  OggVorbis_File vf_{};
  bool open_ = false;
  bool lost_ = false;  // the decoder does not stand at position_ (the end, or a broken stream)
};

// A decoded clip read by copying.
class PcmReader final : public AudioClip::Reader {
 public:
  PcmReader(std::shared_ptr<const std::vector<std::int16_t>> samples, std::int64_t frames, int channels)
      : Reader(frames, channels), samples_(std::move(samples)) {}

  bool seek(std::int64_t frame) override {
    position_ = std::clamp<std::int64_t>(frame, 0, frames_);
    return true;
  }
  // Positions count frames, not samples: in stereo, frame 100 starts at sample 200.
  std::int64_t read(std::int16_t* out, std::int64_t frames) override {
    frames = std::clamp<std::int64_t>(frames, 0, frames_ - position_);
    std::copy_n(samples_->data() + position_ * channels_, frames * channels_, out);
    position_ += frames;
    return frames;
  }

 private:
  std::shared_ptr<const std::vector<std::int16_t>> samples_;
};

// Checks the rate before dividing by it. A negative frame count, such as a vorbisfile error code,
// is refused with the same reason as a clip that is too long. At 48000 Hz the limit is 57,600,000
// frames.
bool sane(int frequency, int channels, std::int64_t frames, std::string& why) {
  if (channels < 1 || channels > 8) {
    why = "unsupported channel count " + std::to_string(channels);
    return false;
  }
  if (frequency < 1000 || frequency > 384000) {
    why = "unsupported sample rate " + std::to_string(frequency);
    return false;
  }
  if (frames < 0 || static_cast<double>(frames) / frequency > AudioClip::kMaxSeconds) {
    why = "longer than " + std::to_string(static_cast<int>(AudioClip::kMaxSeconds)) + " seconds";
    return false;
  }
  return true;
}

}  // namespace

// Keeps the sample count equal to frames_ * channels_, which PcmReader relies on: 5 samples with 2
// channels become 2 frames, and the fifth sample is dropped.
std::unique_ptr<AudioClip> AudioClip::fromSamples(std::vector<std::int16_t> samples, int frequency, int channels) {
  std::unique_ptr<AudioClip> clip(new AudioClip);
  clip->frequency_ = std::max(1, frequency);
  clip->channels_ = std::max(1, channels);
  clip->frames_ = static_cast<std::int64_t>(samples.size()) / clip->channels_;
  samples.resize(static_cast<std::size_t>(clip->frames_ * clip->channels_));
  clip->samples_ = std::make_shared<const std::vector<std::int16_t>>(std::move(samples));
  // Uses up the once flag. Otherwise the first samples() call would run its decode step, find no
  // encoded bytes and replace these samples with silence.
  std::call_once(clip->decodeOnce_, [] {});
  return clip;
}

std::unique_ptr<AudioClip> AudioClip::fromWav(std::string_view bytes, std::string& why) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
    why = std::string("not a readable WAV file: ") + SDL_GetError();
    return nullptr;
  }
  // Frees SDL's buffer on every return from here on.
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(buffer, &SDL_FreeWAV);
  int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  std::int64_t frames = frameBytes > 0 ? length / frameBytes : 0;
  if (!sane(spec.freq, spec.channels, frames, why)) return nullptr;

  // Same rate and channels, 16-bit samples.
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, spec.channels, spec.freq) < 0) {
    why = std::string("unsupported WAV sample format: ") + SDL_GetError();
    return nullptr;
  }
  // SDL converts in place, so the buffer needs room for the largest intermediate size, length *
  // len_mult, and not just for the input.
  std::vector<Uint8> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(work.data(), buffer, length);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    why = std::string("WAV conversion failed: ") + SDL_GetError();
    return nullptr;
  }
  // len_cvt is the size after a conversion; without one the input bytes are the result. 1000 bytes
  // of 8-bit mono become 2000 bytes, so 1000 samples.
  int outBytes = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(outBytes) / 2);
  std::memcpy(samples.data(), work.data(), samples.size() * 2);
  return fromSamples(std::move(samples), spec.freq, spec.channels);
}

// Opens the stream only to check it and read its figures; no audio is decoded here.
std::unique_ptr<AudioClip> AudioClip::fromOgg(std::string bytes, std::string& why) {
  MemoryFile file{&bytes};
  OggVorbis_File vf;
  if (int code = ov_open_callbacks(&file, &vf, nullptr, 0, kMemoryCallbacks); code != 0) {
    why = openFailure(code);
    return nullptr;
  }
  vorbis_info* info = ov_info(&vf, -1);
  ogg_int64_t frames = ov_pcm_total(&vf, -1);
  int frequency = info ? static_cast<int>(info->rate) : 0;
  int channels = info ? info->channels : 0;
  // Comes after the figures are copied, because info points into vf, and before bytes is moved
  // away, because file still points at it.
  ov_clear(&vf);
  if (frames == OV_EINVAL) {
    why = "Ogg Vorbis file without a length";
    return nullptr;
  }
  if (!sane(frequency, channels, frames, why)) return nullptr;
  std::unique_ptr<AudioClip> clip(new AudioClip);
  clip->frequency_ = frequency;
  clip->channels_ = channels;
  clip->frames_ = frames;
  clip->encoded_ = std::make_shared<const std::string>(std::move(bytes));
  return clip;
}

// The first call decodes and any concurrent one waits for it. samples_ is not replaced afterwards,
// so the reference stays good for the clip's lifetime. If the stream cannot be opened, the result
// is silence of the full length.
const std::vector<std::int16_t>& AudioClip::samples() const {
  std::call_once(decodeOnce_, [this] {
    auto samples = std::make_shared<std::vector<std::int16_t>>();
    // The whole stream in one pass (the readers are checked against this).
    MemoryFile file{encoded_.get()};
    OggVorbis_File vf;
    if (encoded_ && ov_open_callbacks(&file, &vf, nullptr, 0, kMemoryCallbacks) == 0) {
      samples->reserve(static_cast<std::size_t>(frames_ * channels_));
      char buffer[16384];
      int section = 0;
      // The last block may run past the announced length; the resize after the loop cuts it off as
      // well as padding a short stream.
      while (static_cast<std::int64_t>(samples->size()) < frames_ * channels_) {
        long n = ov_read(&vf, buffer, sizeof buffer, kHostEndian, 2, 1, &section);
        if (n == OV_HOLE) continue;  // a gap in the stream; keep going
        if (n <= 0) break;
        std::size_t count = static_cast<std::size_t>(n) / 2;
        std::size_t at = samples->size();
        samples->resize(at + count);
        std::memcpy(samples->data() + at, buffer, count * 2);
      }
      ov_clear(&vf);
    }
    // A stream that ends early plays its tail as silence, so the length stays what was announced.
    samples->resize(static_cast<std::size_t>(frames_ * channels_), 0);
    samples_ = std::move(samples);
  });
  return *samples_;
}

bool AudioClip::decoded() const { return samples_ != nullptr; }

// Tests encoded_ first, so an OGG clip is decoded by its reader even after samples() has run.
// Without encoded_ the clip came from fromSamples, so samples_ is set.
std::unique_ptr<AudioClip::Reader> AudioClip::openReader(std::string* why) const {
  if (encoded_) {
    auto reader = std::make_unique<OggReader>(encoded_, frames_, channels_);
    if (int code = reader->open(); code != 0) {
      if (why) *why = openFailure(code);
      return nullptr;
    }
    return reader;
  }
  return std::make_unique<PcmReader>(samples_, frames_, channels_);
}

std::unique_ptr<AudioClip> AudioClip::load(Assets& assets, const std::string& assetPath, std::string& why) {
  auto file = assets.resolve(assetPath, {".wav", ".ogg"}, &why);
  if (!file) return nullptr;
  std::ifstream in(*file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  if (!in) {
    why = "cannot read " + file->string();
    return nullptr;
  }
  std::string reason;
  // fromWav only views the temporary string, which lives until the end of this statement; the clip
  // keeps its own samples. fromOgg takes the bytes over.
  auto clip = file->extension() == ".wav" ? fromWav(s.str(), reason) : fromOgg(std::move(s).str(), reason);
  if (!clip) why = file->string() + ": " + reason;
  return clip;
}

void AudioClip::registerLoader(Assets& assets) { assets.setLoader<AudioClip>(&AudioClip::load); }

// Runs during static initialisation; the variable exists only to make that call happen.
[[maybe_unused]] static const bool kClipLoaderRegistered = Assets::setDefaultLoader<AudioClip>(&AudioClip::load);

}  // namespace engine
