// Long clips played a block at a time: the clip reader against a whole decode, the clip's length
// without a decode, broken files, the stream (resampling, pitch, a seamless loop) driven
// directly, and SdlMixer's streamed voices on SDL's dummy driver, including a stop while the
// audio thread is reading the voice's stream.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/audio/clip_stream.hpp"
#include "engine/audio/sdl/sdl_mixer.hpp"
#include "sound_files.hpp"
#include "world_fixture.hpp"

namespace {

using engine::AudioClip;
using engine::ClipStream;

// A signal that repeats nowhere (two sines that share no period, and a little fixed noise), so a
// frame read from the wrong place shows.
std::vector<std::int16_t> signal(double seconds, int rate, int channels) {
  auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
  std::vector<std::int16_t> s(frames * static_cast<std::size_t>(channels));
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    for (int c = 0; c < channels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      double v = 9000 * std::sin(2 * M_PI * (311 + 40 * c) * t) + 5000 * std::sin(2 * M_PI * 977.7 * t) +
                 static_cast<double>(noise >> 20) - 2048;
      s[i * channels + c] = static_cast<std::int16_t>(v);
    }
  }
  return s;
}

std::unique_ptr<AudioClip> oggClip(const std::string& bytes) {
  std::string why;
  auto clip = AudioClip::fromOgg(bytes, why);
  EXPECT_TRUE(clip) << why;
  return clip;
}

// Everything a reader gives from `from` to the clip's end, in blocks of `block` frames.
std::vector<std::int16_t> readAll(AudioClip::Reader& r, std::int64_t from, std::int64_t block) {
  std::vector<std::int16_t> out;
  EXPECT_TRUE(r.seek(from));
  std::vector<std::int16_t> buffer(static_cast<std::size_t>(block * r.channels()));
  for (;;) {
    std::int64_t n = r.read(buffer.data(), block);
    out.insert(out.end(), buffer.begin(), buffer.begin() + n * r.channels());
    if (n < block) break;
  }
  EXPECT_EQ(r.position(), r.frames());
  return out;
}

std::vector<std::int16_t> tail(const std::vector<std::int16_t>& s, std::int64_t from, int channels) {
  return {s.begin() + from * channels, s.end()};
}

// --- The reader -----------------------------------------------------------------------------

TEST(AudioClipReader, GivesExactlyTheSamplesOfAWholeDecodeFromAnyFrame) {
  for (int channels : {1, 2}) {
    const int rate = channels == 1 ? 32000 : 44100;
    const std::string bytes = sound_files::ogg(signal(3.3, rate, channels), rate, channels);
    auto whole = oggClip(bytes);
    auto streamed = oggClip(bytes);
    ASSERT_TRUE(whole && streamed);
    const auto& samples = whole->samples();
    auto reader = streamed->openReader();
    ASSERT_TRUE(reader);
    const std::int64_t n = streamed->frames();
    // From the start in blocks of every size, and from frames within and at the ends of pages,
    // in any order (each seek lands exactly; the decoder's overlap is restored).
    EXPECT_EQ(readAll(*reader, 0, 1), samples);
    EXPECT_EQ(readAll(*reader, 0, 4096), samples);
    for (std::int64_t from : {n / 2, std::int64_t{1}, std::int64_t{1023}, n - 1, std::int64_t{12345}, std::int64_t{0},
                              n - 4097, n / 3})
      EXPECT_EQ(readAll(*reader, from, 777), tail(samples, from, channels)) << "from " << from;
    // At the end there is nothing more; a seek past it stands at the end.
    std::int16_t spare[4];
    EXPECT_TRUE(reader->seek(n + 100));
    EXPECT_EQ(reader->read(spare, 2), 0);
    EXPECT_FALSE(streamed->decoded());
  }
}

TEST(AudioClipReader, ADecodedClipReadsTheSameWay) {
  auto samples = signal(1.0, 8000, 2);
  auto clip = AudioClip::fromSamples(samples, 8000, 2);
  auto reader = clip->openReader();
  ASSERT_TRUE(reader);
  EXPECT_EQ(readAll(*reader, 0, 333), samples);
  EXPECT_EQ(readAll(*reader, 4321, 100), tail(samples, 4321, 2));
  // The reader keeps the samples: the clip may go while it is open.
  clip.reset();
  EXPECT_EQ(readAll(*reader, 7000, 64), tail(samples, 7000, 2));
}

TEST(AudioClip, KnowsAnOggsLengthWithoutDecodingIt) {
  const int rate = 32000;
  const std::string bytes = sound_files::ogg(signal(6.25, rate, 1), rate, 1);
  auto clip = oggClip(bytes);
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->encoded());
  EXPECT_EQ(clip->frames(), 200000);  // every frame that went in, from the last granule position
  EXPECT_DOUBLE_EQ(clip->length(), 6.25);
  EXPECT_FALSE(clip->decoded());
  // Playing it as a stream does not decode it whole either.
  auto stream = ClipStream::open(*clip, {44100, 2}, 0, 1, true);
  ASSERT_TRUE(stream);
  std::vector<std::int16_t> block(2 * 1024);
  for (int i = 0; i < 50; ++i) stream->render(block.data(), 1024);
  EXPECT_FALSE(clip->decoded());
}

// The Ogg page that holds `at`: its header and body, so a test can change it and sign it again.
ogg_page pageAt(std::string& bytes, std::size_t at) {
  ogg_page page{};
  page.header = reinterpret_cast<unsigned char*>(bytes.data() + at);
  page.header_len = 27 + page.header[26];
  long body = 0;
  for (int i = 0; i < page.header[26]; ++i) body += page.header[27 + i];
  page.body = page.header + page.header_len;
  page.body_len = body;
  return page;
}

TEST(AudioClip, BrokenOggsAreRefusedWithAReason) {
  const std::string good = sound_files::ogg(signal(2.0, 22050, 1), 22050, 1);
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  std::string claimsAnHour = good;
  {
    // The last page says the stream is an hour long (and its checksum agrees).
    std::size_t last = claimsAnHour.rfind("OggS");
    ogg_page page = pageAt(claimsAnHour, last);
    std::int64_t granule = std::int64_t{22050} * 3600;
    std::memcpy(page.header + 6, &granule, 8);  // little-endian, as Ogg stores it
    ogg_page_checksum_set(&page);
  }
  const Case cases[] = {
      {"empty", "", "not an Ogg Vorbis file"},
      {"cut in its headers", good.substr(0, 120), "not an Ogg Vorbis file"},
      {"not Vorbis inside", "OggS" + std::string(200, '\0'), "not an Ogg Vorbis file"},
      {"an hour long", claimsAnHour, "longer than 1200 seconds"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(AudioClip::fromOgg(c.bytes, why), nullptr) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
}

TEST(AudioClip, AnOggDamagedInTheMiddleStreamsWhatAWholeDecodeGives) {
  std::string bytes = sound_files::ogg(signal(3.0, 22050, 1), 22050, 1);
  // A page in the middle with bad bytes (its checksum no longer fits, so the page is lost).
  std::size_t middle = bytes.find("OggS", bytes.size() / 2);
  ASSERT_NE(middle, std::string::npos);
  for (std::size_t i = middle + 40; i < middle + 80; ++i) bytes[i] = static_cast<char>(~bytes[i]);
  auto whole = oggClip(bytes);
  auto streamed = oggClip(bytes);
  ASSERT_TRUE(whole && streamed);
  EXPECT_EQ(streamed->frames(), 66150);  // the length is the last page's, not what survives
  auto reader = streamed->openReader();
  ASSERT_TRUE(reader);
  EXPECT_EQ(readAll(*reader, 0, 1000), whole->samples());
  EXPECT_EQ(readAll(*reader, 100, 1000), tail(whole->samples(), 100, 1));
}

// --- The stream -----------------------------------------------------------------------------

std::vector<std::int16_t> render(ClipStream& s, int frames, int block) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames * s.format().channels));
  for (int at = 0; at < frames; at += block)
    s.render(out.data() + static_cast<std::size_t>(at * s.format().channels), std::min(block, frames - at));
  return out;
}

TEST(ClipStream, AtTheClipsRateItPlaysTheExactSamplesFromAnOffsetAndAcrossTheLoopPoint) {
  const int rate = 44100;
  const std::string bytes = sound_files::ogg(signal(1.5, rate, 1), rate, 1);
  auto clip = oggClip(bytes);
  auto reference = oggClip(bytes);
  ASSERT_TRUE(clip && reference);
  const auto& s = reference->samples();
  const std::int64_t n = clip->frames();
  for (std::int64_t start : {std::int64_t{0}, std::int64_t{50000}, n - 1}) {
    auto stream = ClipStream::open(*clip, {rate, 2}, start, 1, true);
    ASSERT_TRUE(stream);
    // Three times round, in blocks of an odd size: mono into both sides, no frame lost or doubled.
    const int frames = static_cast<int>(3 * n);
    auto out = render(*stream, frames, 941);
    int wrong = 0;
    for (int i = 0; i < frames; ++i) {
      std::int16_t want = s[static_cast<std::size_t>((start + i) % n)];
      wrong += out[2 * i] != want || out[2 * i + 1] != want;
    }
    EXPECT_EQ(wrong, 0) << "from " << start;
    EXPECT_GE(stream->loops(), 2);
  }
  EXPECT_FALSE(clip->decoded());
}

TEST(ClipStream, WithoutLoopingItEndsInSilence) {
  auto samples = signal(0.5, 8000, 2);
  auto clip = AudioClip::fromSamples(samples, 8000, 2);
  auto stream = ClipStream::open(*clip, {8000, 2}, 1000, 1, false);
  ASSERT_TRUE(stream);
  auto out = render(*stream, 4000, 512);
  for (int i = 0; i < 3000 * 2; ++i) ASSERT_EQ(out[i], samples[2000 + i]) << i;
  for (int i = 3000 * 2; i < 4000 * 2; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_TRUE(stream->drained());
  EXPECT_EQ(stream->loops(), 0);
  // Looping turned on after the end: after what silence was read ahead, the clip starts again.
  stream->setLoop(true);
  auto again = render(*stream, 2 * ClipStream::kBufferFrames + 1000, 512);
  std::size_t first = 0;
  while (first < again.size() && again[first] == 0) ++first;
  EXPECT_LE(first, std::size_t{2 * ClipStream::kBufferFrames});
  ASSERT_GE(again.size() - first, std::size_t{2000});
  EXPECT_EQ(std::vector<std::int16_t>(again.begin() + first, again.begin() + first + 2000),
            std::vector<std::int16_t>(samples.begin(), samples.begin() + 2000));
  EXPECT_GE(stream->loops(), 1);
}

// The largest difference between the rendered left side and a sine of `hz` from phase 0.
double errorAgainstSine(const std::vector<std::int16_t>& out, int channels, int rate, double hz, double amplitude,
                        double startSeconds) {
  double worst = 0;
  for (std::size_t i = 0; i < out.size() / channels; ++i) {
    double t = startSeconds + static_cast<double>(i) / rate;
    worst = std::max(worst, std::abs(out[i * channels] - amplitude * std::sin(2 * M_PI * hz * t)));
  }
  return worst / amplitude;
}

TEST(ClipStream, ResamplesToTheOutputRateAndLoopsWithoutASeam) {
  // Half a second of a 500 Hz sine at 32 kHz: 250 whole periods, so the loop is seamless in the
  // clip itself; played at 44.1 kHz it must stay that sine through every loop point.
  const int rate = 32000;
  auto clip = AudioClip::fromSamples(sound_files::sine(0.5, rate, 500), rate, 1);
  auto stream = ClipStream::open(*clip, {44100, 2}, 8000, 1, true);  // from 0.25 s
  ASSERT_TRUE(stream);
  auto out = render(*stream, 44100 * 2, 1024);  // two seconds: four loop points
  EXPECT_LT(errorAgainstSine(out, 2, 44100, 500, 12000, 0.25), 0.01);
  EXPECT_EQ(stream->loops(), 4);
  for (std::size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]);
}

TEST(ClipStream, PitchChangesTheSpeedInPlace) {
  const int rate = 8000;
  auto clip = AudioClip::fromSamples(sound_files::sine(1.0, rate, 400), rate, 1);
  auto crossings = [](const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
  };
  auto stream = ClipStream::open(*clip, {rate, 1}, 0, 2, false);
  ASSERT_TRUE(stream);
  auto fast = render(*stream, 2000, 256);  // the first half second of the clip, at twice the speed
  EXPECT_NEAR(crossings(fast, 0, fast.size()), 400, 4);  // 800 Hz for a quarter second
  stream->setPitch(0.5f);
  auto slow = render(*stream, 4000, 256);  // the next quarter second of the clip, at half speed
  EXPECT_NEAR(crossings(slow, 0, slow.size()), 200, 4);  // 200 Hz for half a second
  // Where the pitch changed the wave goes on: no jump bigger than the faster wave's steps.
  int jump = std::abs(slow.front() - fast.back());
  EXPECT_LT(jump, 12000 * 2 * M_PI * 800 / rate * 1.1);
  stream->setPitch(1);
  auto rest = render(*stream, 3000, 256);  // the clip's last quarter second, then silence
  EXPECT_NEAR(crossings(rest, 0, 2000), 200, 4);
  EXPECT_EQ(std::count(rest.begin() + 2000, rest.end(), 0), 1000);
}

TEST(ClipStream, MatchesTheOutputsChannels) {
  auto stereo = AudioClip::fromSamples({100, 300, 500, 700, 900, 1100, 1300, 1500}, 8000, 2);
  auto mono = ClipStream::open(*stereo, {8000, 1}, 0, 1, false);
  auto wide = ClipStream::open(*stereo, {8000, 4}, 1, 1, false);
  ASSERT_TRUE(mono && wide);
  EXPECT_EQ(render(*mono, 3, 3), (std::vector<std::int16_t>{200, 600, 1000}));  // the sides, averaged
  EXPECT_EQ(render(*wide, 2, 2), (std::vector<std::int16_t>{500, 700, 0, 0, 900, 1100, 0, 0}));
  std::string why;
  EXPECT_EQ(ClipStream::open(*stereo, {0, 2}, 0, 1, false, &why), nullptr);
  EXPECT_NE(why.find("no output format"), std::string::npos) << why;
}

// --- SdlMixer's streamed voices ---------------------------------------------------------------

class SdlStream : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::setConsoleEnabled(false);
  }
  static void TearDownTestSuite() { engine::Log::setConsoleEnabled(true); }
  void SetUp() override {
    mixer = std::make_unique<engine::SdlMixer>();
    if (!mixer->deviceOpen()) GTEST_SKIP() << "no SDL audio device here";
    ASSERT_EQ(mixer->format().sdlFormat, AUDIO_S16SYS);
  }
  void TearDown() override { mixer.reset(); }

  // A long Ogg clip at the device's own rate, so a stream of it copies samples exactly.
  std::unique_ptr<AudioClip> music(double seconds = 5) {
    bytes = sound_files::ogg(signal(seconds, mixer->format().frequency, 1), mixer->format().frequency, 1);
    return oggClip(bytes);
  }
  // What the audio thread does for the voice's channel, here and now.
  std::vector<std::int16_t> mixBlock(engine::VoiceId voice, int frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames * mixer->format().channels), 0x5555);
    engine::SdlMixer::streamEffect(0, out.data(), static_cast<int>(out.size() * 2), mixer->streamOf(voice));
    return out;
  }

  std::string bytes;
  std::unique_ptr<engine::SdlMixer> mixer;
};

TEST_F(SdlStream, LongClipsStreamAndShortOnesPlayConverted) {
  auto longClip = music();
  auto reference = oggClip(bytes);
  auto shortClip = AudioClip::fromSamples(sound_files::sine(3.0, 22050, 440), 22050, 1);
  ASSERT_TRUE(longClip && reference);
  EXPECT_TRUE(mixer->streams(*longClip));
  EXPECT_FALSE(mixer->streams(*shortClip));

  // Started while the game is away, so SDL's own audio thread leaves the stream alone and the
  // test can mix it: from 1 s in, every frame is the clip's.
  mixer->setSuspended(true);
  auto voice = mixer->play(*longClip, {0.5f, 0.3f, 1, true}, 1.0);
  auto effect = mixer->play(*shortClip, {});
  ASSERT_NE(mixer->streamOf(voice), nullptr);
  EXPECT_EQ(mixer->streamOf(effect), nullptr);
  EXPECT_FALSE(mixer->outputPlaying(voice));
  const int ch = mixer->format().channels;
  const int rate = mixer->format().frequency;
  auto block = mixBlock(voice, 1024);
  const auto& s = reference->samples();
  int wrong = 0;
  for (int i = 0; i < 1024; ++i)
    for (int c = 0; c < ch; ++c) wrong += block[i * ch + c] != s[static_cast<std::size_t>(rate + i)];
  EXPECT_EQ(wrong, 0);

  // A new pitch goes to the same stream: it does not start again.
  void* stream = mixer->streamOf(voice);
  mixer->change(voice, {0.5f, 0.3f, 1.5f, true});
  EXPECT_EQ(mixer->streamOf(voice), stream);
  mixer->setSuspended(false);
  EXPECT_TRUE(mixer->outputPlaying(voice));
  EXPECT_FALSE(longClip->decoded());  // nothing in the play path decodes a long clip whole
}

TEST_F(SdlStream, TwoMusicsAndTheAmbientPlayAtOnceAndStopClean) {
  const int before = ClipStream::liveCount();
  auto title = music(5);
  auto boss = music(6);
  auto pond = music(8);
  auto a = mixer->play(*title, {1, 0, 1, true});
  auto b = mixer->play(*boss, {0.2f, 0, 1, true}, 2.5);  // fading in over the title
  auto c = mixer->play(*pond, {0.5f, -0.5f, 1.2f, true});
  EXPECT_EQ(ClipStream::liveCount(), before + 3);
  for (auto v : {a, b, c}) {
    EXPECT_NE(mixer->streamOf(v), nullptr);
    EXPECT_TRUE(mixer->outputPlaying(v));
  }
  mixer->setSuspended(true);
  for (auto v : {a, b, c}) EXPECT_FALSE(mixer->outputPlaying(v));
  mixer->setPaused(b, true);
  mixer->setSuspended(false);
  EXPECT_TRUE(mixer->outputPlaying(a));
  EXPECT_FALSE(mixer->outputPlaying(b));
  EXPECT_TRUE(mixer->outputPlaying(c));
  mixer->stop(a);
  EXPECT_EQ(ClipStream::liveCount(), before + 2);
  // The clock still decides: a voice that does not loop ends with its clip.
  mixer->change(c, {0.5f, -0.5f, 1, false});
  mixer->advance(8.0);
  EXPECT_EQ(mixer->streamOf(c), nullptr);
  EXPECT_EQ(ClipStream::liveCount(), before + 1);
  mixer.reset();  // the rest goes with the mixer
  EXPECT_EQ(ClipStream::liveCount(), before);
}

// The audio thread is inside its mixing (as in a channel's effect: SDL's audio lock held) and
// reads the voice's stream block after block while the game stops that voice. The stop must wait
// for the mixing to finish before the stream goes, and the mixing must not see it again.
struct InsideTheMix {
  std::mutex m;
  std::condition_variable cv;
  bool inside = false;
  std::atomic<bool> stopping{false};
  std::atomic<void*> stream{nullptr};
  int framesPerBlock = 1024;
  int channels = 2;
  int liveWhileReading = -1;
  int liveAtStart = -1;
  int blocksRead = 0;
};

void SDLCALL postMix(void* self, Uint8*, int) {
  auto* t = static_cast<InsideTheMix*>(self);
  void* stream = t->stream.exchange(nullptr);  // once only
  if (!stream) return;
  t->liveAtStart = ClipStream::liveCount();
  {
    std::lock_guard lock(t->m);
    t->inside = true;
  }
  t->cv.notify_all();
  while (!t->stopping.load()) std::this_thread::yield();  // the stop has been called by now, or soon
  std::vector<std::int16_t> block(static_cast<std::size_t>(t->framesPerBlock * t->channels));
  for (int i = 0; i < 200; ++i) {
    engine::SdlMixer::streamEffect(0, block.data(), static_cast<int>(block.size() * 2), stream);
    ++t->blocksRead;
  }
  t->liveWhileReading = ClipStream::liveCount();
}

TEST_F(SdlStream, StoppingAVoiceWhileTheAudioThreadReadsItsStreamIsSafe) {
  auto clip = music(10);
  auto voice = mixer->play(*clip, {1, 0, 1, true});
  ASSERT_NE(mixer->streamOf(voice), nullptr);
  InsideTheMix t;
  t.channels = mixer->format().channels;
  Mix_SetPostMix(&postMix, &t);
  t.stream = mixer->streamOf(voice);
  {
    std::unique_lock lock(t.m);
    ASSERT_TRUE(t.cv.wait_for(lock, std::chrono::seconds(30), [&] { return t.inside; }))
        << "SDL's audio thread never mixed";
  }
  t.stopping = true;
  mixer->stop(voice);  // waits for the audio thread to leave its mixing
  const int after = ClipStream::liveCount();
  Mix_SetPostMix(nullptr, nullptr);
  EXPECT_EQ(t.blocksRead, 200);
  EXPECT_EQ(t.liveWhileReading, t.liveAtStart) << "the stream went while the audio thread read it";
  EXPECT_EQ(after, t.liveAtStart - 1);
  EXPECT_EQ(mixer->streamOf(voice), nullptr);
  EXPECT_EQ(mixer->voiceCount(), 0);
}

TEST_F(SdlStream, ManyStartsAndStopsWhileTheDeviceMixes) {
  // SDL's own audio thread mixes the streams all along; every stop frees what it was reading.
  const int before = ClipStream::liveCount();
  auto clip = music(5);
  std::vector<engine::VoiceId> voices;
  for (int i = 0; i < 300; ++i) {
    voices.push_back(mixer->play(*clip, {0.1f, 0, 1 + (i % 5) * 0.25f, i % 2 == 0}, (i % 7) * 0.5));
    if (voices.size() > 4) {
      mixer->stop(voices.front());
      voices.erase(voices.begin());
    }
  }
  EXPECT_EQ(ClipStream::liveCount(), before + 4);
  for (auto v : voices) mixer->stop(v);
  EXPECT_EQ(ClipStream::liveCount(), before);
  EXPECT_FALSE(clip->decoded());
}

}  // namespace
