// Floor switches and their doors on real physics triggers: which bodies press, the weight label,
// the opening with its freeze and camera move, the release delay, the click's volume and pan,
// doors that stand open on load, panels over several plates, and switches with parts missing.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_manager.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/image.hpp"
#include "events/switch_events.hpp"
#include "game/game_manager.hpp"
#include "map/walker_contacts.hpp"
#include "silent_wav.hpp"
#include "world_fixture.hpp"

using engine::Vector2;
using engine::Vector3;
using Events::SubSwitchEventController;
using Events::SwitchEventController;
using Events::SwitchPanelEventController;
using Game::GameManager;

namespace {

// Plays nothing; remembers every voice the sound sources started, with its volume and pan.
class RecordingMixer final : public engine::AudioMixer {
 public:
  // The settings are a copy from the moment the voice started, so later changes to a voice do not
  // show here. The clip is kept as a pointer and compared by identity.
  struct Played {
    const engine::AudioClip* clip;
    engine::VoiceSettings settings;
  };
  // Voices are added in the order they start and stay until a test clears the list, so counts
  // cover the whole test unless it does.
  std::vector<Played> played;

 protected:
  // Returning true reports the voice as started, although nothing is heard.
  bool startOutput(Voice& voice, const engine::AudioClip& clip) override {
    played.push_back({&clip, voice.settings});
    return true;
  }
};

// A body of the field as the walkers are: it puts its weight on every "Switch" trigger it is in.
class Body : public engine::Component {
 public:
  float weight = 1;
  // Forwards to the same contact functions that the field's walkers use, so the shared weight is
  // changed by the game's own code and not by a copy of it in the test.
  void onTriggerEnter2D(engine::Collider2D& other) override {
    Map::detail::walkerTriggerEnter(other, stairs_, angle_, weight);
  }
  void onTriggerExit2D(engine::Collider2D& other) override {
    Map::detail::walkerTriggerExit(other, stairs_, angle_, weight);
  }

 private:
  bool stairs_ = false;
  int angle_ = 0;
};

using testing_support::silentWav;

// A switch built as a scene author sets one up: the plate with its trigger, the panel beside it,
// the label (hidden until pressed) and two doors.
struct BuiltSwitch {
  SwitchEventController* sw = nullptr;
  engine::SpriteRenderer* plate = nullptr;
  engine::SpriteRenderer* panel = nullptr;
  engine::Text* label = nullptr;
  engine::Animator* doors[2] = {nullptr, nullptr};
};

// Builds the assets, a recording mixer and an AudioManager whose switch sound is the click. Tests
// add switches with makeSwitch(), put bodies on them with body(), and then read the state of the
// switch, the game flags and the list of voices played.
class Switches : public testing_support::WorldFixture {
 protected:
  Switches() {
    // Both playable states differ from the default "Closed" and last half a second, or 30 frames,
    // without looping.
    dir.write("Animations/Door.anim.json", R"({"defaultState": "Closed", "states": {
        "Closed": {"loop": false, "length": 0.5},
        "Open": {"loop": false, "length": 0.5},
        "Slide": {"loop": false, "length": 0.5}}})");
    dir.write("Sounds/Click.wav", silentWav(2205));   // 0.1 s
    dir.write("Sounds/Creak.wav", silentWav(11025));  // 0.5 s
    for (const char* name : {"Up", "Down", "PanelUp", "PanelDown"}) {
      std::filesystem::create_directories(dir.path() / "Sprites/Switch");
      // The images can all look the same because the tests tell the sprites apart by pointer.
      EXPECT_TRUE(engine::saveImagePng(*engine::ImageData::create(2, 2, {200, 200, 200, 255}),
                                       dir.path() / "Sprites/Switch" / (std::string(name) + ".png"), nullptr));
    }
    world().assets().setRoot(dir.path());
    world().addSystem(&mixer);
    world().setService<engine::AudioMixer>(&mixer);
    up = sprite("Up");
    down = sprite("Down");
    panelUp = sprite("PanelUp");
    panelDown = sprite("PanelDown");
    click = world().assets().load<engine::AudioClip>("Sounds/Click");
    creak = world().assets().load<engine::AudioClip>("Sounds/Creak");
    table = world().assets().load<engine::AnimationTable>("Animations/Door");

    game().seVolume = 1;  // the volumes played are the switch's own
    // Puts the listener at the origin, where a switch at (0, 0) clicks at full volume and in the
    // centre.
    game().humanPos = {};
    engine::GameObject* root = world().createObject("Audio");
    root->setActive(false);
    engine::GameObject* se = world().createObject("Se", root);
    se->setActive(false);
    auto* seSource = se->addComponent<engine::AudioSource>();
    seSource->playOnAwake = false;
    se->addComponent<Audio::AudioSourseController>()->audioSource = seSource;
    auto* audio = root->addComponent<Audio::AudioManager>();
    audio->seSource = seSource;
    audio->switchSe = click;
    root->setActive(true);
    step();
    log().clear();  // the managers' start-up lines (a test world has no preference store)
  }
  // The mixer is a member of this class and would be destroyed before the base class destructor
  // could release the sources, so the world is torn down here.
  ~Switches() override { TearDown(); }  // the sound sources go before the mixer

  GameManager& game() { return *GameManager::GetInstance(); }
  engine::Sprite* sprite(const std::string& name) { return world().assets().load<engine::Sprite>("Sprites/Switch/" + name); }

  // Returns a complete switch that is already active. A test that wants parts missing can still
  // take them out before the next step.
  BuiltSwitch makeSwitch(Vector3 at, int weightBorder, int onFrag = 10) {
    BuiltSwitch b;
    engine::GameObject* house = world().createObject("House");
    // Everything hangs under one inactive parent until the fields are filled in, so the switch
    // wakes with its label, doors and sprites in place. Tests later use the same parent to disable
    // or destroy the whole set at once.
    house->setActive(false);
    engine::GameObject* plate = world().createObject("Switch", house);
    // Bodies put their weight only on triggers that carry this tag.
    plate->setTag("Switch");
    plate->transform().setPosition(at);
    auto* box = plate->addComponent<engine::BoxCollider2D>();
    box->size = {32, 32};
    box->isTrigger = true;
    b.plate = plate->addComponent<engine::SpriteRenderer>();
    b.plate->sprite = up;
    b.sw = plate->addComponent<SwitchEventController>();
    engine::GameObject* panel = world().createObject("Panel", house);
    panel->transform().setPosition(at + Vector3{40, 0, 0});
    b.panel = panel->addComponent<engine::SpriteRenderer>();
    b.panel->sprite = panelUp;
    engine::GameObject* label = world().createObject("Label", house);
    label->setActive(false);
    b.label = label->addComponent<engine::Text>();
    for (int i = 0; i < 2; ++i) {
      engine::GameObject* door = world().createObject(i == 0 ? "DoorL" : "DoorR", house);
      // The doors stand to the left and right of the switch, 160 above it: -16 + 32 * 0 = -16 and
      // -16 + 32 * 1 = 16.
      door->transform().setPosition(at + Vector3{-16.0f + 32.0f * i, 160, 0});
      b.doors[i] = door->addComponent<engine::Animator>();
      b.doors[i]->controller = table;
    }
    SwitchEventController& s = *b.sw;
    s.onFrag = onFrag;
    s.weightBorder = weightBorder;
    s.weightText = b.label;
    // animationName keeps its default, with which both doors are expected to play "Open".
    s.doorAnima = {b.doors[0], b.doors[1]};
    s.switchRenderer = b.plate;
    // Index 0 is the picture at rest and index 1 the pressed one, for the plate as well as for the
    // panel.
    s.switchSprite = {up, down};
    s.panelRenderer = b.panel;
    s.panelSprite = {panelUp, panelDown};
    s.openSound = creak;
    house->setActive(true);
    return b;
  }

  // A walker of the field with a small solid body, standing at `at`.
  engine::GameObject* body(const char* tag, Vector2 at, float weight = 1) {
    engine::GameObject* o = world().createObject(tag);
    o->setTag(tag);
    o->transform().setPosition({at.x, at.y, 0});
    auto* rigid = o->addComponent<engine::Rigidbody2D>();
    // The field is seen from above, so nothing may fall. Without gravity a body stays where the
    // test puts it and keeps its contact.
    rigid->gravityScale = 0;
    rigid->fixedRotation = true;
    o->addComponent<engine::CircleCollider2D>()->radius = 4;
    // The weight is set straight after the component is added and before the next step, so the
    // first contact already counts the right amount.
    o->addComponent<Body>()->weight = weight;
    return o;
  }
  // Moves the body in one jump without crossing the space between. The contacts change only when
  // the world is stepped next.
  static void moveTo(engine::GameObject* o, Vector2 at) { o->transform().setPosition({at.x, at.y, 0}); }

  std::vector<RecordingMixer::Played> playedOf(const engine::AudioClip* clip) const {
    std::vector<RecordingMixer::Played> out;
    for (const auto& p : mixer.played)
      if (p.clip == clip) out.push_back(p);
    return out;
  }
  std::size_t clicks() const { return playedOf(click).size(); }
  std::size_t creaks() const { return playedOf(creak).size(); }
  std::size_t errorsWith(std::string_view part) {
    std::size_t n = 0;
    // Adds 1 for an entry that is an error and also contains the text, and 0 otherwise.
    for (const auto& e : log().entries()) n += e.level == engine::LogLevel::Error && e.text.find(part) != std::string::npos;
    return n;
  }
  // Joins the error texts, so a failed comparison with "" prints what was logged and not just a
  // number.
  std::string errors() {
    std::string all;
    for (const auto& e : log().entries())
      if (e.level == engine::LogLevel::Error) all += e.text + "\n";
    return all;
  }
  // Steps until `done` holds (at most `limit` frames) and tells how many frames that took.
  template <class F>
  int stepUntil(F done, int limit = 30) {
    // The condition is tested after a step, so the smallest result is 1 even if it held
    // beforehand. The -1 at the end makes the usual ASSERT_GT(..., 0) fail.
    for (int n = 1; n <= limit; ++n) {
      step();
      if (done()) return n;
    }
    return -1;
  }

  testing_support::TempDir dir;
  RecordingMixer mixer;
  engine::Sprite *up = nullptr, *down = nullptr, *panelUp = nullptr, *panelDown = nullptr;
  engine::AudioClip *click = nullptr, *creak = nullptr;
  engine::AnimationTable* table = nullptr;
};

// ---- pressing and opening --------------------------------------------------------------------

TEST_F(Switches, EnoughWeightOpensTheDoorsBehindATwoSecondFreeze) {
  BuiltSwitch s = makeSwitch({0, 0, 0}, 3, 10);
  const Vector3 door = s.doors[0]->transform().position();
  engine::GameObject* player = body("Player", {0, 0});
  ASSERT_GT(stepUntil([&] { return s.sw->getOn; }), 0);
  // One more frame lets the label take up the weight and the click reach the mixer.
  step();
  EXPECT_TRUE(s.label->gameObject()->activeSelf());
  EXPECT_EQ(s.label->text, "1/3");
  EXPECT_EQ(s.plate->sprite.get(), down);
  EXPECT_EQ(s.panel->sprite.get(), panelDown);
  EXPECT_EQ(clicks(), 1u);
  EXPECT_FALSE(s.sw->onSwitch);
  EXPECT_FALSE(game().isStop);

  // The plate reaches 16 from its centre. A body of radius 4 standing 10 away ends at 14, so both
  // followers are fully on it, and 1 + 1 + 1 meets the threshold of 3.
  engine::GameObject* dog = body("Follower", {10, 0});
  engine::GameObject* cat = body("Follower", {-10, 0});
  ASSERT_GT(stepUntil([&] { return s.sw->onSwitch; }), 0);
  EXPECT_EQ(s.label->text, "3/3");
  EXPECT_TRUE(game().flagID[10]);
  EXPECT_TRUE(game().isStop);
  // The camera goes to the first door in the list, not to the middle between the two.
  EXPECT_EQ(game().cameraTargetPos, door);
  EXPECT_EQ(clicks(), 1u);  // already pressed: the followers make no click

  // The doors wait one second, then move with their sound; play goes on a second later.
  step(59);
  EXPECT_EQ(s.doors[0]->currentState(), "Closed");
  EXPECT_EQ(creaks(), 0u);
  // The 60th frame after the opening began, one full second, is the one in which the doors start.
  step();
  EXPECT_EQ(s.doors[0]->currentState(), "Open");
  EXPECT_EQ(s.doors[1]->currentState(), "Open");
  // One frame is 1/30 of the half-second state, about 0.033, so a limit of 0.05 accepts an
  // animation that has only just started.
  EXPECT_LT(s.doors[0]->normalizedTime(), 0.05f);  // from its start
  step();  // the sound's copy starts playing in the next frame
  ASSERT_EQ(creaks(), 1u);
  // The opening sound ignores distance. A door is about 161 from the player's position, and by the
  // rule of the click it would play at roughly 0.69.
  EXPECT_FLOAT_EQ(playedOf(creak)[0].settings.volume, 1);
  EXPECT_FLOAT_EQ(playedOf(creak)[0].settings.pan, 0);
  // 59 + 1 + 1 + 58 makes 119 frames, so the freeze must still hold. The next step is the 120th
  // and ends it.
  step(58);
  EXPECT_TRUE(game().isStop);
  step();
  EXPECT_FALSE(game().isStop);
  EXPECT_EQ(s.label->text, "3/3");

  // Off and on again: the plate still clicks and shows, the label stays hidden, nothing reopens.
  for (engine::GameObject* o : {dog, cat}) moveTo(o, {500, 500});
  moveTo(player, {-500, 0});
  ASSERT_GT(stepUntil([&] { return !s.sw->getOn; }), 0);
  EXPECT_FALSE(s.label->gameObject()->activeSelf());
  EXPECT_EQ(s.plate->sprite.get(), up);
  EXPECT_EQ(s.panel->sprite.get(), panelUp);
  moveTo(player, {0, 0});
  ASSERT_GT(stepUntil([&] { return s.sw->getOn; }), 0);
  // Longer than the 120 frames of an opening, so a second one would show up in the count of
  // creaks.
  step(150);
  EXPECT_FALSE(s.label->gameObject()->activeSelf());
  EXPECT_EQ(s.plate->sprite.get(), down);
  EXPECT_EQ(clicks(), 2u);
  EXPECT_EQ(creaks(), 1u);
  EXPECT_FALSE(game().isStop);
}

TEST_F(Switches, OnlyTheFieldsBodiesPress) {
  // The tag alone decides: the same body with the same weight is used for all eight cases.
  const struct {
    const char* tag;
    bool presses;
  } cases[] = {{"Player", true}, {"Follower", true}, {"Enemy", true}, {"Ball", true},
               {"Sofa", true},   {"Water", false},   {"Thunder", false}, {"Untagged", false}};
  // The threshold of 50 is out of reach for a single body of weight 1, so the switch stays closed
  // and its label can be checked in each case.
  BuiltSwitch s = makeSwitch({0, 0, 0}, 50);
  for (const auto& c : cases) {
    engine::GameObject* o = body(c.tag, {0, 0});
    step(4);
    EXPECT_EQ(s.sw->getOn, c.presses) << c.tag;
    EXPECT_EQ(s.label->gameObject()->activeSelf(), c.presses) << c.tag;
    // The body vanishes while it is standing on the plate, so the release has to work without the
    // body walking off.
    world().destroy(o);
    // Twelve frames are more than the seven a release takes, so the next case starts from a plate
    // at rest.
    step(12);
    EXPECT_FALSE(s.sw->getOn) << c.tag;
  }
}

TEST_F(Switches, AThresholdOfZeroOpensAtTheFirstPress) {
  BuiltSwitch s = makeSwitch({0, 0, 0}, 0, 11);
  // The light weight of 0.2 is enough for a threshold of 0. What opens the switch is being
  // pressed, not reaching a particular load.
  body("Ball", {0, 0}, 0.2f);
  ASSERT_GT(stepUntil([&] { return s.sw->getOn; }), 0);
  EXPECT_TRUE(s.sw->onSwitch);  // in the frame of the press
  EXPECT_TRUE(game().flagID[11]);
  EXPECT_TRUE(game().isStop);
  step(120);
  EXPECT_FALSE(game().isStop);
  EXPECT_EQ(s.doors[0]->currentState(), "Open");
}

TEST_F(Switches, NoFlagNumberOpensWithoutSettingAFlag) {
  // A flag number of 0 means that there is none: flag 0 must stay unset, while the doors and the
  // freeze go on as usual.
  BuiltSwitch s = makeSwitch({0, 0, 0}, 1, 0);
  body("Player", {0, 0});
  ASSERT_GT(stepUntil([&] { return s.sw->onSwitch; }), 0);
  EXPECT_FALSE(game().flagID[0]);
  step(120);
  EXPECT_FALSE(game().isStop);
  EXPECT_EQ(s.doors[1]->currentState(), "Open");
}

// ---- the release delay and the shared weight -------------------------------------------------

TEST_F(Switches, StepsOffShorterThanATenthOfASecondDoNotRelease) {
  // The hold of 0.1 s is six frames. Two or four frames off the plate fall within it, and twenty
  // go well past it.
  const struct {
    int framesOff;
    bool released;
  } cases[] = {{2, false}, {4, false}, {20, true}};
  for (const auto& c : cases) {
    BuiltSwitch s = makeSwitch({0, 0, 0}, 9);
    engine::GameObject* player = body("Player", {0, 0});
    ASSERT_GT(stepUntil([&] { return s.sw->getOn; }), 0);
    step(3);
    const std::size_t clicksBefore = clicks();
    moveTo(player, {300, 0});
    bool releasedMeanwhile = false;
    for (int i = 0; i < c.framesOff; ++i) {
      step();
      // Has to be sampled in each frame, because by the end the player is back on the plate and a
      // release in between could no longer be seen.
      releasedMeanwhile = releasedMeanwhile || !s.sw->getOn;
    }
    moveTo(player, {0, 0});
    step(4);
    EXPECT_EQ(releasedMeanwhile, c.released) << c.framesOff;
    EXPECT_TRUE(s.sw->getOn) << c.framesOff;
    // A new click needs a release first. Stepping back within the hold continues the old press
    // without a sound.
    EXPECT_EQ(clicks() - clicksBefore, c.released ? 1u : 0u) << c.framesOff;
    // Leaving and returning must balance out: the weight is the player's 1 again, not 2 and not 0.
    EXPECT_FLOAT_EQ(game().weightValue, 1) << c.framesOff;
    world().destroy(player);
    // Removes the whole set, so the next case builds its switch at the same place without a second
    // plate beneath the player.
    world().destroy(s.sw->gameObject()->parent());
    step(2);
  }
}

TEST_F(Switches, TheReleaseComesATenthOfASecondAfterTheLastContact) {
  BuiltSwitch s = makeSwitch({0, 0, 0}, 9);
  engine::GameObject* player = body("Player", {0, 0});
  ASSERT_GT(stepUntil([&] { return s.sw->getOn; }), 0);
  step(3);
  moveTo(player, {300, 0});
  // The last contact was in the frame before the move; the hold of 0.1 s runs down over six
  // frames, and the release comes in the frame after that: the seventh from the move.
  EXPECT_EQ(stepUntil([&] { return !s.sw->getOn; }), 7);
  EXPECT_FALSE(s.label->gameObject()->activeSelf());
  EXPECT_EQ(s.plate->sprite.get(), up);
}

TEST_F(Switches, ReleasingResetsTheSharedWeightEvenWhileAnotherSwitchIsPressed) {
  BuiltSwitch a = makeSwitch({0, 0, 0}, 10);
  BuiltSwitch b = makeSwitch({300, 0, 0}, 10, 12);
  engine::GameObject* onA = body("Player", {0, 0}, 1);
  body("Sofa", {300, 0}, 2);
  ASSERT_GT(stepUntil([&] { return a.sw->getOn && b.sw->getOn; }), 0);
  step();
  // Both switches read the one weight in the GameManager, so the 1 on the first and the 2 on the
  // second add up to 3 on both labels.
  EXPECT_FLOAT_EQ(game().weightValue, 3);
  EXPECT_EQ(b.label->text, "3/10");
  moveTo(onA, {0, 300});
  ASSERT_GT(stepUntil([&] { return !a.sw->getOn; }), 0);
  // The release sets the weight to 0 and does not just take the player's 1 away. The sofa's 2 is
  // lost as well, which is why the pressed switch shows "0/10" afterwards.
  EXPECT_FLOAT_EQ(game().weightValue, 0);
  step();
  EXPECT_TRUE(b.sw->getOn);
  EXPECT_EQ(b.label->text, "0/10");
}

// ---- the label --------------------------------------------------------------------------------

TEST_F(Switches, TheLabelShowsTwoDecimalsWithoutTrailingZeros) {
  // Only zeros after the decimal point are cut, so 10 stays "10" while 2.50 becomes "2.5". A
  // negative weight shows as 0, and the rounding error in 0.2f * 3 disappears at two decimals.
  const struct {
    float weight;
    const char* shown;
  } cases[] = {{1.5f, "1.5/100"}, {2, "2/100"},   {2.25f, "2.25/100"}, {2.5f, "2.5/100"},
               {0, "0/100"},      {-1, "0/100"},  {0.2f * 3, "0.6/100"},  // three balls
               {10, "10/100"},    {20.5f, "20.5/100"}};
  BuiltSwitch s = makeSwitch({0, 0, 0}, 100);
  // A body of weight 0 presses the plate without adding to the sum, which leaves SetWeight() in
  // full control of the number shown.
  body("Ball", {0, 0}, 0);
  ASSERT_GT(stepUntil([&] { return s.sw->getOn; }), 0);
  for (const auto& c : cases) {
    game().SetWeight(c.weight);
    step();
    EXPECT_EQ(s.label->text, c.shown) << c.weight;
  }
  EXPECT_FALSE(s.sw->onSwitch);
}

TEST_F(Switches, OnceOpenTheLabelShowsAtLeastTheThreshold) {
  BuiltSwitch s = makeSwitch({0, 0, 0}, 3);
  body("Ball", {0, 0}, 0);
  ASSERT_GT(stepUntil([&] { return s.sw->getOn; }), 0);
  game().SetWeight(3.5f);
  step();
  ASSERT_TRUE(s.sw->onSwitch);
  EXPECT_EQ(s.label->text, "3.5/3");
  // The weight drops below the threshold after the opening. The label then shows the larger of the
  // two, max(1, 3) = 3.
  game().SetWeight(1);
  step();
  EXPECT_EQ(s.label->text, "3/3");
}

// ---- the click --------------------------------------------------------------------------------

TEST_F(Switches, TheClickFadesWithDistanceAndPansToTheSwitchsSide) {
  // The volume is 1 - distance / 512 and the pan is (switch x - player x) / 512. At x = 256 that
  // gives 0.5 and -0.5. From a distance of 512 the volume would be 0, and no voice is started at
  // all.
  const struct {
    Vector3 player;
    bool heard;
    float volume, pan;
  } cases[] = {
      {{0, 0, 0}, true, 1, 0},
      {{256, 0, 0}, true, 0.5f, -0.5f},  // player to the right: the switch sounds on the left
      {{-256, 0, 0}, true, 0.5f, 0.5f},
      {{0, 256, 0}, true, 0.5f, 0},
      {{0, 0, 200}, true, 1 - 200.0f / 512, 0},  // the distance counts depth
      {{511, 0, 0}, true, 1.0f / 512, -511.0f / 512},
      {{512, 0, 0}, false, 0, 0},
      {{0, -900, 0}, false, 0, 0},
  };
  BuiltSwitch s = makeSwitch({0, 0, 0}, 50);
  for (const auto& c : cases) {
    // The click is measured from humanPos and not from the body on the plate, so the ball can stay
    // at the switch while the listener moves.
    game().humanPos = c.player;
    mixer.played.clear();
    engine::GameObject* ball = body("Ball", {0, 0}, 0);
    ASSERT_GT(stepUntil([&] { return s.sw->getOn; }), 0);
    step();
    auto heard = playedOf(click);
    ASSERT_EQ(heard.size(), c.heard ? 1u : 0u) << c.player.x << "," << c.player.y << "," << c.player.z;
    if (c.heard) {
      EXPECT_NEAR(heard[0].settings.volume, c.volume, 1e-4) << c.player.x << "," << c.player.y;
      EXPECT_NEAR(heard[0].settings.pan, c.pan, 1e-4) << c.player.x << "," << c.player.y;
    }
    world().destroy(ball);
    // Waits for the release, since the next ball makes a click only if the plate is up again.
    ASSERT_GT(stepUntil([&] { return !s.sw->getOn; }), 0);
  }
}

// ---- doors opened earlier --------------------------------------------------------------------

class SwitchHouseScene : public Switches {
 protected:
  // House holds one switch with two doors and flag 20. Cellar holds two plates read by one panel,
  // with a gate and flag 21. Child positions are relative to the parent, so with Cellar at x =
  // 400, PlateB at 64 lies at 464.
  SwitchHouseScene() {
    // The doors come after the switch, so they wake after it with their own default state.
    dir.write("Scenes/SwitchHouse.json", R"({"objects": [
      {"name": "House", "children": [
        {"name": "Switch", "tag": "Switch", "components": [
          {"type": "Engine.BoxCollider2D", "fields": {"size": [32, 32], "isTrigger": true}},
          {"type": "Engine.SpriteRenderer", "fields": {"sprite": "Sprites/Switch/Up"}},
          {"type": "Events.SwitchEventController", "fields": {
            "onFrag": 20, "weightBorder": 2, "weightText": "House/Label",
            "doorAnima": ["House/DoorL", "House/DoorR"], "animationName": ["Open", "Slide"],
            "switchRenderer": "House/Switch", "switchSprite": ["Sprites/Switch/Up", "Sprites/Switch/Down"],
            "panelRenderer": "House/Panel", "panelSprite": ["Sprites/Switch/PanelUp", "Sprites/Switch/PanelDown"],
            "openSound": "Sounds/Creak"}}]},
        {"name": "Panel", "position": [40, 0], "components": [
          {"type": "Engine.SpriteRenderer", "fields": {"sprite": "Sprites/Switch/PanelUp"}}]},
        {"name": "Label", "active": false, "components": [{"type": "Engine.Text"}]},
        {"name": "DoorL", "position": [-16, 160], "components": [
          {"type": "Engine.Animator", "fields": {"controller": "Animations/Door"}}]},
        {"name": "DoorR", "position": [16, 160], "components": [
          {"type": "Engine.Animator", "fields": {"controller": "Animations/Door"}}]}]},
      {"name": "Cellar", "position": [400, 0], "children": [
        {"name": "PlateA", "tag": "Switch", "components": [
          {"type": "Engine.BoxCollider2D", "fields": {"size": [32, 32], "isTrigger": true}},
          {"type": "Engine.SpriteRenderer", "fields": {"sprite": "Sprites/Switch/Up"}},
          {"type": "Events.SubSwitchEventController", "fields": {
            "switchRenderer": "Cellar/PlateA", "switchSprite": ["Sprites/Switch/Up", "Sprites/Switch/Down"]}}]},
        {"name": "PlateB", "tag": "Switch", "position": [64, 0], "components": [
          {"type": "Engine.BoxCollider2D", "fields": {"size": [32, 32], "isTrigger": true}},
          {"type": "Engine.SpriteRenderer", "fields": {"sprite": "Sprites/Switch/Up"}},
          {"type": "Events.SubSwitchEventController", "fields": {
            "switchRenderer": "Cellar/PlateB", "switchSprite": ["Sprites/Switch/Up", "Sprites/Switch/Down"]}}]},
        {"name": "Panel", "position": [32, 40], "components": [
          {"type": "Engine.SpriteRenderer", "fields": {"sprite": "Sprites/Switch/PanelUp"}},
          {"type": "Events.SwitchPanelEventController", "fields": {
            "onFrag": 21, "weightBorder": 2, "weightText": "Cellar/Label", "doorAnima": ["Cellar/Gate"],
            "panelRenderer": "Cellar/Panel", "panelSprite": ["Sprites/Switch/PanelUp", "Sprites/Switch/PanelDown"],
            "subSwitch": ["Cellar/PlateA", "Cellar/PlateB"], "openSound": "Sounds/Creak"}}]},
        {"name": "Label", "active": false, "components": [{"type": "Engine.Text"}]},
        {"name": "Gate", "position": [32, 200], "components": [
          {"type": "Engine.Animator", "fields": {"controller": "Animations/Door"}}]}]}]})");
  }
  // A fatal assertion can only be used in a function that returns void, and it leaves this
  // function alone, not the test that called it.
  void load() {
    auto result = world().loadScene("SwitchHouse");
    ASSERT_TRUE(result.ok()) << result.message();
  }
  engine::Animator* door(const char* path) { return world().findObject(path)->getComponent<engine::Animator>(); }
  template <class T>
  T* at(const char* path) {
    return world().findObject(path)->getComponent<T>();
  }
};

TEST_F(SwitchHouseScene, DoorsOpenedEarlierStandOpenWithoutSoundCameraOrFreeze) {
  // The flags have to be set before the scene is loaded, because the switches look at them as they
  // start.
  game().FragSet(20, true);
  game().FragSet(21, true);
  // An unlikely camera position serves as a marker: if it is still there later, no door has
  // claimed the camera.
  game().cameraTargetPos = {7, 7, 7};
  mixer.played.clear();
  log().clear();
  load();
  step(2);
  for (const char* path : {"House/DoorL", "Cellar/Gate"}) {
    EXPECT_EQ(door(path)->currentState(), "Open") << path;
    // A normalized time of 1 or more means that the state has run to its end, so the door is shown
    // open instead of being seen opening.
    EXPECT_GE(door(path)->normalizedTime(), 1) << path;
  }
  // The second door takes the second entry of animationName, which differs from the first to show
  // that the names are matched by index.
  EXPECT_EQ(door("House/DoorR")->currentState(), "Slide");
  EXPECT_GE(door("House/DoorR")->normalizedTime(), 1);
  EXPECT_TRUE(at<SwitchEventController>("House/Switch")->onSwitch);
  EXPECT_TRUE(at<SwitchPanelEventController>("Cellar/Panel")->onSwitch);
  EXPECT_FALSE(game().isStop);
  EXPECT_EQ(game().cameraTargetPos, (Vector3{7, 7, 7}));
  EXPECT_TRUE(mixer.played.empty());
  EXPECT_EQ(errors(), "");

  // Stepping on later clicks and shows the plate, but the label stays hidden.
  body("Player", {0, 0});
  step(4);
  EXPECT_TRUE(at<SwitchEventController>("House/Switch")->getOn);
  EXPECT_FALSE(at<SwitchEventController>("House/Switch")->weightText->gameObject()->activeSelf());
  EXPECT_EQ(at<engine::SpriteRenderer>("House/Switch")->sprite.get(), down);
  EXPECT_FALSE(game().isStop);
  EXPECT_EQ(creaks(), 0u);
}

TEST_F(SwitchHouseScene, WithoutTheFlagTheDoorsStayShutUntilTheWeightIsThere) {
  load();
  step(2);
  EXPECT_EQ(door("House/DoorL")->currentState(), "Closed");
  EXPECT_EQ(door("Cellar/Gate")->currentState(), "Closed");
  EXPECT_FALSE(at<SwitchEventController>("House/Switch")->onSwitch);
  EXPECT_EQ(errors(), "");
}

// ---- a panel over two plates -----------------------------------------------------------------

TEST_F(SwitchHouseScene, APanelIsPressedWhileAnyOfItsPlatesIs) {
  load();
  step();
  auto* panel = at<SwitchPanelEventController>("Cellar/Panel");
  auto* a = at<SubSwitchEventController>("Cellar/PlateA");
  auto* b = at<SubSwitchEventController>("Cellar/PlateB");
  engine::Text* label = panel->weightText.get();  // inactive: found through the panel
  ASSERT_NE(label, nullptr);
  auto* panelSprite = at<engine::SpriteRenderer>("Cellar/Panel");
  // Places the listener at the first plate. The second is 64 away, so both clicks are within the
  // hearing distance of 512.
  game().humanPos = {400, 0, 0};

  engine::GameObject* player = body("Player", {400, 0});
  ASSERT_GT(stepUntil([&] { return panel->getOn; }), 0);
  step();
  EXPECT_TRUE(a->getOn);
  EXPECT_FALSE(b->getOn);
  EXPECT_EQ(a->switchRenderer->sprite.get(), down);
  EXPECT_EQ(b->switchRenderer->sprite.get(), up);
  EXPECT_EQ(panelSprite->sprite.get(), panelDown);
  EXPECT_TRUE(label->gameObject()->activeSelf());
  EXPECT_EQ(label->text, "1/2");
  EXPECT_EQ(clicks(), 1u);

  // Lands on the second plate at 400 + 64. The two plates feed the same weight, so 1 + 1 reaches
  // the panel's threshold of 2.
  engine::GameObject* dog = body("Follower", {464, 0});
  ASSERT_GT(stepUntil([&] { return panel->onSwitch; }), 0);
  EXPECT_EQ(clicks(), 2u);  // each plate clicks
  EXPECT_TRUE(game().flagID[21]);
  EXPECT_TRUE(game().isStop);
  EXPECT_EQ(game().cameraTargetPos, world().findObject("Cellar/Gate")->transform().position());
  step(120);
  EXPECT_FALSE(game().isStop);
  EXPECT_EQ(door("Cellar/Gate")->currentState(), "Open");
  EXPECT_EQ(creaks(), 1u);

  // One plate left: still pressed. None: released, and the shared weight goes back to 0.
  moveTo(player, {400, -300});
  ASSERT_GT(stepUntil([&] { return !a->getOn; }), 0);
  step();
  // The second plate still carries the dog, and one pressed plate is enough to keep the panel
  // down.
  EXPECT_TRUE(panel->getOn);
  EXPECT_EQ(a->switchRenderer->sprite.get(), up);
  moveTo(dog, {464, -300});
  ASSERT_GT(stepUntil([&] { return !panel->getOn; }), 0);
  EXPECT_FALSE(b->getOn);
  EXPECT_EQ(panelSprite->sprite.get(), panelUp);
  EXPECT_FALSE(label->gameObject()->activeSelf());
  // The panel resets the shared weight once its last plate is released.
  EXPECT_FLOAT_EQ(game().weightValue, 0);
}

// ---- parts missing and openings cut short ----------------------------------------------------

TEST_F(Switches, ASwitchWithoutDoorsLabelOrSpritesStillPressesSetsItsFlagAndEndsTheFreeze) {
  engine::GameObject* plate = world().createObject("Bare");
  plate->setActive(false);
  plate->setTag("Switch");
  auto* box = plate->addComponent<engine::BoxCollider2D>();
  box->size = {32, 32};
  box->isTrigger = true;
  auto* sw = plate->addComponent<SwitchEventController>();
  sw->onFrag = 30;
  sw->weightBorder = 1;
  plate->setActive(true);
  // With no door to look at, the camera must stay at this marked position.
  game().cameraTargetPos = {5, 5, 0};
  step(3);
  for (const char* part : {"Bare: Events.SwitchEventController.doorAnima has no door set",
                           "Bare: Events.SwitchEventController.weightText is not set",
                           "Bare: Events.SwitchEventController.switchRenderer is not set",
                           "Bare: Events.SwitchEventController.panelRenderer is not set"})
    EXPECT_EQ(errorsWith(part), 1u) << part;

  body("Player", {0, 0});
  ASSERT_GT(stepUntil([&] { return sw->onSwitch; }), 0);
  EXPECT_TRUE(sw->getOn);
  EXPECT_TRUE(game().flagID[30]);
  EXPECT_TRUE(game().isStop);
  EXPECT_EQ(game().cameraTargetPos, (Vector3{5, 5, 0}));
  step(120);
  EXPECT_FALSE(game().isStop);
  // Still the same four messages after another 120 frames and a complete opening.
  EXPECT_EQ(errorsWith("Bare: "), 4u);  // told once, not every frame
}

TEST_F(Switches, AMissingFirstDoorOrSpriteIsToldAndTheRestStillWorks) {
  BuiltSwitch s = makeSwitch({0, 0, 0}, 1, 31);
  // Set up again with holes: no first door, no pressed plate sprite, a door without a state name.
  s.sw->doorAnima[0] = nullptr;
  // One name for two doors leaves index 1 without an entry, so the message names both the index
  // and the door it belongs to.
  s.sw->animationName = {"Open"};
  s.sw->switchSprite[1] = nullptr;
  s.sw->weightText = nullptr;
  log().clear();
  // The holes were made after the switch had been activated, so the check that reports them has to
  // run in this first frame.
  step();
  EXPECT_EQ(errorsWith("House/Switch: Events.SwitchEventController.doorAnima[0] is not set"), 1u);
  EXPECT_EQ(errorsWith("House/Switch: Events.SwitchEventController.animationName[1] is not set; door 1 (House/DoorR)"),
            1u);
  EXPECT_EQ(errorsWith("House/Switch: Events.SwitchEventController.switchSprite[1] is not set"), 1u);
  const Vector3 camera = game().cameraTargetPos;
  body("Player", {0, 0});
  ASSERT_GT(stepUntil([&] { return s.sw->onSwitch; }), 0);
  EXPECT_EQ(s.plate->sprite.get(), up);  // kept, not blanked
  EXPECT_EQ(s.panel->sprite.get(), panelDown);
  // The camera follows only the first entry of the list. With that one null it stays put, although
  // the second door exists.
  EXPECT_EQ(game().cameraTargetPos, camera);
  step(120);
  EXPECT_FALSE(game().isStop);
  EXPECT_EQ(s.doors[1]->currentState(), "Closed");
}

TEST_F(Switches, APanelWithoutPlatesIsToldAndNeverPresses) {
  engine::GameObject* o = world().createObject("Lonely");
  o->setActive(false);
  auto* panel = o->addComponent<SwitchPanelEventController>();
  // A threshold of 0 and a weight of 5 meet the load condition, so only the lack of a pressed
  // plate keeps the panel from opening.
  panel->weightBorder = 0;
  o->setActive(true);
  game().SetWeight(5);
  step(10);
  EXPECT_EQ(errorsWith("Lonely: Events.SwitchPanelEventController.subSwitch has no plate set"), 1u);
  EXPECT_FALSE(panel->getOn);
  EXPECT_FALSE(panel->onSwitch);
  EXPECT_FALSE(game().isStop);
}

TEST_F(Switches, AnOpeningCutShortEndsTheFreezeAndTheDoorsOpenWhenTheSwitchIsBack) {
  BuiltSwitch s = makeSwitch({0, 0, 0}, 1, 32);
  engine::GameObject* house = s.sw->gameObject()->parent();
  body("Player", {0, 0});
  ASSERT_GT(stepUntil([&] { return s.sw->onSwitch; }), 0);
  // Twenty frames in, the freeze is on but the doors have not moved yet; they would start at frame
  // 60.
  step(20);
  ASSERT_TRUE(game().isStop);
  house->setActive(false);  // a map reload in the middle of the opening
  // No step comes between, so switching the house off has to end the freeze within the same call.
  // Otherwise play would stay stopped with nothing left to resume it.
  EXPECT_FALSE(game().isStop);
  step(150);
  EXPECT_FALSE(game().isStop);
  house->setActive(true);
  // Coming back, the switch treats the doors like ones opened earlier: they stand at the end of
  // "Open" at once, without sound or freeze.
  EXPECT_EQ(s.doors[0]->currentState(), "Open");
  EXPECT_GE(s.doors[0]->normalizedTime(), 1);
  // The player has not left the plate, so this also shows that the renewed contact does not start
  // a second opening.
  step(150);
  EXPECT_FALSE(game().isStop);
  EXPECT_EQ(creaks(), 0u);

  // Removed while opening: the freeze ends too.
  BuiltSwitch t = makeSwitch({600, 0, 0}, 1, 33);
  body("Enemy", {600, 0});
  ASSERT_GT(stepUntil([&] { return t.sw->onSwitch; }), 0);
  ASSERT_TRUE(game().isStop);
  world().destroy(t.sw->gameObject()->parent());
  // The frame gives the world time to carry out the removal before the freeze is checked.
  step();
  EXPECT_FALSE(game().isStop);
}

}  // namespace
