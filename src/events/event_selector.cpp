/*
 * Starts scripted scenes by enabling the first object of a chain once the game allows it. The
 * selector picks its branch from the game manager's flags, calls OpenMessage and then activates
 * that branch, whose step takes over; the automatic starter and EventStart do the same with a
 * single chain. Trigger callbacks record that the player is near, and update acts on that record
 * in later frames. The first selector or automatic starter to run in a scene load also checks the
 * scene for what talks need.
 */
#include "events/event_selector.hpp"

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/ui/methods.hpp"
#include "events/message_events.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Events {
namespace {
Game::GameManager* game() { return Game::GameManager::GetInstance(); }
Message::MessageWindowManager* message() { return Message::MessageWindowManager::GetInstance(); }
InputMng::InputManager* controller() { return InputMng::InputManager::GetInstance(); }
bool dialogOpen() {
  auto* d = Dialog::DialogManager::GetInstance();
  return d && d->isOpen;
}
// A flag outside 0 to kFlagCount - 1 reads as clear, and so does any flag while there is no game
// manager.
bool flagSet(int flag) {
  return game() && flag >= 0 && flag < Game::GameManager::kFlagCount && game()->flagID[static_cast<std::size_t>(flag)];
}

// Tells the author once per scene load, on the first frame of the first starter (every object
// has woken by then, so the managers of the whole scene are found).
void reportConversationNeeds(const engine::Component& starter) {
  // Shared by all starters: the first one stores the load number before checking, so the rest
  // return at once until the number changes with another load.
  static std::uint64_t reportedLoad = 0;
  const engine::World& world = starter.world();
  if (reportedLoad == world.sceneLoadNumber()) return;
  reportedLoad = world.sceneLoadNumber();
  ConversationCheck check = checkConversationNeeds(world);
  auto report = [&](const std::vector<std::string>& lines, const char* what) {
    std::string text = starter.gameObject()->path() + ": " + what + " (docs/conversation-scene.md):";
    for (const std::string& l : lines) text += "\n  - " + l;
    return text;
  };
  if (!check.blocking.empty()) engine::Log::error(report(check.blocking, "this scene's talks cannot run"));
  if (!check.notes.empty()) engine::Log::warning(report(check.notes, "this scene's talks lack something"));
  // Answer keys with a gap, told at load (and so to --strict), not only when their step first runs.
  for (auto* step : world.findObjectsOfType<MessageEventController>(true)) step->TellAnswerKeysProblem();
}
}  // namespace

// Searches with findObjectOfType, because GetInstance would make a missing manager and so hide the
// absence being reported.
ConversationCheck checkConversationNeeds(const engine::World& world) {
  ConversationCheck out;
  // A manager made by GetInstance sits on an object named after its class.
  auto automatic = [](const engine::Component& c, const char* type) { return c.gameObject()->name() == type; };
  auto on = [&](const engine::Component& c, const char* type) {
    return std::string(type) + (automatic(c, type) ? " (made automatically)" : " on \"" + c.gameObject()->path() + "\"");
  };
  // The dialog flag: true from the start, cleared by the title screen or by a closing dialog.
  if (auto* dialog = world.findObjectOfType<Dialog::DialogManager>(); !dialog) {
    out.blocking.push_back(
        "there is no Dialog.DialogManager: the one made when a talk first asks starts with isOpen true, and no talk "
        "starts while it is true; add one with \"isOpen\": false");
  } else if (dialog->isOpen && !dialog->gameTitle) {
    // An active direct child counts as an open dialog, whose closing clears isOpen; only with none
    // active is the flag reported as stuck.
    bool dialogUp = false;
    for (std::size_t i = 0; i < dialog->gameObject()->childCount(); ++i)
      dialogUp = dialogUp || dialog->gameObject()->child(i)->activeSelf();
    if (!dialogUp)
      out.blocking.push_back(on(*dialog, "Dialog.DialogManager") +
                             " has isOpen true and no title screen (gameTitle) or open dialog to clear it; no talk "
                             "starts while it is true: " +
                             (automatic(*dialog, "Dialog.DialogManager") ? "add one to the scene with " : "set ") +
                             "\"isOpen\": false");
  }
  if (auto* message = world.findObjectOfType<Message::MessageWindowManager>(); !message) {
    out.blocking.push_back(
        "there is no Message.MessageWindowManager: one made automatically has no window templates, so a talk "
        "opens no message window and never ends");
  } else {
    std::string missing;
    auto need = [&](bool set, const char* what) {
      if (!set) missing += (missing.empty() ? " has no " : ", no ") + std::string(what);
    };
    need(static_cast<bool>(message->messageCtrl), "messageCtrl (a talk opens no message window and never ends)");
    need(static_cast<bool>(message->choiceCtrl), "choiceCtrl (a question shows no answers and its talk never ends)");
    need(static_cast<bool>(message->managerCanvas), "managerCanvas (the windows are made outside a canvas and not drawn)");
    if (!missing.empty())
      out.blocking.push_back(on(*message, "Message.MessageWindowManager") + missing +
                             (automatic(*message, "Message.MessageWindowManager")
                                  ? "; add one to the scene with its window templates and canvas"
                                  : ""));
  }
  // A selector starts its talk when the player touches it.
  if (world.findObjectOfType<EventSelector>(true)) {
    bool player = false;
    world.forEachObject([&](engine::GameObject& o) { player = player || o.compareTag("Player"); });
    if (!player) out.blocking.push_back("there is no object tagged \"Player\", so nothing walks up to a selector");
  }
  if (!world.findObjectOfType<InputMng::InputManager>())
    out.notes.push_back(
        "there is no InputMng.InputManager: keys and pads still talk, but no on-screen select button or prompt shows");
  if (!world.findObjectOfType<Audio::AudioManager>())
    out.notes.push_back("there is no Audio.AudioManager: the windows' sounds (turning a page, choosing) are not played");
  return out;
}

// ---- EventSelector ---------------------------------------------------------------------------

engine::GameObject* EventSelector::branch(int k) const {
  return k >= 0 && k < static_cast<int>(eventCtrl.size()) ? eventCtrl[static_cast<std::size_t>(k)].get() : nullptr;
}

bool EventSelector::fieldIdle() const {
  // Each manager is tested for null before it is read, and a true result lets facesPlayer and
  // startChain use game() and message() without testing them again.
  return game() && !game()->isStop && message() && !message()->isOpen && !dialogOpen();
}

void EventSelector::onEnable() {
  // Index 0 is also CheckFlag's answer when no flag is set, so entry 0 of activeObj and passiveObj
  // is never applied. With checkFlagNum {3, 12, 30}, 12 set and 30 clear, k is 1: activeObj[1] is
  // shown, passiveObj[1] is hidden and the other pairs stay as they are.
  int k = checkFlag();
  if (k < 1) return;
  if (k < static_cast<int>(activeObj.size())) {
    if (auto* o = activeObj[static_cast<std::size_t>(k)].get()) o->setActive(true);
  } else {
    engine::Log::error("activeObjが足りません:" + name());
  }
  if (k < static_cast<int>(passiveObj.size())) {
    if (auto* o = passiveObj[static_cast<std::size_t>(k)].get()) o->setActive(false);
  } else {
    engine::Log::error("passiveObjが足りません:" + name());
  }
}

void EventSelector::start() { reportConversationNeeds(*this); }

void EventSelector::onTriggerEnter2D(engine::Collider2D& other) {
  if (!other.gameObject()->compareTag("Player")) return;
  // Met while a window is open (the title at a continue, a talk closing as its flag reloads the
  // map), the player still stands here: update waits for the field to be idle before a check.
  if (!StartWithCollision) playerStay = true;
  // A prompt selector leaves its prompt pending for update to show. A contact starter leaves
  // nothing pending, so contact made while the field is busy starts no talk until the trigger is
  // entered again.
  if (!fieldIdle()) {
    promptPending_ = !StartWithCollision;
    return;
  }
  int k = checkFlag();
  if (!StartWithCollision) {
    showPrompt(k);
    return;
  }
  // With fewer successors than flags, checkFlag could return an index that has no entry, so
  // nothing starts. One successor and no flags pass: 1 >= 0 and k is 0.
  if (eventCtrl.size() >= checkFlagNum.size() && branch(k)) startChain(k);
}

void EventSelector::onTriggerExit2D(engine::Collider2D& other) {
  if (!other.gameObject()->compareTag("Player")) return;
  promptPending_ = false;
  if (!StartWithCollision) playerStay = false;
  if (InputMng::InputManager* input = controller()) {
    input->SetSelectButtonText("");
    input->SetAttackButtonText("");
  }
  if (hukidashi) hukidashi->setActive(false);
}

bool EventSelector::facesPlayer() const {
  engine::Vector2 s = transform().position().xy();
  engine::Vector2 h = game()->humanPos.xy();
  if (engine::Vector2::distance(s, h) <= 10) return true;
  switch (game()->playerAngle) {
    // Odd angles test one axis, even ones accept either of two. With the player at (0, 0) and the
    // selector at (30, -5), about 30.4 apart, angle 1 fails as -5 < 0, angle 3 passes as 30 >= 0,
    // and angle 2 passes on x alone.
    case 1: return s.y >= h.y;
    case 2: return s.y >= h.y || s.x >= h.x;
    case 3: return s.x >= h.x;
    case 4: return s.x >= h.x || s.y <= h.y;
    case 5: return s.y <= h.y;
    case 6: return s.y <= h.y || s.x <= h.x;
    case 7: return s.x <= h.x;
    case 8: return s.x <= h.x || s.y >= h.y;
    default: return true;
  }
}

void EventSelector::showPrompt(int k) {
  InputMng::InputManager* input = controller();
  if (!input || input->selectButtonTextOn || !branch(k)) return;
  // The last text serves all higher branches: with 2 texts and k = 3, min(3, 1) picks entry 1.
  const std::string& key =
      selectButtonTexts.empty() ? selectButtonText
                                : selectButtonTexts[static_cast<std::size_t>(std::min<int>(k, selectButtonTexts.size() - 1))];
  input->SetSelectButtonText(MasterData::GetText(key));
  if (hukidashi) hukidashi->setActive(true);
}

void EventSelector::update() {
  if (!playerStay || !fieldIdle() || eventCtrl.size() < checkFlagNum.size()) return;
  if (promptPending_) {
    // Cleared whatever showPrompt finds, so it is tried once per entry, and before the facing
    // test, so the prompt appears even while the player looks away.
    promptPending_ = false;
    showPrompt(checkFlag());
  }
  if (!facesPlayer()) return;
  int k = checkFlag();
  InputMng::InputManager* input = controller();
  if (branch(k) && input && input->onSelectButtonDown()) {
    if (hukidashi) hukidashi->setActive(false);
    startChain(k);
  }
}

void EventSelector::startChain(int k) {
  // Message mode opens first, because enabling the branch can run a step that opens a window at
  // once. Callers must have passed fieldIdle and found branch(k) non-null; neither is tested here.
  message()->OpenMessage();
  branch(k)->setActive(true);
}

// ---- the other starters ----------------------------------------------------------------------

void AutoEventStarter::start() {
  // Without a positive flag the starter could not tell that its scene has been played, so it
  // removes itself, as does one with no chain.
  if (checkFlagNum <= 0 || !eventCtrl) world().destroy(gameObject());
  else reportConversationNeeds(*this);
}

void AutoEventStarter::update() {
  if (gameObject()->destroyRequested()) return;
  // Tested before eventStart, so the starter also goes away once its own chain has set the flag.
  if (flagSet(checkFlagNum)) {
    world().destroy(gameObject());
    return;
  }
  if (eventStart || !message() || message()->isOpen || dialogOpen() || !eventCtrl) return;
  // Latched before the chain is enabled, so a chain that ends without setting the flag is not
  // started again by this object.
  eventStart = true;
  message()->OpenMessage();
  engine::Log::debug(name() + " Start");
  eventCtrl->setActive(true);
}

void OverHeatEventSelector::onEnable() {
  // Zero, negative and too large numbers leave both objects alone; flagSet would read an
  // out-of-range one as clear and swap them.
  if (checkFlagNum <= 0 || checkFlagNum >= Game::GameManager::kFlagCount) return;
  bool set = flagSet(checkFlagNum);
  if (activeObj) activeObj->setActive(set);
  if (passiveObj) passiveObj->setActive(!set);
}

void OverHeatEventSelector::EventStart() {
  if (!eventCtrl) {
    engine::Log::error("フラグに対応するイベントが設定されていません:" + name());
    return;
  }
  message()->OpenMessage();
  engine::Log::debug(name() + " Start");
  eventCtrl->setActive(true);
}

void ChangeSpriteEventSelector::onEnable() {
  // Works one way: a clear flag leaves the current sprite and does not bring an earlier one back.
  if (flagID > 0 && flagSet(flagID) && spriteRenderer) spriteRenderer->sprite = changedSprite;
}

void AutoFlagActiveChanger::OnEbable() {
  if (ID <= 0) return;
  // With the flag set, the object switches itself off during its own onEnable and is tested again
  // when something enables it.
  gameObject()->setActive(!flagSet(ID));
}

}  // namespace Events

PAWPARADE_REGISTER_COMPONENT(Events::EventSelector, "Events.EventSelector");
PAWPARADE_REGISTER_COMPONENT(Events::AutoEventStarter, "Events.AutoEventStarter");
PAWPARADE_REGISTER_COMPONENT(Events::OverHeatEventSelector, "Events.OverHeatEventSelector");
PAWPARADE_REGISTER_COMPONENT(Events::ChangeSpriteEventSelector, "Events.ChangeSpriteEventSelector");
PAWPARADE_REGISTER_COMPONENT(Events::AutoFlagActiveChanger, "Events.AutoFlagActiveChanger");
PAWPARADE_REGISTER_METHOD(Events::OverHeatEventSelector, "EventStart", &Events::OverHeatEventSelector::EventStart);
