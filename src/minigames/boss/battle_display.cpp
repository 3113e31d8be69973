/*
 * Plays the effects of the boss battle's screen: typed action lines, counters and gauges, beam,
 * curtain, shakes, blinking and a wavy background. Setters mostly store a value, a time or a flag,
 * and update or a routine then plays it out over the following frames. The components work on
 * their own, except that ParamRootController hands its values on to ParamDisplayController. Action
 * lines, beam, curtain, animal picture and turn label destroy their own object when their time is
 * up, so pointers to them must not be kept beyond that. The shaking parts jitter about a stored
 * home position and return to it at the end.
 */
#include "minigames/boss/battle_display.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"

namespace Boss {
namespace {
// Bytes of the UTF-8 sequence that starts with `lead`; a stray byte counts as one, so a broken
// text still types to its end.
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  // Leads of 0xF8 and above failed the test before and land here, where they count as one byte.
  // 0xE3 gives 3, while a continuation byte such as 0x81 falls through to the last return and
  // gives 1.
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The shake's offsets: whole units from −4 to 3, as the picture is drawn on whole texels.
engine::Vector3 jitter(engine::Random& random) {
  return {static_cast<float>(random.range(-4, 4)), static_cast<float>(random.range(-4, 4)), 0};
}
}  // namespace

// ---- the action line

void LastBossMessageController::SetText(const std::string& newMessage, bool pushButton) {
  // Only stores the text. typedBytes_ and displayText are not rewound, so call this before the
  // line has begun to type.
  message = newMessage;
  waitPushButton = pushButton;
}

void LastBossMessageController::SetColor(engine::Color newColor) {
  if (messageText) messageText->color = newColor;
}

LastBossMessageController* LastBossMessageController::Create(LastBossMessageController& prototype,
                                                             const std::string& text, bool pushButton,
                                                             engine::Color color) {
  engine::World& w = prototype.world();
  // The copy stays inactive until text and colour are set, so onEnable and the first update never
  // run on a half-prepared line. It goes under the prototype's own parent and later destroys
  // itself; the caller gets null if the copying fails.
  engine::GameObject* line = w.instantiateInactive(*prototype.gameObject(), prototype.gameObject()->parent());
  auto* copy = line ? line->getComponent<LastBossMessageController>() : nullptr;
  if (!copy) {
    engine::Log::error(prototype.gameObject()->path() + ": the action line could not be copied");
    if (line) w.destroy(line);
    return nullptr;
  }
  copy->SetText(text, pushButton);
  copy->SetColor(color);
  line->setActive(true);
  return copy;
}

void LastBossMessageController::onEnable() {
  if (messageText) messageText->setText(displayText);
  else engine::Log::error(gameObject()->path() + ": LastBossMessageController.messageText is not set");
  // Without a game manager the line keeps the typing speed it already has.
  if (auto* game = Game::GameManager::GetInstance()) displayTextSpeed = game->displayTextSpeed;
  // A press left over from an earlier showing must not close this one.
  isPushButton = false;
}

void LastBossMessageController::update() {
  const float dt = world().time().deltaTime;
  if (waitPushButton) {
    const auto* input = InputMng::InputManager::GetInstance();
    const auto* pointer = world().service<engine::Input>();
    // The press is remembered, not acted on here, so one made while the text is still typing also
    // counts: the line then closes as soon as destroyTimer has run out.
    if ((input && input->onSelectButtonDown()) || (pointer && pointer->getMouseButtonDown(0))) isPushButton = true;
  }
  if (typedBytes_ < message.size()) {
    displayTextTime += dt;
    // At most one character appears per frame, and time left over is dropped. At 0.04 s a
    // character and 60 frames a second, each one takes three frames, as 2/60 is still below 0.04
    // and 3/60 is above it.
    if (displayTextTime >= displayTextSpeed) {
      displayTextTime = 0;
      // A whole UTF-8 sequence is added at once, so the label never shows half a character. The
      // limit to the bytes left handles a sequence cut off at the end of the text and lets
      // typedBytes_ land exactly on the size, which ends the typing.
      const std::size_t n =
          std::min(sequenceLength(static_cast<unsigned char>(message[typedBytes_])), message.size() - typedBytes_);
      displayText.append(message, typedBytes_, n);
      typedBytes_ += n;
      ++textCharNumber;
      if (messageText) messageText->setText(displayText);
    }
    return;
  }
  // Starts to run only once everything is typed, so destroyTimer is how long the finished line
  // stays. A line waiting for a button needs both the time and the press.
  destroyTimer -= dt;
  if (destroyTimer <= 0 && (!waitPushButton || isPushButton)) world().destroy(gameObject());
}

// ---- counters and gauges

void ParamDisplayController::SetValue(int newValue) {
  engine::GameObject* self = gameObject();
  // Only active children are cleared, so an inactive icon or label kept under this object as a
  // pattern survives. Zero or less then leaves the counter empty.
  for (const auto& child : self->children())
    if (child->activeSelf()) world().destroy(child.get());
  if (newValue <= 0) return;
  if (!iconImage) {
    engine::Log::error(self->path() + ": ParamDisplayController.iconImage is not set; " + std::to_string(newValue) +
                       " cannot be shown");
    return;
  }
  // Up to 3 the icons alone show the value. From 4 on there are three icons and a label of value
  // minus 2: 7 gives "x5", which adds up as two single icons and a third counted five times.
  for (int i = 0; i < std::min(newValue, 3); ++i) world().instantiateInactive(*iconImage->gameObject(), self)->setActive(true);
  if (newValue < 4) return;
  if (!textObject) {
    engine::Log::error(self->path() + ": ParamDisplayController.textObject is not set; no multiplier for " +
                       std::to_string(newValue));
    return;
  }
  engine::GameObject* label = world().instantiateInactive(*textObject->gameObject(), self);
  if (auto* text = label->getComponent<engine::Text>()) text->setText("x" + std::to_string(newValue - 2));
  label->setActive(true);
}

void ParamRootController::awake() {
  for (int i = 0; i < kGauges; ++i) {
    // update divides by this base, so it must be above 0. The test is written this way round so
    // that a NaN is replaced as well.
    if (gaugeDispBase[static_cast<std::size_t>(i)] > 0) continue;
    engine::Log::error(gameObject()->path() + ": ParamRootController.gaugeDispBase[" + std::to_string(i) +
                       "] = " + engine::formatNumber(gaugeDispBase[static_cast<std::size_t>(i)]) +
                       " (a full bar must be above 0); 3 is used");
    gaugeDispBase[static_cast<std::size_t>(i)] = 3;
  }
}

void ParamRootController::set(int index, int value, ParamDisplayController* counter) {
  // The counter changes at once, while the bar only gets a new goal that update moves towards.
  // index must lie within 0 to kGauges - 1; it is not checked.
  gaugeValue[static_cast<std::size_t>(index)] = static_cast<float>(value);
  if (counter) counter->SetValue(value);
}

void ParamRootController::update() {
  const float dt = world().time().deltaTime;
  if (gauge.size() > kGauges && !complained_) {
    engine::Log::error(gameObject()->path() + ": ParamRootController.gauge has " + std::to_string(gauge.size()) +
                       " bars; only the first 3 have values");
    complained_ = true;
  }
  const std::size_t bars = std::min<std::size_t>(gauge.size(), kGauges);
  for (std::size_t i = 0; i < bars; ++i) {
    // A full bar per 3 seconds, never past the value: a bar of 1000 moves 5.6 a frame, and
    // stepping past the value would rock round it for good instead of settling.
    const float step = dt * gaugeDispBase[i] / 3;
    const float diff = gaugeValue[i] - gaugeDisp[i];
    // With a base of 30 and frames of 0.02 s the step is 0.2, so a drop from 10 to 4 takes about
    // 30 frames. Once the gap is no wider than dt, the bar snaps to the exact value.
    if (diff > dt) gaugeDisp[i] += std::min(step, diff);
    else if (diff < -dt) gaugeDisp[i] -= std::min(step, -diff);
    else gaugeDisp[i] = gaugeValue[i];
    // The clamp keeps a value above the base at a full bar and one below 0 at an empty bar.
    if (engine::Image* bar = gauge[i].get()) bar->fillAmount = std::clamp(gaugeDisp[i] / gaugeDispBase[i], 0.0f, 1.0f);
  }
}

// ---- the beam, the curtain, the shaking root

void BeamController::update() {
  const float dt = world().time().deltaTime;
  timer += dt;
  // The opacity is the timer itself, so the ring is a quarter opaque at 0.25 s and reaches full
  // opacity just as the beam is destroyed. The scale meanwhile grows by 10 a second on each axis.
  if (engine::Image* ring = circleImage.get()) ring->color.a = std::min(timer, 1.0f);
  engine::Vector3 s = transform().localScale();
  transform().setLocalScale({s.x + 10 * dt, s.y + 10 * dt, s.z + 10 * dt});
  if (timer >= 1) world().destroy(gameObject());
}

void BossFadeOutController::PlayAnimation(const std::string& AnimaName) {
  if (FadeAnima) FadeAnima->play(AnimaName);
  else engine::Log::error(gameObject()->path() + ": BossFadeOutController.FadeAnima is not set");
  // Set even when the animation is missing, so the curtain still goes away. Another call starts
  // the wait afresh.
  destroyTime = kLinger;
  destroy = true;
}

void BossFadeOutController::update() {
  if (!destroy) return;
  destroyTime -= world().time().deltaTime;
  if (destroyTime <= 0) world().destroy(gameObject());
}

void LastBossWindowRootController::onEnable() { originPos = transform().localPosition(); }

void LastBossWindowRootController::SetShaking(float newTime) {
  // A second hit while shaking keeps the first home, not a shaken position.
  if (!shaking) originPos = transform().localPosition();
  shakingTime = newTime;
  shaking = true;
}

void LastBossWindowRootController::update() {
  if (shakingTime > 0) {
    shakingTime -= world().time().deltaTime;
    // Each offset is added to the stored home, not to the current position, so the shake cannot
    // drift. It also overrides anything else that moves this object meanwhile.
    transform().setLocalPosition(originPos + jitter(world().random()));
  } else if (shaking) {
    // Runs once, in the first update after the time is used up, to put the window back exactly;
    // after that the object is free to be moved again.
    shaking = false;
    transform().setLocalPosition(originPos);
  }
}

// ---- the boss's picture

void BossImageController::onEnable() { originPos = transform().position(); }

void BossImageController::SetDamage(float newTime) {
  damage = true;
  // A zero timer makes the next update set a colour at once. Count 0 is even and gives bossColor,
  // so damageColor first shows one blink later, at count 1.
  damageTimer = 0;
  damageCount = 0;
  // A later blow sets a new end; the earlier one's must not cut it short.
  if (endDamage_) stopRoutine(endDamage_);
  endDamage_ = startRoutine(EndDamage(newTime));
}

void BossImageController::SetDeath(float time) {
  SetDamage(time);
  // Separate from damage, so the wipe in update goes on after EndDamage has stopped the shaking
  // and blinking. Nothing in this class's methods here sets it back.
  dead = true;
}

void BossImageController::PlayAnimation(const std::string& AnimationName) {
  if (bossAnima) bossAnima->play(AnimationName);
  else engine::Log::error(gameObject()->path() + ": BossImageController.bossAnima is not set");
}

engine::Routine BossImageController::EndDamage(float time) {
  co_await engine::WaitSeconds{time};
  damage = false;
  transform().setPosition(originPos);
  if (bossImage) bossImage->color = bossColor;
  // Clears the handle of the routine now ending, so a later SetDamage does not try to stop one
  // that is already over.
  endDamage_ = {};
}

void BossImageController::update() {
  const float dt = world().time().deltaTime;
  if (damage) {
    transform().setPosition(originPos + jitter(world().random()));
    if (damageTimer > 0) {
      damageTimer -= dt;
    } else {
      damageTimer = kBlink;
      if (bossImage) bossImage->color = damageCount % 2 == 1 ? damageColor : bossColor;
      ++damageCount;
    }
  }
  if (dead && bossImage && bossImage->fillAmount > 0)
    bossImage->fillAmount = std::max(0.0f, bossImage->fillAmount - kWipePerSecond * dt);
}

// ---- the animal's picture, the turn label

void BodyImageController::start() { startRoutine(WaitDestroy()); }

engine::Routine BodyImageController::WaitDestroy() {
  co_await engine::WaitSeconds{0.5f};
  if (thisAnima) thisAnima->play("BodyImageClose");
  // Leaves the closing animation half a second to play; anything longer is cut off by the destroy.
  co_await engine::WaitSeconds{0.5f};
  world().destroy(gameObject());
}

void TurnTextController::update() {
  destroyTimer -= world().time().deltaTime;
  if (destroyTimer <= 0) world().destroy(gameObject());
}

// ---- the wavy background

void RasterScroll::update() {
  engine::GameObject* self = gameObject();
  // The smallest of the three counts bounds the loop, so neither a missing child nor a short zure
  // is read past its end.
  const std::size_t strips = std::min({self->childCount(), zure.size(), static_cast<std::size_t>(kStrips)});
  if (strips < static_cast<std::size_t>(kStrips) && !complained_) {
    engine::Log::error(self->path() + ": RasterScroll needs " + std::to_string(kStrips) + " strips; it has " +
                       std::to_string(strips) + " and moves those");
    complained_ = true;
  }
  for (std::size_t k = 0; k < strips; ++k) {
    engine::Transform& t = self->child(k)->transform();
    const engine::Vector3 p = t.localPosition();
    if (k < pos.size()) pos[k] = {zure[k], p.y};
    // Applies the offset worked out in the previous update; the one computed below shows a frame
    // later. Height is kept and depth forced to 0.
    t.setLocalPosition({zure[k], p.y, 0});
    // haba is the widest shift either way and sindou the phase step from strip to strip. With haba
    // 8, sindou 0.1 and speed 0, strip 0 stays at 0 and strip 10 gets 8 * sin(1), about 6.7.
    zure[k] = haba * std::sin(sindou * static_cast<float>(k) + speed);
  }
  // speed holds the wave's running phase, and sp is added once per update whatever the frame's
  // length.
  speed += sp;
}

}  // namespace Boss

PAWPARADE_REGISTER_COMPONENT(Boss::LastBossMessageController, "Boss.LastBossMessageController");
PAWPARADE_REGISTER_COMPONENT(Boss::ParamDisplayController, "Boss.ParamDisplayController");
PAWPARADE_REGISTER_COMPONENT(Boss::ParamRootController, "Boss.ParamRootController");
PAWPARADE_REGISTER_COMPONENT(Boss::BeamController, "Boss.BeamController");
PAWPARADE_REGISTER_COMPONENT(Boss::BossFadeOutController, "Boss.BossFadeOutController");
PAWPARADE_REGISTER_COMPONENT(Boss::LastBossWindowRootController, "Boss.LastBossWindowRootController");
PAWPARADE_REGISTER_COMPONENT(Boss::BossImageController, "Boss.BossImageController");
PAWPARADE_REGISTER_COMPONENT(Boss::BodyImageController, "Boss.BodyImageController");
PAWPARADE_REGISTER_COMPONENT(Boss::TurnTextController, "Boss.TurnTextController");
PAWPARADE_REGISTER_COMPONENT(Boss::RasterScroll, "Boss.RasterScroll");
