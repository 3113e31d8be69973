/*
 * Moves one follower by chaining through the shared array GameManager::animalPos. Each update
 * reads the slot of the place ahead, turns the offset into a direction, sets the body's velocity
 * and then picks the animation state. When the follower has moved, its position goes into its own
 * slot, which the next place reads as its target. The followers therefore never refer to each
 * other directly, and the line bends along the path already walked.
 */
#include "map/follower_controller.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "map/field_windows.hpp"
#include "map/map_manager.hpp"
#include "map/walker_contacts.hpp"
#include "message/message_window_manager.hpp"

namespace Map {
namespace {

constexpr float kGap = 32;  // the line's spacing

Game::GameManager* game() {
  return Game::GameManager::GetInstance();
}
using detail::windowOpen;
bool mapReloading() {
  auto* m = MapManager::GetInstance();
  return m && m->mapReload;
}

// The squared distance of 1e-10 below which a position counts as unchanged.
bool movedFrom(engine::Vector3 a, engine::Vector3 b) {
  engine::Vector3 d = b - a;
  return d.x * d.x + d.y * d.y + d.z * d.z >= 1e-10f;
}

}  // namespace

void PlayerController::play(std::string_view state) {
  if (engine::Animator* a = playerAnima.get()) {
    a->play(state);
  } else if (!reportedAnima_) {
    reportedAnima_ = true;
    engine::Log::error(gameObject()->path() + ": Map.PlayerController.playerAnima is not set");
  }
}

// Reports a bad place once and then stays quiet, since update asks again every frame. Place 0
// passes: it means no place has been given yet.
bool PlayerController::placeValid() {
  if (attendanceNum >= 0 && attendanceNum < Game::GameManager::kLineLength) return true;
  if (!reportedPlace_)
    engine::Log::error(gameObject()->path() + ": Map.PlayerController.attendanceNum " +
                       std::to_string(attendanceNum) + " is outside the line (0 … " +
                       std::to_string(Game::GameManager::kLineLength - 1) +
                       "); the follower stands");
  reportedPlace_ = true;
  return false;
}

void PlayerController::publish(engine::Vector3 position) {
  if (attendanceNum < 1 || !placeValid()) return;
  if (auto* g = game()) g->FollowerPosSet(attendanceNum, position.xy());
}

// ---- lifecycle -------------------------------------------------------------------------------

void PlayerController::awake() {
  thisPos = transform().position();
  gameObject()->setTag("Follower");  // switches count followers by it
}

// Shows the standing state of the last direction when the line is shown again.
void PlayerController::onEnable() {
  chooseDirection({}, 0);
}

void PlayerController::start() {
  // update publishes only after a movement, so a follower that stands from the beginning would
  // otherwise leave its slot unwritten.
  publish(transform().position());
}

void PlayerController::update() {
  Game::GameManager* g = game();
  if (!g) return;
  if (g->playerSortingOrder != mySortingOrder) {
    mySortingOrder = g->playerSortingOrder;
    if (engine::SortingGroup* s = sorting.get()) s->sortingOrder = mySortingOrder;
  }
  if (mySortingOrder > 0) return;

  engine::Vector3 position = transform().position();
  engine::Vector2 dir;
  if (placeValid()) {
    // A follower not yet given a place walks after place 1.
    const int ahead = attendanceNum == 0 ? 1 : attendanceNum - 1;
    // Place 3 reads slot 2. placeValid must come first, because a negative or too large place
    // would index outside the line.
    engine::Vector2 target = g->animalPos[static_cast<std::size_t>(ahead)];
    engine::Vector2 to = target - position.xy();
    float d = std::max(to.length(), 1.0f);
    // With the target 40 units to the right, dir is (1, 0) and the walk is 300 units per second by
    // default; at 32 or nearer dir stays zero and the follower stands.
    if (d > kGap) dir = to / d;
  }
  controllPad = dir;

  // Per second, whatever the frame rate, as for the player.
  const float scale = walkSpeed;
  engine::Vector2 velocity;
  engine::Animator* a = playerAnima.get();
  auto* in = InputMng::InputManager::GetInstance();
  if (mapReloading()) {
    velocity = {};
  } else if (in && in->onAttackButton() && !windowOpen()) {
    if (a && a->speed < 2) a->speed = 2;
    velocity = dir * scale * 2;
  } else {
    if (a && a->speed > 1) a->speed = 1;
    velocity = dir * scale;
  }
  if (engine::Rigidbody2D* body = rigid2D.get()) body->setVelocity(velocity);

  // thisPos still holds the previous update's position here, so a jump made by PlayerMove is also
  // noticed and published.
  if (movedFrom(thisPos, position)) publish(position);
  thisPos = position;
  chooseDirection(dir, dir.length());
}

void PlayerController::chooseDirection(engine::Vector2 v, float speed) {
  // On stairs only the sideways states show while moving; a purely vertical step keeps the current
  // one. Standing still falls through to the idle choice below.
  if (speed > 0 && isStairs) {
    if (v.x > 0 && angle != 3) {
      play("Move_R");
      angle = 3;
    } else if (v.x < 0 && angle != 7) {
      play("Move_L");
      angle = 7;
    }
    return;
  }
  if (const char* moving = detail::fourWayMove(v, angle)) {
    play(moving);
  } else if (speed <= 0 && angle > 0) {
    // angle still holds the last direction here, and 1, 2 and 8 end in "Idle_U". Clearing it
    // afterwards keeps the idle state from being restarted every frame.
    play(angle == 3                   ? "Idle_R"
         : angle == 7                 ? "Idle_L"
         : (angle >= 4 && angle <= 6) ? "Idle_D"
                                      : "Idle_U");
    angle = 0;
  }
}

// ---- requests --------------------------------------------------------------------------------

void PlayerController::AttendanceNumSet(int num, bool plus) {
  // The range is not checked here but on use, by placeValid.
  attendanceNum = plus ? attendanceNum + num : num;
}

void PlayerController::PlayerMove(engine::Vector3 pos, float /*time*/) {
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) {
    engine::Log::error(gameObject()->path() + ": Map.PlayerController.PlayerMove: position " +
                       fmt::format("({}, {})", pos.x, pos.y) +
                       " is not a number; the follower stays");
    return;
  }
  transform().setPosition({pos.x, pos.y, transform().position().z});
}

// Unlike HumanController's version this sets no lock, so the next direction change replaces the
// state.
void PlayerController::PlayerAnimation(const std::string& name) {
  play(name);
}

// ---- contacts --------------------------------------------------------------------------------

void PlayerController::onTriggerEnter2D(engine::Collider2D& other) {
  detail::walkerTriggerEnter(other, isStairs, angle, weight);
}

void PlayerController::onTriggerExit2D(engine::Collider2D& other) {
  detail::walkerTriggerExit(other, isStairs, angle, weight);
}

}  // namespace Map

PAWPARADE_REGISTER_COMPONENT(Map::PlayerController, "Map.PlayerController");
