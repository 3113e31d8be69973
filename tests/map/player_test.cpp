// The player character on a small field: steering, turning in place, running, the water shot and
// its flight, stairs, hits, scripted moves and animations, the speech bubble and the pop-ups —
// with a real body, real contacts and input fed frame by frame.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider2d.hpp"
#include "events/staging_events.hpp"
#include "events/state_events.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "map/field_effects.hpp"
#include "map/human_controller.hpp"
#include "map/map_manager.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

using engine::Vector2;
using engine::Vector3;
using Game::GameManager;
using Map::HumanController;
using Map::WaterSplashController;

namespace {

// Moving and standing have eight directions each but the shot pose has four, so a diagonal has to
// be mapped to one of them when shooting.
constexpr const char* kStates[] = {"Sleep",    "WakeUp",   "Banzai",   "Damage",   "Move_U",
                                   "Move_UR",  "Move_R",   "Move_DR",  "Move_D",   "Move_DL",
                                   "Move_L",   "Move_UL",  "Idle_U",   "Idle_UR",  "Idle_R",
                                   "Idle_DR",  "Idle_D",   "Idle_DL",  "Idle_L",   "Idle_UL",
                                   "Attack_U", "Attack_R", "Attack_D", "Attack_L", "Wave"};

std::string animationTable() {
  std::string s = R"({"states": {)";
  // The last character tells whether a comma is needed: it is an opening brace before the first
  // state and a closing brace after any state.
  for (const char* name : kStates)
    s += std::string(s.back() == '{' ? "" : ",") + "\"" + name + "\": {\"length\": 1}";
  return s + "}}";
}

// A shot as the game's template has it: a kinematic trigger body tagged "Water", and a stain
// effect on a child that reports to the shot when it has stopped.
std::string waterTemplate(bool loopingStain) {
  // The flag is spliced into the text between two raw strings. A looping stain does not end by
  // itself, which lets a test see whether the shot stops it.
  return std::string(R"({"objects": [{"name": "Water", "tag": "Water", "components": [
      {"type": "Engine.Rigidbody2D", "fields": {"bodyType": "Kinematic", "gravityScale": 0}},
      {"type": "Engine.CircleCollider2D", "fields": {"isTrigger": true, "radius": 4}},
      {"type": "Engine.SpriteRenderer"},
      {"type": "Map.WaterSplashController",
       "fields": {"thisRigid": "Water", "thisSprite": "Water", "stainParticle": "Water/Stain"}}],
    "children": [{"name": "Stain", "components": [
      {"type": "Engine.ParticleSystem", "fields": {"duration": 1, "looping": )") +
         (loopingStain ? "true" : "false") + R"(, "startLifetime": [0.5, 0.5]}},
      {"type": "Map.StainController", "fields": {"water": "Water"}}]}]}]})";
}

// The fields are filled by position in the tests, so {{1, 0}, false, true, false} is the stick to
// the right with select held. A default Pad releases everything.
struct Pad {
  Vector2 stick;
  bool attack = false;
  bool select = false;
  bool rTrigger = false;
};

// The player is built by hand here, not loaded from a scene, so that a test can reach each part
// and swap a template. It stands at the origin, and tests move it through the stick, through
// contacts or through scripted requests.
class PlayerField : public testing_support::WorldFixture {
 protected:
  PlayerField() {
    dir.write("Animations/Hero.anim.json", animationTable());
    dir.write("Templates/Water.json", waterTemplate(false));
    dir.write("Templates/LoopingWater.json", waterTemplate(true));
    dir.write("Templates/Acorn.json", R"({"objects": [{"name": "AcornPop", "components": [
        {"type": "Map.getAcornDisplayController"}]}]})");
    dir.write("Templates/Egg.json", R"({"objects": [{"name": "EggPop", "components": [
        {"type": "Map.getAcornDisplayController"}]}]})");
    dir.write("Templates/Bare.json", R"({"objects": [{"name": "Bare"}]})");
    world().assets().setRoot(dir.path());
    world().setService<engine::Input>(&input);
    GameManager::GetInstance();
    InputMng::InputManager::GetInstance();
    Message::MessageWindowManager::GetInstance();
    Dialog::DialogManager::GetInstance()->isOpen = false;  // free play, no title screen
    Audio::AudioManager::GetInstance();
    map = Map::MapManager::GetInstance();

    engine::GameObject* o = world().createObject("Player");
    // The object stays off until all components are added and the fields are wired, so the
    // controller's first activation does not meet empty references.
    o->setActive(false);
    o->setTag("Player");
    o->setLayer(9);
    body = o->addComponent<engine::Rigidbody2D>();
    // The field is seen from above: nothing may pull the body down, and contacts may not turn it.
    body->gravityScale = 0;
    body->fixedRotation = true;
    o->addComponent<engine::CircleCollider2D>()->radius = 8;
    group = o->addComponent<engine::SortingGroup>();
    hero = o->addComponent<HumanController>();
    o->addComponent<engine::SpriteRenderer>();
    anim = o->addComponent<engine::Animator>();
    anim->controller = world().assets().load<engine::AnimationTable>("Animations/Hero");

    engine::GameObject* bubble = world().createObject("Hukidashi", o);
    auto* canvas = bubble->addComponent<engine::Canvas>();
    // The bubble starts hidden, so a visible canvas in a test can only come from OpenHukidashi.
    canvas->setEnabled(false);
    hero->hukidashiCanvas = canvas;
    hero->hukidashiText = world().createObject("Text", bubble)->addComponent<engine::Text>();
    auto* spark = world().createObject("Spark", o)->addComponent<engine::ParticleSystem>();
    // The effect must not start on its own, as the hit test reads isPlaying to tell a thunder hit
    // from an enemy hit.
    spark->playOnAwake = false;
    hero->electricParticle = spark;
    gameOverChain = world().createObject("GameOverChain");
    // A hit starts this chain by activating the object, so it has to be inactive beforehand. It is
    // not a child of the player.
    gameOverChain->setActive(false);

    hero->rigid2D = body;
    hero->playerAnima = anim;
    hero->sorting = group;
    hero->eventCtrl = gameOverChain;
    hero->waterSplash = world().loadTemplate("Templates/Water");
    hero->acornObj = world().loadTemplate("Templates/Acorn");
    hero->eggObj = world().loadTemplate("Templates/Egg");
    o->setActive(true);
    map->player = hero;
  }

  // A frame without an argument releases the buttons and centres the stick, which is what makes
  // the next press count as a new one.
  void frame(Pad p = {}) {
    input.beginFrame();
    input.setVirtualAxis("Move", p.stick);
    input.setKey(engine::Key::X, p.attack);
    input.setKey(engine::Key::Z, p.select);
    input.setKey(engine::Key::E, p.rTrigger);
    input.endEvents();
    step();
  }
  void frames(int n, Pad p = {}) {
    for (int i = 0; i < n; ++i) frame(p);
  }
  // Frames until `done` holds, at most `limit`; true if it came.
  template <class F>
  bool until(F done, int limit, Pad p = {}) {
    // The condition is checked before each frame, so one that already holds costs no frame, and
    // once more after the last frame, so a change in that frame still counts.
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frame(p);
    }
    return done();
  }
  Vector3 at() const { return hero->transform().position(); }
  std::string state() const { return anim->currentState(); }
  std::vector<WaterSplashController*> shots() const {
    // Shots are looked up below the player, where they are created, and disappear from the list
    // once they are destroyed.
    return hero->gameObject()->getComponentsInChildren<WaterSplashController>();
  }
  // A solid body tagged `tag`, overlapping nothing until it is moved.
  engine::GameObject* solid(const std::string& name, const std::string& tag, Vector2 where) {
    engine::GameObject* o = world().createObject(name);
    o->setTag(tag);
    o->transform().setPosition(where);
    auto* b = o->addComponent<engine::Rigidbody2D>();
    b->gravityScale = 0;
    // The large mass limits how far the body is pushed when the player walks into it.
    b->mass = 100;
    o->addComponent<engine::CircleCollider2D>()->radius = 8;
    return o;
  }
  engine::GameObject* area(const std::string& name, const std::string& tag, Vector2 where,
                           Vector2 size) {
    engine::GameObject* o = world().createObject(name);
    o->setTag(tag);
    o->transform().setPosition(where);
    auto* box = o->addComponent<engine::BoxCollider2D>();
    box->size = size;
    // As a trigger the box reports who is inside without stopping anyone, so the player can walk
    // through it.
    box->isTrigger = true;
    return o;
  }
  // Log lines that contain `part`, at `level`.
  std::size_t logged(engine::LogLevel level, std::string_view part) {
    std::size_t n = 0;
    for (const auto& e : log().entries())
      n += e.level == level && e.text.find(part) != std::string::npos;
    return n;
  }
  GameManager& game() { return *GameManager::GetInstance(); }
  Message::MessageWindowManager& message() { return *Message::MessageWindowManager::GetInstance(); }
  Dialog::DialogManager& dialog() { return *Dialog::DialogManager::GetInstance(); }

  testing_support::TempDir dir;
  engine::Input input;
  Map::MapManager* map = nullptr;
  HumanController* hero = nullptr;
  engine::Rigidbody2D* body = nullptr;
  engine::SortingGroup* group = nullptr;
  engine::Animator* anim = nullptr;
  engine::GameObject* gameOverChain = nullptr;
};

// ---- steering --------------------------------------------------------------------------------

TEST_F(PlayerField, SleepsUntilTheFirstFreeFrameThenWakesOnce) {
  // An open dialog keeps the character asleep; the first frame without it wakes it up. With the
  // stick centred and no direction stored yet, WakeUp then stays on show instead of giving way to
  // a standing state.
  dialog().isOpen = true;
  frames(3);
  EXPECT_EQ(state(), "Sleep");
  EXPECT_FALSE(hero->wakeup);
  dialog().isOpen = false;
  frame();
  EXPECT_EQ(state(), "WakeUp");
  frames(3);
  EXPECT_EQ(state(), "WakeUp");  // standing with no direction changes nothing
}

TEST_F(PlayerField, WalkingPublishesThePositionAndRunningDoublesSpeedAndAnimation) {
  // Place 0 makes the player the head of the line, so its position is published in entry 0, which
  // the first follower heads for.
  hero->AttendanceNumSet(0, false);
  frame();
  // A velocity set in one frame moves the body in the next frame's physics step, so 11 frames give
  // ten steps of 300 / 60 = 5 units.
  frames(11, {{1, 0}});
  EXPECT_NEAR(body->velocity().x, 300, 1e-3);
  EXPECT_FLOAT_EQ(anim->speed, 1);
  EXPECT_EQ(state(), "Move_R");
  EXPECT_NEAR(at().x, 50, 0.5);  // ten steps of 5 units
  EXPECT_EQ(game().humanPos, at());
  EXPECT_EQ(game().cameraTargetPos, at());
  EXPECT_EQ(game().animalPos[0], at().xy());

  frame({{1, 0}, true});
  EXPECT_NEAR(body->velocity().x, 600, 1e-3);
  EXPECT_FLOAT_EQ(anim->speed, 2);
  float before = at().x;
  // The frame before this one still moved with the walking speed; this one moves with 600, which
  // is 10 units.
  frame({{1, 0}, true});
  EXPECT_NEAR(at().x - before, 10, 0.1);

  frame({{1, 0}});
  EXPECT_NEAR(body->velocity().x, 300, 1e-3);
  EXPECT_FLOAT_EQ(anim->speed, 1);
  // A half-pushed stick walks at half speed.
  frame({{0.5f, 0}});
  EXPECT_NEAR(body->velocity().x, 150, 1e-3);

  // A stalled frame (four physics steps of 1/60 s) neither speeds it up nor makes it jump.
  input.beginFrame();
  input.setVirtualAxis("Move", {1, 0});
  input.endEvents();
  // The world is stepped directly, because frame() can only pass a single frame's time. A speed
  // multiplied by the four steps would read 1200.
  world().step(4 * testing_support::kFrame);
  EXPECT_NEAR(body->velocity().x, 300, 1e-3);
}

TEST_F(PlayerField, SelectOrRightTriggerTurnsInPlaceAndStoresTheAngle) {
  const struct {
    const char* held;
    Pad pad;
    // Angles count clockwise from up: 1 is up, 3 right, 5 down, 7 left, and the even numbers are
    // the diagonals between them, with 8 for up-left.
    int angle;
  } cases[] = {
      {"select", {{1, 0}, false, true, false}, 3},
      {"right trigger", {{0, -1}, false, false, true}, 5},
      {"select, up-left", {{-0.7f, 0.7f}, false, true, false}, 8},
  };
  frame();
  for (const auto& c : cases) {
    Vector3 start = at();
    frame(c.pad);
    EXPECT_EQ(body->velocity(), Vector2{}) << c.held;
    frame(c.pad);
    frame(c.pad);
    EXPECT_EQ(game().playerAngle, c.angle) << c.held;
    // The full stick turns the character but must not move it, neither while the button is held
    // nor through a velocity left over from the first frame.
    EXPECT_NEAR(Vector3::distance(at(), start), 0, 1e-3) << c.held;
    frame();
  }
}

TEST_F(PlayerField, StoppingStoresTheLastDirectionAndAimsTheShotPose) {
  const struct {
    Vector2 stick;
    int angle;
    const char* idle;
    // The pose takes the next straight direction clockwise from a diagonal: up-left 8 goes to up,
    // up-right 2 to right, down-right 4 to down and down-left 6 to left. Straight directions keep
    // their own.
    const char* pose;
  } cases[] = {
      {{-0.7f, 0.7f}, 8, "Idle_UL", "Attack_U"}, {{0.7f, -0.7f}, 4, "Idle_DR", "Attack_D"},
      {{0.7f, 0.7f}, 2, "Idle_UR", "Attack_R"},  {{-0.7f, -0.7f}, 6, "Idle_DL", "Attack_L"},
      {{0, 1}, 1, "Idle_U", "Attack_U"},         {{-1, 0}, 7, "Idle_L", "Attack_L"},
  };
  frame();
  for (const auto& c : cases) {
    frames(3, {c.stick});
    frame();
    EXPECT_EQ(game().playerAngle, c.angle) << c.idle;
    EXPECT_EQ(state(), c.idle);
    // One unit of water pays for exactly one shot, so each row is given its own.
    game().waterValue = 1;
    frame({{}, true});
    EXPECT_EQ(state(), c.pose) << c.idle;
    // 15 frames are 0.25 s, longer than the 0.2 s pose, and they also release the button for the
    // next row.
    frames(15);  // the pose ends
  }
}

TEST_F(PlayerField, OnStairsOnlyLeftAndRightShow) {
  engine::GameObject* stairs = area("Stairs", "Stairs", {0, 0}, {400, 400});
  frames(3);
  ASSERT_TRUE(hero->isStairs);
  const struct {
    Vector2 stick;
    // A purely vertical stick still shows one of the two side states: up after right gives Move_R,
    // down after left gives Move_L.
    const char* shown;
  } walk[] = {{{1, 0}, "Move_R"},
              {{0, 1}, "Move_R"},
              {{-1, 0}, "Move_L"},
              {{0, -1}, "Move_L"},
              {{0.7f, 0.7f}, "Move_R"}};
  for (const auto& w : walk) {
    frames(2, {w.stick});
    EXPECT_EQ(state(), w.shown) << w.stick.x << "," << w.stick.y;
  }
  // Once the area is gone, up has its own state again, so the restriction ends with the contact.
  world().destroy(stairs);
  frames(2);
  EXPECT_FALSE(hero->isStairs);
  frames(2, {{0, 1}});
  EXPECT_EQ(state(), "Move_U");
}

TEST_F(PlayerField, FrozenWhileStoppedOrAWindowIsOpenOrTheMapReloads) {
  // Each of the four reasons is set alone and cleared before the next one, so each must be enough
  // to freeze the player without help from the others.
  enum What { kStop, kMessage, kDialog, kReload };
  const struct {
    const char* why;
    What what;
  } cases[] = {{"stop", kStop}, {"message", kMessage}, {"dialog", kDialog}, {"reload", kReload}};
  auto freeze = [this](What what, bool on) {
    switch (what) {
      case kStop:
        game().SetStop(on);
        break;
      case kMessage:
        message().isOpen = on;
        break;
      case kDialog:
        dialog().isOpen = on;
        break;
      case kReload:
        map->mapReload = on;
        break;
    }
  };
  frame();
  for (const auto& c : cases) {
    freeze(c.what, true);
    frame({{1, 0}, true});  // the step of this frame still used the last velocity
    Vector3 start = at();
    // The stick and the attack button stay held all the time, so a walk, or even a run, would show
    // at once in the position.
    frames(5, {{1, 0}, true});
    EXPECT_EQ(body->velocity(), Vector2{}) << c.why;
    EXPECT_NEAR(at().x, start.x, 1e-3) << c.why;
    freeze(c.what, false);
    frames(3, {{1, 0}});
    EXPECT_GT(at().x, start.x) << c.why;
  }
}

TEST_F(PlayerField, DuringAStopItTurnsToTheCameraTargetOnlyBeyond16Units) {
  const struct {
    Vector2 offset;
    // The stored angle is set to 0 before each row, a value that stands for no direction, so it
    // survives only if no turn took place. A distance of exactly 16 does not turn the character;
    // 17 does.
    int angle;  // 0: no turn
  } cases[] = {{{16, 0}, 0}, {{0, -10}, 0}, {{17, 0}, 3}, {{0, -40}, 5}, {{-30, 30}, 8}};
  frame();
  game().SetStop(true);
  for (const auto& c : cases) {
    game().SetPlayerAngle(0);
    // The target is given relative to the player, so the offset is the direction to look in: {-30,
    // 30} is up-left and gives angle 8.
    game().cameraTargetPos = at() + Vector3{c.offset.x, c.offset.y, 0};
    frames(3);
    EXPECT_EQ(game().playerAngle, c.angle) << c.offset.x << "," << c.offset.y;
    EXPECT_EQ(body->velocity(), Vector2{});
  }
}

TEST_F(PlayerField, ARaisedSortingOrderHoldsTheCharacterInBanzai) {
  frames(3, {{1, 0}});
  game().SetPlayerSorting(2000);
  frame({{1, 0}});
  EXPECT_EQ(state(), "Banzai");
  EXPECT_EQ(group->sortingOrder, 2000);
  Vector3 held = at();
  frames(5, {{1, 0}});
  EXPECT_NEAR(at().x, held.x, 0.01);  // one step may still finish the last velocity
  EXPECT_EQ(state(), "Banzai");
  game().SetPlayerSorting(0);
  frame();
  EXPECT_EQ(group->sortingOrder, 0);
  // The character had walked to the right, yet it is released facing down: the end of the raised
  // state sets angle 5 instead of restoring the last direction.
  EXPECT_EQ(state(), "Idle_D");
  EXPECT_EQ(game().playerAngle, 5);
}

// ---- the water shot --------------------------------------------------------------------------

struct ShotCase {
  // The name becomes part of the test's name through the lambda below, so it may contain only
  // characters that GoogleTest accepts there.
  const char* name;
  int water;
  Vector2 stick;
  bool shoots;
  Vector2 velocity;  // of the shot
};

// The fixture already derives from a test class, so the parameter comes in through
// WithParamInterface instead of TestWithParam, which would bring in a second test base.
class WaterShot : public PlayerField, public testing::WithParamInterface<ShotCase> {};

TEST_P(WaterShot, NeedsWaterASlowStickAndTheButtonGoingDown) {
  const ShotCase& c = GetParam();
  frame();
  game().waterValue = c.water;
  // The stick is held for two frames before the press, so the character has already turned and the
  // shot has a direction. With a centred stick it keeps the downward one it starts with.
  if (c.stick != Vector2{}) frames(2, {c.stick});
  frame({c.stick, true});
  // The assertion ends the test here if the count is wrong, because shots()[0] below needs an
  // element.
  ASSERT_EQ(shots().size(), c.shoots ? 1u : 0u);
  EXPECT_EQ(game().waterValue, c.shoots ? c.water - 1 : c.water);
  if (!c.shoots) return;
  EXPECT_NEAR(shots()[0]->velocity.x, c.velocity.x, 1e-3);
  EXPECT_NEAR(shots()[0]->velocity.y, c.velocity.y, 1e-3);
  EXPECT_THAT(state(), testing::StartsWith("Attack_"));
}

// The limit for the stick lies between the last two rows: 0.74 still shoots and 0.75 no longer
// does. The stick affects the aim but not the speed of the shot, which stays 300 at half
// deflection.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaterShot,
    testing::Values(ShotCase{"FirstShotGoesDown", 1, {}, true, {0, -300}},
                    ShotCase{"NoWater", 0, {}, false, {}},
                    ShotCase{"HalfStickAimsRight", 3, {0.5f, 0}, true, {300, 0}},
                    ShotCase{"JustUnderTheLimit", 3, {0, 0.74f}, true, {0, 300}},
                    ShotCase{"StickTooFar", 3, {0.75f, 0}, false, {}}),
    [](const testing::TestParamInfo<ShotCase>& info) { return info.param.name; });

TEST_F(PlayerField, OneShotPerPressAndNoneWhileThePoseRuns) {
  frame();
  game().waterValue = 5;
  frame({{}, true});
  frames(3, {{}, true});  // held: it went down only once
  EXPECT_EQ(shots().size(), 1u);
  frame();
  // This press comes 5 frames, about 0.08 s, after the shot and is dropped, not saved for later,
  // and costs no water. The next one comes 16 frames, about 0.27 s, after the shot and fires. The
  // first shot is still there, so two are counted.
  frame({{}, true});  // pressed again inside the 0.2 s pose
  EXPECT_EQ(shots().size(), 1u);
  EXPECT_EQ(game().waterValue, 4);
  frames(10);
  frame({{}, true});
  EXPECT_EQ(shots().size(), 2u);
  EXPECT_EQ(game().waterValue, 3);
}

TEST_F(PlayerField, NoShotUnderAnOpenWindowEvenDuringAScriptedWalk) {
  frame();
  game().waterValue = 5;
  message().OpenMessage();
  // A scripted walk runs even under a message, so the player is not simply frozen here. With its
  // speed at 0 the slow-stick rule would allow a shot too; the open window alone has to prevent
  // it.
  hero->PlayerMove(at(), 1);  // a walk with no direction: speed 0
  frame({{}, true});
  EXPECT_TRUE(shots().empty());
  EXPECT_EQ(game().waterValue, 5);
}

TEST_F(PlayerField, AShotWithoutItsComponentIsAnErrorAndSpendsNoWater) {
  frame();
  hero->waterSplash = world().loadTemplate("Templates/Bare");
  game().waterValue = 2;
  frame({{}, true});
  frame();
  // The released frame before this makes it a second press. Both fail, but the error is logged
  // once, and the water is still 2 because it is spent only when a shot has really been made.
  frame({{}, true});
  EXPECT_EQ(game().waterValue, 2);
  EXPECT_EQ(logged(engine::LogLevel::Error, "has no Map.WaterSplashController"), 1u);
  // An empty template is a different error from one that lacks the component, so it gets its own
  // message with the object and the field.
  hero->waterSplash = {};
  frame();
  frame({{}, true});
  EXPECT_TRUE(
      logged(engine::LogLevel::Error, "Player: Map.HumanController.waterSplash is not set"));
}

TEST_F(PlayerField, TheShotFliesHalfASecondThenClearsAndGoesWhenItsStainHasStopped) {
  const struct {
    const char* shot;
    bool looping;
  } cases[] = {{"Templates/Water", false}, {"Templates/LoopingWater", true}};
  frame();
  for (const auto& c : cases) {
    hero->waterSplash = world().loadTemplate(c.shot);
    game().waterValue = 1;
    frame({{}, true});
    ASSERT_EQ(shots().size(), 1u) << c.shot;
    // A Ref turns false when its object is destroyed, which is what the last wait checks; a plain
    // pointer would dangle by then.
    engine::Ref<WaterSplashController> shot = shots()[0];
    Vector3 from = shot->transform().position();
    ASSERT_TRUE(until([&] { return shot->clear; }, 40)) << c.shot;
    // Half a second at 300 units a second is 150 units downwards. The tolerance of 6 covers one
    // step of 5 units more or less.
    EXPECT_NEAR(from.y - shot->transform().position().y, 150, 6) << c.shot;
    EXPECT_EQ(shot->velocity, Vector2{});
    // The shot itself becomes invisible, but its object must live on, since the stain is its child
    // and would vanish with it.
    EXPECT_EQ(shot->getComponent<engine::SpriteRenderer>()->color.a, 0);
    frames(5);
    Vector3 rest = shot->transform().position();
    EXPECT_TRUE(shot) << "the stain is still running";
    EXPECT_NEAR(rest.y, shot->transform().position().y, 1e-3);
    // 180 frames are three seconds, enough for an effect of one second with particles of half a
    // second. The looping stain gets there only because the shot stops its emission.
    ASSERT_TRUE(until([&] { return !shot; }, 180)) << c.shot;
    EXPECT_TRUE(logged(engine::LogLevel::Debug, "Stain: the stain effect has stopped")) << c.shot;
  }
}

TEST_F(PlayerField, AShotIntoTheShipAreaStopsItsStain) {
  // The area covers y from -60 to -100, so a shot going down from the player reaches it well
  // before its flight would end about 150 units away.
  area("ShipArea", "Ship", {0, -80}, {200, 40});
  frame();
  game().waterValue = 1;
  frame({{}, true});
  engine::Ref<WaterSplashController> shot = shots()[0];
  ASSERT_TRUE(until([&] { return shot->hit; }, 30));
  EXPECT_FALSE(shot->stainParticle->isEmitting());
}

// ---- hits ------------------------------------------------------------------------------------

TEST_F(PlayerField, EnemyAndThunderHitsEndInDamageAndASecondContactDoesNothing) {
  const struct {
    const char* tag;
    bool spark;
  } cases[] = {{"Enemy", false}, {"Thunder", true}};
  for (const auto& c : cases) {
    frame();
    engine::GameObject* hit =
        solid(std::string("First") + c.tag, c.tag, at().xy() + Vector2{40, 0});
    // Both circles have a radius of 8, so they touch when the centres are 16 apart: after 24
    // units, about five frames of walking.
    ASSERT_TRUE(until([&] { return hero->gameOver; }, 30, {{1, 0}})) << c.tag;
    EXPECT_TRUE(message().isOpen);
    EXPECT_TRUE(gameOverChain->activeSelf());
    EXPECT_EQ(hero->electricParticle->isPlaying(), c.spark) << c.tag;
    frames(10);
    EXPECT_EQ(state(), "Damage") << "the hit pose holds, " << c.tag;
    EXPECT_EQ(body->velocity(), Vector2{});

    // Until the reset, contacts are ignored, even with the windows closed.
    world().destroy(hit);
    // The visible results of the first hit are undone by hand, so that a second hit would show.
    // gameOver is left set, and it is what makes the player ignore the contact.
    gameOverChain->setActive(false);
    message().CloseMessage();
    hero->electricParticle->stop(true);
    // At 12 units the circles overlap from the start, so the contact comes without walking.
    solid(std::string("Second") + c.tag, c.tag, at().xy() + Vector2{12, 0});
    frames(5);
    EXPECT_FALSE(gameOverChain->activeSelf()) << c.tag;
    EXPECT_FALSE(message().isOpen);
    EXPECT_FALSE(hero->electricParticle->isPlaying());
    world().destroy(world().findObject(std::string("Second") + c.tag));
    // This lifts the block on contacts and the hit pose, so the next row can walk into its own
    // enemy.
    hero->RestGameOver();
    frames(5);
  }
}

TEST_F(PlayerField, ContactsUnderAnOpenWindowAreIgnored) {
  frame();
  message().OpenMessage();
  // The body overlaps the player at once, 12 units apart with radii of 8 each. The open message is
  // the one thing that keeps this from being a hit.
  solid("Enemy", "Enemy", at().xy() + Vector2{12, 0});
  frames(5);
  EXPECT_FALSE(hero->gameOver);
  EXPECT_FALSE(gameOverChain->activeSelf());
}

TEST_F(PlayerField, SwitchesCarryTheWeightWhileInside) {
  hero->weight = 1.5f;
  engine::GameObject* pad = area("Switch", "Switch", {0, 0}, {32, 32});
  frames(3);
  EXPECT_FLOAT_EQ(game().weightValue, 1.5f);
  // The area disappears while the player stands in it, and this too must take the weight off, or
  // the switch would stay pressed.
  world().destroy(pad);
  frames(2);
  EXPECT_FLOAT_EQ(game().weightValue, 0);
}

// ---- requests from the map manager -----------------------------------------------------------

TEST_F(PlayerField, PlayerMovePlacesAtDepth200OrWalksEvenUnderAMessage) {
  frame();
  // A time of 0 places the character at once; the depth of 3 is replaced by 200, the depth the
  // player is kept at.
  hero->PlayerMove({50, 60, 3}, 0);
  frame();
  EXPECT_EQ(at(), (Vector3{50, 60, 200}));

  message().OpenMessage();
  // The target gives the direction and the time gives the distance: from x = 50 the walk covers
  // 300 * 0.5 = 150 units and ends at 200, past the 150 asked for.
  hero->PlayerMove({150, 60, 0}, 0.5f);
  frames(2);
  EXPECT_NEAR(body->velocity().x, 300, 1e-3);
  EXPECT_EQ(state(), "Move_R");
  frames(40);
  EXPECT_NEAR(at().x, 200, 6);  // half a second at walking speed
  EXPECT_EQ(body->velocity(), Vector2{});
  EXPECT_EQ(at().z, 200);

  // Towards its own spot there is no direction: it stands for the time.
  hero->PlayerMove(at(), 0.5f);
  Vector3 here = at();
  frames(10);
  EXPECT_NEAR(Vector3::distance(at(), here), 0, 1e-3);
}

TEST_F(PlayerField, PlayerMoveRefusesPositionsThatAreNotNumbers) {
  frame();
  Vector3 before = at();
  // A NaN in the position or in the time is refused before anything changes. In the body's
  // position it would spread to whatever is calculated from it, the published positions included.
  hero->PlayerMove({std::nanf(""), 0, 0}, 0);
  hero->PlayerMove({0, 0, 0}, std::nanf(""));
  frame();
  EXPECT_EQ(at(), before);
  EXPECT_EQ(logged(engine::LogLevel::Error, "Player: Map.HumanController.PlayerMove"), 2u);
}

TEST_F(PlayerField, AScriptedAnimationHoldsAgainstTheDirectionStates) {
  frame();
  hero->PlayerAnimation("Wave", 0.5f);
  EXPECT_TRUE(logged(engine::LogLevel::Debug, "PlayerAnimation Wave:0.5"));
  // The hold lasts 30 frames. 20 frames after the second call, 40 have passed since the first, so
  // Wave would be over if the hold had not started again. The 15 frames after that bring it to 35,
  // and the stick decides the state again.
  frames(20, {{1, 0}});
  EXPECT_EQ(state(), "Wave");
  hero->PlayerAnimation("Wave", 0.5f);  // again: the hold starts over
  frames(20, {{1, 0}});
  EXPECT_TRUE(hero->angleWait);
  EXPECT_EQ(state(), "Wave");
  frames(15, {{1, 0}});
  EXPECT_FALSE(hero->angleWait);
  EXPECT_TRUE(logged(engine::LogLevel::Debug, "angleWaitfalse"));
  EXPECT_EQ(state(), "Move_R");

  // Switched off in the middle of a hold, it does not come back locked.
  hero->PlayerAnimation("Wave", 5);
  hero->gameObject()->setActive(false);
  hero->gameObject()->setActive(true);
  // Switching the object off ends the timed hold, so the lock has to be cleared with it; otherwise
  // nothing would release the direction states later.
  EXPECT_FALSE(hero->angleWait);
}

TEST_F(PlayerField, TheSpeechBubbleShowsTwoSecondsFromTheLatestLine) {
  frame();
  engine::Canvas* bubble = hero->hukidashiCanvas.get();
  hero->OpenHukidashi("Hello");
  EXPECT_EQ(hero->hukidashiText->text, "Hello");
  EXPECT_TRUE(bubble->enabled());
  frames(90);
  hero->OpenHukidashi("Again");
  // Two seconds are 120 frames. Here 180 have passed since the first line but 90 since the second,
  // so the first line's timer must not close the bubble. The 31 frames that follow reach 121.
  frames(90);
  EXPECT_TRUE(bubble->enabled()) << "the second line keeps its own two seconds";
  EXPECT_EQ(hero->hukidashiText->text, "Again");
  frames(31);
  EXPECT_FALSE(bubble->enabled());
}

TEST_F(PlayerField, PopUpsRemoveThemselvesAfterOneSecond) {
  frame();
  hero->GetAcorn();
  hero->GetEgg();
  engine::GameObject* acorn = hero->gameObject()->find("AcornPop");
  engine::GameObject* egg = hero->gameObject()->find("EggPop");
  ASSERT_NE(acorn, nullptr);
  ASSERT_NE(egg, nullptr);
  EXPECT_TRUE(acorn->activeInHierarchy());
  // The references tell afterwards whether the objects still exist. One second is 60 frames, so
  // the pop-ups are there after 55 and gone after 65.
  engine::Ref<engine::GameObject> a = acorn, e = egg;
  frames(55);
  EXPECT_TRUE(a);
  frames(10);
  EXPECT_FALSE(a);
  EXPECT_FALSE(e);
}

TEST_F(PlayerField, PopUpTemplatesThatCannotShowAreErrorsNamingTheField) {
  frame();
  hero->acornObj = world().loadTemplate("Templates/Bare");
  hero->eggObj = {};
  hero->GetAcorn();
  hero->GetEgg();
  // The template does load, but it lacks the display component that would remove the pop-up again,
  // so no copy of it may stay below the player.
  EXPECT_EQ(hero->gameObject()->find("Bare"), nullptr);
  EXPECT_TRUE(
      logged(engine::LogLevel::Error, "Map.HumanController.acornObj: template \"Templates/Bare\""));
  EXPECT_TRUE(logged(engine::LogLevel::Error, "Map.HumanController.eggObj is not set"));
}

// A hit ends through the player's chain: the move step puts the player back at the save point and
// lets go of the freeze, the end step closes message mode, and the player walks again.
TEST_F(PlayerField, AHitEndsAtTheSavePointThroughTheMoveStepOfItsChain) {
  // The chain object is still inactive, so the step does nothing until a hit activates it.
  auto* move = gameOverChain->addComponent<Events::PlayerMoveEventController>();
  move->moveType = Events::moveTypes::lastSavePos;
  engine::GameObject* end = world().createObject("GameOverEnd");
  end->setActive(false);
  end->addComponent<Events::EndEventController>();
  move->eventCtrl = end;
  // The save point is far from the enemy, so the player does not touch it again on arrival.
  game().playerSavePos = {-200, 40, 200};
  frame();
  solid("Foe", "Enemy", at().xy() + Vector2{40, 0});
  ASSERT_TRUE(until([&] { return hero->gameOver; }, 30, {{1, 0}}));
  // The message closes in the end step, the last one of the chain, so this wait covers the whole
  // chain, and the checks below see its final result.
  ASSERT_TRUE(until([&] { return !message().isOpen; }, 10));
  EXPECT_FALSE(hero->gameOver);
  EXPECT_EQ(at().xy(), (Vector2{-200, 40}));
  EXPECT_FALSE(gameOverChain->activeSelf());
  const float x = at().x;
  frames(10, {{1, 0}});
  EXPECT_GT(at().x, x + 5) << "free to walk again";
}

TEST_F(PlayerField, AMoveStepWalksToItsTargetThenHandsOverOrWarnsWithoutOne) {
  engine::GameObject* step = world().createObject("Walk");
  step->setActive(false);
  auto* move = step->addComponent<Events::PlayerMoveEventController>();
  engine::GameObject* next = world().createObject("Next");
  next->setActive(false);
  // The step hands over by activating this object and then switches itself off, which is why both
  // start out inactive.
  move->eventCtrl = next;
  engine::GameObject* target = world().createObject("Target");
  target->transform().setPosition({at().x + 64, at().y, 0});
  move->targetPos = &target->transform();
  move->moveTime = 1;
  frame();
  const float startX = at().x;
  step->setActive(true);
  // 30 frames are half of the one-second walk. At walking speed the 64 units to the target take
  // about 13 frames, so a handover on arrival would already have happened.
  frames(30);
  EXPECT_FALSE(next->activeSelf()) << "hands over only once the walk's time is up";
  ASSERT_TRUE(until([&] { return next->activeSelf(); }, 40));
  // A walk goes towards the target for the step's time (the caller picks a time that fits).
  EXPECT_GT(at().x, startX + 32);
  EXPECT_NEAR(at().y, target->transform().position().y, 1e-3);
  EXPECT_FALSE(step->activeSelf());

  // The first run left the next object active, so it is switched off to make the second handover
  // visible.
  next->setActive(false);
  move->targetPos = nullptr;
  // With no target and no time there is nothing to walk; the step warns once and still activates
  // the next object, so the chain does not get stuck.
  move->moveTime = 0;
  step->setActive(true);
  frames(3);
  EXPECT_EQ(logged(engine::LogLevel::Warning, "TargetPosがアタッチされていません"), 1u);
  EXPECT_TRUE(next->activeSelf()) << "the chain goes on";
}

}  // namespace

