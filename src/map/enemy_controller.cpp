#include "map/enemy_controller.hpp"

#include <algorithm>
#include <string>

#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider2d.hpp"
#include "game/game_manager.hpp"
#include "map/field_windows.hpp"
#include "map/walker_contacts.hpp"
#include "message/message_window_manager.hpp"

namespace Map {
namespace {

constexpr float kLeaveSeconds = 2;   // a guard stands this long after losing the player
constexpr float kHomeReach = 32;     // a guard walking home stops this close to its spot
constexpr float kStunSeconds = 1.1f;

Game::GameManager* game() {
  return Game::GameManager::GetInstance();
}
using detail::windowOpen;

enum Setting : unsigned {
  kRigid = 1u << 0,
  kHeat = 1u << 1,
  kOverHeat = 1u << 2,
  kPoint = 1u << 3,
  kPointIndex = 1u << 4,
};

}  // namespace

void EnemyController::missing(const char* field, unsigned bit) {
  if (reported_ & bit) return;
  reported_ |= bit;
  engine::Log::error(gameObject()->path() + ": Map.EnemyController." + field + " is not set");
}

void EnemyController::setVelocity(engine::Vector2 velocity) {
  if (engine::Rigidbody2D* body = rigid2D.get())
    body->setVelocity(velocity);
  else
    missing("rigid2D", kRigid);  // without a body it stands where it was placed
}

void EnemyController::play(std::string_view state) {
  if (engine::Animator* a = enemyAnima.get()) a->play(state);
}

engine::Transform* EnemyController::currentPoint() {
  const int count = static_cast<int>(prowlPos.size());
  if (prowlPosID < 0 || prowlPosID >= count) {
    if (!(reported_ & kPointIndex))
      engine::Log::error(gameObject()->path() + ": Map.EnemyController.prowlPosID " +
                         std::to_string(prowlPosID) + " is outside its " + std::to_string(count) +
                         " patrol points; the patrol starts again at 0");
    reported_ |= kPointIndex;
    prowlPosID = 0;
  }
  engine::Transform* point = prowlPos[static_cast<std::size_t>(prowlPosID)].get();
  if (!point && !(reported_ & kPoint)) {
    reported_ |= kPoint;
    engine::Log::error(gameObject()->path() + ": Map.EnemyController.prowlPos[" +
                       std::to_string(prowlPosID) +
                       "] is not set; the enemy stands there as if it had arrived");
  }
  return point;
}

// ---- lifecycle -------------------------------------------------------------------------------

void EnemyController::awake() {
  originPosition = transform().position().xy();
  maxHP = hitPoint;
}

// A patrolling enemy is always on the move.
void EnemyController::onEnable() {
  if (!prowlPos.empty()) discover = true;
}

void EnemyController::update() {
  Game::GameManager* g = game();
  if (!g) return;
  if (g->isStop || windowOpen()) {
    controllPad = {};
    setVelocity({});
    chooseDirection({}, 0);
    return;
  }

  const engine::Vector2 position = transform().position().xy();
  const bool patrols = !prowlPos.empty();
  engine::Vector2 target = g->humanPos.xy();
  if (patrols) {
    // A missing point reads as reached: the enemy stands, or goes on to the next one.
    engine::Transform* point = currentPoint();
    target = point ? point->position().xy() : position;
  }
  const engine::Vector2 to = target - position;
  const float a = std::max(to.length(), 1.0f);

  if (!patrols) {
    if (a < senseDistance && !discover) {
      discover = true;
      leaveTimer = kLeaveSeconds;
    } else if (a > abandonDistance && discover) {
      discover = false;
    }
  } else if (a <= 1 && prowlPos.size() >= 2) {
    prowlPosID = (prowlPosID + 1) % static_cast<int>(prowlPos.size());
  }
  if (!discover && leaveTimer > 0) leaveTimer -= world().time().deltaTime;

  engine::Vector2 dir;
  if (isDead) {
    dir = {};
  } else if (discover) {
    dir = to / a;
  } else if (leaveTimer <= 0) {
    const engine::Vector2 home = originPosition - position;
    const float d = std::max(home.length(), 1.0f);
    if (d > kHomeReach) dir = home / d;
  }
  controllPad = dir;
  // A body's velocity is per second: walkSpeed is taken as it is, as for the player, so the
  // chase keeps its pace at any frame rate (at 60 frames a second, walkSpeed × 60 × frame time).
  setVelocity(dir * walkSpeed);
  chooseDirection(dir, dir.length());
}

void EnemyController::chooseDirection(engine::Vector2 v, float speed) {
  if (!enemyAnima.get()) return;
  if (const char* moving = detail::fourWayMove(v, angle)) {
    play(moving);
  } else if (speed <= 0 && angle > 0) {
    // The enemy's own table: the diagonals fold onto the sides, not onto up and down.
    play(angle == 3 || angle == 4   ? "Idle_R"
         : angle == 5               ? "Idle_D"
         : angle == 6 || angle == 7 ? "Idle_L"
                                    : "Idle_U");
    angle = 0;
  }
}

// ---- hits and the end ------------------------------------------------------------------------

void EnemyController::HitWater(int attack) {
  hitPoint -= std::max(attack, 1);
  if (hitPoint <= 0) {
    hitPoint = 0;
    isDead = true;
    Dead();
  }
  if (engine::ParticleSystem* p = damageParticle.get()) p->play();
}

void EnemyController::Dead() {
  if (Events::OverHeatEventSelector* s = eventSelector.get()) s->EventStart();
  if (engine::ParticleSystem* p = heatParticle.get())
    p->stop();
  else
    missing("heatParticle", kHeat);
  if (OverheatSpriteAnimation* blink = overHeat.get())
    blink->SetOverHeat(false);
  else
    missing("overHeat", kOverHeat);
}

engine::Routine EnemyController::Stop() {
  stunned_ = true;
  co_await engine::WaitSeconds{kStunSeconds};
  endStun();
}

void EnemyController::endStun() {
  stunned_ = false;
  isDead = false;
  if (prowlPos.empty()) {
    const float z = transform().position().z;
    transform().setPosition({originPosition.x, originPosition.y, z});
  }
}

// Switching the object off stops its routines: a stun cut short (a map reload) ends as if its
// time had run out, or the enemy would stand stunned for good and its scene never come.
void EnemyController::onDisable() {
  if (stunned_) endStun();
}

// ---- contacts --------------------------------------------------------------------------------

void EnemyController::onTriggerEnter2D(engine::Collider2D& other) {
  if (isDead) return;
  Game::GameManager* g = game();
  if ((g && g->isStop) || windowOpen()) return;
  if (other.compareTag("Water") && !Harmless) {
    HitWater(myAttack);
  } else if (other.compareTag("Stairs") && !isStairs) {
    isStairs = true;
    angle = 0;
  } else if (other.compareTag("Switch")) {
    if (g) g->GetWeight(weight);
    onSwitches_.emplace_back(&other, weight);
  }
}

void EnemyController::onTriggerExit2D(engine::Collider2D& other) {
  if (other.compareTag("Stairs") && isStairs) {
    isStairs = false;
    angle = 0;
  } else if (other.compareTag("Switch")) {
    auto it = std::find_if(onSwitches_.begin(), onSwitches_.end(),
                           [&](const auto& s) { return s.first.get() == &other; });
    if (it == onSwitches_.end()) return;  // entered while frozen: none of its weight is there
    const float put = it->second;
    onSwitches_.erase(it);
    if (auto* g = game()) g->GetWeight(-put);
  }
}

void EnemyController::onCollisionEnter2D(engine::Collision2D& collision) {
  if (!collision.compareTag("Player") || !eventSelector.get() || isDead) return;
  isDead = true;
  if (Harmless)
    Dead();
  else
    startRoutine(Stop());
}

}  // namespace Map

PAWPARADE_REGISTER_COMPONENT(Map::EnemyController, "Map.EnemyController");
