#pragma once
// The scene singleton that keeps message mode (`isOpen`), creates every in-game window from its
// template under its canvas, and is the mailbox through which a window reports its outcome to
// the event step that opened it (`returnValue`, then `getItemValue`; 0 means nothing reported).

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

  // ---- window openers
  void OpenMessageWindow(int faceID, const std::vector<std::string>& messages,
                         const std::vector<std::string>& choiceTexts, const std::string& quotaValue, bool setBackLog);
  // The new choice window, or null (and an error) when it cannot be made.
  engine::GameObject* OpenChoiceWindow(const std::vector<std::string>& choiceTexts);
  void OpenDiceDisplay(int faceID, const std::vector<std::string>& messages, int quotaValue, bool autoThrow);
  void OpenCraneGameDisplay();
  void OpenFruitFallsDisplay();
  void OpenSortPuzzleDisplay();
  void OpenCountTimerDisplay(float timer);
  void OpenShuchusenDisplay();
  void OpenFaderDisplay(float waitTimeValue, int joinedID);
  void OpenDataWindow();
  void SetGameOver();
  void SetSpecialWindow(int windowID);
  void SetLastBossWindow();
  void SetLastBossOneWeekWindow();
  void SetFishingWindow(int stageId);
  void SetDialLockWindow(int passId);
  void SetPasswordHintWindow(int imageID);
  void SetFadeOutWindow();
  void SetFindTheDifference();
  void SetOperationBoard(int id);
  void SetCookingWindow();
  void SetLogicPuzzle(int id);
  void SetJewelWindow(int id);
  void SetJewelPanelWindow();

  void awake() override;
  void update() override;

 private:
  // The instance of a template under the canvas, still disabled; null (and an error) when the
  // template is not set.
  engine::GameObject* create(const Template& t, const char* field);
  // Opens a window whose own component has not come yet: it is not shown, and the log says so.
  void notAvailable(const char* opener, const Template& t, const char* field);
  // A window that needs nothing passed to it: created and enabled.
  void openPlain(const Template& t, const char* field);
};

}  // namespace Message
