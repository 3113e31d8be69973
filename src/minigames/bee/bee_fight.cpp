/*
 * Moves the bees that circle the player, the wasps that fly at a target and the bees that fly to a
 * point, and shows the fight's gauge and damage numbers. BeeManager makes the ring and
 * BeeController turns it around the player's current position. A wasp is sent off by Launch,
 * steered by update and ended by a trigger contact, by reaching its goal or by message mode
 * opening. Flying bees and damage numbers remove themselves, while the gauge is only hidden and
 * comes back with the next value.
 */
#include "minigames/bee/bee_fight.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/render/ui/methods.hpp"
#include "game/game_manager.hpp"
#include "map/field_windows.hpp"
#include "message/message_window_manager.hpp"

namespace MiniGame {

namespace {
constexpr engine::Vector3 kDepthAxis{0, 0, 1};
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

void se(const char* name) {
  if (auto* a = Audio::AudioManager::GetInstance()) a->SePlay(name);
}
void voice(int id) {
  if (auto* a = Audio::AudioManager::GetInstance()) a->VoicePlay(id);
}
bool messageOpen() {
  auto* m = Message::MessageWindowManager::GetInstance();
  return m && m->isOpen;
}
engine::Vector3 humanPos() {
  auto* g = Game::GameManager::GetInstance();
  return g ? g->humanPos : engine::Vector3{};
}
}  // namespace

// Switches off contact between the fight layer and every other layer. The pair of the fight layer
// with itself is left as it was, since the fight's own contacts depend on it.
void KeepBeeFightLayerApart(engine::World& world) {
  auto& physics = engine::PhysicsWorld2D::of(world);
  for (int layer = 0; layer < engine::kLayerCount; ++layer)
    if (layer != kBeeFightLayer) physics.setLayersCollide(kBeeFightLayer, layer, false);
}

// ---- the ring

void BeeController::SetAngle(float angle, float radius) {
  // The position is set afresh before the turn, so earlier turns do not add to it. The offset to
  // the right stands for 90 degrees, which is why an angle of 90 turns nothing.
  transform().setLocalPosition({radius, 0.5f, 0});
  transform().rotateAround(humanPos(), kDepthAxis, angle - 90);
}

void BeeController::update() {
  auto* g = Game::GameManager::GetInstance();
  // The ring stands still while the game is stopped or a field window is open.
  if ((g && g->isStop) || Map::detail::windowOpen()) return;
  transform().rotateAround(humanPos(), kDepthAxis, kDegreesPerSecond * Speed * world().time().deltaTime);
}

void BeeManager::awake() { KeepBeeFightLayerApart(world()); }

// Bees already under beeRoot stay, so call DestroyBee first to replace a ring.
void BeeManager::CreateBee(int quantityNum) {
  if (!beeRoot || !bee) {
    engine::Log::error(gameObject()->path() + ": BeeManager." + (beeRoot ? "bee" : "beeRoot") +
                       " is not set; no bees");
    return;
  }
  int n = quantityNum;
  // Owning the bee item overrides the number asked for: 3 items give 5 bees, whatever quantityNum
  // says.
  if (auto* g = Game::GameManager::GetInstance(); g && g->itemID[kBeeItem] > 0) n = g->itemID[kBeeItem] + 2;
  if (n <= 0) return;
  const float start = world().random().value() * 360;
  for (int i = 0; i < n; ++i) {
    engine::GameObject* made = world().instantiateInactive(*bee, beeRoot->gameObject());
    auto* ring = made->getComponent<BeeController>();
    if (!ring) {
      engine::Log::error(gameObject()->path() + ": BeeManager.bee has no MiniGame.BeeController");
      // Every further copy would lack the component too, so the whole call ends here.
      world().destroy(made);
      return;
    }
    made->setActive(true);
    // The bees share one random start and are spaced evenly from it: 5 bees stand 72 degrees
    // apart.
    ring->SetAngle(start + 360.0f / static_cast<float>(n) * static_cast<float>(i), kRadius);
  }
}

void BeeManager::DestroyBee() {
  if (!beeRoot) return;
  engine::GameObject* root = beeRoot->gameObject();
  // Inactive children are kept. The loop walks forward by index, so it counts on destroy leaving
  // the child list unchanged until it ends.
  for (std::size_t i = 0; i < root->childCount(); ++i)
    if (engine::GameObject* b = root->child(i); b->activeSelf()) world().destroy(b);
}

// ---- wasps

engine::Vector2 WaspController::goal() const {
  const engine::Transform* t = targetTransform.get();
  const engine::Vector2 foot = t ? t->position().xy() : transform().position().xy();
  return foot + engine::Vector2{0, kGoalLift};
}

void WaspController::setVelocity(engine::Vector2 v) {
  if (rigid2D) rigid2D->setVelocity(v);
}

// Needs the target and speed to be set already, since the first velocity comes from them.
// MoveValueTemp, drawn between 0 and 10 seconds, becomes the pause between two re-aims in update,
// and about half of the wasps get the looping flight.
void WaspController::Launch() {
  engine::Random& random = world().random();
  MoveValueTemp = random.value() * 10;
  rotate = random.value() < 0.5f;
  setVelocity((goal() - transform().position().xy()).normalized() * speed);
}

// Does not destroy the wasp: update shakes it around deadPos until deadTimer runs out.
void WaspController::die() {
  isDead = true;
  deadPos = transform().position();
  se("Attack");
  voice(kVoice);
  if (deadParticle) deadParticle->play();
}

void WaspController::update() {
  if (messageOpen()) {
    world().destroy(gameObject());
    return;
  }
  const float dt = world().time().deltaTime;
  if (isDead) {
    deadTimer -= dt;
    if (deadTimer <= 0) {
      world().destroy(gameObject());
      return;
    }
    engine::Random& random = world().random();
    const float jx = static_cast<float>(random.range(-2, 2));
    const float jy = static_cast<float>(random.range(-2, 2));
    // Each offset is taken from deadPos and not from the current position, so the shaking cannot
    // drift away.
    transform().setPosition(deadPos + engine::Vector3{jx, jy, 0});
    setVelocity({});
    if (image) {
      // The colour eases towards a dark red by a share of the gap that is left: a frame of 0.02
      // seconds closes 2 percent of it. The cap at 1 keeps a long frame from overshooting.
      const float t = std::min(dt, 1.0f);
      engine::Color& c = image->color;
      c = {engine::lerp(c.r, 0.8f, t), engine::lerp(c.g, 0.1f, t), engine::lerp(c.b, 0.1f, t), engine::lerp(c.a, 1, t)};
    }
    return;
  }
  const engine::Vector2 here = transform().position().xy();
  if (engine::Vector2::distance(here, goal()) <= kReach) {
    voice(kVoice);
    world().destroy(gameObject());
    return;
  }

  engine::Vector2 velocity = rigid2D ? rigid2D->velocity() : engine::Vector2{};
  // vx picks the pair of pictures, 0 and 1 for flight to the left, 2 and 3 for flight to the
  // right, and spNum the wing position within it. Flying right with spNum 1 shows sp[3]. With no
  // sideways speed the last direction stays.
  if (velocity.x > 0) vx = 2;
  else if (velocity.x < 0) vx = 0;
  FlappingTimer -= dt;
  if (FlappingTimer <= 0) {
    FlappingTimer = kWingBeat;
    spNum = 1 - spNum;
  }
  if (image) {
    if (engine::Sprite* s = sp[static_cast<std::size_t>(vx + spNum)].get()) image->sprite = s;
  }

  // Between re-aims the wasp keeps its velocity, including the pushes added below; a re-aim
  // replaces it with a straight course to the target's own position, without the lift that goal()
  // adds.
  MoveValue -= dt;
  if (MoveValue <= 0) {
    MoveValue = MoveValueTemp;
    const engine::Transform* t = targetTransform.get();
    velocity = ((t ? t->position().xy() : here) - here).normalized() * speed;
  }
  // rotateRad holds degrees, and dividing by kDegrees turns it into radians. kWobble is both the
  // strength of the push and the degrees added per frame: at 90 the push is kWobble to the right
  // and nothing upwards.
  if (rotate) {
    // A turning push each frame: summed over a turn it is nothing, so the wasp loops.
    const float a = rotateRad / kDegrees;
    velocity += engine::Vector2{kWobble * std::sin(a), kWobble * std::cos(a)};
    rotateRad += kWobble;
    if (rotateRad >= 360) rotateRad = 0;
  }
  setVelocity(velocity);
}

void WaspController::onTriggerEnter2D(engine::Collider2D& other) {
  // A dying wasp still has its collider while it shakes, so without the isDead test another
  // contact would restart its death or cut it short.
  if (messageOpen() || isDead) return;
  if (other.tag() == "MiniGamePlayer") {
    die();
  } else if (other.tag() == "MiniGameGoal") {
    voice(kVoice);
    world().destroy(gameObject());
  }
}

// ---- homing bees

void HomingBeeController::update() {
  const float dt = world().time().deltaTime;
  const engine::Vector2 here = transform().position().xy();
  if (!die && engine::Vector2::distance(here, targetPos.xy()) <= kReach) {
    die = true;
    destroyTimer = 1;
  }
  if (!die) {
    // Straight up gives 90 degrees less 90, so no turn, and flight to the right gives -90. A zero
    // velocity has no direction, so the last angle is kept.
    const engine::Vector2 velocity = (targetPos.xy() - here).normalized() * speed;
    if (rigid2D) rigid2D->setVelocity(velocity);
    // The picture's up along the flight.
    if (velocity.sqrLength() > 0)
      transform().setEulerAngles({0, 0, std::atan2(velocity.y, velocity.x) * kDegrees - 90});
    return;
  }
  if (destroyTimer > 0) {
    destroyTimer -= dt;
    if (thisSprite) thisSprite->color.a = std::max(0.0f, thisSprite->color.a - dt);
  } else {
    world().destroy(gameObject());
  }
}

void HomingBeeController::onTriggerEnter2D(engine::Collider2D& other) {
  if (other.tag() == "MinigameEnemy") die = true;
}

// ---- the gauge and the damage numbers

void HPTextDisplayController::update() {
  timer -= world().time().deltaTime;
  if (timer <= 0) world().destroy(gameObject());
}

void HPDisplayCanvasController::show(bool on) {
  display = on;
  if (gaugeBase) gaugeBase->gameObject()->setActive(on);
}

void HPDisplayCanvasController::onEnable() { show(false); }

// A maximum of 0 or less is refused before anything is stored, which also keeps the division below
// valid. A value of 30 out of 120 fills a quarter. Each accepted call restarts the timer, so the
// gauge hides kShowSeconds after the last one.
void HPDisplayCanvasController::SetGaugeValue(float value, float maxValue) {
  if (maxValue <= 0) {
    engine::Log::error(gameObject()->path() + ": HPDisplayCanvasController.SetGaugeValue: the most is " +
                       engine::formatNumber(maxValue) + ", not above 0");
    return;
  }
  tempValue = value;
  tempMaxValue = maxValue;
  if (!display) show(true);
  if (gaugeImage) gaugeImage->fillAmount = engine::clamp01(value / maxValue);
  timer = kShowSeconds;
}

void HPDisplayCanvasController::SetHPText(int value) {
  if (!hpText) {
    engine::Log::error(gameObject()->path() + ": HPDisplayCanvasController.hpText is not set");
    return;
  }
  engine::GameObject* made = world().instantiateInactive(*hpText, gameObject());
  auto* number = made->getComponent<HPTextDisplayController>();
  if (!number) {
    engine::Log::error(gameObject()->path() + ": HPDisplayCanvasController.hpText has no MiniGame.HPTextDisplayController");
    world().destroy(made);
    return;
  }
  // The text is set while the copy is still inactive, so the number never appears with the
  // template's own text.
  if (number->text) number->text->text = std::to_string(value);
  made->setActive(true);
}

void HPDisplayCanvasController::update() {
  if (!display) return;
  timer -= world().time().deltaTime;
  if (timer <= 0) show(false);
}

}  // namespace MiniGame

// The error texts in CreateBee and SetHPText quote two of these registered names, so a rename here
// has to be made there too.
PAWPARADE_REGISTER_COMPONENT(MiniGame::BeeManager, "MiniGame.BeeManager");
PAWPARADE_REGISTER_COMPONENT(MiniGame::BeeController, "MiniGame.BeeController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::WaspController, "MiniGame.WaspController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::HomingBeeController, "MiniGame.HomingBeeController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::HPDisplayCanvasController, "MiniGame.HPDisplayCanvasController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::HPTextDisplayController, "MiniGame.HPTextDisplayController");
PAWPARADE_REGISTER_METHOD(MiniGame::BeeManager, "CreateBee", &MiniGame::BeeManager::CreateBee);
PAWPARADE_REGISTER_METHOD(MiniGame::BeeManager, "DestroyBee", &MiniGame::BeeManager::DestroyBee);
