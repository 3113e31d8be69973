// The small objects of the field map on a small field with real bodies and contacts: acorns,
// thunder clouds and balls, lightning, the sofa and the ball on switches, the flag and roof
// triggers, the drifting cloud, the overheat pulse, the mask that follows a sprite and the image
// that fades in — and what each does with a missing setting.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/render/animation/animation_table.hpp"
#include "engine/render/image.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "map/field_effects.hpp"
#include "map/field_objects.hpp"
#include "map/human_controller.hpp"
#include "map/map_manager.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using Game::GameManager;

namespace {

// The fixture's frame length, from which the expected values below are computed. Sixty frames make
// one second, so frames(60) moves a thing at 8 units a second by 8.
constexpr float kDt = testing_support::kFrame;

// A ball as a thunder template has it: a dynamic body tagged "Thunder" with a sprite.
std::string thunderTemplate(bool trigger) {
  // The two templates differ in isTrigger alone, so a test can send the same ball through trigger
  // events or through collision events. Gravity is off, which leaves the ball's own push as the
  // force that moves it.
  return std::string(R"({"objects": [{"name": "Thunder", "tag": "Thunder", "components": [
      {"type": "Engine.Rigidbody2D", "fields": {"gravityScale": 0}},
      {"type": "Engine.CircleCollider2D", "fields": {"isTrigger": )") +
         (trigger ? "true" : "false") + R"(, "radius": 8}},
      {"type": "Engine.SpriteRenderer"},
      {"type": "Map.ThunderController", "fields": {"rigid2D": "Thunder", "image": "Thunder"}}]}]})";
}

// The shared base of these tests: it builds a field without gravity, with its managers and two
// kinds of thunder ball, and offers small builders for the objects. The builders set fields on an
// inactive object where a component reads them on activation, so keep that order when adding one.
class FieldObjects : public testing_support::WorldFixture {
 protected:
  // The template files must be on disk and the asset root set before a test calls loadTemplate on
  // them, so both are done ahead of the world's own set-up.
  FieldObjects() {
    dir.write("Templates/Thunder.json", thunderTemplate(true));
    dir.write("Templates/SolidThunder.json", thunderTemplate(false));
    dir.write("Templates/Acorn.json", R"({"objects": [{"name": "AcornPop", "components": [
        {"type": "Map.getAcornDisplayController"}]}]})");
    world().assets().setRoot(dir.path());
    setUpWorld();
  }
  // The services and managers of the field, in a new world too.
  void setUpWorld() {
    // Input belongs to the fixture, so the same object is registered again in each new world.
    // Gravity belongs to the world and has to be zeroed anew, or bodies in a rebuilt world would
    // fall.
    world().setService<engine::Input>(&input);
    engine::PhysicsWorld2D::of(world()).setGravity({0, 0});
    GameManager::GetInstance();
    InputMng::InputManager::GetInstance();
    Message::MessageWindowManager::GetInstance();
    // The tests start from the state in which nothing is held back; windows() changes it later
    // where a hold is wanted.
    Dialog::DialogManager::GetInstance()->isOpen = false;  // free play
    map = Map::MapManager::GetInstance();
  }
  void freshWorld() {
    // Object and component pointers from before the rebuild must not be used afterwards. The
    // fixture's own map pointer is fetched again by setUpWorld.
    rebuildWorld();
    setUpWorld();
  }

  // An inactive object with a body and a box: the caller adds its parts and activates it.
  GameObject* bodyObject(const char* name, Vector2 at, engine::RigidbodyType2D type, Vector2 size,
                         bool trigger = false, GameObject* parent = nullptr) {
    // The object stays inactive so that the caller's components get their references before they
    // wake, and the position is set early because the sofa and the ball remember where they
    // started. With rotation fixed, an off-centre contact cannot turn a box and spoil the expected
    // positions.
    GameObject* o = world().createObject(name, parent);
    o->setActive(false);
    o->transform().setPosition({at.x, at.y, 0});
    auto* b = o->addComponent<engine::Rigidbody2D>();
    b->bodyType = type;
    b->gravityScale = 0;
    b->fixedRotation = true;
    auto* box = o->addComponent<engine::BoxCollider2D>();
    box->size = size;
    box->isTrigger = trigger;
    return o;
  }
  // A lone collider (no body), active.
  GameObject* area(const char* name, const char* tag, Vector2 at, Vector2 size, bool trigger = true) {
    // Unlike bodyObject this one is active from the start, so a component added to it afterwards
    // wakes before the test has filled in its fields.
    GameObject* o = world().createObject(name);
    o->setTag(tag);
    o->transform().setPosition({at.x, at.y, 0});
    auto* box = o->addComponent<engine::BoxCollider2D>();
    box->size = size;
    box->isTrigger = trigger;
    return o;
  }
  // A kinematic stand-in for the player, moved by its velocity.
  engine::Rigidbody2D* pusher(Vector2 at, const char* tag = "Player") {
    // The tag doubles as the object's name. A kinematic body keeps its velocity on contact, so it
    // pushes a heavy sofa at a steady speed and the distance covered can be calculated.
    GameObject* o = bodyObject(tag, at, engine::RigidbodyType2D::Kinematic, {16, 16});
    o->setTag(tag);
    o->setActive(true);
    return o->getComponent<engine::Rigidbody2D>();
  }
  // The real player, for what goes through it (the acorn pop-up, its own weight on a switch).
  Map::HumanController* hero(Vector2 at) {
    // The body reference and the pop-up template are set before activation, and the map manager is
    // told last who the player is, as it would otherwise have none in this small world.
    GameObject* o = bodyObject("Player", at, engine::RigidbodyType2D::Dynamic, {16, 16});
    o->setTag("Player");
    auto* h = o->addComponent<Map::HumanController>();
    h->rigid2D = o->getComponent<engine::Rigidbody2D>();
    h->acornObj = world().loadTemplate("Templates/Acorn");
    o->setActive(true);
    map->player = h;
    return h;
  }

  void frame(Vector2 stick = {}) {
    // The stick has to be set between beginFrame and endEvents and before the step, so that the
    // world sees this frame's value. Called without an argument, it lets the stick go back to the
    // centre.
    input.beginFrame();
    input.setVirtualAxis("Move", stick);
    input.endEvents();
    step();
  }
  void frames(int n, Vector2 stick = {}) {
    // The stick is set again in each frame, so it counts as held for the whole stretch.
    for (int i = 0; i < n; ++i) frame(stick);
  }
  void windows(bool message, bool dialog) {
    // Both flags are written on each call, so windows(false, false) returns to free play whichever
    // window was open.
    Message::MessageWindowManager::GetInstance()->isOpen = message;
    Dialog::DialogManager::GetInstance()->isOpen = dialog;
  }
  std::size_t errors(std::string_view part) {
    // Counts the error entries that contain the text. An empty text is found in any string, so
    // errors("") gives the number of all errors since the log was last cleared.
    std::size_t n = 0;
    for (const auto& e : log().entries())
      n += e.level == engine::LogLevel::Error && e.text.find(part) != std::string::npos;
    return n;
  }
  std::vector<Map::ThunderController*> balls() {
    // The list is a snapshot. Balls remove themselves when their fade ends, so ask again after a
    // frame and don't keep the pointers.
    return world().findObjectsOfType<Map::ThunderController>();
  }
  GameManager& game() { return *GameManager::GetInstance(); }

  // Holds the templates and the other asset and scene files that tests write; the asset root
  // points here.
  testing_support::TempDir dir;
  // Handed to the world by address and used again after freshWorld().
  engine::Input input;
  // Valid for the current world only; setUpWorld refreshes it.
  Map::MapManager* map = nullptr;
};

// ---- acorns ----------------------------------------------------------------------------------

class Acorns : public FieldObjects {
 protected:
  Acorns() {
    // The sound manager with a "Get" sound, so that the effect it plays can be read back.
    GameObject* root = world().createObject("AudioManager");
    // The manager sleeps until its source and its clip are set, so that it doesn't wake up half
    // wired.
    root->setActive(false);
    GameObject* se = world().createObject("Se", root);
    se->setActive(false);
    seSource = se->addComponent<engine::AudioSource>();
    // Without this the source could start by itself, and the test could not tell a sound played by
    // the acorn from one played on waking.
    seSource->playOnAwake = false;
    audio = root->addComponent<Audio::AudioManager>();
    audio->seSource = seSource;
    // 22050 samples at 22050 per second on one channel are one second of silence, long enough for
    // the sound still to be playing when the test looks at the stop timer.
    getClip = engine::AudioClip::fromSamples(std::vector<std::int16_t>(22050), 22050, 1);
    audio->getSe = getClip.get();
    root->setActive(true);
  }
  Map::acornController* acorn(int id, Vector2 at, GameObject* parent = nullptr) {
    // The number is set before activation because that is the moment an acorn looks up whether it
    // was already taken. Activated first, it would ask about the wrong number.
    GameObject* o = world().createObject("Acorn" + std::to_string(id), parent);
    o->setActive(false);
    o->transform().setPosition({at.x, at.y, 0});
    auto* c = o->addComponent<engine::CircleCollider2D>();
    c->isTrigger = true;
    c->radius = 8;
    auto* a = o->addComponent<Map::acornController>();
    a->acornIDNum = id;
    o->setActive(true);
    return a;
  }
  std::size_t popUps(Map::HumanController* h) {
    // The pop-up is made as a child of the player, so it is looked for there. Each comparison adds
    // 0 or 1 to the count.
    std::size_t n = 0;
    for (std::size_t i = 0; i < h->gameObject()->childCount(); ++i)
      n += h->gameObject()->child(i)->getComponent<Map::getAcornDisplayController>() != nullptr;
    return n;
  }

  // The test owns the clip; the audio manager gets just a pointer to it, which is also what the
  // test compares with the source's clip.
  std::unique_ptr<engine::AudioClip> getClip;
  engine::AudioSource* seSource = nullptr;
  Audio::AudioManager* audio = nullptr;
};

// The player starts 100 units away, well clear of the acorn's radius of 8, so the first two frames
// prove that nothing is taken without contact. In the game's tables acornID remembers which acorns
// are gone and itemID[5] counts them.
TEST_F(Acorns, TakingOneMarksItCountsItPlaysGetAndShowsThePopUp) {
  Map::HumanController* h = hero({-100, 0});
  Map::acornController* a = acorn(7, {0, 0});
  frames(2);
  ASSERT_TRUE(a->gameObject()->activeSelf());
  EXPECT_EQ(game().itemID[5], 0);

  // The player is set down on the acorn instead of walking there. Two frames leave time for the
  // physics step to report the overlap and for the acorn to act on it.
  h->transform().setPosition({0, 0, 0});  // onto the acorn
  frames(2);
  EXPECT_TRUE(game().acornID[7]);
  EXPECT_EQ(game().itemID[5], 1);
  EXPECT_EQ(seSource->clip.get(), getClip.get());
  EXPECT_GT(audio->prioritySEStopTimer, 0);  // "Get" holds other sounds back while it plays
  EXPECT_EQ(popUps(h), 1u);
  EXPECT_FALSE(a->gameObject()->activeSelf());

  // Walking away and back: it is gone, nothing more is counted.
  h->transform().setPosition({-100, 0, 0});
  frames(2);
  h->transform().setPosition({0, 0, 0});
  frames(2);
  EXPECT_EQ(game().itemID[5], 1);
  frames(70);
  EXPECT_EQ(popUps(h), 0u);  // the pop-up removes itself after a second
}

// Three ways by which a taken acorn could come back are tried in turn: the map reload, switching
// its object on by hand, and a new object with the same number. The counter must stay at 1 through
// all of them.
TEST_F(Acorns, OneAlreadyCollectedNeverShowsAgainAlsoAfterAReload) {
  Map::HumanController* h = hero({-100, 0});
  GameObject* section = world().createObject("Map");
  // MapReload works on the sections listed in the map manager, so the acorn's parent has to be
  // entered there for the reload to reach it.
  map->map[0] = section;
  Map::acornController* a = acorn(3, {0, 0}, section);
  h->transform().setPosition({0, 0, 0});
  frames(2);
  ASSERT_TRUE(game().acornID[3]);
  ASSERT_EQ(game().itemID[5], 1);

  // The map is reloaded, the acorn's object is switched on again, and the scene is built anew
  // (a fresh acorn with the same number, the player standing right on it).
  map->MapReload();
  frames(2);
  EXPECT_FALSE(a->gameObject()->activeInHierarchy());
  // No frame runs between switching on and the check: the acorn must turn itself off during
  // activation. If it waited for its first frame, the player standing on it could take it a second
  // time.
  a->gameObject()->setActive(true);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  Map::acornController* again = acorn(3, {0, 0});
  EXPECT_FALSE(again->gameObject()->activeSelf());
  // Gives physics the chance to report the player on the new acorn; the count shows that the
  // hidden one no longer reacts.
  frames(3);
  EXPECT_EQ(game().itemID[5], 1);

  // Another acorn is not affected.
  Map::acornController* other = acorn(4, {200, 0});
  EXPECT_TRUE(other->gameObject()->activeSelf());
}

// A follower on the same spot must leave the acorn alone. For the number outside the table the
// acorn is taken as usual, and the error has to appear exactly once although the number matters
// both on waking and on being taken.
TEST_F(Acorns, OnlyThePlayerTakesThemAndANumberOutsideTheTableIsAnError) {
  Map::acornController* a = acorn(9, {0, 0});
  pusher({0, 0}, "Follower");
  frames(3);
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_FALSE(game().acornID[9]);

  // Drops earlier messages so that the count below covers the bad acorn alone.
  log().clear();
  Map::acornController* bad = acorn(124, {300, 0});
  hero({300, 0});
  frames(3);
  EXPECT_EQ(errors("Acorn124: Map.acornController.acornIDNum 124 is outside the acorn table"), 1u);
  EXPECT_FALSE(bad->gameObject()->activeSelf());  // taken like any other, only not remembered
}

// ---- thunder clouds --------------------------------------------------------------------------

class ThunderClouds : public FieldObjects {
 protected:
  Map::ThunderCloudController* cloud(Vector3 at, float interval = 5) {
    // The parent is moved off the origin so that world and local positions differ. For a cloud at
    // (100, 50, 3) the local place under the sky is (90, 30, 3); a ball that mixed up the two
    // would show in the position check.
    GameObject* sky = world().createObject("Sky");
    sky->transform().setPosition({10, 20, 0});
    GameObject* o = world().createObject("Cloud", sky);
    o->setActive(false);
    o->transform().setPosition(at);
    auto* c = o->addComponent<Map::ThunderCloudController>();
    c->thunderObj = world().loadTemplate("Templates/Thunder");
    // The field is set as the longest pause. On activation the cloud keeps that value in
    // intervalTimerTemp and starts intervalTimer at 0 as its countdown, so the value has to be
    // there before the object wakes.
    c->intervalTimer = interval;
    o->setActive(true);
    return c;
  }
};

// The countdown starts at zero, so one frame with the player in reach is enough: (100, 50) is
// about 112 units from the player. After the throw the countdown holds a random pause between 0
// and the longest one, which is why only its range is checked.
TEST_F(ThunderClouds, TheFirstBallComesAsSoonAsThePlayerIsNearAtTheCloudUnderItsParent) {
  game().humanPos = {0, 0, 200};
  Map::ThunderCloudController* c = cloud({100, 50, 3});
  EXPECT_FLOAT_EQ(c->intervalTimerTemp, 5);
  EXPECT_FLOAT_EQ(c->intervalTimer, 0);
  frame();
  auto made = balls();
  ASSERT_EQ(made.size(), 1u);
  GameObject* ball = made[0]->gameObject();
  EXPECT_TRUE(ball->activeSelf());
  EXPECT_EQ(ball->parent(), c->gameObject()->parent());
  EXPECT_EQ(ball->transform().position(), (Vector3{100, 50, 3}));
  EXPECT_GE(c->intervalTimer, 0);
  EXPECT_LE(c->intervalTimer, 5);
}

// The reach is 512 units with the edge included. The point (300, 400) is 500 away in the plane and
// still counts at a depth of -900, which a distance in three dimensions would rule out.
TEST_F(ThunderClouds, ThrowOnlyWithinReachOfThePlayerInThePlane) {
  const struct {
    Vector3 player;
    bool throws;
  } cases[] = {
      {{511, 0, 200}, true},
      {{0, 512, 200}, true},       // on the edge
      {{0, 512.5f, 200}, false},
      {{-600, 0, 200}, false},
      {{300, 400, -900}, true},   // depth only orders the drawing
  };
  for (const auto& c : cases) {
    game().humanPos = c.player;
    Map::ThunderCloudController* cl = cloud({0, 0, 0});
    frame();
    EXPECT_EQ(balls().size(), c.throws ? 1u : 0u) << c.player.x << "," << c.player.y;
    // Destroying the sky takes the cloud with it. The balls are removed too, and a frame passes,
    // so that the next case counts from zero.
    world().destroy(cl->gameObject()->parent());
    for (auto* b : balls()) world().destroy(b->gameObject());
    frame();
  }
}

// The timer must stand still and not merely fail to throw. Had it run on, the cloud would throw
// the moment the player returned or the window closed.
TEST_F(ThunderClouds, FarAwayOrUnderAnOpenWindowNothingIsThrownAndTheTimerStandsStill) {
  game().humanPos = {0, 0, 0};
  Map::ThunderCloudController* c = cloud({0, 0, 0});
  frame();
  ASSERT_EQ(balls().size(), 1u);
  frames(2);
  const float waiting = c->intervalTimer;
  // A guard on the random pause: with one close to zero, the comparison below could hardly tell a
  // standing timer from one that had run out.
  ASSERT_GT(waiting, 0.1f);  // the seed's first pause

  // One reason to hold at a time: the player 600 units away, the message window, the dialog.
  const struct {
    Vector3 player;
    bool message, dialog;
  } holds[] = {{{0, 600, 0}, false, false}, {{0, 0, 0}, true, false}, {{0, 0, 0}, false, true}};
  for (const auto& h : holds) {
    game().humanPos = h.player;
    windows(h.message, h.dialog);
    // 400 frames are about 6.7 seconds against a longest pause of 5.
    frames(400);  // longer than the longest pause
    EXPECT_FLOAT_EQ(c->intervalTimer, waiting) << h.player.y << h.message << h.dialog;
  }
  windows(false, false);
  game().humanPos = {0, 0, 0};
  // 660 frames are eleven seconds, more than two pauses of the greatest length, so at least one
  // new ball is certain to have been thrown by then.
  frames(660);  // the balls of before have faded away; new ones come
  EXPECT_LT(c->intervalTimer, 5);
  EXPECT_GE(balls().size(), 1u);
}

// The lambda makes a cloud with a longest pause of 2 seconds and notes the frame number whenever
// the number of balls grows. It is run in two worlds, and the same seed must give the same list of
// frames.
TEST_F(ThunderClouds, PausesAreRandomUpToTheLongestAndTheSameForASeed) {
  auto throwTimes = [&] {
    game().humanPos = {0, 0, 0};
    cloud({0, 0, 0}, 2);
    std::vector<std::uint64_t> at;
    std::size_t seen = 0;
    // A ball lives one second and then fades for ten, eleven in all. Within 600 frames the count
    // can therefore only grow, and a rise always means a throw.
    for (int i = 0; i < 600; ++i) {  // ten seconds: every ball is still there
      frame();
      if (balls().size() > seen) at.push_back(world().time().frameCount);
      seen = balls().size();
    }
    return at;
  };
  std::vector<std::uint64_t> first = throwTimes();
  // With a throw at the start and pauses of about 2 seconds at most, the fifth comes after some 8
  // seconds at the latest, inside the ten that were watched.
  ASSERT_GE(first.size(), 5u);
  std::vector<std::uint64_t> gaps;
  for (std::size_t i = 1; i < first.size(); ++i) gaps.push_back(first[i] - first[i - 1]);
  // 2 seconds are 120 frames; the two extra allow for the frame in which the timer runs out and
  // the one in which the ball is counted.
  for (auto g : gaps) EXPECT_LE(g, 2 * 60 + 2u);
  // If the shortest and the longest gap were equal, the pause would be fixed and not random.
  EXPECT_NE(*std::min_element(gaps.begin(), gaps.end()), *std::max_element(gaps.begin(), gaps.end()));

  // The new world starts its random sequence and its frame count over, so the two lists can be
  // compared directly, frame number by frame number.
  freshWorld();
  std::vector<std::uint64_t> second = throwTimes();
  EXPECT_EQ(first, second);
}

// ---- thunder balls ---------------------------------------------------------------------------

class ThunderBalls : public FieldObjects {
 protected:
  Map::ThunderController* ball(Vector2 at, const char* templ = "Templates/Thunder") {
    // The instance is made inactive so that it is already in its place when it wakes, and does not
    // start from wherever the template put it.
    GameObject* o = world().instantiateInactive(*world().loadTemplate(templ));
    o->transform().setPosition({at.x, at.y, 0});
    o->setActive(true);
    return o->getComponent<Map::ThunderController>();
  }
  static Vector2 velocity(Map::ThunderController* b) { return b->rigid2D->velocity(); }
};

// A force acting for one step changes the speed by force times time over mass: 1000 / 60 is about
// 16.7 units a second. The balls stand 100 apart with a radius of 8, so none disturbs another.
TEST_F(ThunderBalls, ComeOffInAWholeDegreeDirectionPushedByAForceOf1000) {
  std::vector<float> angles;
  for (int i = 0; i < 4; ++i) {
    Map::ThunderController* b = ball({i * 100.0f, 0});
    frame();
    Vector2 v = velocity(b);
    EXPECT_NEAR(v.length(), 1000 * kDt, 1e-2);  // a force over one step, mass 1
    float degrees = std::atan2(v.y, v.x) * engine::kRadToDeg;
    // atan2 gives angles from -180 to 180; the lower half is moved up so that they run from 0 to
    // 360.
    if (degrees < 0) degrees += 360;
    EXPECT_NEAR(degrees, std::round(degrees), 1e-2) << degrees;
    angles.push_back(degrees);
  }
  EXPECT_NE(angles[0], angles[1]);

  // Shoot itself: the angle is in degrees, counter-clockwise from the right.
  Map::ThunderController* b = ball({0, 300});
  // The ball's own first push has to be over before Shoot is measured. The difference between the
  // two velocities then belongs to Shoot alone: 600 / 60 = 10 upwards and nothing sideways.
  frame();
  const Vector2 before = velocity(b);
  b->Shoot(90, 600);
  frame();
  EXPECT_NEAR(velocity(b).x - before.x, 0, 1e-3);
  EXPECT_NEAR(velocity(b).y - before.y, 600 * kDt, 1e-3);
}

// Run once for the message window and once for the dialog, since either has to hold the ball.
TEST_F(ThunderBalls, HeldByAnOpenWindowTheyResumeTheVelocityOfWhenItOpened) {
  for (bool message : {true, false}) {
    Map::ThunderController* b = ball({0, 0});
    frames(10);
    const Vector2 moving = velocity(b);
    // Makes sure that there is a real velocity to resume; with a ball at rest the later
    // comparisons would pass without proving anything.
    ASSERT_GT(moving.length(), 1);
    windows(message, !message);
    frame();
    EXPECT_TRUE(b->isStop);
    EXPECT_EQ(b->tempVelocity, moving);
    const Vector3 heldAt = b->transform().position();
    // The lifetime goes on counting during the hold, so the ball reaches its fade while standing
    // still. Being in the fade must not stop it from getting its velocity back.
    frames(240);  // four seconds: the fade-out has begun meanwhile
    EXPECT_EQ(velocity(b), Vector2{});
    EXPECT_EQ(b->transform().position(), heldAt);
    EXPECT_TRUE(b->isFadeOut);
    windows(false, false);
    // The frame after closing only restores the velocity. The ball moves in the next one, so two
    // frames after closing it is exactly one step from where it was held.
    frame();
    EXPECT_FALSE(b->isStop);
    EXPECT_EQ(velocity(b), moving);
    frame();
    EXPECT_NEAR(b->transform().position().x, heldAt.x + moving.x * kDt, 1e-3);
    world().destroy(b->gameObject());
    frame();
  }
}

// Follows one ball through its whole life. Each frame of the fade takes kDt / 10 from the alpha
// and kDt / 50 from the width and height, so after ten seconds the alpha is 0 and the scale 0.8.
TEST_F(ThunderBalls, FadeForTenSecondsAfterTheirSecondStillMovingThenGo) {
  Map::ThunderController* b = ball({0, 0});
  // The reference turns false when the object is destroyed. The plain pointers b and sprite would
  // dangle then, so the end of the test asks the reference alone.
  engine::Ref<GameObject> object = b->gameObject();
  auto* sprite = b->image.get();
  frames(58);
  EXPECT_FALSE(b->isFadeOut);
  // Adding up sixty small steps in floating point may reach one second a frame early or late, so
  // the exact frame is searched for within a small limit. A ball that never fades ends the loop
  // and fails the assertion.
  int n = 0;
  while (!b->isFadeOut && n++ < 4) frame();
  ASSERT_TRUE(b->isFadeOut);  // the second is up
  EXPECT_EQ(sprite->color.a, 1);  // the fade starts the frame after
  EXPECT_EQ(b->transform().localScale().x, 1);
  frame();
  EXPECT_NEAR(sprite->color.a, 1 - kDt / 10, 1e-6);
  EXPECT_NEAR(b->transform().localScale().x, 1 - kDt / 50, 1e-6);
  // With the frame before, 300 frames of fading are five seconds: half the alpha is gone, and a
  // tenth of the scale.
  frames(299);  // about half the fade
  EXPECT_NEAR(sprite->color.a, 0.5f, 0.02f);
  EXPECT_NEAR(b->transform().localScale().x, 0.9f, 0.004f);
  EXPECT_NEAR(b->transform().localScale().y, 0.9f, 0.004f);
  EXPECT_FLOAT_EQ(b->transform().localScale().z, 1);
  const Vector3 at = b->transform().position();
  frame();
  EXPECT_NE(b->transform().position(), at);  // still drifting
  // Up to here 1 + 299 + 1 + 290 = 591 of the 600 frames of the fade have passed, so the ball
  // still exists. The next 14 bring it to 605, past the end.
  frames(290);
  EXPECT_TRUE(object);
  frames(14);
  EXPECT_FALSE(object);
}

// Both kinds of ball are tried against the tags that stop it, as a trigger and a solid collider
// reach the controller by different events. The last two cases check that other tags leave it
// flying, once for each kind.
TEST_F(ThunderBalls, TouchingThePlayerOrTheGoalStopsThemAndStartsTheFadeAtOnce) {
  const struct {
    const char* tag;
    bool solid;  // the ball's collider: a collision instead of a trigger
    bool fades;
  } cases[] = {{"Player", false, true},      {"Player", true, true},
               {"MiniGameGoal", false, true}, {"MiniGameGoal", true, true},
               {"Follower", false, false},    {"Enemy", true, false}};
  for (const auto& c : cases) {
    Map::ThunderController* b = ball({0, 0}, c.solid ? "Templates/SolidThunder" : "Templates/Thunder");
    // The box is 20 wide around x = 12 and so reaches from 2 to 22, while the ball covers -8 to 8.
    // They overlap from the start, whatever direction the ball picks.
    GameObject* other = area("Other", c.tag, {12, 0}, {20, 40}, false);
    frames(4);
    EXPECT_EQ(b->isFadeOut, c.fades) << c.tag << c.solid;
    if (c.fades) {
      // Nearly the whole second is still left, so it was the touch and not the clock that started
      // the fade.
      EXPECT_GT(b->lifeTime, 0.9f);
      EXPECT_LT(b->image->color.a, 1);
      // Four frames of fading take at most 4 / 600 off the alpha, which leaves about 0.993.
      EXPECT_GT(b->image->color.a, 0.99f);  // the fade has only just begun
    }
    world().destroy(b->gameObject());
    world().destroy(other);
    frame();
  }
}

TEST_F(ThunderBalls, AFadingBallTouchedAgainGoesOnFading) {
  Map::ThunderController* b = ball({0, 0});
  // One and a half seconds, so the ball is about half a second into its fade when the player is
  // put around it.
  frames(90);
  ASSERT_TRUE(b->isFadeOut);
  const float alpha = b->image->color.a;
  GameObject* player =
      area("Player", "Player", b->transform().position().xy(), {40, 40}, false);
  frames(2);
  EXPECT_LT(b->image->color.a, alpha);  // not started over
  EXPECT_NE(velocity(b), Vector2{});    // the touch stops only a ball that is not yet fading
  world().destroy(player);
}

// Half a second is 30 frames: the object must still be there after 29 and gone after 31, which
// leaves a frame of room on either side for rounding.
TEST_F(ThunderBalls, LightningGoesHalfASecondAfterItCame) {
  GameObject* flash = world().createObject("Lightning");
  flash->addComponent<Map::LightningController>();
  engine::Ref<GameObject> ref = flash;
  frames(29);
  EXPECT_TRUE(ref);
  frames(2);
  EXPECT_FALSE(ref);
}

// ---- the sofa and the ball -------------------------------------------------------------------

class Pushables : public FieldObjects {
 protected:
  Map::InsanitySofaController* sofa(Vector2 at, bool withBody = true) {
    // The drag makes the sofa lose its speed quickly, so its velocity reflects the push it is
    // getting and not an earlier one.
    GameObject* o = bodyObject("Sofa", at, engine::RigidbodyType2D::Dynamic, {32, 32});
    auto* body = o->getComponent<engine::Rigidbody2D>();
    body->mass = 5;
    body->linearDrag = 5;  // heavy: it stops when no longer pushed
    auto* s = o->addComponent<Map::InsanitySofaController>();
    if (withBody) s->thisRigid = body;
    o->setActive(true);
    return s;
  }
  Map::ballController* ballObject(Vector2 at, GameObject* parent = nullptr) {
    // The parent lets a test put the ball into a map section, so that a reload reaches it. The
    // animator has no animation; the tests only read the speed that the controller gives it.
    GameObject* o = bodyObject("Ball", at, engine::RigidbodyType2D::Dynamic, {12, 12}, false, parent);
    auto* b = o->addComponent<Map::ballController>();
    b->thisRigid = o->getComponent<engine::Rigidbody2D>();
    b->ballAnima = o->addComponent<engine::Animator>();
    o->setActive(true);
    return b;
  }
};

// Each case changes one condition against the first, so a missing pulse can be put down to that
// condition. The sofa starts at 24.5 because half its width plus half the player's is 16 + 8 = 24,
// a gap of half a unit before they touch.
TEST_F(Pushables, TheSofaPulsesAtMostEveryEighthSecondOnlyWhilePushedFastWithTheStickOut) {
  const struct {
    const char* what;
    float push;  // units per second the player moves into it
    Vector2 stick;
    bool message, dialog;
    float vibrating;  // the device's time left
    bool pulses;
  } cases[] = {
      {"pushed fast", 100, {1, 0}, false, false, 0, true},
      {"stick a little beyond the half", 100, {0.51f, 0}, false, false, 0, true},
      {"stick at the half", 100, {0.5f, 0}, false, false, 0, false},
      {"moving too slowly", 6, {1, 0}, false, false, 0, false},
      {"message open", 100, {1, 0}, true, false, 0, false},
      {"dialog open", 100, {1, 0}, false, true, 0, false},
      {"already vibrating", 100, {1, 0}, false, false, 100, false},
  };
  for (const auto& c : cases) {
    // Both device values live in the game manager and would carry over from the case before. The
    // 100 seconds of the last case are far more than the 90 frames watched.
    game().vibrationTime = c.vibrating;
    game().vibrationStart = false;
    windows(c.message, c.dialog);
    Map::InsanitySofaController* s = sofa({24.5f, 0});
    engine::Rigidbody2D* player = pusher({0, 0});
    player->setVelocity({c.push, 0});
    std::vector<int> pulses;
    int rumbles = 0;  // the device's pulses (GameManager.Vibrate)
    // Both timers run down between pulses, so a value higher than in the last frame marks a new
    // pulse.
    float last = s->vibeTime, lastRumble = game().vibrationTime;
    for (int i = 0; i < 90; ++i) {
      frame(c.stick);
      if (s->vibeTime > last) pulses.push_back(i);
      rumbles += game().vibrationTime > lastRumble;
      last = s->vibeTime;
      lastRumble = game().vibrationTime;
    }
    // Each pulse of the sofa has to set off one pulse of the device, no more and no fewer.
    EXPECT_EQ(rumbles, static_cast<int>(pulses.size())) << c.what;
    if (c.pulses) {
      // In 1.5 seconds up to twelve pulses would fit at an eighth of a second each; eight leave
      // room for the approach and for rounding up to whole frames. Seven frames are 0.117 seconds
      // and too short a gap, eight are 0.133.
      EXPECT_GE(pulses.size(), 8u) << c.what;
      for (std::size_t i = 1; i < pulses.size(); ++i)
        EXPECT_GE((pulses[i] - pulses[i - 1]) * kDt, 0.125f) << c.what;
    } else {
      EXPECT_TRUE(pulses.empty()) << c.what;
    }
    // Proves that the contact took place, also where no pulse was expected. At a speed of 6 the
    // player covers 9 units in 90 frames, so even the slow case moves the sofa well beyond the 3
    // asked for.
    EXPECT_GT(s->transform().position().x, 24.5f + c.push * 0.5f) << c.what << ": was it pushed?";
    world().destroy(s->gameObject());
    world().destroy(player->gameObject());
    frame();
  }
}

// The distance counts from where the sofa stands now, not from its home. In the 1024 case the
// player is at (300, 1064), about 1105 from the home position, and the sofa still stays. The depth
// of 200 doesn't count either, as it would lift 1024 to about 1043.
TEST_F(Pushables, ASofaFarFromThePlayerGoesHomeWhenShownAgain) {
  const struct {
    float playerDistance;
    bool home;
  } cases[] = {{0, false}, {1024, false}, {1025, true}, {5000, true}};
  for (const auto& c : cases) {
    Map::InsanitySofaController* s = sofa({0, 0});
    // Lets the sofa record its starting place before it is moved; otherwise the pushed position
    // could become its home.
    frame();
    s->transform().setPosition({300, 40, 0});  // pushed away
    frame();
    game().humanPos = {300, 40 + c.playerDistance, 200};
    s->gameObject()->setActive(false);
    s->gameObject()->setActive(true);
    frame();
    EXPECT_EQ(s->originPos, Vector3{});
    const Vector2 expected = c.home ? Vector2{} : Vector2{300, 40};
    EXPECT_NEAR(s->transform().position().x, expected.x, 1e-3) << c.playerDistance;
    EXPECT_NEAR(s->transform().position().y, expected.y, 1e-3) << c.playerDistance;
    world().destroy(s->gameObject());
    frame();
  }
}

// Each object adds its weight to one shared sum while it is on the switch: 0.2 for a ball, 1 for
// the player and 1 for the sofa. The sum is compared with a tolerance because repeated adding and
// subtracting of floats leaves small remainders.
TEST_F(Pushables, SofaBallsAndThePlayerPutTheirWeightOnASwitch) {
  GameObject* pad = area("Switch", "Switch", {0, 0}, {200, 200});
  Map::ballController* a = ballObject({-40, 0});
  Map::ballController* b = ballObject({40, 0});
  frames(3);
  EXPECT_NEAR(game().weightValue, 0.4f, 1e-5);  // two balls
  Map::HumanController* h = hero({0, 60});
  frames(3);
  EXPECT_NEAR(game().weightValue, 1.4f, 1e-5);  // the player alone adds 1
  Map::InsanitySofaController* s = sofa({0, -60});
  frames(3);
  EXPECT_NEAR(game().weightValue, 2.4f, 1e-5);

  a->transform().setPosition({500, 0, 0});  // rolled off
  frames(3);
  EXPECT_NEAR(game().weightValue, 2.2f, 1e-5);
  // Objects that vanish while on the switch must take their weight back as well; otherwise 2 would
  // remain in the sum for good. The same goes for the switch itself, destroyed under the last
  // ball.
  world().destroy(s->gameObject());
  world().destroy(h->gameObject());
  frames(3);
  EXPECT_NEAR(game().weightValue, 0.2f, 1e-5);
  world().destroy(pad);
  frames(2);
  EXPECT_NEAR(game().weightValue, 0, 1e-5);
  (void)b;
}

// The animation speed follows the length of the velocity, not one axis: (30, 40) has length 50 and
// gives 0.5, and (0, -30) gives 0.3 and not a negative speed.
TEST_F(Pushables, TheBallRollsAtAHundredthOfItsSpeedAndIsBackInPlaceWhenTheMapIsShownAgain) {
  GameObject* section = world().createObject("Map");
  map->map[0] = section;
  Map::ballController* b = ballObject({50, 60}, section);
  frame();
  EXPECT_EQ(b->originPos, (Vector3{50, 60, 0}));
  const Vector2 speeds[] = {{150, 0}, {0, -30}, {30, 40}, {0, 0}};
  for (Vector2 v : speeds) {
    b->thisRigid->setVelocity(v);
    frame();
    EXPECT_NEAR(b->ballAnima->speed, 0.01f * v.length(), 1e-4) << v.x << "," << v.y;
  }
  // At 200 units a second, 30 frames carry the ball about 100 units, from x = 50 to about 150, so
  // the way back is plain to see.
  b->thisRigid->setVelocity({200, 0});
  frames(30);
  ASSERT_GT(b->transform().position().x, 100);
  map->MapReload();
  // Checked without a frame in between: the ball is put back during the reload itself.
  EXPECT_EQ(b->transform().position(), (Vector3{50, 60, 0}));
  // A ball that had kept its velocity of 200 would be more than 6 units away after these two
  // frames.
  frames(2);
  EXPECT_NEAR(b->transform().position().x, 50, 1e-3);  // at rest, too
}

// ---- triggers --------------------------------------------------------------------------------

TEST_F(FieldObjects, AFlagTriggerSetsItsFlagOnceForThePlayer) {
  // A trigger with ID 0 stands for no flag: the player's touch neither sets anything nor switches
  // the trigger off.
  const struct {
    int id;
    const char* who;
    bool sets;
  } cases[] = {{12, "Player", true}, {13, "Follower", false}, {0, "Player", false}};
  for (const auto& c : cases) {
    GameObject* t = area("FlagTrigger", "Untagged", {0, 0}, {40, 40});
    t->addComponent<Map::TouchObjectController>()->ID = c.id;
    engine::Rigidbody2D* p = pusher({200, 0}, c.who);
    frames(2);
    p->setPosition({0, 0});
    frames(3);
    EXPECT_EQ(game().flagID[static_cast<std::size_t>(c.id)], c.sets) << c.id << c.who;
    // The trigger switches itself off once it has set its flag, which is what keeps it from
    // setting it again.
    EXPECT_EQ(t->activeSelf(), !c.sets) << c.id << c.who;
    if (c.sets) {
      // Out and in again: nothing is set a second time.
      log().clear();
      // The flag is already true, so its value could not reveal a second setting; the log line
      // would. The searched text names flag 12 because that is the one case that gets here.
      p->setPosition({200, 0});
      frames(2);
      p->setPosition({0, 0});
      frames(2);
      EXPECT_FALSE(log().contains("flag12 is true"));
    }
    // The flags outlive the trigger, so this one is cleared before the next case.
    game().flagID[static_cast<std::size_t>(c.id)] = false;
    world().destroy(t);
    world().destroy(p->gameObject());
    frame();
  }
}

TEST_F(FieldObjects, TheRoofShowsWhileThePlayerIsInside) {
  // The follower enters first and stays on the deck to the end. The roof must ignore it on
  // entering, and must also close when the player leaves although the follower is still inside.
  // The second round shows that the trigger works more than once.
  GameObject* roof = world().createObject("Roof");
  roof->setActive(false);
  GameObject* deck = area("Deck", "Ship", {0, 0}, {100, 100});
  deck->addComponent<Map::ShipActiveCollider>()->ShipCeilling = roof;
  engine::Rigidbody2D* follower = pusher({300, 0}, "Follower");
  engine::Rigidbody2D* player = pusher({-300, 0});
  frames(2);
  follower->setPosition({0, 0});
  frames(2);
  EXPECT_FALSE(roof->activeSelf());
  for (int round = 0; round < 2; ++round) {
    player->setPosition({10, 0});
    frames(2);
    EXPECT_TRUE(roof->activeSelf());
    player->setPosition({-300, 0});
    frames(2);
    EXPECT_FALSE(roof->activeSelf());
  }
}

// ---- the drifting cloud ----------------------------------------------------------------------

TEST_F(FieldObjects, TheCloudDriftsRightFasterWithItsFlagAndWrapsPastTheRightEdge) {
  // The cloud moves 8 units a second, or 32 with its flag. From 6199.9 one slow frame adds 0.133
  // and ends just past 6200, which sends it to -3200, whereas 6100 is far enough from the edge to
  // go on normally.
  const struct {
    float startX;
    bool flag;
    int frames;
    float endX;
  } cases[] = {
      {0, false, 60, 8},
      {0, true, 60, 32},
      {6100, false, 1, 6100 + 8 * kDt},
      {6199.9f, false, 1, -3200},  // just past the edge
      {6200, false, 1, -3200},
      {6199.9f, true, 1, -3200},
      {-3200, false, 30, -3196},
  };
  for (const auto& c : cases) {
    GameObject* o = world().createObject("Cloud");
    o->transform().setPosition({c.startX, 300, 5});
    o->addComponent<Map::CloudMoveController>();
    // No case sets the component's own flag number, so 108 here has to be the number it uses by
    // default.
    game().flagID[108] = c.flag;
    frames(c.frames);
    EXPECT_NEAR(o->transform().position().x, c.endX, 1e-2) << c.startX << c.flag;
    EXPECT_EQ(o->transform().position().y, 300);
    EXPECT_EQ(o->transform().position().z, 5);
    world().destroy(o);
    frame();
  }

  GameObject* o = world().createObject("OddCloud");
  // A number outside the table counts as a flag that is not set, so the cloud drifts at the slow
  // speed. The lookup recurs while it drifts, yet sixty frames may leave only one error.
  o->addComponent<Map::CloudMoveController>()->flagID = 200;
  frames(60);
  EXPECT_NEAR(o->transform().position().x, 8, 1e-2);
  EXPECT_EQ(errors("OddCloud: Map.CloudMoveController.flagID 200 is outside the flag table"), 1u);
}

// ---- the overheat pulse ----------------------------------------------------------------------

TEST_F(FieldObjects, TheOverheatTintFadesFromRedToWhiteOnceASecond) {
  // Green and blue follow 1 - 0.5 * t, where t is the time left in a pulse of one second. The
  // first frame gives about 0.508, the thirtieth 0.75 and the fifty-ninth about 0.992.
  GameObject* o = world().createObject("Enemy");
  auto* sprite = o->addComponent<engine::SpriteRenderer>();
  auto* pulse = o->addComponent<Map::OverheatSpriteAnimation>();
  pulse->thisRenderer = sprite;
  std::vector<float> g;
  for (int i = 0; i < 180; ++i) {
    frame();
    EXPECT_EQ(sprite->color.r, 1);
    EXPECT_EQ(sprite->color.a, 1);
    EXPECT_EQ(sprite->color.g, sprite->color.b);
    g.push_back(sprite->color.g);
  }
  EXPECT_NEAR(g[0], 1 - 0.5f * (1 - kDt), 1e-4);  // the reddest at the start of a pulse
  EXPECT_NEAR(g[29], 0.75f, 1e-3);
  EXPECT_NEAR(g[58], 1 - 0.5f * kDt, 1e-3);
  // Red again once a second: each pulse brightens steadily, then starts over.
  std::vector<int> starts;
  for (int i = 1; i < 180; ++i) {
    EXPECT_GE(g[i], 0.5f);
    // The frame that ends a pulse may take the time left slightly below zero, so the value can
    // pass 1 by half a frame's worth.
    EXPECT_LE(g[i], 1 + 0.5f * kDt + 1e-4f);
    // A new pulse shows as a drop from about 1 to about 0.51. Anything above 0.4 is taken for one;
    // between the drops the value must rise in each frame.
    if (g[i] < g[i - 1] - 0.4f) {
      starts.push_back(i);
      EXPECT_NEAR(g[i], g[0], 1e-3);
    } else {
      EXPECT_GT(g[i], g[i - 1]) << i;
    }
  }
  // Pulses begin at frames 0, 60 and 120 of the 180. The first has no drop before it, so two are
  // found.
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NEAR(starts[0], 60, 1);
  EXPECT_NEAR(starts[1] - starts[0], 60, 1);

  // Switching off must clear the tint within the call itself, without waiting for a frame, and it
  // must not come back while the pulse is off.
  pulse->SetOverHeat(false);
  EXPECT_EQ(sprite->color, engine::Color::white());
  frames(30);
  EXPECT_EQ(sprite->color, engine::Color::white());
  pulse->SetOverHeat(true);
  frame();
  EXPECT_LT(sprite->color.g, 1);
}

// ---- sprite and image aids -------------------------------------------------------------------

TEST_F(FieldObjects, TheMaskShowsTheFrameTheAnimationShowsInTheSameFrame) {
  // The picture is 48 by 16 and the cells are 16 wide, which gives the three sprites flag_0 to
  // flag_2 that the animation names.
  auto strip = engine::ImageData::create(48, 16, {255, 255, 255, 255});
  std::string why;
  ASSERT_TRUE(engine::saveImagePng(*strip, dir.path() / "Flag.png", &why)) << why;
  dir.write("Flag.sheet.json", R"({"grid": {"cell": [16, 16], "name": "flag_{0}"}})");
  dir.write("Flag.anim.json", R"({"sheet": "Flag", "states": {"Wave": {"loop": true, "frames": [
      {"sprite": "flag_0", "duration": 0.05}, {"sprite": "flag_1", "duration": 0.05},
      {"sprite": "flag_2", "duration": 0.05}]}}})");
  GameObject* o = world().createObject("Flag");
  o->setActive(false);
  // The changer comes first, so its frame work would run before the animation's.
  auto* changer = o->addComponent<Map::SpriteMaskChanger>();
  auto* sprite = o->addComponent<engine::SpriteRenderer>();
  auto* mask = world().createObject("Mask", o)->addComponent<engine::SpriteMask>();
  auto* anim = o->addComponent<engine::Animator>();
  anim->controller = world().assets().load<engine::AnimationTable>("Flag");
  ASSERT_TRUE(anim->controller);
  changer->spriteRenderer = sprite;
  changer->mask = mask;
  o->setActive(true);
  std::vector<engine::Sprite*> seen;
  // Twenty frames are a third of a second and each picture lasts 0.05, so between six and seven
  // pictures pass. Comparing in each frame catches a mask that lags one behind.
  for (int i = 0; i < 20; ++i) {
    frame();
    ASSERT_TRUE(sprite->sprite);
    EXPECT_EQ(mask->sprite.get(), sprite->sprite.get()) << i;
    if (seen.empty() || seen.back() != sprite->sprite.get()) seen.push_back(sprite->sprite.get());
  }
  EXPECT_GE(seen.size(), 5u);  // the frames did change
}

TEST_F(FieldObjects, TheImageFadesInOverHalfASecondFromItsStartColour) {
  // The alpha rises by 2 a second, so the number of frames depends on where it starts: 30 from 0,
  // 15 from 0.5 and none from 1.
  const struct {
    engine::Color start;
    int framesToFull;
  } cases[] = {{{1, 1, 1, 0}, 30}, {{1, 0.5f, 0, 0.5f}, 15}, {{1, 1, 1, 1}, 0}};
  for (const auto& c : cases) {
    GameObject* o = world().createObject("Fade");
    o->setActive(false);
    auto* image = o->addComponent<engine::Image>();
    // A grey unlike any of the start colours, so that the check straight after activation shows
    // that the start colour has replaced it.
    image->color = {0.2f, 0.2f, 0.2f, 1};
    auto* fade = o->addComponent<Map::ImageCrossFadeController>();
    fade->image = image;
    fade->tempColor = c.start;
    o->setActive(true);
    EXPECT_EQ(image->color, c.start);
    int n = 0;
    // The limit of 100 keeps an image that never gets full from hanging the test.
    while (image->color.a < 1 && n < 100) {
      frame();
      ++n;
    }
    EXPECT_NEAR(n, c.framesToFull, 1) << c.start.a;
    EXPECT_LE(image->color.a, 1 + 2 * kDt);  // the last step may pass 1
    // Whatever the last step reached has to stay: the fade stops once the image is full, and red
    // and green are never touched by it.
    const float full = image->color.a;
    frames(10);
    EXPECT_EQ(image->color.a, full);
    EXPECT_EQ(image->color.r, c.start.r);
    EXPECT_EQ(image->color.g, c.start.g);
    world().destroy(o);
    frame();
  }
}

// ---- scene files and missing settings --------------------------------------------------------

// Every component by the names a scene author writes, so a renamed type or field shows here.
TEST_F(FieldObjects, ScenesNameEveryComponentAndFieldAsDocumented) {
  // Objects refer to each other by name or by path, such as Canvas/Picture, and the roof is found
  // although it is inactive in the file.
  auto file = dir.write("Scenes/Field.json", R"({"objects": [
    {"name": "Acorn", "components": [{"type": "Map.acornController", "fields": {"acornIDNum": 5}}]},
    {"name": "Enemy", "components": [{"type": "Engine.SpriteRenderer"},
      {"type": "Map.OverheatSpriteAnimation", "fields": {"thisRenderer": "Enemy", "overHeat": false, "BlinkTimer": 0.5}}]},
    {"name": "Cloud", "components": [{"type": "Map.ThunderCloudController",
      "fields": {"thunderObj": "Templates/Thunder", "intervalTimer": 3, "intervalTimerTemp": 0}}]},
    {"name": "Flash", "components": [{"type": "Map.LightningController"}]},
    {"name": "Sofa", "components": [{"type": "Engine.Rigidbody2D", "fields": {"gravityScale": 0}},
      {"type": "Map.InsanitySofaController", "fields": {"weight": 2, "vibeTime": 0, "originPos": [0, 0, 0], "thisRigid": "Sofa"}}]},
    {"name": "Ball", "components": [{"type": "Engine.Rigidbody2D", "fields": {"gravityScale": 0}}, {"type": "Engine.Animator"},
      {"type": "Map.ballController", "fields": {"weight": 0.3, "ballAnima": "Ball", "thisRigid": "Ball", "originPos": [0, 0, 0]}}]},
    {"name": "FlagTrigger", "components": [{"type": "Map.TouchObjectController", "fields": {"ID": 40}}]},
    {"name": "Roof", "active": false},
    {"name": "Deck", "components": [{"type": "Map.ShipActiveCollider", "fields": {"ShipCeilling": "Roof"}}]},
    {"name": "SkyCloud", "components": [{"type": "Map.CloudMoveController", "fields": {"flagID": 109}}]},
    {"name": "Masked", "components": [{"type": "Engine.SpriteRenderer"}, {"type": "Engine.SpriteMask"},
      {"type": "Map.SpriteMaskChanger", "fields": {"spriteRenderer": "Masked", "mask": "Masked"}}]},
    {"name": "Canvas", "components": [{"type": "Engine.Canvas"}], "children": [
      {"name": "Picture", "components": [{"type": "Engine.Image"},
        {"type": "Map.ImageCrossFadeController", "fields": {"image": "Canvas/Picture", "tempColor": [1, 0, 0, 0]}}]}]}
  ]})");
  log().clear();  // what the managers said when they were made
  auto loaded = world().loadSceneFile(file, "Field");
  ASSERT_TRUE(loaded.ok()) << loaded.message();
  auto* sofa = world().findObjectOfType<Map::InsanitySofaController>();
  ASSERT_TRUE(sofa);
  EXPECT_FLOAT_EQ(sofa->weight, 2);
  EXPECT_TRUE(sofa->thisRigid);
  auto* cloud = world().findObjectOfType<Map::ThunderCloudController>();
  ASSERT_TRUE(cloud);
  EXPECT_TRUE(cloud->thunderObj);
  // The file gives 0 for this field, but the cloud fills it on waking with the 3 set as its
  // longest pause.
  EXPECT_FLOAT_EQ(cloud->intervalTimerTemp, 3);
  EXPECT_TRUE(world().findObjectOfType<Map::ShipActiveCollider>()->ShipCeilling);
  EXPECT_EQ(world().findObjectOfType<Map::ImageCrossFadeController>()->image->color,
            (engine::Color{1, 0, 0, 0}));
  // Three frames let the components run as well as load, so that a reference left empty would have
  // had its chance to log an error.
  frames(3);
  for (const auto& e : log().entries())
    EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;
}

TEST_F(FieldObjects, AMissingSettingIsOneErrorNamingTheObjectAndNothingBreaks) {
  // Each case builds one object with a single setting left out, and the text expected names the
  // object by its path. The lambdas ask for the world when they are called, so they build in the
  // fresh world of their own case.
  const struct {
    const char* expected;
    std::function<void()> make;
  } cases[] = {
      {"Sky/Cloud: Map.ThunderCloudController.thunderObj is not set",
       [this] {
         GameObject* sky = world().createObject("Sky");
         world().createObject("Cloud", sky)->addComponent<Map::ThunderCloudController>();
       }},
      {"Sofa: Map.InsanitySofaController.thisRigid is not set",
       [this] {
         GameObject* o = bodyObject("Sofa", {24.5f, 0}, engine::RigidbodyType2D::Dynamic, {32, 32});
         o->addComponent<Map::InsanitySofaController>();
         o->setActive(true);
         // The push is needed because a sofa at rest would hardly use its body; together with the
         // stick held to the right below, this is the situation in which it would pulse.
         pusher({0, 0})->setVelocity({100, 0});
       }},
      {"Ball: Map.ballController.thisRigid is not set",
       [this] {
         GameObject* o = bodyObject("Ball", {0, 0}, engine::RigidbodyType2D::Dynamic, {12, 12});
         o->addComponent<Map::ballController>()->ballAnima = o->addComponent<engine::Animator>();
         o->setActive(true);
       }},
      {"Deck: Map.ShipActiveCollider.ShipCeilling is not set",
       [this] {
         area("Deck", "Ship", {0, 0}, {100, 100})->addComponent<Map::ShipActiveCollider>();
         pusher({0, 0});
       }},
      {"Flag: Map.SpriteMaskChanger.spriteRenderer is not set",
       [this] {
         GameObject* o = world().createObject("Flag");
         o->addComponent<Map::SpriteMaskChanger>()->mask = o->addComponent<engine::SpriteMask>();
       }},
      {"Flag: Map.SpriteMaskChanger.mask is not set",
       [this] {
         GameObject* o = world().createObject("Flag");
         o->addComponent<Map::SpriteMaskChanger>()->spriteRenderer =
             o->addComponent<engine::SpriteRenderer>();
       }},
      {"Fade: Map.ImageCrossFadeController.image is not set",
       [this] { world().createObject("Fade")->addComponent<Map::ImageCrossFadeController>(); }},
  };
  for (const auto& c : cases) {
    // A new world for each case keeps objects with the same names apart. The log is cleared after
    // it, since the managers may log something when they are made.
    freshWorld();
    log().clear();
    c.make();
    // Some time, the object switched off and on (as a map reload does), and more time.
    frames(60, {1, 0});
    // One list serves all the cases, and names that the current world lacks are skipped. The
    // thunder cloud is reached through its parent, the sky.
    for (const char* name : {"Sofa", "Ball", "Deck", "Flag", "Fade", "Sky"})
      if (GameObject* o = world().findObject(name)) {
        o->setActive(false);
        o->setActive(true);
      }
    frames(60, {1, 0});
    // One error over two seconds and a second activation: the message must not repeat per frame or
    // on switching on again. The count with the empty text then shows that no other error followed
    // from the missing setting.
    EXPECT_EQ(errors(c.expected), 1u) << c.expected;
    EXPECT_EQ(errors(""), 1u) << c.expected;
  }
}

// The weight comes from the contact with the switch, not from the thisRigid reference. The object
// does have a body, so contacts are reported, and the sofa's weight of 1 arrives in full.
TEST_F(FieldObjects, ASofaWithoutItsBodyStillWeighsOnASwitch) {
  area("Switch", "Switch", {0, 0}, {100, 100});
  GameObject* o = bodyObject("Sofa", {0, 0}, engine::RigidbodyType2D::Dynamic, {32, 32});
  o->addComponent<Map::InsanitySofaController>();
  o->setActive(true);
  frames(3);
  EXPECT_FLOAT_EQ(game().weightValue, 1);
}

}  // namespace
