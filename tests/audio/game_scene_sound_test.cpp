// The game scene's sound as content: every character who speaks there has a voice that plays
// with their messages, and the pond's ambient loop is heard near it while no music plays.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "audio/audio_manager.hpp"
#include "audio/play_sound_object_controller.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/audio/headless/silent_mixer.hpp"
#include "engine/core/game_object.hpp"
#include "events/message_events.hpp"
#include "game/game_manager.hpp"
#include "world_fixture.hpp"

namespace {

// Loads the shipped game scene on the silent mixer and checks its sound content through the
// AudioManager found in it. One test holds the faces used by the scene's message and item events
// against the manager's voice table, one switches on the owl's greeting and follows its voice from
// start to end, and one starts and stops the music to see the pond's loop give way and return.
// SetUp must succeed first, since the tests use the manager it finds without checking again.
class GameSceneSound : public testing_support::WorldFixture {
 protected:
  GameSceneSound() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().addSystem(&mixer);
    world().setService<engine::AudioMixer>(&mixer);
  }
  ~GameSceneSound() override { TearDown(); }  // the sources go before the mixer

  void SetUp() override {
    auto loaded = world().loadSceneFile(std::filesystem::path(PAWPARADE_ASSET_DIR) / "Scenes" / "GameScene.json");
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    // The manager is looked up after one frame, when the loaded scene has had a chance to start.
    step();
    audio = Audio::AudioManager::GetInstance();
    ASSERT_NE(audio, nullptr);
  }

  // The copies of the sound template now playing this clip.
  int playing(const engine::AudioClip* clip) const {
    int n = 0;
    engine::GameObject* root = audio->gameObject();
    for (std::size_t i = 0; i < root->childCount(); ++i) {
      engine::GameObject* o = root->child(i);
      auto* source = o->getComponent<engine::AudioSource>();
      // The music source is a child too and may hold any clip, so it is left out by identity. A
      // copy that is active but has finished playing does not count either.
      if (o->activeSelf() && source && source != audio->bgmSource.get() && source->clip.get() == clip && source->isPlaying()) ++n;
    }
    return n;
  }

  engine::SilentMixer mixer;
  Audio::AudioManager* audio = nullptr;
};

TEST_F(GameSceneSound, EveryoneWhoSpeaksHasAShortVoice) {
  std::set<int> faces;
  for (auto* m : world().findObjectsOfType<Events::MessageEventController>(true)) faces.insert(m->faceID);
  for (auto* m : world().findObjectsOfType<Events::ItemGetEventController>(true)) faces.insert(m->faceID);
  // Other faces may turn up in the scene; they are not listed here but still go through the checks
  // below.
  EXPECT_THAT(faces, testing::IsSupersetOf({0, 1, 102, 103})) << "the hero, Biscuit, the owl and the rabbit";
  for (int face : faces) {
    // Must come before the lookup, as the face is used directly as an index into the table.
    ASSERT_LT(face, static_cast<int>(audio->voice.size())) << "face " << face << " is beyond the voice table";
    const engine::AudioClip* clip = audio->voice[static_cast<std::size_t>(face)].get();
    ASSERT_NE(clip, nullptr) << "face " << face << " speaks without a voice";
    EXPECT_LT(clip->length(), 1.0) << "face " << face << ": a voice is a short call, not a line";
  }
  // Each character sounds like themself.
  std::set<const engine::AudioClip*> distinct;
  for (int face : faces) distinct.insert(audio->voice[static_cast<std::size_t>(face)].get());
  // Two faces sharing a clip would collapse into one entry: four faces with one shared clip give
  // 3, not 4.
  EXPECT_EQ(distinct.size(), faces.size());
}

TEST_F(GameSceneSound, TheOwlsGreetingPlaysItsVoice) {
  engine::GameObject* hello = nullptr;
  world().forEachObject([&](engine::GameObject& o) {
    if (o.path() == "Map/Owl/Hello") hello = &o;
  });
  ASSERT_NE(hello, nullptr);
  const engine::AudioClip* owl = audio->voice[102].get();
  ASSERT_NE(owl, nullptr);
  // Nothing plays the voice beforehand, so the one copy found later comes from switching the
  // greeting on.
  EXPECT_EQ(playing(owl), 0);
  hello->setActive(true);
  step();
  EXPECT_EQ(playing(owl), 1);
  // The cast drops a part of a frame, and the 3 extra frames make up for it and let the copy be
  // removed. A voice of 0.51 s gives 30 + 3 frames.
  step(static_cast<int>(owl->length() * 60) + 3);
  EXPECT_EQ(playing(owl), 0) << "the copy goes once the voice has played";
}

TEST_F(GameSceneSound, ThePondIsHeardNearItWhileNoMusicPlays) {
  auto* pond = world().findObjectOfType<Audio::PlaySoundObjectController>(true);
  ASSERT_NE(pond, nullptr);
  ASSERT_NE(pond->audioSource.get(), nullptr);
  const engine::AudioClip* water = pond->audioSource->clip.get();
  ASSERT_NE(water, nullptr);
  EXPECT_TRUE(pond->audioSource->loop);
  EXPECT_GT(water->length(), 4.0) << "a loop long enough not to be heard as one";

  auto* game = Game::GameManager::GetInstance();
  game->isStart = true;
  game->bgmVolume = 0.8f;
  game->FragSet(60, true);  // the prologue seen: its staged scene would hold message mode on
  Dialog::DialogManager::GetInstance()->isOpen = false;
  step();
  EXPECT_TRUE(audio->checkBGMPlay) << "the title's music is playing";
  EXPECT_FALSE(pond->audioSource->isPlaying()) << "music keeps the pond quiet";

  audio->BgmStop(0);
  step(3);
  ASSERT_TRUE(pond->audioSource->isPlaying());
  engine::Vector2 here = pond->transform().position().xy();
  // Capping the distance keeps the expected volume at 0 beyond hearing instead of below it. With a
  // hearing distance of 400 and a hero 100 away, it is 300 / 400 * 0.8 = 0.6.
  float d = std::min(engine::Vector2::distance(here, game->humanPos.xy()), pond->hearingDistance);
  EXPECT_NEAR(pond->audioSource->volume, (pond->hearingDistance - d) / pond->hearingDistance * 0.8f, 1e-4);
  EXPECT_LT(engine::Vector2::distance(here, {-370, 96}), 200) << "it sits by the pond, near the owl";

  audio->BgmPlay("Title");
  // One frame is enough for returning music to silence the pond.
  step();
  EXPECT_FALSE(pond->audioSource->isPlaying());
}

}  // namespace
