// The followers: made from a template as the map manager makes them, they close up to 32 units
// behind the place ahead, run with the attack button unless a window is open, hold still while
// the map reloads, look in four directions and press switches.

#include <gtest/gtest.h>

#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider2d.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "map/follower_controller.hpp"
#include "map/map_manager.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

using engine::Vector2;
using engine::Vector3;
using Game::GameManager;
using Map::PlayerController;

namespace {

// A test places its followers itself and plays the animal ahead by writing game().animalPos: a
// follower with place 1 heads for entry 0 and publishes its own position in entry 1, where place 2
// would look for it.
class Followers : public testing_support::WorldFixture {
 protected:
  Followers() {
    dir.write("Animations/Dog.anim.json", R"({"states": {
        "Idle_D": {"length": 1}, "Idle_U": {"length": 1}, "Idle_R": {"length": 1}, "Idle_L": {"length": 1},
        "Move_U": {"length": 1}, "Move_R": {"length": 1}, "Move_D": {"length": 1}, "Move_L": {"length": 1},
        "Sit": {"length": 1}}})");
    // The component fields refer to the object that holds the wanted component, here Dog itself,
    // and the controller path leaves off the .anim.json ending of the file written above.
    dir.write("Animals/3/PlayerParent.json",
              R"({"objects": [{"name": "Dog", "layer": 8, "components": [
        {"type": "Engine.Rigidbody2D", "fields": {"gravityScale": 0, "fixedRotation": true}},
        {"type": "Engine.CircleCollider2D", "fields": {"radius": 8}},
        {"type": "Engine.SortingGroup"},
        {"type": "Map.PlayerController", "fields": {"rigid2D": "Dog", "playerAnima": "Dog", "sorting": "Dog"}},
        {"type": "Engine.SpriteRenderer"},
        {"type": "Engine.Animator", "fields": {"controller": "Animations/Dog"}}]}]})");
    world().assets().setRoot(dir.path());
    world().setService<engine::Input>(&input);
    GameManager::GetInstance();
    InputMng::InputManager::GetInstance();
    Message::MessageWindowManager::GetInstance();
    Dialog::DialogManager::GetInstance()->isOpen = false;
    map = Map::MapManager::GetInstance();
  }

  // A follower at `at` with place `place`, made as the map manager makes one.
  PlayerController* follower(Vector2 at, int place = 1) {
    auto* t = world().loadTemplate("Animals/3/PlayerParent");
    // The object stays inactive until place and position are set, so its first activation already
    // works with both. That is why thisPos equals the given position before a frame has run.
    engine::GameObject* o = world().instantiateInactive(*t);
    auto* f = o->getComponent<PlayerController>();
    f->AttendanceNumSet(place, false);
    o->transform().setPosition({at.x, at.y, 200});
    o->setActive(true);
    return f;
  }
  // The key has to be set between beginFrame and endEvents, and the world steps after that, so the
  // step sees this frame's input. Passing true in consecutive frames keeps the button held.
  void frame(bool attack = false) {
    input.beginFrame();
    input.setKey(engine::Key::X, attack);
    input.endEvents();
    step();
  }
  void frames(int n, bool attack = false) {
    for (int i = 0; i < n; ++i) frame(attack);
  }
  static Vector2 velocity(PlayerController* f) { return f->rigid2D->velocity(); }
  static std::string state(PlayerController* f) { return f->playerAnima->currentState(); }
  // Log lines that contain `part`, at `level`.
  std::size_t logged(engine::LogLevel level, std::string_view part) {
    std::size_t n = 0;
    // The comparison is evaluated before the addition, so each matching entry adds 1. A count,
    // unlike a yes or no, also shows that an error was not repeated in later frames.
    for (const auto& e : log().entries())
      n += e.level == level && e.text.find(part) != std::string::npos;
    return n;
  }
  GameManager& game() { return *GameManager::GetInstance(); }

  testing_support::TempDir dir;
  engine::Input input;
  Map::MapManager* map = nullptr;
};

// Place 2 looks at entry 1, which is 20 units away and so inside the 32-unit gap; it stands and
// publishes {10, 20} in entry 2. With true as its second argument AttendanceNumSet adds to the
// place instead of replacing it: 2 + 1 = 3.
TEST_F(Followers, ComeFromTheTemplateTaggedAndInTheLine) {
  PlayerController* f = follower({10, 20}, 2);
  EXPECT_EQ(f->gameObject()->tag(), "Follower");
  EXPECT_EQ(f->thisPos, (Vector3{10, 20, 200}));
  game().animalPos[1] = {10, 40};  // close enough: it stands
  frame();
  EXPECT_EQ(game().animalPos[2], (Vector2{10, 20}));
  f->AttendanceNumSet(1, true);
  EXPECT_EQ(f->attendanceNum, 3);
}

// The gap includes its edge: at exactly 32 units the follower stands, at 40 it already walks at
// the full 300. The speed does not grow with the distance, as 40 and 300 units ahead give the same
// value.
TEST_F(Followers, WithinTheGapTheyStandBeyondItTheyWalkAtFullSpeed) {
  const struct {
    Vector2 ahead;
    Vector2 velocity;
    const char* shown;
  } cases[] = {
      {{20, 0}, {0, 0}, ""},  // inside the gap
      {{0, 32}, {0, 0}, ""},  // on it
      {{100, 0}, {300, 0}, "Move_R"},  {{0, 40}, {0, 300}, "Move_U"},
      {{-64, 0}, {-300, 0}, "Move_L"}, {{0, -300}, {0, -300}, "Move_D"},
  };
  for (const auto& c : cases) {
    PlayerController* f = follower({0, 0});
    game().animalPos[0] = c.ahead;
    frame();
    EXPECT_NEAR(velocity(f).x, c.velocity.x, 1e-3) << c.ahead.x << "," << c.ahead.y;
    EXPECT_NEAR(velocity(f).y, c.velocity.y, 1e-3) << c.ahead.x << "," << c.ahead.y;
    // An empty name compares the state with itself, so the two standing rows make no demand on the
    // animation.
    EXPECT_EQ(state(f), c.shown[0] ? c.shown : state(f));
    // The follower is removed and a frame run before the next row puts another one at the same
    // spot with the same place.
    world().destroy(f->gameObject());
    frame();
  }
}

// The leader moves 2.5 units a frame and a walking follower 300 / 60 = 5, so it catches up and
// then keeps stopping and starting around the gap. The allowance of 6 beyond the 32 units is a
// little more than one such step.
TEST_F(Followers, CatchUpWithAHalfSpeedLeaderAndStandAtTheGap) {
  PlayerController* f = follower({0, 0});
  game().animalPos[0] = {40, 0};
  float leader = 40;
  for (int i = 0; i < 60; ++i) {
    leader += 2.5f;  // the stick half pushed: 150 units a second
    game().animalPos[0] = {leader, 0};
    frame();
  }
  EXPECT_LE(leader - f->transform().position().x, 32 + 6);
  EXPECT_EQ(game().animalPos[1], f->transform().position().xy());
  // Entry 0 now keeps its last value, so the follower closes the remaining distance and stands,
  // still facing the way it walked.
  frames(10);  // the leader stops
  EXPECT_EQ(velocity(f), Vector2{});
  EXPECT_EQ(state(f), "Idle_R");
  EXPECT_EQ(f->angle, 0);
}

// Running doubles both the speed and the animation rate. The second row is the one that runs; an
// open message or an open dialog is enough on its own to bring the button back to walking.
TEST_F(Followers, RunWithTheAttackButtonOnlyWhileNoWindowIsOpen) {
  const struct {
    bool attack, message, dialog;
    float speed, animation;
  } cases[] = {
      {false, false, false, 300, 1}, {true, false, false, 600, 2}, {true, true, false, 300, 1},
      {true, false, true, 300, 1},   {false, true, true, 300, 1},
  };
  PlayerController* f = follower({0, 0});
  for (const auto& c : cases) {
    // The target is set anew from the current position, because the follower has moved since the
    // last row and must again be well beyond the gap.
    game().animalPos[0] = f->transform().position().xy() + Vector2{500, 0};
    Message::MessageWindowManager::GetInstance()->isOpen = c.message;
    Dialog::DialogManager::GetInstance()->isOpen = c.dialog;
    frame(c.attack);
    EXPECT_NEAR(velocity(f).x, c.speed, 1e-3) << c.attack << c.message << c.dialog;
    EXPECT_FLOAT_EQ(f->playerAnima->speed, c.animation) << c.attack << c.message << c.dialog;
  }
}

// The velocity must not depend on the length of the frame: multiplied by the four steps it would
// be 1200 instead of 300.
TEST_F(Followers, AStalledFrameDoesNotSpeedThemUp) {
  PlayerController* f = follower({0, 0});
  game().animalPos[0] = {500, 0};
  frame();
  world().step(4 * testing_support::kFrame);  // four physics steps of 1/60 s in one frame
  EXPECT_NEAR(velocity(f).x, 300, 1e-3);
}

// The target is 200 units away and the attack button is held, so without the reload flag the
// follower would be running. Clearing the flag is enough to set it moving again.
TEST_F(Followers, StandStillWhileTheMapReloads) {
  PlayerController* f = follower({0, 0});
  game().animalPos[0] = {200, 0};
  map->mapReload = true;
  frames(5, true);
  EXPECT_EQ(velocity(f), Vector2{});
  EXPECT_NEAR(f->transform().position().x, 0, 1e-3);
  map->mapReload = false;
  frames(3);
  EXPECT_GT(f->transform().position().x, 0);
}

TEST_F(Followers, LookInFourDirectionsAndOnlySidewaysOnStairs) {
  PlayerController* f = follower({0, 0});
  // The target is put 200 units along d from where the follower is now, always beyond the gap, so
  // d alone decides which way it looks.
  auto towards = [&](Vector2 d) {
    game().animalPos[0] = f->transform().position().xy() + d * 200;
    frames(2);
  };
  const struct {
    Vector2 dir;
    // The order of the rows matters, since a diagonal with equal parts keeps the side shown
    // before: {0.7, 0.7} stays Move_R after a right turn, and {-0.7, 0.7} stays Move_L after a
    // left turn.
    const char* shown;
  } walk[] = {
      {{0, 1}, "Move_U"},          {{0.9f, 0.44f}, "Move_R"},
      {{0.7f, 0.7f}, "Move_R"},  // a diagonal keeps it
      {{-0.44f, -0.9f}, "Move_D"}, {{-1, 0}, "Move_L"},
      {{-0.7f, 0.7f}, "Move_L"},
  };
  for (const auto& w : walk) {
    towards(w.dir);
    EXPECT_EQ(state(f), w.shown) << w.dir.x << "," << w.dir.y;
  }

  engine::GameObject* stairs = world().createObject("Stairs");
  stairs->setTag("Stairs");
  stairs->transform().setPosition(f->transform().position());
  auto* box = stairs->addComponent<engine::BoxCollider2D>();
  // The box is large enough that the follower, walking about 10 units per row, stays inside it
  // through all the rows below.
  box->size = {2000, 2000};
  box->isTrigger = true;
  frames(2);
  ASSERT_TRUE(f->isStairs);
  const struct {
    Vector2 dir;
    // On stairs the sign of x decides, however steep the direction: {0.3, 0.95} would look up on
    // flat ground but shows Move_R here.
    const char* shown;
  } onStairs[] = {{{1, 0}, "Move_R"},
                  {{0.3f, 0.95f}, "Move_R"},
                  {{-0.3f, -0.95f}, "Move_L"},
                  {{-0.3f, 0.95f}, "Move_L"}};
  for (const auto& w : onStairs) {
    towards(w.dir);
    EXPECT_EQ(state(f), w.shown) << "stairs " << w.dir.x << "," << w.dir.y;
  }
  // Removing the area has to count as leaving it; otherwise the follower would go on looking only
  // sideways.
  world().destroy(stairs);
  frames(2);
  EXPECT_FALSE(f->isStairs);
}

TEST_F(Followers, StandingStateFollowsTheLastDirectionAndShowsWhenShownAgain) {
  const struct {
    Vector2 dir;
    const char* idle;
  } cases[] = {{{1, 0}, "Idle_R"}, {{0, -1}, "Idle_D"}, {{-1, 0}, "Idle_L"}, {{0, 1}, "Idle_U"}};
  PlayerController* f = follower({0, 0});
  for (const auto& c : cases) {
    game().animalPos[0] = f->transform().position().xy() + c.dir * 200;
    frames(2);
    f->gameObject()->setActive(false);  // hidden with the line
    // No frame runs between showing the follower and the check, so the activation itself has to
    // pick the standing state from the last direction walked.
    f->gameObject()->setActive(true);
    EXPECT_EQ(state(f), c.idle);
    EXPECT_EQ(f->angle, 0);
  }
}

// The follower takes over the sorting order given to the player and, while it is raised, ignores a
// target 200 units away. Setting the order back to 0 releases it.
TEST_F(Followers, HoldStillAndRaisedWhileThePlayerIsRaised) {
  PlayerController* f = follower({0, 0});
  game().animalPos[0] = {0, 200};
  game().SetPlayerSorting(2000);
  frames(3);
  EXPECT_EQ(f->sorting->sortingOrder, 2000);
  EXPECT_EQ(velocity(f), Vector2{});
  EXPECT_NEAR(f->transform().position().y, 0, 1e-3);
  game().SetPlayerSorting(0);
  frames(2);
  EXPECT_EQ(f->sorting->sortingOrder, 0);
  EXPECT_GT(velocity(f).y, 0);
}

TEST_F(Followers, APlaceOutsideTheLineIsAnErrorAndPlaceZeroNeverTakesThePlayersSpot) {
  // Place 500 has no entry in the line, so the follower stands. Three frames must give one error,
  // not one per frame.
  PlayerController* lost = follower({0, 0}, 500);
  frames(3);
  EXPECT_EQ(velocity(lost), Vector2{});
  EXPECT_EQ(logged(engine::LogLevel::Error,
                   "Dog: Map.PlayerController.attendanceNum 500 is outside the line"),
            1u);

  game().animalPos[0] = {-50, -50};
  // The two entries lie on opposite sides, so the sign of the velocity tells which one was
  // followed: entry 0 would pull to the left, entry 1 pulls to the right. Entry 0 belongs to the
  // player and must keep its value.
  game().animalPos[1] = {300, 0};
  PlayerController* unplaced = follower({0, 0}, 0);
  frames(3);
  EXPECT_GT(velocity(unplaced).x, 0);  // after place 1
  EXPECT_EQ(game().animalPos[0], (Vector2{-50, -50}));
}

TEST_F(Followers, PressSwitchesWithTheirWeight) {
  PlayerController* f = follower({0, 0});
  f->weight = 0.5f;
  engine::GameObject* pad = world().createObject("Switch");
  pad->setTag("Switch");
  auto* box = pad->addComponent<engine::BoxCollider2D>();
  box->size = {40, 40};
  box->isTrigger = true;
  // The target is 10 units away, inside the gap, so the follower stays on the pad while the weight
  // is read. Destroying the pad under it must take the weight off again.
  game().animalPos[0] = {10, 0};
  frames(3);
  EXPECT_FLOAT_EQ(game().weightValue, 0.5f);
  world().destroy(pad);
  frames(2);
  EXPECT_FLOAT_EQ(game().weightValue, 0);
}

TEST_F(Followers, ScriptsPlaceThemKeepingTheirDepthAndPlayStates) {
  PlayerController* f = follower({0, 0});
  // The follower is placed at once, although a time of 2 is passed, and the given depth of 7 is
  // dropped in favour of its own 200.
  f->PlayerMove({30, 40, 7}, 2);
  EXPECT_EQ(f->transform().position(), (Vector3{30, 40, 200}));
  f->PlayerAnimation("Sit");
  EXPECT_EQ(state(f), "Sit");
}

}  // namespace
