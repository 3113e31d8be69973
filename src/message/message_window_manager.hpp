#pragma once
// The scene singleton that keeps message mode (`isOpen`), creates every in-game window from its
// template under its canvas, and is the mailbox through which a window reports its outcome to
// the event step that opened it (`returnValue`, then `getItemValue`; 0 means nothing reported).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/scene.hpp"
#include "engine/render/ui/canvas.hpp"
#include "game/scene_singleton.hpp"

namespace Message {

class MessageWindowManager : public Game::SceneSingleton<MessageWindowManager> {
 public:
  using Template = engine::Ref<engine::Template>;

  engine::Ref<engine::Canvas> managerCanvas;
  Template messageCtrl, choiceCtrl, diceDisplay, shuchusenDisplay, blackFader, dataDisplay, craneGameWindow,
      sortPuzzleWindow, fruitFallsWindow, countTimerDisplay, gameOver, lastBoss, lastBossOneWeek, fishingWindow,
      dialLockWindow, passwordHintWindow, fadeOutWindow, findTheDifferenceWindow, operationBoard, cookingWindow,
      logicPuzzle, jewelWindow, jewelPanelWindow;
  std::vector<Template> specialWindow = std::vector<Template>(1);

  bool isOpen = false;
  bool isButtonOff = false;
  int returnValue = 0;
  int getItemValue = 0;

  template <class V>
  void fields(V& v) {
    v("managerCanvas", managerCanvas);
    v("messageCtrl", messageCtrl);
    v("choiceCtrl", choiceCtrl);
    v("diceDisplay", diceDisplay);
    v("shuchusenDisplay", shuchusenDisplay);
    v("blackFader", blackFader);
    v("dataDisplay", dataDisplay);
    v("craneGameWindow", craneGameWindow);
    v("sortPuzzleWindow", sortPuzzleWindow);
    v("fruitFallsWindow", fruitFallsWindow);
    v("countTimerDisplay", countTimerDisplay);
    v("gameOver", gameOver);
    v("lastBoss", lastBoss);
    v("lastBossOneWeek", lastBossOneWeek);
    v("fishingWindow", fishingWindow);
    v("dialLockWindow", dialLockWindow);
    v("passwordHintWindow", passwordHintWindow);
    v("fadeOutWindow", fadeOutWindow);
    v("findTheDifferenceWindow", findTheDifferenceWindow);
    v("operationBoard", operationBoard);
    v("cookingWindow", cookingWindow);
    v("logicPuzzle", logicPuzzle);
    v("jewelWindow", jewelWindow);
    v("jewelPanelWindow", jewelPanelWindow);
    v("specialWindow", specialWindow);
    v("isOpen", isOpen);
    v("isButtonOff", isButtonOff);
    v("returnValue", returnValue);
    v("getItemValue", getItemValue);
  }

  // ---- message mode and the mailbox
  void OpenMessage() { isOpen = true; }
  void CloseMessage();
  void SetReturnValue(int value);
  void SetGetItemValue(int value);
  // How many reports (values above 0) have been made. A window that must stand down once anyone
  // else reports compares it, because a step may take a report in the same frame it came.
  [[nodiscard]] std::uint64_t reportsMade() const { return reportsMade_; }

  // ---- window openers
  // The windows that report (all but the choice window, the overlays and the save-data screen)
  // answer whether the window is on screen. One that cannot be shown (no template, a template
  // without its component, or a game that has not come yet) is logged and reports 1 at once, so
  // the chain waiting on it goes on; the falling fruit reports 3 (a quit), its 1 being a win.
  bool OpenMessageWindow(int faceID, const std::vector<std::string>& messages,
                         const std::vector<std::string>& choiceTexts, const std::string& quotaValue, bool setBackLog);
  // The new choice window, or null (and an error) when it cannot be made.
  engine::GameObject* OpenChoiceWindow(const std::vector<std::string>& choiceTexts);
  bool OpenDiceDisplay(int faceID, const std::vector<std::string>& messages, int quotaValue, bool autoThrow);
  bool OpenCraneGameDisplay();
  bool OpenFruitFallsDisplay();
  bool OpenSortPuzzleDisplay();
  bool OpenCountTimerDisplay(float timer);
  void OpenShuchusenDisplay();
  void OpenFaderDisplay(float waitTimeValue, int joinedID);
  void OpenDataWindow();
  bool SetGameOver();
  bool SetSpecialWindow(int windowID);
  bool SetLastBossWindow();
  bool SetLastBossOneWeekWindow();
  bool SetFishingWindow(int stageId);
  bool SetDialLockWindow(int passId);
  bool SetPasswordHintWindow(int imageID);
  void SetFadeOutWindow();
  bool SetFindTheDifference();
  bool SetOperationBoard(int id);
  bool SetCookingWindow();
  bool SetLogicPuzzle(int id);
  bool SetJewelWindow(int id);
  bool SetJewelPanelWindow();

  void awake() override;
  void update() override;

 private:
  // The instance of a template under the canvas, still disabled; null (and an error) when the
  // template is not set.
  engine::GameObject* create(const Template& t, const char* field);
  // The instance, still disabled, when the template holds component C; otherwise null, an error,
  // and the copy goes.
  template <class C>
  C* createWith(const Template& t, const char* field, const char* component);
  // A reporting window that cannot be shown: reports `report` with nothing won, answers false.
  bool cannotOpen(int report = 1);
  static constexpr int kMiniGameQuit = 3;
  // Opens a window whose own game has not come yet: it is not shown, the log says so, and it
  // reports 1.
  bool notAvailable(const char* opener, const Template& t, const char* field);
  // A window that needs nothing passed to it: created and enabled.
  bool openPlain(const Template& t, const char* field);

  std::uint64_t reportsMade_ = 0;
};

}  // namespace Message
