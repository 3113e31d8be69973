// AudioManager: music by name with its fade-out, effects on copies of the template, priority
// effects and voices, on the silent mixer (which keeps time like the real one).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/audio_manager.hpp"
#include "audio/play_sound_object_controller.hpp"
#include "dialog/dialog_manager.hpp"
#include "message/message_window_manager.hpp"
#include "engine/audio/headless/silent_mixer.hpp"
#include "game/game_manager.hpp"
#include "sound_files.hpp"
#include "world_fixture.hpp"

using Audio::AudioManager;

namespace {

class AudioManagerTest : public testing_support::WorldFixture {
 protected:
  AudioManagerTest() {
    for (auto [name, seconds] : {std::pair{"title", 4.0}, {"boss", 4.0}, {"get", 1.5}, {"cancel", 0.5}, {"voice", 0.25}})
      dir.write(std::string("Sounds/") + name + ".wav", sound_files::wav(sound_files::sine(seconds, 22050, 440), 22050, 1));
    world().assets().setRoot(dir.path());
    world().addSystem(&mixer);
    world().setService<engine::AudioMixer>(&mixer);

    engine::GameObject* root = world().createObject("Audio");
    // The root stays off until the sources and clips are wired, so the manager does not come to
    // life with empty fields.
    root->setActive(false);
    engine::GameObject* bgm = world().createObject("Bgm", root);
    bgmSource = bgm->addComponent<engine::AudioSource>();
    bgmSource->playOnAwake = false;
    bgmSource->loop = true;
    engine::GameObject* se = world().createObject("Se", root);
    // The template itself stays inactive, which is how copies() tells it from the copies made of
    // it.
    se->setActive(false);
    auto* seSource = se->addComponent<engine::AudioSource>();
    seSource->playOnAwake = false;
    se->addComponent<Audio::AudioSourseController>()->audioSource = seSource;
    manager = root->addComponent<AudioManager>();
    manager->bgmSource = bgmSource;
    manager->seSource = seSource;
    manager->titleBgm = clip("title");
    manager->bossBgm = clip("boss");
    manager->getSe = clip("get");
    manager->cancelSe = clip("cancel");
    manager->voice[7] = clip("voice");
    root->setActive(true);
    Game::GameManager::GetInstance()->bgmVolume = 0.8f;
    step();
  }
  // Members are destroyed before the base class, so without this call the mixer would be gone
  // while the base still held the sources.
  ~AudioManagerTest() override { TearDown(); }  // the sources go before the mixer

  // The tests compare clips by pointer, so they rely on a second load of the same name giving the
  // same object.
  engine::AudioClip* clip(const std::string& name) { return world().assets().load<engine::AudioClip>("Sounds/" + name); }
  // Counts the active children of the manager. The music source must stay active, because one is
  // taken off for it and the count is unsigned.
  std::size_t copies() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < manager->gameObject()->childCount(); ++i)
      n += manager->gameObject()->child(i)->activeSelf();
    return n - 1;  // the music source
  }

  testing_support::TempDir dir;
  engine::SilentMixer mixer;
  AudioManager* manager = nullptr;
  engine::AudioSource* bgmSource = nullptr;
};

TEST_F(AudioManagerTest, MusicByNameFallsBackToTheTitle) {
  log().clear();
  manager->BgmPlay("Save");
  EXPECT_TRUE(log().entries().empty());
  EXPECT_EQ(bgmSource->clip.get(), clip("title"));
  EXPECT_TRUE(bgmSource->isPlaying());
  EXPECT_FLOAT_EQ(bgmSource->volume, 0.8f);
  manager->BgmPlay("Boss");
  EXPECT_EQ(bgmSource->clip.get(), clip("boss"));
  manager->BgmPlay("Disco");
  EXPECT_TRUE(log().contains("Disco not found"));
  EXPECT_EQ(bgmSource->clip.get(), clip("title"));
  EXPECT_TRUE(manager->checkBGMPlay);
}

TEST_F(AudioManagerTest, FadeOutLastsTwoSecondsFromFullAndIsCappedThere) {
  manager->BgmPlay("Title");
  // The fade loses half of full volume a second: 60 frames leave 0.4 of the 0.8, and 62 more go
  // two frames past the end.
  manager->BgmStop(5);  // as BgmStop(1)
  step(60);
  EXPECT_NEAR(bgmSource->volume, 0.5f * 0.8f, 0.02f);
  EXPECT_TRUE(bgmSource->isPlaying());
  step(62);
  EXPECT_FALSE(bgmSource->isPlaying());
  EXPECT_FALSE(manager->checkBGMPlay);
  EXPECT_FLOAT_EQ(bgmSource->volume, 0.8f);  // restored for the next piece

  manager->BgmPlay("Title");
  // Starting at half skips the first second of the fade. One frame later the volume is about
  // 0.393, inside the tolerance around 0.4.
  manager->BgmStop(0.5f);
  step();
  EXPECT_NEAR(bgmSource->volume, 0.5f * 0.8f, 0.02f);
  manager->BgmPlay("Boss");  // a new piece cancels the fade
  // Only a second of the old fade was left, so two seconds would show it if it were still running.
  step(120);
  EXPECT_TRUE(bgmSource->isPlaying());
  EXPECT_FLOAT_EQ(bgmSource->volume, 0.8f);
}

TEST_F(AudioManagerTest, PriorityEffectsAddTheirLengthAndCopiesGoWhenDone) {
  manager->SePlay("Get", 1, 0);
  EXPECT_TRUE(manager->prioritySEPlay());
  EXPECT_NEAR(manager->prioritySEStopTimer, 1.5f, 1e-3);
  manager->SePlay("Get", 1, 0);
  EXPECT_NEAR(manager->prioritySEStopTimer, 3.0f, 1e-3);
  EXPECT_EQ(copies(), 2u);
  step(100);  // 1.67 s: both copies finished and went
  EXPECT_EQ(copies(), 0u);
  EXPECT_TRUE(manager->prioritySEPlay());
  // 190 frames in all are 3.17 s, past the 3.0 s the two lengths added up to, though the sounds
  // themselves overlapped.
  step(90);
  EXPECT_FALSE(manager->prioritySEPlay());
}

TEST_F(AudioManagerTest, UnknownEffectsPlayTheCancelSoundAndVoicesNeedAClip) {
  manager->SePlay("Close", 1, -0.5f);
  EXPECT_TRUE(log().contains("Close not found"));
  step();
  ASSERT_EQ(copies(), 1u);
  // Child 0 is the music source and child 1 the template, so the first copy is child 2.
  auto* playing = manager->gameObject()->child(2)->getComponent<engine::AudioSource>();
  EXPECT_EQ(playing->clip.get(), clip("cancel"));
  EXPECT_FLOAT_EQ(playing->panStereo, -0.5f);
  EXPECT_FALSE(manager->prioritySEPlay());
  step(60);
  // The fixture filled only slot 7, so 101 and 3 have no clip, and -1 is no index at all.
  manager->VoicePlay(101);
  manager->VoicePlay(-1);
  manager->VoicePlay(3);  // in range but empty
  EXPECT_EQ(copies(), 0u);
  manager->VoicePlay(7);
  EXPECT_EQ(copies(), 1u);
}

TEST_F(AudioManagerTest, ClipRequestsAreLogged) {
  // This is the clip that counts as a priority effect when asked for as "Get"; here it is passed
  // directly.
  manager->SePlay(clip("get"), 0.5f, 1);
  EXPECT_TRUE(log().contains("SePlay:0.5 1"));
  EXPECT_FALSE(manager->prioritySEPlay());  // a clip is never a priority effect
}

TEST_F(AudioManagerTest, TheAmbientSourceFollowsDistanceAndGivesWayToMusic) {
  auto* game = Game::GameManager::GetInstance();
  game->SetStart(true);
  game->humanPos = {0, 0, 0};
  auto* dialog = Dialog::DialogManager::GetInstance();
  dialog->isOpen = false;
  auto* message = Message::MessageWindowManager::GetInstance();
  engine::GameObject* brook = world().createObject("Brook");
  brook->transform().setPosition({256, 0, 0});
  auto* source = brook->addComponent<engine::AudioSource>();
  source->playOnAwake = false;
  source->loop = true;
  source->clip = clip("title");
  auto* ambient = brook->addComponent<Audio::PlaySoundObjectController>();
  ambient->audioSource = source;
  step(2);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->volume, 0.4f, 1e-4);  // half the hearing distance at music volume 0.8
  message->OpenMessage();
  step();
  // An open message halves the ambient volume, from 0.4 to 0.2.
  EXPECT_NEAR(source->volume, 0.2f, 1e-4);
  message->CloseMessage();
  manager->BgmPlay("Title");  // music: the ambient sound pauses
  step();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FALSE(ambient->isPlay);
  // A fade that starts from 0 has nothing left to lower, so the music ends at once and the ambient
  // sound may return.
  manager->BgmStop(0);
  step(2);
  EXPECT_TRUE(source->isPlaying());
  brook->transform().setPosition({900, 0, 0});  // beyond hearing: silent, but still playing
  step();
  EXPECT_NEAR(source->volume, 0.0f, 1e-4);
}

}  // namespace
