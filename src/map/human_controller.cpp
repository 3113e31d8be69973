#include "map/human_controller.hpp"

#include <fmt/format.h>

#include <cmath>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "map/field_effects.hpp"
#include "map/map_manager.hpp"
#include "map/walker_contacts.hpp"
#include "message/message_window_manager.hpp"

namespace Map {
namespace {

constexpr float kPlacedDepth = 200;
constexpr float kShotPose = 0.2f;    // seconds the shot pose holds
constexpr float kTurnDistance = 16;  // the camera target must be farther than this to turn to
constexpr float kBubbleSeconds = 2;
constexpr int kEggVoice = 32;

Game::GameManager* game() {
  return Game::GameManager::GetInstance();
}
InputMng::InputManager* pad() {
  return InputMng::InputManager::GetInstance();
}
bool dialogOpen() {
  auto* d = Dialog::DialogManager::GetInstance();
  return d && d->isOpen;
}
bool messageOpen() {
  auto* m = Message::MessageWindowManager::GetInstance();
  return m && m->isOpen;
}
bool mapReloading() {
  auto* m = MapManager::GetInstance();
  return m && m->mapReload;
}
bool finite(engine::Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The eight zones, in the order they are tested; a short vector near the middle may lie in two.
struct Zone {
  int number;
  const char* move;
  const char* idle;
};
constexpr Zone kZones[8] = {{1, "Move_U", "Idle_U"}, {2, "Move_UR", "Idle_UR"},
                            {3, "Move_R", "Idle_R"}, {4, "Move_DR", "Idle_DR"},
                            {5, "Move_D", "Idle_D"}, {6, "Move_DL", "Idle_DL"},
                            {7, "Move_L", "Idle_L"}, {8, "Move_UL", "Idle_UL"}};

bool inZone(int number, float x, float y) {
  switch (number) {
    case 1:
      return -0.25f < x && x < 0.25f && y > 0;
    case 2:
      return x >= 0.25f && y >= 0.25f;
    case 3:
      return -0.25f < y && y < 0.25f && x > 0;
    case 4:
      return x >= 0.25f && y <= -0.25f;
    case 5:
      return -0.25f < x && x < 0.25f && y < 0;
    case 6:
      return x <= -0.25f && y <= -0.25f;
    case 7:
      return -0.25f < y && y < 0.25f && x < 0;
    case 8:
      return x <= -0.25f && y >= 0.25f;
    default:
      return false;
  }
}

// The shot pose has four directions: the diagonals fold onto a side, up-left onto up.
const char* attackState(engine::Vector2 l) {
  if (-0.25f < l.x && l.x < 0.25f && l.y > 0) return "Attack_U";
  if ((l.x >= 0.25f && l.y >= 0.25f) || (-0.25f < l.y && l.y < 0.25f && l.x > 0)) return "Attack_R";
  if ((l.x >= 0.25f && l.y <= -0.25f) || (-0.25f < l.x && l.x < 0.25f && l.y < 0))
    return "Attack_D";
  if ((l.x <= -0.25f && l.y <= -0.25f) || (-0.25f < l.y && l.y < 0.25f && l.x < 0))
    return "Attack_L";
  return "Attack_U";
}

enum Setting : unsigned {
  kRigid = 1u << 0,
  kAnima = 1u << 1,
  kSorting = 1u << 2,
  kText = 1u << 3,
  kCanvas = 1u << 4,
  kAcorn = 1u << 5,
  kEgg = 1u << 6,
  kElectric = 1u << 7,
  kWater = 1u << 8,
  kSound = 1u << 9,
  kEvent = 1u << 10,
  kWaterKind = 1u << 11,
};

// The squared distance of 1e-10 below which a position counts as unchanged.
bool movedFrom(engine::Vector3 a, engine::Vector3 b) {
  engine::Vector3 d = b - a;
  return d.x * d.x + d.y * d.y + d.z * d.z >= 1e-10f;
}

}  // namespace

void HumanController::missing(const char* field, unsigned bit) {
  if (reported_ & bit) return;
  reported_ |= bit;
  engine::Log::error(gameObject()->path() + ": Map.HumanController." + field + " is not set");
}

void HumanController::play(std::string_view state) {
  if (engine::Animator* a = playerAnima.get())
    a->play(state);
  else
    missing("playerAnima", kAnima);
}

void HumanController::setVelocity(engine::Vector2 velocity) {
  if (engine::Rigidbody2D* body = rigid2D.get())
    body->setVelocity(velocity);
  else
    missing("rigid2D", kRigid);
}

void HumanController::setAnimationSpeed(float speed) {
  if (engine::Animator* a = playerAnima.get()) a->speed = speed;
}

void HumanController::publishPosition(engine::Vector3 position) {
  if (auto* g = game()) {
    g->CameraTargetPosSet(position, true);
    g->FollowerPosSet(attendanceNum, position.xy());
  }
}

// ---- lifecycle -------------------------------------------------------------------------------

void HumanController::awake() {
  thisPos = transform().position();
  publishPosition(thisPos);
}

// The animator plays its own default state when it wakes, which may come after this component's
// awake: "Sleep" goes out once every component of the object is awake.
void HumanController::start() {
  play("Sleep");
}

void HumanController::onDisable() {
  // The object's routines end with it: their closing work is done here instead, or the
  // direction states would stay locked and the bubble shown.
  angleWait = false;
  if (engine::Canvas* c = hukidashiCanvas.get()) c->setEnabled(false);
}

void HumanController::update() {
  Game::GameManager* g = game();
  if (!g) return;
  const float dt = world().time().deltaTime;

  // 1. Sorting: a raised order shows "Banzai" and holds the character completely.
  if (g->playerSortingOrder != mySortingOrder) {
    mySortingOrder = g->playerSortingOrder;
    if (mySortingOrder > 0) {
      angle = 5;
      setAnimationSpeed(1);
      play("Banzai");
    }
    if (engine::SortingGroup* s = sorting.get())
      s->sortingOrder = mySortingOrder;
    else
      missing("sorting", kSorting);
  }
  if (mySortingOrder > 0) {
    setVelocity({});
    return;
  }

  // 2. The movement vector: a scripted walk goes on whatever is open.
  engine::Vector2 v;
  const bool dialog = dialogOpen();
  const bool message = messageOpen();
  if (moveTime > 0) {
    moveTime -= dt;
    v = targetVector;
  } else if (g->isStop || message || dialog || gameOver || mapReloading()) {
    controllPad = {};
    setVelocity({});
    // The hit pose holds until the reset; turning would replace it with a standing state.
    if (!gameOver) turnTowardsCameraTarget();
    return;
  } else if (InputMng::InputManager* in = pad()) {
    v = in->ControllPad();
  }
  controllPad = v;

  // 3.–5.
  if (waterTime > 0) waterTime -= dt;
  const float length = v.length();
  if (length > 0) lastControllPad = v / length;
  float speed = length;
  InputMng::InputManager* in = pad();
  if (!dialog && !message && in && (in->onSelectButton() || in->onRTrigger())) speed = 0;

  // 6. Velocity; the attack button runs, and its press squirts water.
  // A body's velocity is already per second: walkSpeed is taken as it is, so the speed is the same
  // at any frame rate (at 60 frames a second it is walkSpeed × 60 × frame time as well).
  const float scale = walkSpeed;
  if (in && in->onAttackButton()) {
    // No shot during a scripted walk under an open window: the press belongs to the scene.
    if (in->onAttackButtonDown() && !dialog && !message && g->waterValue >= 1 && speed < 0.75f &&
        waterTime <= 0)
      shootWater();
    if (speed > 0) {
      if (engine::Animator* a = playerAnima.get(); a && a->speed < 2 && waterTime <= 0)
        a->speed = 2;
      setVelocity(v * scale * 2);
    } else {
      setVelocity({});
    }
  } else if (speed > 0) {
    if (engine::Animator* a = playerAnima.get(); a && a->speed > 1) a->speed = 1;
    setVelocity(v * scale);
  } else {
    setVelocity({});
  }

  // 7. Publish only what moved.
  engine::Vector3 position = transform().position();
  if (movedFrom(thisPos, position)) publishPosition(position);
  thisPos = position;

  // 8.–9.
  if (!dialog && !wakeup) {
    wakeup = true;
    play("WakeUp");
  }
  chooseDirection(v, speed);
}

// ---- direction -------------------------------------------------------------------------------

void HumanController::turnTowardsCameraTarget() {
  Game::GameManager* g = game();
  engine::Vector2 to = g->cameraTargetPos.xy() - transform().position().xy();
  float d = to.length();
  chooseDirection(d > kTurnDistance ? to / d : engine::Vector2{}, 0);
}

void HumanController::chooseDirection(engine::Vector2 v, float speed) {
  if (angleWait) return;
  if (waterTime > 0) {
    if (waterFlag) return;
    waterFlag = true;
    play(attackState(lastControllPad));
    return;
  }
  if (speed > 0 && isStairs) {
    // On stairs only the side states show while moving.
    if (v.x > 0 && angle != 3) {
      play("Move_R");
      angle = 3;
    } else if (v.x < 0 && angle != 7) {
      play("Move_L");
      angle = 7;
    }
    return;
  }
  for (const Zone& z : kZones) {
    if (z.number != angle && inZone(z.number, v.x, v.y)) {
      play(z.move);
      angle = z.number;
      return;
    }
  }
  if (speed <= 0 && angle > 0) {
    play(kZones[angle - 1].idle);
    Game::GameManager* g = game();
    if (g && angle != g->playerAngle) g->SetPlayerAngle(angle);
    angle = 0;
  }
}

// ---- the water shot and the pop-ups ----------------------------------------------------------

void HumanController::shootWater() {
  engine::Template* t = waterSplash.get();
  if (!t) {
    missing("waterSplash", kWater);
    return;
  }
  if (!t->root().getComponent<WaterSplashController>()) {
    if (!(reported_ & kWaterKind))
      engine::Log::error(gameObject()->path() + ": Map.HumanController.waterSplash: template \"" +
                         t->path() + "\" has no Map.WaterSplashController on its root");
    reported_ |= kWaterKind;
    return;
  }
  // Water is spent only for a shot that is really made.
  game()->GetWater(-1);
  waterTime = kShotPose;
  waterFlag = false;
  angle = 0;
  engine::GameObject* shot = world().instantiateInactive(*t, gameObject());
  shot->getComponent<WaterSplashController>()->SetAngle(lastControllPad);
  shot->setActive(true);
  if (engine::AudioClip* clip = waterSound.get()) {
    if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay(clip, 1);
  } else {
    missing("waterSound", kSound);
  }
}

void HumanController::showPopUp(const engine::Ref<engine::Template>& popUp, const char* field) {
  const unsigned bit = std::string_view(field) == "acornObj" ? kAcorn : kEgg;
  engine::Template* t = popUp.get();
  if (!t) {
    missing(field, bit);
    return;
  }
  if (!t->root().getComponent<getAcornDisplayController>()) {
    // Without it the pop-up would never go away.
    engine::Log::error(gameObject()->path() + ": Map.HumanController." + field + ": template \"" +
                       t->path() + "\" has no Map.getAcornDisplayController on its root");
    return;
  }
  world().instantiateInactive(*t, gameObject())->setActive(true);
}

void HumanController::GetAcorn() {
  showPopUp(acornObj, "acornObj");
}

void HumanController::GetEgg() {
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->VoicePlay(kEggVoice);
  showPopUp(eggObj, "eggObj");
}

// ---- requests from MapManager ----------------------------------------------------------------

void HumanController::PlayerMove(engine::Vector3 pos, float time) {
  if (!finite(pos) || !std::isfinite(time)) {
    engine::Log::error(gameObject()->path() + ": Map.HumanController.PlayerMove: position " +
                       fmt::format("({}, {}, {})", pos.x, pos.y, pos.z) + " or time " +
                       fmt::format("{}", time) + " is not a number; the character stays");
    return;
  }
  if (time <= 0) {
    transform().setPosition({pos.x, pos.y, kPlacedDepth});
    return;
  }
  moveTime = time;
  targetVector = (pos.xy() - transform().position().xy()).normalized();
}

void HumanController::PlayerAnimation(const std::string& name, float seconds) {
  engine::Log::debug("PlayerAnimation " + name + ":" + fmt::format("{}", seconds));
  play(name);
  angleWait = true;
  // The latest request decides how long the pose holds.
  stopRoutine(angleWaitRoutine_);
  angleWaitRoutine_ = startRoutine(AngleWaitTimer(std::isfinite(seconds) ? seconds : 0));
}

engine::Routine HumanController::AngleWaitTimer(float seconds) {
  co_await engine::WaitSeconds{seconds};
  angleWait = false;
  engine::Log::debug(std::string("angleWait") + (angleWait ? "true" : "false"));
}

void HumanController::AttendanceNumSet(int num, bool plus) {
  attendanceNum = plus ? attendanceNum + num : num;
}

void HumanController::Damage() {
  gameOver = true;
  setAnimationSpeed(1);
  play("Damage");
  if (auto* m = Message::MessageWindowManager::GetInstance()) m->OpenMessage();
  if (engine::GameObject* chain = eventCtrl.get())
    chain->setActive(true);
  else
    missing("eventCtrl", kEvent);
}

void HumanController::RestGameOver() {
  gameOver = false;
}

// The bubble is switched by its Canvas component, not its object: a canvas placed on the
// character's own object must not take the character down with it.
void HumanController::OpenHukidashi(const std::string& serifu) {
  if (engine::Text* t = hukidashiText.get())
    t->setText(serifu);
  else
    missing("hukidashiText", kText);
  engine::Canvas* c = hukidashiCanvas.get();
  if (!c) {
    missing("hukidashiCanvas", kCanvas);
    return;
  }
  c->setEnabled(true);
  // A new line gets its full two seconds.
  stopRoutine(hukidashiRoutine_);
  hukidashiRoutine_ = startRoutine(CloseHukidashi());
}

engine::Routine HumanController::CloseHukidashi() {
  co_await engine::WaitSeconds{kBubbleSeconds};
  if (engine::Canvas* c = hukidashiCanvas.get()) c->setEnabled(false);
}

// ---- contacts --------------------------------------------------------------------------------

void HumanController::onTriggerEnter2D(engine::Collider2D& other) {
  detail::walkerTriggerEnter(other, isStairs, angle, weight);
}

void HumanController::onTriggerExit2D(engine::Collider2D& other) {
  detail::walkerTriggerExit(other, isStairs, angle, weight);
}

void HumanController::onCollisionEnter2D(engine::Collision2D& collision) {
  if (messageOpen() || dialogOpen() || gameOver) return;
  auto* audio = Audio::AudioManager::GetInstance();
  if (collision.compareTag("Enemy")) {
    if (audio) audio->SePlay("CriticalDamage", 1);
    Damage();
  } else if (collision.compareTag("Thunder")) {
    if (audio) audio->SePlay("Electric", 1);
    if (engine::ParticleSystem* p = electricParticle.get())
      p->play();
    else
      missing("electricParticle", kElectric);
    Damage();
  }
}

}  // namespace Map

PAWPARADE_REGISTER_COMPONENT(Map::HumanController, "Map.HumanController");
