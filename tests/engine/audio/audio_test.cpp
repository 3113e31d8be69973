// Sound: clips by asset path, the shared voice clock (and its suspension while the game is away),
// sources in a world, and the SDL backend on SDL's dummy driver (silent, but the same code as with
// a sound card).

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/headless/silent_mixer.hpp"
#include "engine/audio/sdl/sdl_mixer.hpp"
#include "engine/core/fields.hpp"
#include "sound_files.hpp"
#include "world_fixture.hpp"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using testing_support::kFrame;

// A mono 440 Hz tone. The low default rate keeps the sample arrays small: 0.5 s is 4000 samples.
std::unique_ptr<AudioClip> clipOf(double seconds, int rate = 8000) {
  return AudioClip::fromSamples(sound_files::sine(seconds, rate, 440), rate, 1);
}

TEST(AudioClip, LoadsWavAndOggByAssetPath) {
  testing_support::TempDir dir;
  dir.write("Sounds/Get.wav", sound_files::wav(sound_files::sine(1.5, 22050, 440, 2), 22050, 2));
  dir.write("Music/Title.ogg", sound_files::ogg(sound_files::sine(2.0, 44100, 330), 44100, 1));
  engine::Assets assets(dir.path());  // the default loader is already there

  auto* get = assets.load<AudioClip>("Sounds/Get");
  ASSERT_NE(get, nullptr);
  // Length counts frames, not samples: 1.5 s at 22050 Hz is 33075 frames, and two channels make
  // that 66150 samples.
  EXPECT_DOUBLE_EQ(get->length(), 1.5);
  EXPECT_EQ(get->channels(), 2);
  EXPECT_EQ(get->frequency(), 22050);
  EXPECT_EQ(get->samples().size(), 2u * 33075u);

  auto* title = assets.load<AudioClip>("Music/Title");
  ASSERT_NE(title, nullptr);
  EXPECT_NEAR(title->length(), 2.0, 1e-6);
  EXPECT_EQ(title->samples().size(), 88200u);
  // The decoded sound is the sine that went in (a loud signal, not silence or noise).
  double energy = 0;
  for (auto s : title->samples()) energy += double(s) * s;
  // The root mean square of a sine is its amplitude divided by √2, here about 8485 for the 12000
  // that sine() uses. Silence would give 0; the tolerance leaves room for the lossy encoding.
  EXPECT_NEAR(std::sqrt(energy / 88200) / 12000, 1 / std::sqrt(2.0), 0.05);
}

TEST(AudioClip, RefusedAndBrokenFilesAreNothingWithAReason) {
  testing_support::TempDir dir;
  dir.write("Sounds/Noise.wav", "RIFF????WAVEjunk");
  dir.write("Sounds/Fake.ogg", "OggS but not really");
  dir.write("Sounds/Empty.wav", "");
  dir.write("outside.wav", sound_files::wav(sound_files::sine(0.1, 8000, 440), 8000, 1));
  // The root is the Sounds folder, so outside.wav really exists one level above it. The
  // "../outside" case therefore fails because of its path, not because the file is absent.
  engine::Assets assets(dir.path() / "Sounds");
  struct Case {
    const char* path;
    const char* reason;
  };
  const Case cases[] = {
      {"../outside", "refused asset path \"../outside\": contains \"..\""},
      {"/tmp/outside", "absolute"},
      {"Sounds\\Get", "backslash"},
      {"Noise", "not a readable WAV file"},
      {"Fake", "not an Ogg Vorbis file"},
      {"Empty", "not a readable WAV file"},
      {"Missing", "not found"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a reason left by an earlier one cannot satisfy the check.
    std::string why;
    EXPECT_EQ(assets.load<AudioClip>(c.path, &why), nullptr) << c.path;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
  }
  // Without a `why`, the failure is a log line.
  engine::LogCapture log;
  EXPECT_EQ(assets.load<AudioClip>("Also/Missing"), nullptr);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, engine::LogLevel::Error);
  EXPECT_NE(log.entries()[0].text.find("\"Also/Missing\" not found"), std::string::npos) << log.entries()[0].text;
}

TEST(AudioMixer, AVoicePlaysForExactlyItsLengthAndPauseStopsTheClock) {
  auto clip = clipOf(0.5);
  engine::SilentMixer mixer;
  auto voice = mixer.play(*clip, {});
  ASSERT_NE(voice, 0u);
  // 29 frames are about 0.483 s, one frame short of the clip's end.
  for (int i = 0; i < 29; ++i) mixer.advance(kFrame);
  EXPECT_TRUE(mixer.isPlaying(voice));
  EXPECT_NEAR(mixer.time(voice), 29 * kFrame, 1e-6);

  mixer.setPaused(voice, true);
  EXPECT_FALSE(mixer.isPlaying(voice));
  // 100 frames are about 1.67 s, more than three times the clip, so a clock that ran on through
  // the pause would have ended the voice.
  for (int i = 0; i < 100; ++i) mixer.advance(kFrame);
  EXPECT_TRUE(mixer.isPaused(voice));
  EXPECT_NEAR(mixer.time(voice), 29 * kFrame, 1e-6);

  mixer.setPaused(voice, false);
  mixer.advance(kFrame);  // the 30th playing frame: 0.5 s
  EXPECT_FALSE(mixer.isPlaying(voice));
  // A voice that reaches its end is dropped by the mixer, without a call to stop it.
  EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST(AudioMixer, SuspendingHoldsEveryClockAndKeepsTheGamesOwnPauses) {
  auto clip = clipOf(1.0);
  engine::SilentMixer mixer;
  auto playing = mixer.play(*clip, {});
  auto pausedByGame = mixer.play(*clip, {});
  auto resumedWhileAway = mixer.play(*clip, {});
  mixer.setPaused(pausedByGame, true);
  // Both pauses come before the first advance, so these two voices stand at 0 while the first one
  // moves to 0.25 s.
  mixer.setPaused(resumedWhileAway, true);
  mixer.advance(0.25);

  mixer.setSuspended(true);
  for (int i = 0; i < 600; ++i) mixer.advance(kFrame);  // ten seconds away: nothing ends
  // Lifting a voice's own pause during the suspension is remembered but does not start its clock;
  // that happens after setSuspended(false).
  mixer.setPaused(resumedWhileAway, false);
  EXPECT_EQ(mixer.voiceCount(), 3);
  EXPECT_NEAR(mixer.time(playing), 0.25, 1e-9);

  mixer.setSuspended(false);
  mixer.advance(0.25);
  EXPECT_NEAR(mixer.time(playing), 0.5, 1e-9);
  EXPECT_TRUE(mixer.isPaused(pausedByGame));
  EXPECT_NEAR(mixer.time(pausedByGame), 0, 1e-9);
  EXPECT_TRUE(mixer.isPlaying(resumedWhileAway));
  // Only the 0.25 s after the return count for this voice: it was paused before the suspension and
  // held during it.
  EXPECT_NEAR(mixer.time(resumedWhileAway), 0.25, 1e-9);
}

TEST(AudioMixer, PitchLoopAndOffsetsTurnTheClock) {
  auto clip = clipOf(1.0);
  engine::SilentMixer mixer;
  // The settings are volume, pan, pitch and loop, in that order. The third argument of play() is
  // the start offset in seconds.
  auto fast = mixer.play(*clip, {1, 0, 2, false});
  auto looped = mixer.play(*clip, {1, 0, 1, true});
  auto late = mixer.play(*clip, {}, 0.75);
  EXPECT_EQ(mixer.play(*clip, {}, 1.0), 0u);  // nothing left to play
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) mixer.advance(kFrame);
  };
  // The runs stop one frame before and then right on each end: 15 frames in all for the late voice
  // and 30 for the fast one. With the last 45 the total is 75 frames, or 1.25 s, which puts the
  // looped voice at 0.25 s in its second round.
  run(14);
  EXPECT_TRUE(mixer.isPlaying(late));
  run(1);
  EXPECT_FALSE(mixer.isPlaying(late));  // 0.25 s from 0.75
  run(14);
  EXPECT_TRUE(mixer.isPlaying(fast));
  run(1);
  EXPECT_FALSE(mixer.isPlaying(fast));  // twice as fast: 30 frames
  run(45);
  EXPECT_TRUE(mixer.isPlaying(looped));
  EXPECT_NEAR(mixer.time(looped), 0.25, 1e-6);

  // Out-of-range settings are held to their ranges.
  auto s = engine::AudioMixer::clamped({2, -3, 10, false});
  EXPECT_EQ(s, (engine::VoiceSettings{1, -1, engine::AudioMixer::kMaxPitch, false}));
  // NaN compares false with both limits, so an ordinary range check would let it through; the
  // pitch must fall back to 1 instead.
  EXPECT_FLOAT_EQ(engine::AudioMixer::clamped({NAN, NAN, NAN, false}).pitch, 1);
}

// A world with a silent mixer, registered twice: as a system, so that step() advances its clock,
// and as the AudioMixer service, through which the sources reach it.
class AudioWorld : public testing_support::WorldFixture {
 protected:
  AudioWorld() {
    world().addSystem(&mixer);
    world().setService<engine::AudioMixer>(&mixer);
  }
  void TearDown() override {
    // The mixer is a member of this class and so is destroyed before the base class; leaving the
    // world to the base destructor would let sources outlive their mixer.
    WorldFixture::TearDown();  // the world (and its sources) go before the mixer
  }
  AudioSource* source(const AudioClip& clip, bool playOnAwake = false) {
    auto* s = world().createObject("Speaker")->addComponent<AudioSource>();
    // Set after addComponent(), when the object is already active, so passing true here does not
    // start the sound by itself.
    s->playOnAwake = playOnAwake;
    s->clip = const_cast<AudioClip*>(&clip);
    return s;
  }
  engine::SilentMixer mixer;
};

TEST_F(AudioWorld, ASourceIsPlayingForItsClipsLengthAndPausedTimeDoesNotCount) {
  auto clip = clipOf(0.5);
  auto* s = source(*clip);
  s->play();
  EXPECT_FLOAT_EQ(s->clipLength(), 0.5f);
  int playingFrames = 0;
  for (int i = 0; i < 10; ++i) {
    step();
    playingFrames += s->isPlaying();
  }
  s->pause();
  // A whole second of pause, twice the clip's length, which must add nothing to the source's time.
  step(60);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  EXPECT_NEAR(s->time(), 10 * kFrame, 1e-5);
  s->unPause();
  for (int i = 0; i < 40; ++i) {
    step();
    playingFrames += s->isPlaying();
  }
  // Ten frames before the pause and 19 after it; the remaining 21 steps find the source already
  // finished.
  EXPECT_EQ(playingFrames, 29);  // frames 1…29 after play; the 30th frame begins at 0.5 s
  EXPECT_FLOAT_EQ(s->time(), 0);
}

TEST_F(AudioWorld, PlayOnAwakeDisableAndDestroyStartAndStopTheVoice) {
  auto clip = clipOf(2.0);
  auto* s = source(*clip, true);
  EXPECT_FALSE(s->isPlaying());  // added with playOnAwake off, then turned on
  auto* obj = world().createObject("Auto");
  // Switched off first, so the clip is in place before activation starts the sound.
  obj->setActive(false);
  auto* a = obj->addComponent<AudioSource>();
  a->clip = clip.get();
  EXPECT_FALSE(a->isPlaying());
  obj->setActive(true);
  EXPECT_TRUE(a->isPlaying());
  obj->setActive(false);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_EQ(mixer.voiceCount(), 0);

  // Started again, so that destroying the object has a live voice to end.
  obj->setActive(true);
  world().destroy(obj);
  step();
  EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST_F(AudioWorld, ChangesToTheFieldsReachThePlayingVoice) {
  auto clip = clipOf(1.0);
  auto* s = source(*clip);
  s->play();
  s->pitch = 2;
  step();  // late update hands the change over; the clock runs faster from the next frame
  step(15);
  // One frame at the old pitch and 15 at double speed make 31 frames of clip time, about 0.517 s.
  EXPECT_NEAR(s->time(), kFrame + 15 * 2 * kFrame, 1e-5);
  s->loop = true;
  // Another 30 frames at double speed add 1 s and pass the clip's end, so the source still plays
  // only because it loops.
  step(30);
  EXPECT_TRUE(s->isPlaying());
  s->clip = nullptr;  // a new (or no) clip stops the old one
  step();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioWorld, ManyCopiesOfOneTemplatePlayAtOnce) {
  auto clip = clipOf(1.0);
  auto* templ = world().createObject("Se");
  // The template stays inactive and never sounds itself; the 40 voices come from its activated
  // copies, whose playOnAwake is on by default.
  templ->setActive(false);
  auto* t = templ->addComponent<AudioSource>();
  t->clip = clip.get();
  t->volume = 0.5f;
  for (int i = 0; i < 40; ++i) world().instantiate(*templ)->setActive(true);
  EXPECT_EQ(mixer.voiceCount(), 40);
  // The clips last 60 frames; one more step leaves a margin past the end.
  step(61);
  EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST(AudioSourceFields, ScenesSetTheFieldsByName) {
  const auto* type = engine::ComponentRegistry::find("Engine.AudioSource");
  ASSERT_NE(type, nullptr);
  // A source outside any world, so the output holds just the field names and their defaults.
  // Renaming a field or changing a default breaks this comparison, as it would affect scenes that
  // rely on it.
  AudioSource s;
  engine::Json out = engine::Json::object();
  engine::FieldWriter w(out);
  type->write(s, w);
  EXPECT_EQ(out.dump(),
            R"({"clip":null,"loop":false,"mute":false,"panStereo":0.0,"pitch":1.0,"playOnAwake":true,"volume":1.0})");
}

class SdlMixerTest : public testing_support::WorldFixture {
 protected:
  static void SetUpTestSuite() {
    // The final 0 keeps a value already set in the environment, so a run can pick another driver.
    // This must happen before a mixer opens the device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  }
};

TEST_F(SdlMixerTest, PitchReallyChangesTheSound) {
  auto clip = AudioClip::fromSamples(sound_files::sine(1.0, 8000, 440), 8000, 1);
  // The same rate, sample type and channel count as the clip, so pitch alone decides how long the
  // result is.
  engine::SdlMixer::Format mono8k{8000, AUDIO_S16SYS, 1};
  auto countCrossings = [](const std::vector<std::uint8_t>& bytes) {
    std::vector<std::int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    int n = 0;
    // Counts sign changes, two for each period of the wave, which measures frequency without a
    // transform.
    for (std::size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return std::pair{n, s.size()};
  };
  auto [same, sameLen] = countCrossings(engine::SdlMixer::convert(*clip, 0, 1.0f, mono8k));
  auto [up, upLen] = countCrossings(engine::SdlMixer::convert(*clip, 0, 2.0f, mono8k));
  // Starts at frame 4000 of 8000; the 4000 frames left, at half speed, fill 8000 output frames.
  auto [down, downLen] = countCrossings(engine::SdlMixer::convert(*clip, 4000, 0.5f, mono8k));
  EXPECT_NEAR(double(sameLen), 8000, 40);
  EXPECT_NEAR(double(upLen), 4000, 40);      // twice as fast…
  EXPECT_NEAR(same, 880, 10);                // 440 Hz: 880 sign changes a second
  EXPECT_NEAR(up, 880, 10);                  // …the same waves in half the time: 880 Hz
  EXPECT_NEAR(double(downLen), 8000, 40);    // the second half at half speed: one second
  EXPECT_NEAR(down, 440, 10);                // 220 Hz
}

TEST_F(SdlMixerTest, PlaysThroughSdlMixerOnTheDummyDriver) {
  engine::SdlMixer mixer;
  if (!mixer.deviceOpen()) GTEST_SKIP() << "no SDL audio device here";
  world().addSystem(&mixer);
  world().setService<engine::AudioMixer>(&mixer);
  auto clip = clipOf(3.0, 22050);
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 70; ++i) {  // more than the first 32 channels
    auto* s = world().createObject("S")->addComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = clip.get();
    // Spreads the sources from full left, -1, to about 0.97 on the right.
    s->panStereo = -1 + i / 35.0f;
    s->play();
    sources.push_back(s);
  }
  EXPECT_GE(mixer.channelCount(), 70);
  step();
  int out = 0;
  for (auto* s : sources) out += s->isPlaying();
  EXPECT_EQ(out, 70);
  sources[0]->pitch = 1.5f;
  sources[1]->pause();
  step();
  EXPECT_TRUE(sources[0]->isPlaying());
  EXPECT_FALSE(sources[1]->isPlaying());
  // No step follows, so stop() must free each voice at once rather than at the next update.
  for (auto* s : sources) s->stop();
  EXPECT_EQ(mixer.voiceCount(), 0);
  // The mixer is local to this test and is destroyed before the fixture's world, so the world must
  // let go of both the service and the system first.
  world().setService<engine::AudioMixer>(nullptr);
  world().removeSystem(&mixer);
}

TEST_F(SdlMixerTest, SuspendingHoldsTheChannelsAndResumesOnlyWhatTheGameLeftPlaying) {
  engine::SdlMixer mixer;
  if (!mixer.deviceOpen()) GTEST_SKIP() << "no SDL audio device here";
  auto clip = clipOf(3.0, 22050);
  // This test calls the mixer directly and never advances its clock, so no voice ends by itself;
  // every change in output comes from the calls below.
  auto music = mixer.play(*clip, {1, 0, 1, true});
  auto effect = mixer.play(*clip, {});
  auto pausedByGame = mixer.play(*clip, {});
  mixer.setPaused(pausedByGame, true);
  ASSERT_TRUE(mixer.outputPlaying(music));
  ASSERT_FALSE(mixer.outputPlaying(pausedByGame));

  mixer.setSuspended(true);
  EXPECT_FALSE(mixer.outputPlaying(music));
  EXPECT_FALSE(mixer.outputPlaying(effect));
  // Outputs made again or anew while away start held too.
  mixer.change(effect, {1, 0, 1.5f, false});
  // A voice started during the suspension gets a valid place but stays silent until the return.
  auto late = mixer.play(*clip, {});
  EXPECT_FALSE(mixer.outputPlaying(effect));
  EXPECT_FALSE(mixer.outputPlaying(late));

  mixer.setSuspended(false);
  EXPECT_TRUE(mixer.outputPlaying(music));
  EXPECT_TRUE(mixer.outputPlaying(effect));
  EXPECT_TRUE(mixer.outputPlaying(late));
  // Ending the suspension must not lift the game's own pause; only setPaused() does.
  EXPECT_FALSE(mixer.outputPlaying(pausedByGame));
  mixer.setPaused(pausedByGame, false);
  EXPECT_TRUE(mixer.outputPlaying(pausedByGame));
}

}  // namespace
