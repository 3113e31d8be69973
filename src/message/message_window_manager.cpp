#include "message/message_window_manager.hpp"

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/state_dump.hpp"
#include "engine/render/camera.hpp"
#include "input/input_manager.hpp"
#include "message/choice_window_controller.hpp"
#include "message/message_window_controller.hpp"
#include "message/overlays.hpp"
#include "message/report_windows.hpp"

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
  if (buttonsWereOff) {
    if (input) input->HideButton(true);
    isButtonOff = false;
  }
  if (input) {
    input->SetSelectButtonText("");
    input->SetAttackButtonText("");
  }
  SetReturnValue(0);
}

void MessageWindowManager::SetReturnValue(int value) {
  if (value < 0) {
    engine::Log::error("ReturnValue = " + std::to_string(value));
    value = 0;
  }
  returnValue = value;
}

void MessageWindowManager::SetGetItemValue(int value) {
  if (value < 0) {
    engine::Log::error("GetItemValue = " + std::to_string(value));
    value = 0;
  }
  getItemValue = value;
}

engine::GameObject* MessageWindowManager::create(const Template& t, const char* field) {
  if (!t) {
    engine::Log::error(gameObject()->path() + ": MessageWindowManager." + field + " (the template) is not set");
    return nullptr;
  }
  engine::GameObject* parent = managerCanvas ? managerCanvas->gameObject() : gameObject();
  return world().instantiateInactive(*t, parent);
}

void MessageWindowManager::openPlain(const Template& t, const char* field) {
  if (engine::GameObject* w = create(t, field)) w->setActive(true);
}

void MessageWindowManager::notAvailable(const char* opener, const Template& t, const char* field) {
  if (!t) {
    engine::Log::error(gameObject()->path() + ": MessageWindowManager." + field + " (the template) is not set");
    return;
  }
  engine::Log::warning(std::string("MessageWindowManager.") + opener + ": this window is not available yet");
}

// Windows that are configured before they are enabled open once their components exist.
void MessageWindowManager::OpenMessageWindow(int faceID, const std::vector<std::string>& messages,
                                             const std::vector<std::string>& choiceTexts,
                                             const std::string& quotaValue, bool setBackLog) {
  engine::GameObject* w = create(messageCtrl, "messageCtrl");
  if (!w) return;
  auto* window = w->getComponent<MessageWindowController>();
  if (!window) {
    // A template without the window's component cannot show a message.
    engine::Log::error(gameObject()->path() + ": MessageWindowManager.messageCtrl has no Message.MessageWindowController");
    world().destroy(w);
    return;
  }
  window->SetText(faceID, messages, choiceTexts, quotaValue, setBackLog);
  w->setActive(true);
}
engine::GameObject* MessageWindowManager::OpenChoiceWindow(const std::vector<std::string>& choiceTexts) {
  engine::GameObject* w = create(choiceCtrl, "choiceCtrl");
  if (!w) return nullptr;
  auto* window = w->getComponent<ChoiceWindowController>();
  if (!window) {
    engine::Log::error(gameObject()->path() + ": MessageWindowManager.choiceCtrl has no Message.ChoiceWindowController");
    world().destroy(w);
    return nullptr;
  }
  window->SetText(choiceTexts);
  w->setActive(true);
  return w;
}
void MessageWindowManager::OpenDiceDisplay(int, const std::vector<std::string>&, int, bool) {
  notAvailable("OpenDiceDisplay", diceDisplay, "diceDisplay");
}
void MessageWindowManager::OpenCountTimerDisplay(float timer) {
  engine::GameObject* w = create(countTimerDisplay, "countTimerDisplay");
  if (!w) return;
  auto* display = w->getComponent<CountTimerDisplayController>();
  if (!display) {
    engine::Log::error(gameObject()->path() +
                       ": MessageWindowManager.countTimerDisplay has no Message.CountTimerDisplayController");
    world().destroy(w);
    return;
  }
  display->timer = timer;
  w->setActive(true);
}
void MessageWindowManager::OpenFaderDisplay(float waitTimeValue, int joinedID) {
  engine::GameObject* w = create(blackFader, "blackFader");
  if (!w) return;
  auto* fader = w->getComponent<BlackFaderController>();
  if (!fader) {
    engine::Log::error(gameObject()->path() + ": MessageWindowManager.blackFader has no Message.BlackFaderController");
    world().destroy(w);
    return;
  }
  fader->SetTimeValue(waitTimeValue, joinedID);
  w->setActive(true);
}
void MessageWindowManager::SetFishingWindow(int) { notAvailable("SetFishingWindow", fishingWindow, "fishingWindow"); }
void MessageWindowManager::SetDialLockWindow(int) { notAvailable("SetDialLockWindow", dialLockWindow, "dialLockWindow"); }
void MessageWindowManager::SetPasswordHintWindow(int imageID) {
  engine::GameObject* w = create(passwordHintWindow, "passwordHintWindow");
  if (!w) return;
  auto* hint = w->getComponent<PasswordHintWindowController>();
  if (!hint) {
    engine::Log::error(gameObject()->path() +
                       ": MessageWindowManager.passwordHintWindow has no Message.PasswordHintWindowController");
    world().destroy(w);
    return;
  }
  hint->SetImage(imageID);
  w->setActive(true);
}
void MessageWindowManager::SetOperationBoard(int) { notAvailable("SetOperationBoard", operationBoard, "operationBoard"); }
void MessageWindowManager::SetLogicPuzzle(int) { notAvailable("SetLogicPuzzle", logicPuzzle, "logicPuzzle"); }
void MessageWindowManager::SetJewelWindow(int) { notAvailable("SetJewelWindow", jewelWindow, "jewelWindow"); }

// Windows that take nothing from their opener.
void MessageWindowManager::OpenCraneGameDisplay() { openPlain(craneGameWindow, "craneGameWindow"); }
void MessageWindowManager::OpenFruitFallsDisplay() { openPlain(fruitFallsWindow, "fruitFallsWindow"); }
void MessageWindowManager::OpenSortPuzzleDisplay() { openPlain(sortPuzzleWindow, "sortPuzzleWindow"); }
void MessageWindowManager::OpenShuchusenDisplay() { openPlain(shuchusenDisplay, "shuchusenDisplay"); }
void MessageWindowManager::SetLastBossOneWeekWindow() { openPlain(lastBossOneWeek, "lastBossOneWeek"); }
void MessageWindowManager::SetFadeOutWindow() { openPlain(fadeOutWindow, "fadeOutWindow"); }
void MessageWindowManager::SetFindTheDifference() { openPlain(findTheDifferenceWindow, "findTheDifferenceWindow"); }
void MessageWindowManager::SetCookingWindow() { openPlain(cookingWindow, "cookingWindow"); }
void MessageWindowManager::SetJewelPanelWindow() { openPlain(jewelPanelWindow, "jewelPanelWindow"); }

void MessageWindowManager::OpenDataWindow() {
  bgm("Save");
  openPlain(dataDisplay, "dataDisplay");
}

void MessageWindowManager::SetGameOver() {
  bgm("GameOver");
  engine::GameObject* w = create(gameOver, "gameOver");
  if (!w) return;
  // Without its component the screen would never report and the scene would wait on it for good.
  if (!w->getComponent<GameOverDisplayController>()) {
    engine::Log::error(gameObject()->path() + ": MessageWindowManager.gameOver has no Message.GameOverDisplayController");
    world().destroy(w);
    return;
  }
  w->setActive(true);
}

void MessageWindowManager::SetSpecialWindow(int windowID) {
  if (specialWindow.empty()) {
    engine::Log::error(gameObject()->path() + ": MessageWindowManager.specialWindow has no entries");
    return;
  }
  if (windowID < 0) {
    engine::Log::error("windowID < 0");
    windowID = 0;
  } else if (windowID >= static_cast<int>(specialWindow.size())) {
    engine::Log::error("windowID >= specialWindow.Length");
    windowID = static_cast<int>(specialWindow.size()) - 1;
  }
  openPlain(specialWindow[static_cast<std::size_t>(windowID)], "specialWindow");
}

void MessageWindowManager::SetLastBossWindow() {
  bgm("Boss");
  isButtonOff = true;
  if (auto* input = controller()) input->HideButton(false);
  openPlain(lastBoss, "lastBoss");
}

}  // namespace Message

PAWPARADE_REGISTER_COMPONENT(Message::MessageWindowManager, "Message.MessageWindowManager");

namespace {
const bool kDumped = [] {
  engine::StateDump::add("MessageWindowManager", [](engine::World& world) {
    nlohmann::ordered_json out = nullptr;
    if (auto* m = world.findObjectOfType<Message::MessageWindowManager>(true))
      out = {{"isOpen", m->isOpen}, {"returnValue", m->returnValue}, {"getItemValue", m->getItemValue}};
    return out;
  });
  return true;
}();
}  // namespace
