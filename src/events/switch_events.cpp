/*
 * Lets weight on floor plates open doors. Trigger contacts press a plate and keep renewing
 * displayLimit; once they stop, a countdown per frame releases it. A switch has a plate of its
 * own, while a panel reads getOn from its separate plates. Both build on DoorSwitch, which
 * compares the shared weightValue with weightBorder while pressed and opens the doors once, with a
 * flag, a freeze and a camera move. onSwitch records the opening and is not cleared here, so later
 * presses change only the plate, the panel and the label.
 */
#include "events/switch_events.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "game/game_manager.hpp"

namespace Events {
namespace {

Game::GameManager* game() { return Game::GameManager::GetInstance(); }

constexpr float kHearing = 512;  // the click fades to silence at this distance
constexpr float kDoorWait = 1;   // seconds before the doors move, and again before play goes on

// The bodies that weigh on a switch.
bool pressesSwitches(const engine::Collider2D& other) {
  for (std::string_view tag : {"Player", "Follower", "Enemy", "Ball", "Sofa"})
    if (other.compareTag(tag)) return true;
  return false;
}

// The click of a plate: louder the nearer the player, panned to the side the plate is on.
void playClick(const engine::Transform& plate) {
  auto* g = game();
  if (!g) return;
  engine::Vector3 at = plate.position();
  float d = engine::Vector3::distance(at, g->humanPos);
  // The negated test also turns away a NaN distance, which a plain d >= kHearing would let
  // through.
  if (!(d < kHearing)) return;
  // A plate 128 to the right of the player gives volume 0.75 and stereo 0.25. As the distance is
  // below kHearing, stereo stays between -1 and 1.
  float volume = 1 - std::min(d / kHearing, 1.0f);
  float stereo = (at.x - g->humanPos.x) / kHearing;
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay("Switch", volume, stereo);
}

// An unset renderer or sprite keeps what is shown rather than blanking it; start() reports it.
void show(const engine::Ref<engine::SpriteRenderer>& renderer,
          const std::array<engine::Ref<engine::Sprite>, 2>& sprites, int which) {
  engine::SpriteRenderer* r = renderer.get();
  engine::Sprite* s = sprites[static_cast<std::size_t>(which)].get();
  if (r && s) r->sprite = s;
}

// A plate's own contact, the same on a switch and on a panel's plate. Pressing: true when a body
// has just stepped on (the click played, the pressed sprite shown).
bool pressPlate(const engine::Component& plate, engine::Collider2D& other, bool& getOn, float& displayLimit,
                const engine::Ref<engine::SpriteRenderer>& renderer,
                const std::array<engine::Ref<engine::Sprite>, 2>& sprites) {
  // A second body on a pressed plate gets false, so there is no second click; its stay contacts
  // still renew the hold.
  if (getOn || !pressesSwitches(other)) return false;
  displayLimit = kSwitchHold;
  getOn = true;
  playClick(plate.transform());
  show(renderer, sprites, 1);
  return true;
}

// Counting the hold down: true in the frame the plate is let go (the released sprite shown).
bool releasePlate(float dt, bool& getOn, float& displayLimit, const engine::Ref<engine::SpriteRenderer>& renderer,
                  const std::array<engine::Ref<engine::Sprite>, 2>& sprites) {
  // The call that brings the limit to 0 or below still returns false, and the release falls to the
  // next one. With 0.05 left and dt 0.02, three calls subtract and the fourth lets go, unless a
  // contact renews the hold first.
  if (displayLimit > 0) {
    displayLimit -= dt;
    return false;
  }
  if (!getOn) return false;
  // Clearing getOn makes the release come back as true just once for each press.
  getOn = false;
  show(renderer, sprites, 0);
  return true;
}

void reportSprites(const engine::Component& c, const char* rendererField,
                   const engine::Ref<engine::SpriteRenderer>& renderer, const char* spritesField,
                   const std::array<engine::Ref<engine::Sprite>, 2>& sprites) {
  std::string prefix = c.gameObject()->path() + ": " + std::string(c.typeName()) + ".";
  // Without a renderer no sprite could be shown, so the sprites are not reported one by one.
  if (!renderer) {
    engine::Log::error(prefix + rendererField + " is not set; its pressed and released sprites are not shown");
    return;
  }
  for (std::size_t i = 0; i < sprites.size(); ++i)
    if (!sprites[i])
      engine::Log::error(prefix + spritesField + "[" + std::to_string(i) + "] is not set; the " +
                         (i == 0 ? "released" : "pressed") + " sprite is not shown");
}

}  // namespace

// ---- what a switch and a panel share ---------------------------------------------------------

// Ends the freeze however DoorOpen ends: run out, stopped, or cut short by its object being
// disabled or destroyed. A cut before the doors moved leaves them for the next enable.
struct DoorSwitch::OpeningGuard {
  // A bare pointer: the routine holding this guard must be gone before the switch is, since the
  // destructor writes to it.
  DoorSwitch* owner;
  ~OpeningGuard() {
    owner->opening_ = false;
    if (auto* g = game()) g->SetStop(false);
  }
};

// The two lists may differ in length. Loops over both stop at the shorter one, and reportDoorSetup
// names a door left without an animation.
DoorSwitch::DoorSwitch(std::size_t doors, std::vector<std::string> names)
    : doorAnima(doors), animationName(std::move(names)) {}

std::string DoorSwitch::WeightLabel(float weightValue, int weightBorder, bool opened) {
  // Once opened, the figure does not fall below the border: weight 3 with border 5 reads 5/5.
  // Before that it reads 3/5, and only negative weights are lifted, to 0.
  float shown = opened ? std::max(weightValue, static_cast<float>(weightBorder)) : std::max(weightValue, 0.0f);
  if (shown == 0) shown = 0;  // no "-0"
  // Two decimals are written, then trailing zeros and a bare point are taken off: 2.50 becomes 2.5
  // and 10.00 becomes 10. The point stops the loop before it can reach the zeros of the whole
  // number.
  std::string figure = fmt::format("{:.2f}", shown);
  while (!figure.empty() && figure.back() == '0') figure.pop_back();
  if (!figure.empty() && figure.back() == '.') figure.pop_back();
  return fmt::format("{0}/{1}", figure, weightBorder);
}

void DoorSwitch::onEnable() {
  auto* g = game();
  // Flag 0 stands for no flag, and the range test keeps the index inside flagID.
  bool flagged = g && onFrag > 0 && onFrag < Game::GameManager::kFlagCount &&
                 g->flagID[static_cast<std::size_t>(onFrag)];
  if (flagged && !onSwitch) {
    // Opened earlier in the game: the doors stand open at once, without sound, camera or freeze.
    onSwitch = true;
    restored_ = true;
    playDoors(1);
  } else if (doorsPending_ && !opening_) {
    // An earlier opening was cut off before the doors moved. They are now put in the open state
    // directly, without the sound or the waits.
    doorsPending_ = false;
    playDoors(1);
  }
}

void DoorSwitch::start() {
  // A door that wakes after this switch plays its own default state over the open one.
  if (!restored_) return;
  for (std::size_t i = 0; i < doorAnima.size() && i < animationName.size(); ++i)
    if (engine::Animator* door = doorAnima[i].get(); door && !door->isPlaying(animationName[i]))
      door->play(animationName[i], 1);
}

void DoorSwitch::reportMissing(const std::string& field, const std::string& consequence) const {
  engine::Log::error(gameObject()->path() + ": " + std::string(typeName()) + "." + field + " " + consequence);
}

void DoorSwitch::reportDoorSetup() {
  if (!weightText) reportMissing("weightText", "is not set; the weight is not shown");
  // With no door at all one message covers everything; otherwise a missing first door is reported
  // by itself, because the camera takes its target from that one.
  bool anyDoor = std::any_of(doorAnima.begin(), doorAnima.end(), [](const auto& d) { return static_cast<bool>(d); });
  if (!anyDoor) {
    reportMissing("doorAnima", "has no door set; the weight still sets the flag and freezes the field for 2 s, "
                               "but no door opens and the camera stays");
  } else if (!doorAnima[0]) {
    reportMissing("doorAnima[0]", "is not set; the camera stays where it is when the doors open");
  }
  for (std::size_t i = 0; i < doorAnima.size(); ++i)
    if (doorAnima[i] && (i >= animationName.size() || animationName[i].empty()))
      reportMissing("animationName[" + std::to_string(i) + "]", "is not set; door " + std::to_string(i) +
                                                                   " (" + doorAnima[i]->gameObject()->path() +
                                                                   ") does not open");
  if (onFrag < 0 || onFrag >= Game::GameManager::kFlagCount)
    reportMissing("onFrag", std::to_string(onFrag) + " is not a flag (0 … " +
                                std::to_string(Game::GameManager::kFlagCount - 1) + "); none is set or read");
}

void DoorSwitch::showLabel(bool shown) {
  if (engine::Text* label = weightText.get()) label->gameObject()->setActive(shown);
}

void DoorSwitch::whilePressed() {
  auto* g = game();
  if (!g) return;
  // Reaching the border exactly is enough, and onSwitch keeps the opening to a single time. It
  // comes before the label, so the text written in this same frame already counts as opened.
  if (g->weightValue >= static_cast<float>(weightBorder) && !onSwitch) openDoors();
  if (engine::Text* label = weightText.get()) label->setText(WeightLabel(g->weightValue, weightBorder, onSwitch));
}

// Needs a game manager, which whilePressed has checked. onSwitch and doorsPending_ are set before
// the routine starts, so an opening that is cut off is not triggered again by weight but finished
// by the next onEnable.
void DoorSwitch::openDoors() {
  auto* g = game();
  onSwitch = true;
  doorsPending_ = true;
  if (onFrag > 0) g->FragSet(onFrag, true);
  g->SetStop(true);
  if (engine::Animator* first = doorAnima.empty() ? nullptr : doorAnima[0].get())
    g->CameraTargetPosSet(first->transform().position(), false);
  // If the routine does not start, no guard exists to end the freeze, so it is lifted here.
  // doorsPending_ stays set.
  if (!startRoutine(DoorOpen())) g->SetStop(false);
}

// The value at is 0 to run the animation from its beginning and 1 to show the doors already open.
void DoorSwitch::playDoors(float at) {
  for (std::size_t i = 0; i < doorAnima.size() && i < animationName.size(); ++i) {
    engine::Animator* door = doorAnima[i].get();
    if (door && !animationName[i].empty()) door->play(animationName[i], at);
  }
}

engine::Routine DoorSwitch::DoorOpen() {
  opening_ = true;
  // Built before the first wait, so a cut during either wait still lifts the freeze.
  OpeningGuard guard{this};
  co_await engine::WaitSeconds{kDoorWait};
  if (engine::AudioClip* clip = openSound.get())
    if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay(clip, 1, 0);
  playDoors(0);
  // Cleared only once the doors have been set moving; a cut in the second wait then leaves nothing
  // to make up for.
  doorsPending_ = false;
  co_await engine::WaitSeconds{kDoorWait};
}

// ---- SwitchEventController -------------------------------------------------------------------

void SwitchEventController::start() {
  DoorSwitch::start();
  reportSprites(*this, "switchRenderer", switchRenderer, "switchSprite", switchSprite);
  reportSprites(*this, "panelRenderer", panelRenderer, "panelSprite", panelSprite);
  reportDoorSetup();
}

void SwitchEventController::update() {
  // The release is handled before whilePressed, so in the frame the plate is let go the weight is
  // reset and no longer compared with the border.
  if (releasePlate(world().time().deltaTime, getOn, displayLimit, switchRenderer, switchSprite)) {
    show(panelRenderer, panelSprite, 0);
    showLabel(false);
    if (auto* g = game()) g->SetWeight(0);
  }
  if (getOn) whilePressed();
}

void SwitchEventController::onTriggerEnter2D(engine::Collider2D& other) {
  if (!pressPlate(*this, other, getOn, displayLimit, switchRenderer, switchSprite)) return;
  show(panelRenderer, panelSprite, 1);
  // After the opening a new press no longer brings up the label, though whilePressed goes on
  // setting its text.
  if (!onSwitch) showLabel(true);
}

void SwitchEventController::onTriggerStay2D(engine::Collider2D& other) {
  // The hold is renewed on every contact, whichever body pressed the plate first, so it stays down
  // until the last one has left and the hold has run out.
  if (pressesSwitches(other)) displayLimit = kSwitchHold;
}

// ---- SubSwitchEventController ----------------------------------------------------------------

void SubSwitchEventController::start() {
  reportSprites(*this, "switchRenderer", switchRenderer, "switchSprite", switchSprite);
}

// The plate only keeps its own state and sprite. Weight, label and doors belong to the panel,
// which reads getOn in its update.
void SubSwitchEventController::lateUpdate() {
  releasePlate(world().time().deltaTime, getOn, displayLimit, switchRenderer, switchSprite);
}

void SubSwitchEventController::onTriggerEnter2D(engine::Collider2D& other) {
  pressPlate(*this, other, getOn, displayLimit, switchRenderer, switchSprite);
}

void SubSwitchEventController::onTriggerStay2D(engine::Collider2D& other) {
  if (pressesSwitches(other)) displayLimit = kSwitchHold;
}

// ---- SwitchPanelEventController --------------------------------------------------------------

void SwitchPanelEventController::start() {
  DoorSwitch::start();
  reportSprites(*this, "panelRenderer", panelRenderer, "panelSprite", panelSprite);
  if (std::none_of(subSwitch.begin(), subSwitch.end(), [](const auto& s) { return static_cast<bool>(s); }))
    reportMissing("subSwitch", "has no plate set; the panel is never pressed");
  reportDoorSetup();
}

void SwitchPanelEventController::update() {
  // One pressed plate is enough. Stepping from one plate to another while the first is still held
  // keeps the panel pressed, so the weight is not reset in between.
  bool pressed = std::any_of(subSwitch.begin(), subSwitch.end(), [](const auto& s) { return s && s->getOn; });
  if (!pressed) {
    // Done only on the change to released. A panel at rest must not keep setting the shared weight
    // to 0, or it would wipe the weight on another switch in use.
    if (getOn) {
      getOn = false;
      show(panelRenderer, panelSprite, 0);
      showLabel(false);
      if (auto* g = game()) g->SetWeight(0);
    }
    return;
  }
  // The first pressed frame goes on to whilePressed, so the label gets its text in the same frame
  // it appears.
  if (!getOn) {
    getOn = true;
    show(panelRenderer, panelSprite, 1);
    if (!onSwitch) showLabel(true);
  }
  whilePressed();
}

}  // namespace Events

PAWPARADE_REGISTER_COMPONENT(Events::SwitchEventController, "Events.SwitchEventController");
PAWPARADE_REGISTER_COMPONENT(Events::SubSwitchEventController, "Events.SubSwitchEventController");
PAWPARADE_REGISTER_COMPONENT(Events::SwitchPanelEventController, "Events.SwitchPanelEventController");
