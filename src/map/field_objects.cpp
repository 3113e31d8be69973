/*
 * Drives the small objects of the field map, which meet mainly through GameManager: it supplies
 * the player's position and the acorn and flag tables, and takes the weight put on switches. A
 * thunder cloud makes balls from a template, and each ball then pushes, holds, fades and removes
 * itself. The sofa and the rolling ball add weight on entering a switch and take it off on
 * leaving, so those two notices must come in pairs. Acorns and flag triggers work once by
 * switching their own object off. An open window pauses the cloud, the ball's movement and the
 * sofa's rumble.
 */
#include "map/field_objects.hpp"

#include <cmath>
#include <string>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "map/field_windows.hpp"
#include "map/map_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Map {
namespace {

constexpr int kAcornItem = 5;  // the acorn count in GameManager.itemID
constexpr float kThrowRange = 512;
constexpr float kSofaHomeRange = 1024;
constexpr float kShotForce = 1000;
constexpr float kFadeSeconds = 10;
constexpr float kLightningSeconds = 0.5f;
constexpr float kPushSpeed = 8;  // units per second the sofa must move for a pulse
constexpr float kPushStick = 0.5f;
constexpr float kPulseGap = 0.125f;
constexpr float kCloudSpeed = 8, kFastCloudSpeed = 32;
// The way from -3200 to 6200 is 9400 units: 1175 seconds at the slow speed, about 294 at the fast
// one.
constexpr float kCloudRightEdge = 6200, kCloudRestart = -3200;

Game::GameManager* game() {
  return Game::GameManager::GetInstance();
}
using detail::windowOpen;
// Depth (z) only orders the drawing: distances on the field are taken in the plane.
float planarDistance(engine::Vector3 a, engine::Vector3 b) {
  return (a.xy() - b.xy()).length();
}

// Logs a missing setting once per field of one component; `bit` marks the field.
void missing(const engine::Component& c, const char* type, const char* field, const char* effect,
             unsigned& reported, unsigned bit) {
  // Each component keeps its own mask, so its fields need different bits. With bit 1 already
  // reported, a call with bit 2 still logs and leaves the mask at 3; a repeat of either is silent.
  if (reported & bit) return;
  reported |= bit;
  engine::Log::error(c.gameObject()->path() + ": Map." + type + "." + field + " is not set; " +
                     effect);
}

}  // namespace

// ---- acorns ----------------------------------------------------------------------------------

bool acornController::taken() {
  Game::GameManager* g = game();
  if (!g) return false;
  // The range is tested before the cast to size_t, which would turn -1 into a huge index. A number
  // outside the table counts as not taken, so onEnable leaves that acorn showing.
  if (acornIDNum < 0 || acornIDNum >= Game::GameManager::kAcornCount) {
    if (!reportedId_)
      engine::Log::error(gameObject()->path() + ": Map.acornController.acornIDNum " +
                         std::to_string(acornIDNum) + " is outside the acorn table (0 … " +
                         std::to_string(Game::GameManager::kAcornCount - 1) + ")");
    reportedId_ = true;
    return false;
  }
  return g->acornID[static_cast<std::size_t>(acornIDNum)];
}

void acornController::onEnable() {
  if (taken()) gameObject()->setActive(false);
}

void acornController::onTriggerEnter2D(engine::Collider2D& other) {
  // Switching the object off is what ends the acorn, so a further contact notice that arrives
  // after that must not count it again.
  if (!other.compareTag("Player") || !gameObject()->activeInHierarchy()) return;
  // Taken meanwhile (a save loaded while it lay here): it only goes.
  if (!taken()) {
    Game::GameManager* g = game();
    // Without a manager nothing could record the acorn, so it stays on the field and can still be
    // taken later.
    if (!g) return;
    g->GetAcorn(acornIDNum, true);
    g->GetItem(kAcornItem, 1);
    if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay("Get");
    if (auto* map = MapManager::GetInstance()) map->GetAcorn();
  }
  gameObject()->setActive(false);
}

// ---- the overheat pulse ----------------------------------------------------------------------

void OverheatSpriteAnimation::SetOverHeat(bool isHeat) {
  // Once the flag is false, update no longer writes the colour, so the tint of the last pulse
  // would stay on the sprite if it were not reset here.
  overHeat = isHeat;
  if (isHeat) return;
  if (engine::SpriteRenderer* r = thisRenderer.get())
    r->color = engine::Color::white();
  else
    missing(*this, "OverheatSpriteAnimation", "thisRenderer", "no pulse is shown", reported_, 1);
}

void OverheatSpriteAnimation::update() {
  if (!overHeat) return;
  // The timer runs from 1 down to 0, and green and blue follow as 1 - 0.5 × timer: 0.5 at the
  // start of a pulse, 0.75 halfway, 1 (white) at the end. The next frame then starts a new pulse
  // at full red.
  if (BlinkTimer <= 0) BlinkTimer = 1;
  BlinkTimer -= world().time().deltaTime;
  const float g = 1 - 0.5f * BlinkTimer;
  if (engine::SpriteRenderer* r = thisRenderer.get())
    r->color = {1, g, g, 1};
  else
    missing(*this, "OverheatSpriteAnimation", "thisRenderer", "no pulse is shown", reported_, 1);
}

// ---- thunder ---------------------------------------------------------------------------------

void ThunderCloudController::awake() {
  // The setting must be copied before it is cleared, since intervalTimer serves as the countdown
  // from here on and each new pause is drawn from the copy.
  intervalTimerTemp = intervalTimer;
  intervalTimer = 0;  // the first ball comes as soon as the player is near
}

void ThunderCloudController::update() {
  if (windowOpen()) return;
  Game::GameManager* g = game();
  // Out of range, as with an open window, the countdown stands still too, so a pause goes on from
  // where it was when the player comes back.
  if (!g || planarDistance(g->humanPos, transform().position()) > kThrowRange) return;
  if (intervalTimer <= 0) {
    // With a longest pause of 5, a random value of 0.4 gives 2 seconds until the next ball.
    intervalTimer = intervalTimerTemp * world().random().value();
    throwBall();
  } else {
    intervalTimer -= world().time().deltaTime;
  }
}

void ThunderCloudController::throwBall() {
  engine::Template* t = thunderObj.get();
  if (!t) {
    missing(*this, "ThunderCloudController", "thunderObj", "the cloud throws nothing", reported_, 1);
    return;
  }
  // The ball is placed while still inactive, so it first appears at the cloud and not where the
  // template stood. It shares the cloud's parent instead of being its child, so a moving cloud
  // does not drag it along.
  engine::GameObject* ball = world().instantiateInactive(*t, gameObject()->parent());
  ball->transform().setPosition(transform().position());
  ball->setActive(true);
}

void ThunderController::Shoot(float angle, float distance) {
  engine::Rigidbody2D* body = rigid2D.get();
  if (!body) {
    missing(*this, "ThunderController", "rigid2D", "the ball does not move", reported_, 1);
    return;
  }
  // An angle of 90 with a distance of 1000 gives a force of about (0, 1000). The distance is the
  // strength of the push, not the length of the flight.
  const float r = angle * engine::kDegToRad;
  body->addForce({std::cos(r) * distance, std::sin(r) * distance});
}

void ThunderController::awake() {
  Shoot(static_cast<float>(world().random().range(0, 360)), kShotForce);
}

void ThunderController::update() {
  const float dt = world().time().deltaTime;
  engine::Rigidbody2D* body = rigid2D.get();
  if (windowOpen()) {
    // The velocity is saved only on the first held frame; on later ones the body already stands at
    // zero, and saving again would lose the motion to restore. Zero is still written every held
    // frame, so a push during the hold does not carry the ball away.
    if (!isStop) {
      isStop = true;
      tempVelocity = body ? body->velocity() : engine::Vector2{};
    }
    if (body) body->setVelocity({});
  } else if (isStop) {
    isStop = false;
    if (body) body->setVelocity(tempVelocity);
  }
  // Only the movement is held by a window: the lifetime and the fade go on counting.
  if (lifeTime > 0) lifeTime -= dt;
  if (lifeTime <= 0 && !isFadeOut) startFadeOut();
  // The fade begins the frame after it was started.
  if (isFadeOut && world().time().frameCount != fadeStartFrame_) fade(dt);
}

void ThunderController::startFadeOut() {
  // The lifetime check and touched both test isFadeOut before calling this, since a second start
  // would set the elapsed time back to 0 and delay the removal.
  isFadeOut = true;
  fadeStartFrame_ = world().time().frameCount;
  fadeElapsed_ = 0;
}

void ThunderController::fade(float dt) {
  if (engine::SpriteRenderer* sprite = image.get())
    sprite->color.a -= dt / kFadeSeconds;
  else
    missing(*this, "ThunderController", "image", "the ball does not fade", reported_, 2);
  // Over the 10 seconds of the fade the scale loses 10 / 50 = 0.2, so a ball of scale 1 ends at
  // 0.8 while its alpha falls by 1.
  engine::Vector3 s = transform().localScale();
  s.x -= dt / 50;
  s.y -= dt / 50;
  transform().setLocalScale(s);
  // The removal depends on this time and not on the alpha, so a ball without an image goes as
  // well.
  fadeElapsed_ += dt;
  if (fadeElapsed_ >= kFadeSeconds) world().destroy(gameObject());
}

void ThunderController::touched(const engine::GameObject& other) {
  if (isFadeOut || !(other.compareTag("Player") || other.compareTag("MiniGameGoal"))) return;
  // A touched ball fades where it stopped, while one whose lifetime ran out keeps its velocity and
  // fades in flight.
  if (engine::Rigidbody2D* body = rigid2D.get()) body->setVelocity({});
  startFadeOut();
}

// Trigger and solid contacts both lead to touched, so the ball reacts the same whichever kind of
// collider it meets.
void ThunderController::onTriggerEnter2D(engine::Collider2D& other) {
  touched(*other.gameObject());
}

void ThunderController::onCollisionEnter2D(engine::Collision2D& collision) {
  touched(*collision.gameObject);
}

void LightningController::update() {
  elapsed_ += world().time().deltaTime;
  if (elapsed_ >= kLightningSeconds) world().destroy(gameObject());
}

// ---- the sofa and the ball -------------------------------------------------------------------

void InsanitySofaController::awake() {
  originPos = transform().position();
  if (!thisRigid)
    missing(*this, "InsanitySofaController", "thisRigid", "pushing it gives no rumble", reported_, 1);
}

void InsanitySofaController::onEnable() {
  Game::GameManager* g = game();
  // This relies on awake having stored originPos. A sofa within 1024 units of the player stays
  // where it was pushed; one farther away goes back to its start.
  if (g && planarDistance(g->humanPos, transform().position()) > kSofaHomeRange)
    transform().setPosition(originPos);
}

void InsanitySofaController::update() {
  // It may run far below zero; any value of 0 or less means that a pulse is allowed.
  vibeTime -= world().time().deltaTime;
}

void InsanitySofaController::onCollisionStay2D(engine::Collision2D& collision) {
  if (!collision.compareTag("Player") || windowOpen()) return;
  engine::Rigidbody2D* body = thisRigid.get();
  if (!body) {
    missing(*this, "InsanitySofaController", "thisRigid", "pushing it gives no rumble", reported_, 1);
    return;
  }
  Game::GameManager* g = game();
  auto* in = InputMng::InputManager::GetInstance();
  if (!g || !in) return;
  // The sofa must really move and the stick must be pushed: one jammed against a wall gives no
  // pulse, nor does one still sliding after the stick is let go. The last two tests keep pulses
  // apart and leave a vibration that is already running undisturbed.
  if (body->velocity().length() >= kPushSpeed && in->ControllPad().length() > kPushStick &&
      vibeTime <= 0 && g->vibrationTime <= 0) {
    g->Vibrate(0.1f, 0.2f, 0.1f);
    vibeTime = kPulseGap;
  }
}

void InsanitySofaController::onTriggerEnter2D(engine::Collider2D& other) {
  if (!other.compareTag("Switch")) return;
  // The exit takes off whatever weight holds at that time, so it must not change while the sofa is
  // on a switch: entering with 1 and leaving with 0.5 would leave 0.5 behind.
  if (Game::GameManager* g = game()) g->GetWeight(weight);
}

void InsanitySofaController::onTriggerExit2D(engine::Collider2D& other) {
  if (!other.compareTag("Switch")) return;
  if (Game::GameManager* g = game()) g->GetWeight(-weight);
}

void ballController::awake() {
  originPos = transform().position();
  if (!thisRigid) missing(*this, "ballController", "thisRigid", "it does not roll", reported_, 1);
}

void ballController::onEnable() {
  transform().setPosition(originPos);
}

void ballController::update() {
  engine::Rigidbody2D* body = thisRigid.get();
  if (!body) {
    missing(*this, "ballController", "thisRigid", "it does not roll", reported_, 1);
    return;
  }
  // The animation's speed follows the ball: 100 units per second plays it at normal speed, 50 at
  // half, and a ball at rest freezes it.
  if (engine::Animator* a = ballAnima.get())
    a->speed = 0.01f * body->velocity().length();
  else
    missing(*this, "ballController", "ballAnima", "it rolls without turning", reported_, 2);
}

void ballController::onTriggerEnter2D(engine::Collider2D& other) {
  if (!other.compareTag("Switch")) return;
  // With the default weights, five balls of 0.2 put as much on a switch as one sofa of 1.
  if (Game::GameManager* g = game()) g->GetWeight(weight);
}

void ballController::onTriggerExit2D(engine::Collider2D& other) {
  if (!other.compareTag("Switch")) return;
  if (Game::GameManager* g = game()) g->GetWeight(-weight);
}

// ---- triggers --------------------------------------------------------------------------------

void TouchObjectController::onTriggerEnter2D(engine::Collider2D& other) {
  // Notices reach disabled components too: switching the object off is what makes it once.
  if (ID <= 0 || !other.compareTag("Player") || !gameObject()->activeInHierarchy()) return;
  if (Game::GameManager* g = game()) g->FragSet(ID, true);
  // A trigger with an ID of 0 or less has returned before this and stays switched on.
  gameObject()->setActive(false);
}

void ShipActiveCollider::show(bool shown) {
  if (engine::GameObject* roof = ShipCeilling.get()) {
    roof->setActive(shown);
    return;
  }
  if (!reported_)
    engine::Log::error(gameObject()->path() +
                       ": Map.ShipActiveCollider.ShipCeilling is not set; no roof is shown");
  reported_ = true;
}

void ShipActiveCollider::onTriggerEnter2D(engine::Collider2D& other) {
  if (other.compareTag("Player")) show(true);
}

void ShipActiveCollider::onTriggerExit2D(engine::Collider2D& other) {
  if (other.compareTag("Player")) show(false);
}

// ---- the drifting cloud ----------------------------------------------------------------------

void CloudMoveController::update() {
  bool fast = false;
  if (Game::GameManager* g = game()) {
    if (flagID >= 0 && flagID < Game::GameManager::kFlagCount) {
      // The flag is read anew each frame, so a cloud already under way changes speed as soon as
      // the flag changes.
      fast = g->flagID[static_cast<std::size_t>(flagID)];
    } else if (!reported_) {
      reported_ = true;
      engine::Log::error(gameObject()->path() + ": Map.CloudMoveController.flagID " +
                         std::to_string(flagID) + " is outside the flag table (0 … " +
                         std::to_string(Game::GameManager::kFlagCount - 1) +
                         "); the cloud drifts slowly");
    }
  }
  engine::Vector3 p = transform().position();
  p.x += (fast ? kFastCloudSpeed : kCloudSpeed) * world().time().deltaTime;
  // The cloud restarts at exactly -3200, whatever it overshot the edge by. Only x is changed, so
  // it keeps its height and depth.
  if (p.x > kCloudRightEdge) p.x = kCloudRestart;
  transform().setPosition(p);
}

// ---- sprite and image aids -------------------------------------------------------------------

void SpriteMaskChanger::lateUpdate() {
  engine::SpriteRenderer* r = spriteRenderer.get();
  engine::SpriteMask* m = mask.get();
  // The two references are checked separately, with a bit each, so that when both are unset the
  // log names both. The sprite is copied only when both are there.
  if (!r) missing(*this, "SpriteMaskChanger", "spriteRenderer", "the mask stays as it is", reported_, 1);
  if (!m) missing(*this, "SpriteMaskChanger", "mask", "nothing is masked", reported_, 2);
  if (r && m) m->sprite = r->sprite;
}

void ImageCrossFadeController::awake() {
  if (engine::Image* img = image.get()) {
    // This sets the start of the fade: update raises nothing but the alpha, so red, green and blue
    // stay those of tempColor, and a tempColor with alpha 1 shows the image at once.
    img->color = tempColor;
  } else if (!reported_) {
    reported_ = true;
    engine::Log::error(gameObject()->path() +
                       ": Map.ImageCrossFadeController.image is not set; nothing fades in");
  }
}

void ImageCrossFadeController::update() {
  engine::Image* img = image.get();
  // Alpha grows by 2 per second, so from 0 it takes half a second, or about 30 frames at 60 a
  // second. The last step may pass 1 slightly; after that the test stops it.
  if (img && img->color.a < 1) img->color.a += 2 * world().time().deltaTime;
}

}  // namespace Map

PAWPARADE_REGISTER_COMPONENT(Map::acornController, "Map.acornController");
PAWPARADE_REGISTER_COMPONENT(Map::OverheatSpriteAnimation, "Map.OverheatSpriteAnimation");
PAWPARADE_REGISTER_COMPONENT(Map::ThunderCloudController, "Map.ThunderCloudController");
PAWPARADE_REGISTER_COMPONENT(Map::ThunderController, "Map.ThunderController");
PAWPARADE_REGISTER_COMPONENT(Map::LightningController, "Map.LightningController");
PAWPARADE_REGISTER_COMPONENT(Map::InsanitySofaController, "Map.InsanitySofaController");
PAWPARADE_REGISTER_COMPONENT(Map::ballController, "Map.ballController");
PAWPARADE_REGISTER_COMPONENT(Map::TouchObjectController, "Map.TouchObjectController");
PAWPARADE_REGISTER_COMPONENT(Map::ShipActiveCollider, "Map.ShipActiveCollider");
PAWPARADE_REGISTER_COMPONENT(Map::CloudMoveController, "Map.CloudMoveController");
PAWPARADE_REGISTER_COMPONENT(Map::SpriteMaskChanger, "Map.SpriteMaskChanger");
PAWPARADE_REGISTER_COMPONENT(Map::ImageCrossFadeController, "Map.ImageCrossFadeController");
