// The staging steps of scripted scenes — camera, player animation, scene animations, music,
// field sounds and timed waits — each run the way a chain runs it, by enabling its object, and
// timed in frames of 1/60 s.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "audio/audio_manager.hpp"
#include "audio/play_sound_object_controller.hpp"
#include "engine/audio/headless/silent_mixer.hpp"
#include "events/staging_events.hpp"
#include "game/game_manager.hpp"
#include "map/map_manager.hpp"
#include "message/message_window_manager.hpp"
#include "silent_wav.hpp"
#include "world_fixture.hpp"

using namespace Events;
using Game::GameManager;

namespace {

using testing_support::silentWav;

// Builds the managers that the steps reach for: an asset directory, a mixer that plays nothing, an
// AudioManager with a music and an effect source, and a MapManager with two followers. A test
// creates a step on an inactive object, fills in its fields, enables it and then counts frames
// until the step switches its own object off.
class Staging : public testing_support::WorldFixture {
 protected:
  Staging() {
    // 22050 samples make one second of silence. The tests compare clip pointers, not sound, so the
    // five files can share the same contents.
    for (const char* name : {"Joined", "Title", "Boss", "Own", "Knock"}) dir.write(std::string("Sounds/") + name + ".wav", silentWav(22050));
    // No state loops, and "Closed" is the default, so finding an animator in "Open" or "Slide"
    // shows that a step put it there.
    dir.write("Animations/Door.anim.json", R"({"defaultState": "Closed", "states": {
        "Closed": {"loop": false, "length": 0.5},
        "Open": {"loop": false, "length": 0.5},
        "Slide": {"loop": false, "length": 0.5}}})");
    world().assets().setRoot(dir.path());
    world().addSystem(&mixer);
    world().setService<engine::AudioMixer>(&mixer);

    engine::GameObject* root = world().createObject("Audio");
    // The audio tree stays inactive while it is put together, so its components do not wake before
    // their sources and clips are assigned. Activating root at the end wakes them with the fields
    // filled in.
    root->setActive(false);
    bgmSource = world().createObject("Bgm", root)->addComponent<engine::AudioSource>();
    bgmSource->playOnAwake = false;
    engine::GameObject* se = world().createObject("Se", root);
    // Se has its own inactive flag, and activating root below does not clear it. The effect source
    // is therefore still on an inactive object when the tests read its clip.
    se->setActive(false);
    seSource = se->addComponent<engine::AudioSource>();
    seSource->playOnAwake = false;
    se->addComponent<Audio::AudioSourseController>()->audioSource = seSource;
    audio = root->addComponent<Audio::AudioManager>();
    audio->bgmSource = bgmSource;
    audio->seSource = seSource;
    audio->joinSe = clip("Joined");
    audio->titleBgm = clip("Title");
    audio->bossBgm = clip("Boss");
    root->setActive(true);

    engine::GameObject* followers = world().createObject("Followers");
    for (const char* name : {"Dog", "Cat"}) world().createObject(name, followers);
    map = world().createObject("Map")->addComponent<Map::MapManager>();
    // The Map object is already active when its component is added, so the root of the followers
    // has to be filled in before the step() below gives the manager its first frame.
    map->FollowerRoot = &followers->transform();
    step();
    // Start-up lines go away here, because some tests expect exactly zero errors or an exact
    // number of lines in the log.
    log().clear();
  }
  // Members of this class are destroyed before the base class destructor runs. Without this call
  // the mixer would be gone while the world still held audio sources that use it.
  ~Staging() override { TearDown(); }  // the sources go before the mixer

  // Loading a name again has to return the same pointer: the expectations compare a source's clip
  // with a second load of the same file.
  engine::AudioClip* clip(const std::string& name) { return world().assets().load<engine::AudioClip>("Sounds/" + name); }
  // The object is inactive before the component is added, which gives the test time to set fields.
  // The step begins only when enable() activates the object.
  template <class T>
  T* stepObject(const std::string& name) {
    engine::GameObject* o = world().createObject(name);
    o->setActive(false);
    return o->addComponent<T>();
  }
  // Stands in for the next step of a chain. It starts inactive, so finding it active later proves
  // that the step under test handed over.
  engine::GameObject* successor(const std::string& name) {
    engine::GameObject* o = world().createObject(name);
    o->setActive(false);
    return o;
  }
  void enable(engine::Component& s) { s.gameObject()->setActive(true); }
  // Counts the frames until the running step has disabled itself (-1: not within `limit`).
  int framesToEnd(engine::Component& s, int limit = 600) {
    // Counting starts at this call, not when the step was enabled. After 110 frames of a 120-frame
    // step the result is therefore about 10.
    for (int i = 1; i <= limit; ++i) {
      step();
      if (!s.gameObject()->activeSelf()) return i;
    }
    // The EXPECT_NEAR checks allow a difference of 1, so -1 fails even where one frame is
    // expected, being 2 away from it.
    return -1;
  }
  // Looks at the followers' own active flags and turns false as soon as one of Dog and Cat is
  // hidden.
  bool followersShown() const {
    engine::GameObject* root = map->FollowerRoot->gameObject();
    for (std::size_t i = 0; i < root->childCount(); ++i)
      if (!root->child(i)->activeSelf()) return false;
    return true;
  }
  // A line holding `text`, at `level`.
  bool logged(engine::LogLevel level, std::string_view text) {
    // Searches everything logged since the last clear. A loop over cases has to clear the log
    // between them, or a line from an earlier case would satisfy a later one.
    for (const engine::LogEntry& e : log().entries())
      if (e.level == level && e.text.find(text) != std::string::npos) return true;
    return false;
  }
  GameManager& game() { return *GameManager::GetInstance(); }
  Message::MessageWindowManager& message() { return *Message::MessageWindowManager::GetInstance(); }

  testing_support::TempDir dir;
  engine::SilentMixer mixer;
  // These point to components owned by the world's objects, so they are valid only until TearDown.
  engine::AudioSource* bgmSource = nullptr;
  engine::AudioSource* seSource = nullptr;
  Audio::AudioManager* audio = nullptr;
  Map::MapManager* map = nullptr;
};

TEST_F(Staging, ACameraStepAimsZoomsShakesAndWaits) {
  struct Case {
    const char* name;
    bool withTarget;
    float shaking;
    float breakTime;
    int frames;
  };
  // At 60 frames a second the wait gives the frame count: 0.5 s is 30, 1 s is 60 and 2 s is 120. A
  // step with no wait still takes one frame to end.
  const Case cases[] = {
      {"at a target", true, 0, 0.5f, 30},
      {"at the player", false, 0, 1, 60},
      {"with a shake", true, 0.75f, 2, 120},
      {"without a wait", false, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameManager& g = game();
    // The GameManager carries its state from one case to the next. Resetting the shake and
    // vibration keeps the values of an earlier case from being mistaken for this one's, and the
    // odd player position can be told apart from the origin.
    g.humanPos = {40, -8, 0};
    g.cameraShaking = 0;
    g.vibrationTime = 0;
    auto* cam = stepObject<CameraEventController>(std::string("Camera ") + c.name);
    cam->zoomValue = 1.25f;
    cam->shaking = c.shaking;
    cam->breakTime = c.breakTime;
    cam->eventCtrl = successor(std::string("Next ") + c.name);
    // With targetObj left null the step aims at humanPos, which is why the expected point falls
    // back to (40, -8).
    if (c.withTarget) {
      engine::GameObject* t = world().createObject("Target");
      t->transform().setPosition({300, 120, 0});
      cam->targetObj = &t->transform();
    }
    enable(*cam);
    EXPECT_FLOAT_EQ(g.cameraZoom, 1.25f);
    const engine::Vector3 want = c.withTarget ? engine::Vector3{300, 120, 0} : engine::Vector3{40, -8, 0};
    EXPECT_FLOAT_EQ(g.cameraTargetPos.x, want.x);
    EXPECT_FLOAT_EQ(g.cameraTargetPos.y, want.y);
    EXPECT_FLOAT_EQ(g.humanPos.x, 40);  // the camera's target is not the player's position
    EXPECT_FLOAT_EQ(g.cameraShaking, c.shaking);
    EXPECT_EQ(g.vibrationTime > 0, c.shaking > 0);  // a shake comes with a vibration
    EXPECT_NEAR(framesToEnd(*cam), c.frames, 1);
    EXPECT_TRUE(cam->eventCtrl->activeSelf());
    // No joining was asked for in these cases, so the player's sorting order has to be where it
    // started.
    EXPECT_EQ(g.playerSortingOrder, 0);
  }
}

// The 2000 lasts exactly as long as the step: both orders go up in the call that enables it and
// are back at 0 when it ends.
TEST_F(Staging, AJoiningRaisesThePlayerAndTheAnimalAboveTheFaderForItsTime) {
  auto* cam = stepObject<CameraEventController>("Joined");
  cam->joined = 5;
  cam->breakTime = 2;
  cam->eventCtrl = successor("Next");
  auto* animal = world().createObject("NewAnimal")->addComponent<engine::SortingGroup>();
  cam->joinedAnimal = animal;
  enable(*cam);
  EXPECT_EQ(seSource->clip.get(), clip("Joined"));
  EXPECT_TRUE(audio->prioritySEPlay());
  EXPECT_EQ(game().playerSortingOrder, 2000);
  EXPECT_EQ(animal->sortingOrder, 2000);
  // Two seconds are 120 frames. After 110 the raised order must still hold, and about 10 frames
  // remain for the count below.
  step(110);
  EXPECT_EQ(game().playerSortingOrder, 2000);
  EXPECT_NEAR(framesToEnd(*cam), 10, 1);
  EXPECT_EQ(game().playerSortingOrder, 0);
  EXPECT_EQ(animal->sortingOrder, 0);
  EXPECT_TRUE(cam->eventCtrl->activeSelf());
}

TEST_F(Staging, AFadeWithoutAJoiningLeavesTheSortingAlone) {
  auto* cam = stepObject<CameraEventController>("Fade");
  cam->fadein = true;
  cam->shuchusen = true;
  cam->breakTime = 0.5f;
  cam->eventCtrl = successor("Next");
  // An order of 7 is neither the raised 2000 nor the 0 that a joining leaves behind, so both an
  // unwanted raise and an unwanted reset would show.
  game().playerSortingOrder = 7;
  enable(*cam);
  EXPECT_EQ(game().playerSortingOrder, 7);
  EXPECT_FALSE(audio->prioritySEPlay());
  // The fader and the focus lines are not built here: told in the log, and the step goes on.
  EXPECT_TRUE(logged(engine::LogLevel::Error, "MessageWindowManager.blackFader (the template) is not set"));
  EXPECT_TRUE(logged(engine::LogLevel::Error, "MessageWindowManager.shuchusenDisplay (the template) is not set"));
  EXPECT_NEAR(framesToEnd(*cam), 30, 1);
  EXPECT_TRUE(cam->eventCtrl->activeSelf());
}

TEST_F(Staging, PlayerAnimationStepsPlayOrTellTheMissingName) {
  struct Case {
    const char* name;
    // An empty name and no name are different cases: the empty one is still played and logged as
    // "PlayerAnimation :0.5", while an absent one gives the message that AnimationName is not
    // attached.
    std::optional<std::string> animationName;
    float waitTime;
    int frames;
    const char* logged;
  };
  // The counts are the wait plus the one frame before the animation begins: 1.5 s is 90 + 1 = 91,
  // and 0.5 s is 30 + 1 = 31.
  const Case cases[] = {
      {"a name", std::string("Happy"), 1.5f, 91, "PlayerAnimation Happy:1.5"},
      {"an empty name", std::string(), 0.5f, 31, "PlayerAnimation :0.5"},
      {"no name", std::nullopt, 0.5f, 31, "AnimationNameがアタッチされていません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().clear();
    auto* s = stepObject<PlayerAnimationEventController>("Anim");
    s->animationName = c.animationName;
    s->waitTime = c.waitTime;
    s->eventCtrl = successor("Next");
    enable(*s);
    EXPECT_TRUE(log().contains("AnimEventstart"));
    EXPECT_FALSE(log().contains(c.logged));  // the animation begins a frame later
    EXPECT_NEAR(framesToEnd(*s), c.frames, 1);
    EXPECT_TRUE(log().contains(c.logged));
    // The debug line belongs to the playing path, so it must be missing when there was no name to
    // play.
    EXPECT_EQ(logged(engine::LogLevel::Debug, "PlayerAnimation "), c.animationName.has_value());
    EXPECT_TRUE(s->eventCtrl->activeSelf());
  }
}

TEST_F(Staging, AnAnimationStepPlaysEachAnimatorItsStateAndTheParticles) {
  auto animatorOn = [&](const char* name) {
    auto* a = world().createObject(name)->addComponent<engine::Animator>();
    a->controller = world().assets().load<engine::AnimationTable>("Animations/Door");
    return a;
  };
  engine::Animator* left = animatorOn("Left");
  engine::Animator* right = animatorOn("Right");
  engine::Animator* extra = animatorOn("Extra");
  auto* sparks = world().createObject("Sparks")->addComponent<engine::ParticleSystem>();
  // With playOnAwake off, the particles can only be running later because the step started them.
  sparks->playOnAwake = false;
  // Gives the animators a frame of their own before the step asks them for other states.
  step();
  auto* s = stepObject<AnimationPlayEventController>("Doors");
  // Animators and names are matched by index. Entry 2 is null and its "Open" goes unused without
  // shifting the rest; entry 3 lies past the three names, so Extra is not played and a warning
  // names its index.
  s->animator = {left, right, nullptr, extra};
  s->animationName = {"Open", "Slide", "Open"};
  s->particle = sparks;
  s->waitTime = 0.5f;
  s->eventCtrl = successor("Next");
  enable(*s);
  EXPECT_TRUE(left->isPlaying("Open"));
  EXPECT_TRUE(right->isPlaying("Slide"));
  EXPECT_FALSE(extra->isPlaying("Open"));  // it has no name: it is left as it is, and told
  EXPECT_TRUE(logged(engine::LogLevel::Warning, "Doors: AnimationPlayEventController.animator[3] has no animationName entry"));
  EXPECT_TRUE(sparks->isPlaying());
  EXPECT_NEAR(framesToEnd(*s), 31, 1);
  EXPECT_TRUE(s->eventCtrl->activeSelf());
}

// Empty lists and no particle system are a valid setup, so a step that has nothing but a time must
// log neither an error nor a warning. Its 0.25 s comes to 15 + 1 = 16 frames.
TEST_F(Staging, ANewAnimationStepOnlyWaits) {
  auto* s = stepObject<AnimationPlayEventController>("Pause");
  s->waitTime = 0.25f;
  s->eventCtrl = successor("Next");
  enable(*s);
  EXPECT_NEAR(framesToEnd(*s), 16, 1);
  EXPECT_EQ(log().logged(engine::LogLevel::Error) + log().logged(engine::LogLevel::Warning), 0u);
}

TEST_F(Staging, MusicStepsPlayOrFadeTheMusic) {
  struct Case {
    const char* name;
    const char* bgmClip;
    std::string bgmName;
    const char* wantClip;  // null: the music fades out
  };
  // A clip beats a name, which is why the first case gives both and expects "Own". With neither,
  // bgmStop is set and the source keeps the clip it had.
  const Case cases[] = {
      {"a clip", "Own", "Boss", "Own"},
      {"a name", nullptr, "Boss", "Boss"},
      {"neither", nullptr, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts known music in the source first, so the fading case can show that "Title" is still
    // there.
    audio->BgmPlay(clip("Title"));
    auto* s = stepObject<MusicEventController>("Music");
    if (c.bgmClip) s->playBGMClip = clip(c.bgmClip);
    s->playBGMName = c.bgmName;
    s->waitTime = 0.5f;
    s->eventCtrl = successor("Next");
    enable(*s);
    EXPECT_EQ(audio->bgmStop, c.wantClip == nullptr);
    EXPECT_EQ(bgmSource->clip.get(), clip(c.wantClip ? c.wantClip : "Title"));
    EXPECT_NEAR(framesToEnd(*s), 31, 1);
    EXPECT_TRUE(s->eventCtrl->activeSelf());
  }
}

TEST_F(Staging, AMusicStepPlaysItsEffectByClipBeforeName) {
  auto* s = stepObject<MusicEventController>("Se");
  s->playSEName = "Joined";
  s->playBGMName = "Boss";
  s->eventCtrl = successor("Next");
  enable(*s);
  EXPECT_EQ(seSource->clip.get(), clip("Joined"));
  // Switches the successor off again before the step is enabled a second time.
  s->eventCtrl->setActive(false);
  // Enabling the step again has an effect only once it has switched itself off, and these two
  // frames leave it time for that.
  step(2);
  // playSEName still says "Joined", so hearing "Knock" shows that the clip outranks the name.
  s->playSEClip = clip("Knock");
  enable(*s);
  EXPECT_EQ(seSource->clip.get(), clip("Knock"));
}

TEST_F(Staging, AMusicStepRunsAgainWithItsWholeTimeAndEndsTheSceneWithoutASuccessor) {
  message().OpenMessage();
  auto* s = stepObject<MusicEventController>("Music");
  s->playBGMName = "Boss";
  s->waitTime = 0.5f;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // The previous run closed the message, so it is opened again to let this run show the closing
    // for itself.
    message().OpenMessage();
    enable(*s);
    EXPECT_NEAR(framesToEnd(*s), 31, 1);
    // The countdown must not eat into the field: a second run started from a used-up waitTime
    // would end early.
    EXPECT_FLOAT_EQ(s->waitTime, 0.5f);
    EXPECT_FALSE(s->isStart);
    EXPECT_FALSE(message().isOpen);
  }
  // For a music step, having no successor is a regular end of the scene. The timer step, by
  // contrast, logs an error and leaves the message open.
  EXPECT_EQ(log().logged(engine::LogLevel::Error), 0u);
  EXPECT_EQ(log().count("MusicisStart"), 2u);
}

// Adds a looping sound that is silent until something starts it, for the steps that switch a sound
// in the field on and off.
class FieldSound : public Staging {
 protected:
  FieldSound() {
    engine::GameObject* o = world().createObject("Brook");
    auto* src = o->addComponent<engine::AudioSource>();
    src->playOnAwake = false;
    src->loop = true;
    src->clip = clip("Knock");
    sound = o->addComponent<Audio::PlaySoundObjectController>();
    sound->audioSource = src;
  }
  Audio::PlaySoundObjectController* sound = nullptr;
};

TEST_F(FieldSound, APlayStepStartsTheSoundAtFullVolume) {
  // Starts from a partly faded sound, so the 0 expected below has to come from the step. A
  // nimusVolume of 0 is full volume, and -1 is where a fade-out ends.
  sound->nimusVolume = -0.7f;
  auto* s = stepObject<PlaysoundObjectEventController>("On");
  s->playSoundObject = sound;
  s->playSound = true;
  s->eventController = successor("Next");
  enable(*s);
  EXPECT_FLOAT_EQ(sound->nimusVolume, 0);
  EXPECT_TRUE(sound->audioSource->isPlaying());
  EXPECT_NEAR(framesToEnd(*s), 30, 1);  // the default half second
  EXPECT_FLOAT_EQ(sound->nimusVolume, 0);
  EXPECT_TRUE(sound->audioSource->isPlaying());
  EXPECT_TRUE(s->eventController->activeSelf());
}

TEST_F(FieldSound, AStopStepFadesTheSoundOutOverItsTimeAndPausesIt) {
  sound->audioSource->play();
  auto* s = stepObject<PlaysoundObjectEventController>("Off");
  s->playSoundObject = sound;
  s->waitTime = 1;
  s->eventController = successor("Next");
  enable(*s);
  // Half of the one-second fade brings the offset to -0.5. One frame moves it by 1/60, about
  // 0.017, so the tolerance of 0.02 allows for one frame either way.
  step(30);
  EXPECT_NEAR(sound->nimusVolume, -0.5f, 0.02f);
  EXPECT_TRUE(sound->audioSource->isPlaying());
  EXPECT_NEAR(framesToEnd(*s), 30, 1);
  // The tolerance of 0.04 covers two frames of fading, about 0.033.
  EXPECT_NEAR(sound->nimusVolume, -1, 0.04f);
  EXPECT_TRUE(sound->audioSource->isPaused());
  EXPECT_TRUE(s->eventController->activeSelf());
}

// A stop with no time is a cut: the volume goes at once and stays a number.
TEST_F(FieldSound, AStopStepOfNoTimeCutsTheSound) {
  sound->audioSource->play();
  auto* s = stepObject<PlaysoundObjectEventController>("Cut");
  s->playSoundObject = sound;
  s->waitTime = 0;
  s->eventController = successor("Next");
  enable(*s);
  framesToEnd(*s);
  // Spreading the fade over a wait of 0 invites a division by zero, and this check catches an
  // infinity or a NaN. The volume may land below -1, so the next line sets only an upper bound.
  EXPECT_TRUE(std::isfinite(sound->nimusVolume));
  EXPECT_LE(sound->nimusVolume, -1);
  EXPECT_TRUE(sound->audioSource->isPaused());
  EXPECT_TRUE(s->eventController->activeSelf());
}

TEST_F(Staging, ATimerStepWithItsDefaultsHidesTheFollowersForASecond) {
  auto* s = stepObject<TimerEventController>("Timer");
  s->eventCtrl = successor("Next");
  enable(*s);
  EXPECT_TRUE(log().contains("TimerEventstart"));
  EXPECT_FALSE(followersShown());
  // The default second is 60 frames. The followers are still hidden after 58, which leaves about 2
  // to count.
  step(58);
  EXPECT_FALSE(followersShown());
  EXPECT_NEAR(framesToEnd(*s), 2, 1);
  EXPECT_TRUE(followersShown());
  EXPECT_TRUE(s->eventCtrl->activeSelf());
  EXPECT_FLOAT_EQ(game().cameraShaking, 0);
}

TEST_F(Staging, ATimerStepSwapsObjectsShakesAndPlays) {
  struct Case {
    const char* name;
    bool hidden, active;
    bool shownDuring, shownAfter;
  };
  // Hiding acts at the start and showing at the end, each by its own flag: "hide only" leaves the
  // followers hidden afterwards, while the other two cases keep them visible throughout.
  const Case cases[] = {
      {"hide only", true, false, false, false},
      {"show only", false, true, true, true},
      {"neither", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "hide only" case leaves the followers hidden, so they are shown again before the next
    // case starts.
    map->ActivateAnimal();
    // Cleared so that the 1.5 expected below, 1 for the shake plus 0.5 from the field, is made up
    // by this case alone.
    game().vibrationTime = 0;
    auto* s = stepObject<TimerEventController>("Timer");
    s->activeObject = successor("Appears");
    s->passiveObj = world().createObject("Leaves");
    s->audioClip = clip("Knock");
    s->animalHidden = c.hidden;
    s->animalActive = c.active;
    s->vibrationTime = 0.5f;
    s->breakTime = 0.5f;
    s->eventCtrl = successor("Next");
    enable(*s);
    EXPECT_TRUE(s->activeObject->activeSelf());
    EXPECT_FALSE(s->passiveObj->activeSelf());
    EXPECT_FLOAT_EQ(game().cameraShaking, 0.5f);
    EXPECT_FLOAT_EQ(game().vibrationTime, 1.5f);  // the shake's second and the step's own
    EXPECT_EQ(seSource->clip.get(), clip("Knock"));
    EXPECT_EQ(followersShown(), c.shownDuring);
    EXPECT_NEAR(framesToEnd(*s), 30, 1);
    EXPECT_EQ(followersShown(), c.shownAfter);
  }
}

TEST_F(Staging, TwoStepsHandOverAndAMissingSuccessorLeavesTheSceneOpen) {
  message().OpenMessage();
  auto* cam = stepObject<CameraEventController>("Look");
  cam->breakTime = 0.5f;
  auto* timer = stepObject<TimerEventController>("Pause");
  timer->breakTime = 0.5f;
  // The successor here is a real step rather than an empty object, so activating it also starts
  // its wait.
  cam->eventCtrl = timer->gameObject();
  enable(*cam);
  EXPECT_NEAR(framesToEnd(*cam), 30, 1);
  EXPECT_TRUE(timer->gameObject()->activeSelf());
  EXPECT_NEAR(framesToEnd(*timer), 30, 1);
  // The text says that the event to hand over to is null. The timer has no eventCtrl, and it
  // reports that instead of closing the message.
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "引き継ぐイベントがnullです"));
  EXPECT_TRUE(message().isOpen);
  EXPECT_TRUE(followersShown());
}

TEST_F(Staging, ANegativeTimeIsToldAndTheStepGoesOnAtOnce) {
  auto* look = stepObject<CameraEventController>("Look");
  look->breakTime = -1;
  look->fadein = true;
  auto* pose = stepObject<PlayerAnimationEventController>("Pose");
  pose->waitTime = -1;
  auto* anim = stepObject<AnimationPlayEventController>("Anim");
  anim->waitTime = -1;
  auto* tune = stepObject<MusicEventController>("Tune");
  tune->waitTime = -1;
  auto* pause = stepObject<TimerEventController>("Pause");
  pause->breakTime = -1;
  // Holding the steps as Component pointers lets one loop drive five different types. The second
  // entry is the start of the expected log line: the object's name, then the field.
  const std::pair<engine::Component*, const char*> cases[] = {
      {look, "Look: breakTime"}, {pose, "Pose: waitTime"}, {anim, "Anim: waitTime"},
      {tune, "Tune: waitTime"},  {pause, "Pause: breakTime"},
  };
  for (const auto& [s, line] : cases) {
    SCOPED_TRACE(line);
    message().OpenMessage();
    enable(*s);
    EXPECT_LE(framesToEnd(*s, 10), 3);
    EXPECT_TRUE(logged(engine::LogLevel::Error, std::string(line) + " -1.000000 is negative"));
  }
}

// Derives straight from WorldFixture, so the steps under test come from the scene file and not
// from objects built by Staging.
class StagingScene : public testing_support::WorldFixture {
 protected:
  testing_support::TempDir dir;
};

TEST_F(StagingScene, AChainWrittenInASceneRunsItsStepsInTurn) {
  // The steps refer to each other by path and start inactive. The null animationName takes the
  // branch without a name, and Tune has no eventCtrl, so the chain ends there.
  dir.write("Scenes/Stage.json", R"({"objects": [
    {"name": "Scene", "children": [
      {"name": "Look", "active": false, "components": [
        {"type": "Events.CameraEventController", "fields": {"zoomValue": 2, "breakTime": 0.5, "eventCtrl": "Scene/Pose"}}]},
      {"name": "Pose", "active": false, "components": [
        {"type": "Events.PlayerAnimationEventController", "fields": {"animationName": null, "waitTime": 0.25, "eventCtrl": "Scene/Tune"}}]},
      {"name": "Tune", "active": false, "components": [
        {"type": "Events.MusicEventController", "fields": {"playBGMName": "Boss", "waitTime": 0.25}}]}]}]})");
  world().assets().setRoot(dir.path());
  auto result = world().loadScene("Stage");
  ASSERT_TRUE(result.ok()) << result.message();
  auto* message = Message::MessageWindowManager::GetInstance();
  message->OpenMessage();
  engine::GameObject* scene = world().findObject("Scene");
  ASSERT_NE(scene, nullptr);
  // Only the first step is enabled by hand; the other two have to be reached through the
  // handovers.
  scene->find("Look")->setActive(true);
  // Look takes 30 frames, Pose 1 + 15 and Tune 1 + 15, with 3 to spare: 65 in all.
  step(30 + 1 + 15 + 1 + 15 + 3);
  EXPECT_FLOAT_EQ(GameManager::GetInstance()->cameraZoom, 2);
  EXPECT_TRUE(log().contains(engine::LogLevel::Warning, "AnimationNameがアタッチされていません"));
  EXPECT_TRUE(Audio::AudioManager::GetInstance()->checkBGMPlay);
  EXPECT_FALSE(message->isOpen);  // the music step ends the scene
  for (const char* name : {"Look", "Pose", "Tune"}) EXPECT_FALSE(scene->find(name)->activeSelf()) << name;
}

}  // namespace
