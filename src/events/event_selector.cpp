#include "events/event_selector.hpp"

#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/ui/methods.hpp"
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
bool flagSet(int flag) {
  return game() && flag >= 0 && flag < Game::GameManager::kFlagCount && game()->flagID[static_cast<std::size_t>(flag)];
}
}  // namespace

// ---- EventSelector ---------------------------------------------------------------------------

engine::GameObject* EventSelector::branch(int k) const {
  return k >= 0 && k < static_cast<int>(eventCtrl.size()) ? eventCtrl[static_cast<std::size_t>(k)].get() : nullptr;
}

bool EventSelector::fieldIdle() const {
  return game() && !game()->isStop && message() && !message()->isOpen && !dialogOpen();
}

void EventSelector::onEnable() {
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

void EventSelector::onTriggerEnter2D(engine::Collider2D& other) {
  if (!other.gameObject()->compareTag("Player") || !fieldIdle()) return;
  int k = checkFlag();
  InputMng::InputManager* input = controller();
  if (input && !input->selectButtonTextOn && !StartWithCollision && branch(k)) {
    const std::string& key =
        selectButtonTexts.empty() ? selectButtonText
                                  : selectButtonTexts[static_cast<std::size_t>(std::min<int>(k, selectButtonTexts.size() - 1))];
    input->SetSelectButtonText(MasterData::GetText(key));
    if (hukidashi) hukidashi->setActive(true);
  }
  if (!StartWithCollision) {
    playerStay = true;
    return;
  }
  if (eventCtrl.size() >= checkFlagNum.size() && branch(k)) startChain(k);
}

void EventSelector::onTriggerExit2D(engine::Collider2D& other) {
  if (!other.gameObject()->compareTag("Player")) return;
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

void EventSelector::update() {
  if (!playerStay || !fieldIdle() || eventCtrl.size() < checkFlagNum.size()) return;
  if (!facesPlayer()) return;
  int k = checkFlag();
  InputMng::InputManager* input = controller();
  if (branch(k) && input && input->onSelectButtonDown()) {
    if (hukidashi) hukidashi->setActive(false);
    startChain(k);
  }
}

void EventSelector::startChain(int k) {
  message()->OpenMessage();
  branch(k)->setActive(true);
}

// ---- the other starters ----------------------------------------------------------------------

void AutoEventStarter::start() {
  if (checkFlagNum <= 0 || !eventCtrl) world().destroy(gameObject());
}

void AutoEventStarter::update() {
  if (gameObject()->destroyRequested()) return;
  if (flagSet(checkFlagNum)) {
    world().destroy(gameObject());
    return;
  }
  if (eventStart || !message() || message()->isOpen || dialogOpen() || !eventCtrl) return;
  eventStart = true;
  message()->OpenMessage();
  engine::Log::debug(name() + " Start");
  eventCtrl->setActive(true);
}

void OverHeatEventSelector::onEnable() {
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
  if (flagID > 0 && flagSet(flagID) && spriteRenderer) spriteRenderer->sprite = changedSprite;
}

void AutoFlagActiveChanger::OnEbable() {
  if (ID <= 0) return;
  gameObject()->setActive(!flagSet(ID));
}

}  // namespace Events

PAWPARADE_REGISTER_COMPONENT(Events::EventSelector, "Events.EventSelector");
PAWPARADE_REGISTER_COMPONENT(Events::AutoEventStarter, "Events.AutoEventStarter");
PAWPARADE_REGISTER_COMPONENT(Events::OverHeatEventSelector, "Events.OverHeatEventSelector");
PAWPARADE_REGISTER_COMPONENT(Events::ChangeSpriteEventSelector, "Events.ChangeSpriteEventSelector");
PAWPARADE_REGISTER_COMPONENT(Events::AutoFlagActiveChanger, "Events.AutoFlagActiveChanger");
PAWPARADE_REGISTER_METHOD(Events::OverHeatEventSelector, "EventStart", &Events::OverHeatEventSelector::EventStart);
