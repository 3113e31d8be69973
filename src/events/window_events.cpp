/*
 * Runs the event steps that give control to a window, mini-game or battle and choose what follows
 * from the number it reports. A step's onEnable opens its window and then, at once or from a
 * waiting routine, sets isStart; update does nothing until isStart is set and the message
 * manager's returnValue is above 0. It then clears isStart, enables one successor or closes the
 * message, and disables its own object. The steps share that one mailbox, so a report is cleared
 * before a successor starts. The rock-paper-scissors step reads no report: its routine hands over
 * after two seconds.
 */
#include "events/window_events.hpp"

#include <algorithm>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/render/ui/methods.hpp"
#include "engine/core/log.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "map/map_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Events {
namespace {

Message::MessageWindowManager& mailbox() { return *Message::MessageWindowManager::GetInstance(); }

// A label key as the button shows it: "" stays the empty label.
std::string labelText(const char* key) { return *key ? MasterData::GetText(key) : std::string(); }

// Null must be filtered out before labelText, which reads the key's first character. A null entry
// leaves that button alone, while "" blanks it.
void setLabels(WindowLabels labels) {
  InputMng::InputManager* input = InputMng::InputManager::GetInstance();
  if (!input) return;
  if (labels.select) input->SetSelectButtonText(labelText(labels.select));
  if (labels.attack) input->SetAttackButtonText(labelText(labels.attack));
}

// Indexed by the enum's value, so the rows must keep the order of SpecialWindowTypes: CraneGame is
// 4 and takes the fifth row, which blanks select and puts button29 on attack. A new type needs a
// row here, a name in EnumNames and a case in onEnable.
constexpr std::array<WindowLabels, 19> kLabels{{
    {"button36", ""},          // GameOver
    {"button36", ""},          // WorldMap
    {"button36", ""},          // HandStamp
    {"button36", ""},          // Ring
    {"", "button29"},          // CraneGame
    {"button54", "button29"},  // FruitFalls
    {"button53", "button29"},  // SortPuzzle
    {"", ""},                  // CountTimer
    {"button57", "button29"},  // Fishing
    {"button43", "button29"},  // DialLock
    {"button36", ""},          // PasswordHint
    {"", ""},                  // FadeOut
    {"button53", ""},          // FindTheDiff
    {nullptr, nullptr},        // OperationBoard: the board sets its own
    {"button53", "button20"},  // Cooking
    {"button53", "button20"},  // LogicPuzzle
    {"button62", "button20"},  // ChargeAttack
    {"", "button20"},          // Jewel
    {"", "button20"},          // JewelLock
}};

std::string windowName(SpecialWindowTypes type) {
  const auto& names = engine::EnumNames<SpecialWindowTypes>::names;
  // A negative value becomes a huge index in this cast, so the single comparison below catches
  // both ends. A value of 25 is then printed as "25".
  const auto i = static_cast<std::size_t>(type);
  return i < names.size() ? names[i] : std::to_string(static_cast<int>(type));
}

constexpr int kCountTimerSeconds = 120;
constexpr int kBeeFightSeconds = 90;
constexpr float kWaspSeconds = 60;
// As a report, 2 leads BranchOnReport to eventCtrl[1].
constexpr int kHoneycombBroke = 2;  // the bee fight's report for a lost fight

}  // namespace

WindowLabels LabelsOf(SpecialWindowTypes type) {
  const auto i = static_cast<std::size_t>(type);
  return i < kLabels.size() ? kLabels[i] : WindowLabels{nullptr, nullptr};
}

// Reports count from 1: with two successors, report 2 enables eventCtrl[1], and report 3 is logged
// as an error and closes the message. The caller must have checked that the report is above 0,
// since 0 would pass the upper bound and then index with -1.
void BranchOnReport(engine::Component& step, const Successors& eventCtrl) {
  Message::MessageWindowManager& message = mailbox();
  const int report = message.returnValue;
  // An empty list is a normal ending and closes the message without a log entry; a null entry or a
  // report past the end counts as an error.
  if (eventCtrl.empty()) {
    message.CloseMessage();
  } else if (report <= static_cast<int>(eventCtrl.size()) && eventCtrl[static_cast<std::size_t>(report - 1)]) {
    // Cleared first: a successor may report as it starts.
    message.SetReturnValue(0);
    eventCtrl[static_cast<std::size_t>(report - 1)]->setActive(true);
  } else {
    engine::Log::error("引き継ぐイベントがnullです " + step.name());
    message.CloseMessage();
  }
  // Reached on every path, so the step stops watching whether or not a successor was found.
  step.gameObject()->setActive(false);
}

// ---- the window step

void SpecialWindowEventController::onEnable() {
  EventStep::LogStart(*this);
  Message::MessageWindowManager& message = mailbox();
  // Stays true for FadeOut and for an unknown type, so neither logs the "did not open" error
  // below.
  bool opened = true;
  switch (SpecialWindowType) {
    case SpecialWindowTypes::GameOver:
      Game::GameManager::GetInstance()->SetGameOver();
      opened = message.SetGameOver();
      break;
    case SpecialWindowTypes::WorldMap: opened = message.SetSpecialWindow(0); break;
    case SpecialWindowTypes::HandStamp: opened = message.SetSpecialWindow(1); break;
    case SpecialWindowTypes::Ring: opened = message.SetSpecialWindow(2); break;
    case SpecialWindowTypes::CraneGame: opened = message.OpenCraneGameDisplay(); break;
    case SpecialWindowTypes::FruitFalls: opened = message.OpenFruitFallsDisplay(); break;
    case SpecialWindowTypes::SortPuzzle: opened = message.OpenSortPuzzleDisplay(); break;
    case SpecialWindowTypes::CountTimer: opened = message.OpenCountTimerDisplay(kCountTimerSeconds); break;
    case SpecialWindowTypes::Fishing: opened = message.SetFishingWindow(windowId); break;
    case SpecialWindowTypes::DialLock: opened = message.SetDialLockWindow(windowId); break;
    case SpecialWindowTypes::PasswordHint: opened = message.SetPasswordHintWindow(windowId); break;
    case SpecialWindowTypes::FadeOut: break;  // the report comes from a window already open
    case SpecialWindowTypes::FindTheDiff: opened = message.SetFindTheDifference(); break;
    case SpecialWindowTypes::OperationBoard: opened = message.SetOperationBoard(windowId); break;
    case SpecialWindowTypes::Cooking: opened = message.SetCookingWindow(); break;
    case SpecialWindowTypes::LogicPuzzle: opened = message.SetLogicPuzzle(windowId); break;
    case SpecialWindowTypes::ChargeAttack: opened = message.SetLastBossOneWeekWindow(); break;
    case SpecialWindowTypes::Jewel: opened = message.SetJewelWindow(windowId); break;
    case SpecialWindowTypes::JewelLock: opened = message.SetJewelPanelWindow(); break;
    default:
      // Nothing would ever report: the step goes on as if the window had been closed.
      engine::Log::error(gameObject()->path() + ": SpecialWindowType " +
                         std::to_string(static_cast<int>(SpecialWindowType)) + " opens no window; the step goes on");
      // Report 1 stands in for a closed window: update then takes eventCtrl[0], or closes the
      // message if the list is empty.
      message.SetReturnValue(1);
      break;
  }
  // A failed open does not return early. The labels are still set and Wait still starts, so update
  // goes on from whatever report the mailbox holds.
  if (!opened)
    engine::Log::error(gameObject()->path() + ": the " + windowName(SpecialWindowType) +
                       " window did not open; the step goes on");
  setLabels(LabelsOf(SpecialWindowType));
  startRoutine(Wait(EventStep::CheckedTime(*this, "breakTime", breakTime)));
}

engine::Routine SpecialWindowEventController::Wait(float seconds) {
  co_await engine::WaitSeconds{seconds};
  // Until now update has ignored the mailbox. With a breakTime of 0.5, a report that arrives after
  // 0.2 seconds waits in returnValue and is acted on once the half second is over.
  isStart = true;
}

void SpecialWindowEventController::update() {
  Message::MessageWindowManager& message = mailbox();
  if (!isStart || message.returnValue <= 0) return;
  EventStep::LogEnd(*this);
  isStart = false;
  // The item step that follows gives what the window won, and at least one.
  if (ItemGetEventController* item = itemGet.get()) item->SetValue(std::max(1, message.getItemValue));
  // Reset only after the item step has taken its amount, so that this window's winnings do not
  // count for the next one. A window that won 0 has passed on 1, one that won 3 has passed on 3.
  message.SetGetItemValue(0);
  // The labels are blanked before branching, because a successor may set its own as it is enabled
  // and a later reset would wipe them.
  if (auto* input = InputMng::InputManager::GetInstance()) {
    input->SetSelectButtonText("");
    input->SetAttackButtonText("");
  }
  BranchOnReport(*this, eventCtrl);
}

// ---- the dice step

void DiceEventController::awake() {
  // Only reports the gap: onEnable then passes one empty string, so the dice display is still
  // opened.
  if (messagesKey.empty()) engine::Log::error(name() + " メッセージキーが設定されていません");
}

void DiceEventController::onEnable() {
  // Only the first key is used; further entries have no effect.
  const std::vector<std::string> messages{messagesKey.empty() ? std::string() : messagesKey[0]};
  EventStep::LogStart(*this);
  mailbox().OpenDiceDisplay(faceID, messages, quotaValue, autoThrow);
  if (auto* input = InputMng::InputManager::GetInstance()) input->SetSelectButtonText(MasterData::GetText("button44"));
  isStart = true;
}

// Branches by itself instead of through BranchOnReport, because the report here is the total
// rolled and not the number of a successor.
void DiceEventController::update() {
  Message::MessageWindowManager& message = mailbox();
  if (!isStart || message.returnValue <= 0) return;
  const int total = message.returnValue;
  EventStep::LogEnd(*this);
  isStart = false;
  std::size_t index = 0;
  // Two rolls can be chained. If the first totals 11, the second gets quota 11 and the first goes
  // on to its eventCtrl[0]. The second, with no diceEvent of its own, compares: 9 gives index 0,
  // 11 gives 1 and 14 gives 2.
  if (DiceEventController* next = diceEvent.get()) {
    next->quotaValue = total;  // this roll sets the other's quota
  } else {
    index = total < quotaValue ? 0 : total == quotaValue ? 1 : 2;
    // Must follow the comparison. A quota set from outside thus holds for one roll, and the next
    // is measured against kQuota unless it is set again.
    quotaValue = kQuota;
  }
  // Index 2 needs a third entry. With a shorter list, or a null entry, the error path closes the
  // message; unlike in BranchOnReport, an empty list is an error too.
  if (index < eventCtrl.size() && eventCtrl[index]) {
    message.SetReturnValue(0);
    eventCtrl[index]->setActive(true);
  } else {
    engine::Log::error("引き継ぐイベントがnullです");
    message.CloseMessage();
  }
  gameObject()->setActive(false);
}

void DiceEventController::ValueSet(int value) {
  if (DiceEventController* next = diceEvent.get()) next->quotaValue = value;
  else engine::Log::warning(gameObject()->path() + ": DiceEventController.diceEvent is not set; no quota set");
}

void DiceEventController::QuotaSetWait(int value) { startRoutine(QuotaWait(value)); }

// Waits because a roll that compares puts its quota back to kQuota as it ends, which would
// overwrite a value set while it runs. If diceEvent is unset or its object inactive, the wait has
// nothing to hold it, and ValueSet stores the value or logs the warning.
engine::Routine DiceEventController::QuotaWait(int value) {
  engine::Ref<DiceEventController> target = diceEvent;
  co_await engine::WaitWhile{[target] { return target && target->gameObject()->activeInHierarchy(); }};
  ValueSet(value);
}

// ---- rock-paper-scissors

const char* JankenEventController::HandKey(jankenTypes hand) {
  // The key numbers do not follow the enum's order (Paper is message302, Scissors message301), so
  // a key cannot be computed from the hand's value.
  switch (hand) {
    case jankenTypes::Rock: return "message300";
    case jankenTypes::Paper: return "message302";
    case jankenTypes::Scissors: return "message301";
  }
  return nullptr;
}

void JankenEventController::onEnable() {
  EventStep::LogStart(*this);
  if (const char* key = HandKey(enemyType)) {
    if (engine::Text* label = hukidashiText.get()) label->setText(MasterData::GetText(key));
    else engine::Log::warning(gameObject()->path() + ": JankenEventController.hukidashiText is not set");
    if (engine::Canvas* bubble = hukidashiCanvas.get()) bubble->gameObject()->setActive(true);
    else engine::Log::warning(gameObject()->path() + ": JankenEventController.hukidashiCanvas is not set");
  } else {
    // Waiting for a bubble that never shows would hold message mode on for good.
    engine::Log::error(gameObject()->path() + ": enemyType " + std::to_string(static_cast<int>(enemyType)) +
                       " is no hand; the step goes on without the bubble");
  }
  // The player's bubble belongs to the map manager, not to this step's canvas. A value that is no
  // hand simply shows none.
  if (const char* key = HandKey(playerType)) Map::MapManager::GetInstance()->OpenHukidashi(MasterData::GetText(key));
  // Started whatever bubbles were shown, so the exchange ends after two seconds even with a
  // missing label, canvas or hand.
  startRoutine(Close());
}

engine::Routine JankenEventController::Close() {
  co_await engine::WaitSeconds{2};
  if (engine::Canvas* bubble = hukidashiCanvas.get()) bubble->gameObject()->setActive(false);
  EventStep::HandOver(*this, eventCtrl.get(), true);
}

// ---- the last boss

void LastBossWindowEventController::onEnable() {
  EventStep::LogStart(*this);
  // Raised for the encounter animation only; Encounter puts it back to 0 once it has called for
  // the battle window.
  if (engine::SortingGroup* sorting = bossSorting.get()) sorting->sortingOrder = 200;
  if (engine::Animator* anima = encounterAnima.get()) anima->play("EncounterMove");
  Audio::AudioManager::GetInstance()->BgmStop(0);
  startRoutine(Encounter());
}

engine::Routine LastBossWindowEventController::Encounter() {
  co_await engine::WaitSeconds{1};
  mailbox().SetLastBossWindow();
  if (engine::SortingGroup* sorting = bossSorting.get()) sorting->sortingOrder = 0;
  // Set after the window call, so that update cannot act on the mailbox during the one-second
  // encounter.
  isStart = true;
}

void LastBossWindowEventController::update() {
  if (!isStart || mailbox().returnValue <= 0) return;
  EventStep::LogEnd(*this);
  isStart = false;
  BranchOnReport(*this, eventCtrl);
}

// ---- the bee fight

void BeeFighterEventController::onEnable() {
  EventStep::LogStart(*this);
  // Hidden for the length of the fight; update shows it again, just as its DestroyBee answers the
  // CreateBee below.
  if (engine::GameObject* bear = bearObject.get()) bear->setActive(false);
  Map::MapManager::GetInstance()->CreateBee();
  if (MiniGame::HoneycombController* comb = honeycomb.get()) {
    comb->GameReset();
    comb->waspStart = kWaspSeconds;
  } else {
    engine::Log::warning(gameObject()->path() + ": BeeFighterEventController.honeycomb is not set");
  }
  Message::MessageWindowManager& message = mailbox();
  // The timer first: a timer that cannot open reports at once, and CloseMessage would clear it.
  const bool timerOpen = message.OpenCountTimerDisplay(kBeeFightSeconds);
  // The player walks freely during the fight.
  message.CloseMessage();
  // An untimed fight ends at once, and as lost: 1 would hand out the prize for a fight never
  // fought.
  if (!timerOpen) {
    engine::Log::error(gameObject()->path() + ": the bee fight's count timer did not open; the fight ends as lost");
    // Has to come after CloseMessage, which would clear the report.
    message.SetReturnValue(kHoneycombBroke);
  }
  if (FightBGM) Audio::AudioManager::GetInstance()->BgmPlay(FightBGM.get());
  // Set even when the timer failed, so that update still removes the bee and the wasps and brings
  // the bear back before it branches.
  isStart = true;
}

void BeeFighterEventController::update() {
  Message::MessageWindowManager& message = mailbox();
  if (!isStart || message.returnValue <= 0) return;
  EventStep::LogEnd(*this);
  // The field is restored the same way for a fight held or lost, and before BranchOnReport enables
  // a successor, which may start its own scene at once.
  if (engine::GameObject* bear = bearObject.get()) bear->setActive(true);
  Map::MapManager::GetInstance()->DestroyBee();
  if (MiniGame::HoneycombController* comb = honeycomb.get()) comb->AllWaspDestroy();
  // Message mode again for the scene that follows.
  message.OpenMessage();
  // Without a FightBGM the step started no music, so it stops none.
  if (FightBGM) Audio::AudioManager::GetInstance()->BgmStop(1);
  isStart = false;
  BranchOnReport(*this, eventCtrl);
}

}  // namespace Events

// The registered names are plain strings, so renaming a class leaves them as they are.
PAWPARADE_REGISTER_COMPONENT(Events::SpecialWindowEventController, "Events.SpecialWindowEventController");
PAWPARADE_REGISTER_COMPONENT(Events::DiceEventController, "Events.DiceEventController");
PAWPARADE_REGISTER_COMPONENT(Events::JankenEventController, "Events.JankenEventController");
PAWPARADE_REGISTER_COMPONENT(Events::LastBossWindowEventController, "Events.LastBossWindowEventController");
PAWPARADE_REGISTER_COMPONENT(Events::BeeFighterEventController, "Events.BeeFighterEventController");
PAWPARADE_REGISTER_METHOD(Events::DiceEventController, "ValueSet", &Events::DiceEventController::ValueSet);
PAWPARADE_REGISTER_METHOD(Events::DiceEventController, "QuotaSetWait", &Events::DiceEventController::QuotaSetWait);
