#pragma once
// The scene singleton that opens the menu dialogs and keeps `isOpen`, true while any menu dialog
// (the title screen included) is up; the message windows, the input manager, the player and the
// field pause while it is.

#include <string>

#include "engine/core/scene.hpp"
#include "game/scene_singleton.hpp"

namespace Dialog {

class DialogManager : public Game::SceneSingleton<DialogManager> {
 public:
  engine::Ref<engine::Template> gameTitle, commonDialog, webJumpDialog, optionDialog, itemDialog, backLogDialog,
      faceWindow, checkFragDialog, creditDialog, completeDialog, fadeOut, joinedName;
  bool isOpen = true;  // the game starts with the title screen open
  bool openOption = false;
  bool openCredit = false;

  template <class V>
  void fields(V& v) {
    v("gameTitle", gameTitle);
    v("commonDialog", commonDialog);
    v("webJumpDialog", webJumpDialog);
    v("optionDialog", optionDialog);
    v("itemDialog", itemDialog);
    v("backLogDialog", backLogDialog);
    v("faceWindow", faceWindow);
    v("checkFragDialog", checkFragDialog);
    v("creditDialog", creditDialog);
    v("completeDialog", completeDialog);
    v("fadeOut", fadeOut);
    v("joinedName", joinedName);
    v("isOpen", isOpen);
    v("openOption", openOption);
    v("openCredit", openCredit);
  }

  void gameTitleSet(bool bgmPlay);
  void commonDialogSet(const std::string& messageKey);
  void webJumpDialogSet(const std::string& messageKey, const std::string& url);
  void optionDialogSet(bool title);
  // The information pages: false (and logged) when the page cannot open.
  bool itemDialogSet();
  bool backLogDialogSet();
  void creditDialogSet(bool ending, bool trueEnding);
  bool faceWindowSet();
  bool checkFragWindowSet();
  void completeDialogSet();
  void fadeOutSet();
  void joinedNameSet(int joinedNameId, float destroyTimer);

  void CloseDialog() { isOpen = false; }
  void CloseOption() { openOption = false; }
  void CloseCredit() { openCredit = false; }
  void AllDialogDestroy();

  void awake() override;
  void start() override;

 private:
  bool survivor_ = false;
  // Logs that a dialog cannot open yet; the dialog's own component comes with its screen.
  void notAvailable(const char* opener, const engine::Ref<engine::Template>& t, const char* field);
  engine::GameObject* open(const engine::Ref<engine::Template>& t, const char* field);
};

}  // namespace Dialog
