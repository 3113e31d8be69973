/*
 * Creates the game's windows from templates and keeps the mailbox through which they report. An
 * opener usually makes an inactive copy, sets it up and activates it; the window later calls
 * SetReturnValue with a positive number, while 0 means that no report is waiting. When a window
 * that should report cannot be opened, its opener files a number in its place through cannotOpen,
 * so that the waiting scene can go on. The fader, the plain overlays and the choice window file no
 * such substitute. CloseMessage empties the mailbox and ends message mode.
 */
#include "message/message_window_manager.hpp"

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/state_dump.hpp"
#include "engine/render/camera.hpp"
#include "input/input_manager.hpp"
#include "message/choice_window_controller.hpp"
#include "message/dice_window.hpp"
#include "message/message_window_controller.hpp"
#include "message/overlays.hpp"
#include "message/report_windows.hpp"
#include "minigames/fruit/fruit_falls.hpp"
#include "minigames/crane/crane_game_controller.hpp"
#include "minigames/fishing/fishing_window.hpp"
#include "minigames/boss/last_boss_window.hpp"
#include "minigames/oneweek/one_week_window.hpp"
#include "minigames/dial/dial_lock.hpp"
#include "minigames/operation/operation_board.hpp"
#include "minigames/cooking/cooking_window.hpp"
#include "minigames/logic/logic_puzzle.hpp"
#include "minigames/sort/sort_puzzle.hpp"
#include "minigames/difference/find_the_difference.hpp"
#include "minigames/jewel/jewel_windows.hpp"

namespace Message {
namespace {
InputMng::InputManager* controller() { return InputMng::InputManager::GetInstance(); }
void bgm(const char* name) {
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->BgmPlay(name);
}
}  // namespace

void MessageWindowManager::awake() { DuplicateCheck(); }

void MessageWindowManager::update() {
  // A canvas without a camera is repaired every frame.
  if (managerCanvas && !managerCanvas->worldCamera) {
    // With no main camera yet nothing is logged and the next frame tries again; the warning
    // appears only when a camera has been assigned.
    if (engine::Camera* main = engine::Camera::main()) {
      managerCanvas->worldCamera = main;
      engine::Log::warning("MainCameraを自動的にアタッチしました " + gameObject()->name());
    }
  }
}

void MessageWindowManager::CloseMessage() {
  bool buttonsWereOff = isButtonOff;
  isOpen = false;
  InputMng::InputManager* input = controller();
  // SetLastBossWindow sets this flag along with its HideButton(false) call. The opposite call is
  // made only when the flag is set, and clearing the flag keeps a second CloseMessage from
  // repeating it.
  if (buttonsWereOff) {
    if (input) input->HideButton(true);
    isButtonOff = false;
  }
  if (input) {
    input->SetSelectButtonText("");
    input->SetAttackButtonText("");
  }
  // Drops a report still lying in the mailbox. `getItemValue` is left alone, and the 0 does not
  // count as a report.
  SetReturnValue(0);
}

void MessageWindowManager::SetReturnValue(int value) {
  // A negative value ends up as 0, which is no report: after SetReturnValue(-2) the mailbox is
  // empty, and whoever waits for a positive number keeps waiting.
  if (value < 0) {
    engine::Log::error("ReturnValue = " + std::to_string(value));
    value = 0;
  }
  // Lets MessageWindowController::CloseWait tell the answer from a later report. If the count was
  // 7 when the question opened, 8 means only the answer came and may be cleared; 9 means the next
  // step has reported too, and its value must stay.
  if (value > 0) ++reportsMade_;
  returnValue = value;
}

void MessageWindowManager::SetGetItemValue(int value) {
  if (value < 0) {
    engine::Log::error("GetItemValue = " + std::to_string(value));
    value = 0;
  }
  getItemValue = value;
}

// Hands back the copy still inactive, so that the caller can set it up before activating it.
// Without a canvas the copy goes under the manager's own object. An unset template gives null, and
// `field` serves only to name it in the log.
engine::GameObject* MessageWindowManager::create(const Template& t, const char* field) {
  if (!t) {
    engine::Log::error(gameObject()->path() + ": MessageWindowManager." + field + " (the template) is not set");
    return nullptr;
  }
  engine::GameObject* parent = managerCanvas ? managerCanvas->gameObject() : gameObject();
  return world().instantiateInactive(*t, parent);
}

// Creates a window and looks up its component C. Null means either that the template is unset or
// that it lacks C; in the second case the copy already exists and is destroyed, so no inactive
// leftover stays in the scene. Callers need only the one null test.
template <class C>
C* MessageWindowManager::createWith(const Template& t, const char* field, const char* component) {
  engine::GameObject* w = create(t, field);
  if (!w) return nullptr;
  auto* c = w->getComponent<C>();
  if (!c) {
    // A template without the window's component would never report: the scene would wait on it
    // for good.
    engine::Log::error(gameObject()->path() + ": MessageWindowManager." + field + " has no " + component);
    world().destroy(w);
  }
  return c;
}

// Reports on behalf of a window that did not open; the constant false lets an opener end with a
// single return. `report` has to be positive and should be the number by which that window says
// nothing was won, since the reader cannot tell the two apart.
bool MessageWindowManager::cannotOpen(int report) {
  SetGetItemValue(0);  // nothing was won
  SetReturnValue(report);
  return false;
}

// For windows that need no set-up before activation. A failure is logged by create() but puts
// nothing in the mailbox, so a window that a scene waits on must go through createWith and
// cannotOpen instead.
bool MessageWindowManager::openPlain(const Template& t, const char* field) {
  engine::GameObject* w = create(t, field);
  if (!w) return false;
  w->setActive(true);
  return true;
}

bool MessageWindowManager::notAvailable(const char* opener, const Template& t, const char* field) {
  if (!t) engine::Log::error(gameObject()->path() + ": MessageWindowManager." + field + " (the template) is not set");
  else engine::Log::warning(std::string("MessageWindowManager.") + opener + ": this window is not available yet");
  return cannotOpen();
}

// ---- windows that are set up before they are enabled

bool MessageWindowManager::OpenMessageWindow(int faceID, const std::vector<std::string>& messages,
                                             const std::vector<std::string>& choiceTexts,
                                             const std::string& quotaValue, bool setBackLog) {
  auto* window = createWith<MessageWindowController>(messageCtrl, "messageCtrl", "Message.MessageWindowController");
  if (!window) return cannotOpen();
  // Has to come before activation: update() types from the pages stored here, and would otherwise
  // start on whatever pages and answers the template holds.
  window->SetText(faceID, messages, choiceTexts, quotaValue, setBackLog);
  window->gameObject()->setActive(true);
  return true;
}

// Returns the object rather than a bool, because the message window that asks keeps it and watches
// for its removal.
engine::GameObject* MessageWindowManager::OpenChoiceWindow(const std::vector<std::string>& choiceTexts) {
  auto* window = createWith<ChoiceWindowController>(choiceCtrl, "choiceCtrl", "Message.ChoiceWindowController");
  if (!window) return nullptr;
  window->SetText(choiceTexts);
  window->gameObject()->setActive(true);
  return window->gameObject();
}

bool MessageWindowManager::OpenDiceDisplay(int faceID, const std::vector<std::string>& messages, int quotaValue,
                                           bool autoThrow) {
  auto* window = createWith<DiceWindowController>(diceDisplay, "diceDisplay", "Message.DiceWindowController");
  if (!window) return cannotOpen();
  // The quota only fills the placeholder in the text. The window reports the sum of the dice and
  // does not compare the two.
  window->SetText(faceID, messages, quotaValue, autoThrow);
  window->gameObject()->setActive(true);
  return true;
}

bool MessageWindowManager::OpenCountTimerDisplay(float timer) {
  auto* display = createWith<CountTimerDisplayController>(countTimerDisplay, "countTimerDisplay",
                                                          "Message.CountTimerDisplayController");
  if (!display) return cannotOpen();
  display->timer = timer;
  display->gameObject()->setActive(true);
  return true;
}

// A fader that cannot be created is logged and skipped; no report is filed, and the caller gets no
// result to test.
void MessageWindowManager::OpenFaderDisplay(float waitTimeValue, int joinedID) {
  auto* fader = createWith<BlackFaderController>(blackFader, "blackFader", "Message.BlackFaderController");
  if (!fader) return;
  fader->SetTimeValue(waitTimeValue, joinedID);
  fader->gameObject()->setActive(true);
}

bool MessageWindowManager::SetPasswordHintWindow(int imageID) {
  auto* hint = createWith<PasswordHintWindowController>(passwordHintWindow, "passwordHintWindow",
                                                        "Message.PasswordHintWindowController");
  if (!hint) return cannotOpen();
  hint->SetImage(imageID);
  hint->gameObject()->setActive(true);
  return true;
}

bool MessageWindowManager::SetGameOver() {
  // The music changes before the window is created, so it plays even when the screen cannot open
  // and cannotOpen reports instead.
  bgm("GameOver");
  auto* screen = createWith<GameOverDisplayController>(gameOver, "gameOver", "Message.GameOverDisplayController");
  if (!screen) return cannotOpen();
  screen->gameObject()->setActive(true);
  return true;
}

bool MessageWindowManager::SetSpecialWindow(int windowID) {
  // Must precede the clamping below: with no entries the upper limit would be -1, which the cast
  // to size_t turns into an enormous index.
  if (specialWindow.empty()) {
    engine::Log::error(gameObject()->path() + ": MessageWindowManager.specialWindow has no entries");
    return cannotOpen();
  }
  // An id outside the list is logged and moved to the nearer end: with three entries, -1 opens
  // entry 0 and 5 opens entry 2.
  if (windowID < 0) {
    engine::Log::error("windowID < 0");
    windowID = 0;
  } else if (windowID >= static_cast<int>(specialWindow.size())) {
    engine::Log::error("windowID >= specialWindow.Length");
    windowID = static_cast<int>(specialWindow.size()) - 1;
  }
  auto* picture = createWith<SpecialWindowController>(specialWindow[static_cast<std::size_t>(windowID)],
                                                      "specialWindow", "Message.SpecialWindowController");
  if (!picture) return cannotOpen();
  picture->gameObject()->setActive(true);
  return true;
}

bool MessageWindowManager::SetLastBossWindow() {
  bgm("Boss");
  // Set before the window is created, so that CloseMessage also makes the matching
  // HideButton(true) call after a battle that could not open.
  isButtonOff = true;
  if (auto* input = controller()) input->HideButton(false);
  auto* battle = createWith<Boss::LastBossWindowController>(lastBoss, "lastBoss", "Boss.LastBossWindowController");
  // One that cannot open reports a defeat: the chain goes on to its retry or game over rather
  // than to an ending never fought for.
  if (!battle) return cannotOpen(1);
  battle->gameObject()->setActive(true);
  return true;
}

// ---- the mini-games. One that cannot open reports its quit (3): their 1 is a win, and would
// hand out the prize of a game never played.

bool MessageWindowManager::OpenCraneGameDisplay() {
  auto* crane = createWith<MiniGame::CraneGameController>(craneGameWindow, "craneGameWindow",
                                                          "MiniGame.CraneGameController");
  if (!crane) return cannotOpen(kMiniGameQuit);
  crane->gameObject()->setActive(true);
  return true;
}
bool MessageWindowManager::OpenFruitFallsDisplay() {
  auto* window = createWith<MiniGame::FruitFallsController>(fruitFallsWindow, "fruitFallsWindow",
                                                            "MiniGame.FruitFallsController");
  if (!window) return cannotOpen(kMiniGameQuit);
  window->gameObject()->setActive(true);
  return true;
}

bool MessageWindowManager::SetFishingWindow(int stageId) {
  auto* fishing = createWith<MiniGame::FishingWindowController>(fishingWindow, "fishingWindow",
                                                                "MiniGame.FishingWindowController");
  // Its reports are the ids of the fish caught: one that cannot open gives up, which wins nothing.
  if (!fishing) return cannotOpen(MiniGame::FishingWindowController::kGiveUp);
  fishing->SetStageId(stageId);
  fishing->gameObject()->setActive(true);
  return true;
}

bool MessageWindowManager::SetFindTheDifference() {
  // Its 1 is a loss, so one that cannot open reports the usual 1 with nothing won.
  auto* window = createWith<MiniGame::FindTheDifferenceWindowController>(
      findTheDifferenceWindow, "findTheDifferenceWindow", "MiniGame.FindTheDifferenceWindowController");
  if (!window) return cannotOpen();
  window->gameObject()->setActive(true);
  return true;
}

// The puzzles of the Laboratory. One that cannot open reports 1, their refusal and giving up.
bool MessageWindowManager::SetDialLockWindow(int passId) {
  auto* lock = createWith<MiniGame::DialLockWindowController>(dialLockWindow, "dialLockWindow",
                                                              "MiniGame.DialLockWindowController");
  // Uses the lock's own constant, so the substitute report follows if the lock's numbering
  // changes; the operation board's kCancel works the same way.
  if (!lock) return cannotOpen(MiniGame::DialLockWindowController::kGiveUp);
  lock->SetPassID(passId);
  lock->gameObject()->setActive(true);
  return true;
}

bool MessageWindowManager::SetOperationBoard(int id) {
  auto* board = createWith<MiniGame::OperationBoardController>(operationBoard, "operationBoard",
                                                               "MiniGame.OperationBoardController");
  if (!board) return cannotOpen(MiniGame::OperationBoardController::kCancel);
  board->SetID(id);
  board->gameObject()->setActive(true);
  return true;
}

// The jewels: the viewer's 1 is leaving and the lock's 1 giving up, so one that cannot open
// reports the usual 1.
bool MessageWindowManager::SetJewelWindow(int id) {
  auto* viewer = createWith<MiniGame::JewelWindowController>(jewelWindow, "jewelWindow", "MiniGame.JewelWindowController");
  if (!viewer) return cannotOpen();
  viewer->gameObject()->setActive(true);
  // Comes after activation, unlike in the other openers that pass an id to their window, so
  // SetObject runs on a viewer that is already active.
  viewer->SetObject(id);
  return true;
}
bool MessageWindowManager::SetJewelPanelWindow() {
  auto* lock = createWith<MiniGame::JewelPanelWindowController>(jewelPanelWindow, "jewelPanelWindow",
                                                                "MiniGame.JewelPanelWindowController");
  if (!lock) return cannotOpen();
  lock->gameObject()->setActive(true);
  return true;
}

// ---- windows whose games come later: until then they report 1 at once

bool MessageWindowManager::SetLastBossOneWeekWindow() {
  // Leaves the music and `isButtonOff` alone, unlike SetLastBossWindow, so this battle gives
  // CloseMessage no HideButton call to make.
  auto* battle = createWith<Boss::OneWeekLastBossWindowController>(lastBossOneWeek, "lastBossOneWeek",
                                                                   "Boss.OneWeekLastBossWindowController");
  // Its 1 is a loss or leaving from the title: nothing won, as a battle that could not open.
  if (!battle) return cannotOpen();
  battle->gameObject()->setActive(true);
  return true;
}
bool MessageWindowManager::SetCookingWindow() {
  // Its only report is 1 (done or backed out), which is also what one that cannot open says.
  auto* cooking = createWith<MiniGame::CookingWindowController>(cookingWindow, "cookingWindow",
                                                                "MiniGame.CookingWindowController");
  if (!cooking) return cannotOpen();
  cooking->gameObject()->setActive(true);
  return true;
}
// The puzzles of the Laboratory's north wing. The sort puzzle's 1 is giving up, so one that cannot
// open gives up; the logic puzzle's 1 is its first animal, a wrong answer in both line-ups.
bool MessageWindowManager::OpenSortPuzzleDisplay() {
  auto* sort = createWith<MiniGame::SortPuzzleController>(sortPuzzleWindow, "sortPuzzleWindow",
                                                          "MiniGame.SortPuzzleController");
  if (!sort) return cannotOpen();
  sort->gameObject()->setActive(true);
  return true;
}
bool MessageWindowManager::SetLogicPuzzle(int id) {
  auto* logic = createWith<MiniGame::LogicPuzzleWindowController>(logicPuzzle, "logicPuzzle",
                                                                  "MiniGame.LogicPuzzleWindowController");
  if (!logic) return cannotOpen();
  logic->SetID(id);
  logic->gameObject()->setActive(true);
  return true;
}

// ---- overlays and screens that do not report

void MessageWindowManager::OpenShuchusenDisplay() { openPlain(shuchusenDisplay, "shuchusenDisplay"); }
void MessageWindowManager::SetFadeOutWindow() { openPlain(fadeOutWindow, "fadeOutWindow"); }

void MessageWindowManager::OpenDataWindow() {
  bgm("Save");
  openPlain(dataDisplay, "dataDisplay");
}

}  // namespace Message

PAWPARADE_REGISTER_COMPONENT(Message::MessageWindowManager, "Message.MessageWindowManager");

namespace {
// Initializing this constant is what registers the dump entry, during static initialization; its
// value is not used.
const bool kDumped = [] {
  engine::StateDump::add("MessageWindowManager", [](engine::World& world) {
    // Stays null when the world has no manager, which keeps that case apart from a manager whose
    // values are all 0.
    nlohmann::ordered_json out = nullptr;
    if (auto* m = world.findObjectOfType<Message::MessageWindowManager>(true))
      out = {{"isOpen", m->isOpen}, {"returnValue", m->returnValue}, {"getItemValue", m->getItemValue}};
    return out;
  });
  return true;
}();
}  // namespace
