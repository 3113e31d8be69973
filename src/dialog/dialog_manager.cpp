#include "dialog/dialog_manager.hpp"

#include "audio/audio_manager.hpp"
#include "dialog/joined_name_dialog.hpp"
#include "dialog/option_dialog.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/state_dump.hpp"

namespace Dialog {

void DialogManager::awake() { survivor_ = DuplicateCheck(); }

// The game starts on the title screen; a scene without one (a test, a demo) starts without it.
void DialogManager::start() {
  if (survivor_ && gameTitle) gameTitleSet(true);
}

void DialogManager::gameTitleSet(bool bgmPlay) {
  auto* d = open(gameTitle, "gameTitle");
  if (!d) return;
  isOpen = true;
  d->setActive(true);
  if (bgmPlay)
    if (auto* audio = Audio::AudioManager::GetInstance()) audio->BgmPlay("Title");
}

engine::GameObject* DialogManager::open(const engine::Ref<engine::Template>& t, const char* field) {
  if (!t) {
    engine::Log::error(gameObject()->path() + ": DialogManager." + field + " (the template) is not set");
    return nullptr;
  }
  return world().instantiateInactive(*t, gameObject());
}

void DialogManager::notAvailable(const char* opener, const engine::Ref<engine::Template>& t, const char* field) {
  if (!t) {
    engine::Log::error(gameObject()->path() + ": DialogManager." + field + " (the template) is not set");
    return;
  }
  engine::Log::warning(std::string("DialogManager.") + opener + ": this dialog is not available yet");
}

// Dialogs whose opener passes nothing to them open from their template as they are.
void DialogManager::itemDialogSet() {
  if (auto* d = open(itemDialog, "itemDialog")) {
    isOpen = true;
    d->setActive(true);
  }
}
void DialogManager::backLogDialogSet() {
  if (auto* d = open(backLogDialog, "backLogDialog")) {
    isOpen = true;
    d->setActive(true);
  }
}
void DialogManager::faceWindowSet() {
  if (auto* d = open(faceWindow, "faceWindow")) {
    isOpen = true;
    d->setActive(true);
  }
}
void DialogManager::checkFragWindowSet() {
  if (auto* d = open(checkFragDialog, "checkFragDialog")) {
    isOpen = true;
    d->setActive(true);
  }
}
void DialogManager::completeDialogSet() {
  if (auto* d = open(completeDialog, "completeDialog")) {
    isOpen = true;
    d->setActive(true);
  }
}
void DialogManager::fadeOutSet() {
  if (auto* d = open(fadeOut, "fadeOut")) d->setActive(true);
}

// Dialogs that must be configured before they are enabled wait for their own components.
void DialogManager::commonDialogSet(const std::string&) { notAvailable("commonDialogSet", commonDialog, "commonDialog"); }
void DialogManager::webJumpDialogSet(const std::string&, const std::string&) {
  notAvailable("webJumpDialogSet", webJumpDialog, "webJumpDialog");
}
// openOption is set only once the dialog is really up: the title destroys itself on it.
void DialogManager::optionDialogSet(bool title) {
  engine::GameObject* d = open(optionDialog, "optionDialog");
  if (!d) return;
  auto* option = d->getComponent<OptionDialogController>();
  if (!option) {
    engine::Log::error(gameObject()->path() + ": DialogManager.optionDialog has no Dialog.OptionDialogController");
    world().destroy(d);
    return;
  }
  openOption = true;
  isOpen = true;
  option->SetTitleCheck(title);
  d->setActive(true);
}
void DialogManager::creditDialogSet(bool, bool) { notAvailable("creditDialogSet", creditDialog, "creditDialog"); }

// The plate of a new animal; it does not count as an open dialog (the scene goes on under it).
void DialogManager::joinedNameSet(int joinedNameId, float destroyTimer) {
  engine::GameObject* d = open(joinedName, "joinedName");
  if (!d) return;
  auto* plate = d->getComponent<JoinedNameDialog>();
  if (!plate) {
    engine::Log::error(gameObject()->path() + ": DialogManager.joinedName has no Dialog.JoinedNameDialog");
    world().destroy(d);
    return;
  }
  plate->SetName(joinedNameId, destroyTimer);
  d->setActive(true);
}

void DialogManager::AllDialogDestroy() {
  engine::GameObject* o = gameObject();
  for (std::size_t i = 0; i < o->childCount(); ++i)
    if (o->child(i)->activeSelf()) world().destroy(o->child(i));
  isOpen = false;
}

}  // namespace Dialog

PAWPARADE_REGISTER_COMPONENT(Dialog::DialogManager, "Dialog.DialogManager");

namespace {
const bool kDumped = [] {
  engine::StateDump::add("DialogManager", [](engine::World& world) {
    nlohmann::ordered_json out = nullptr;
    if (auto* d = world.findObjectOfType<Dialog::DialogManager>(true))
      out = {{"isOpen", d->isOpen}, {"openOption", d->openOption}, {"openCredit", d->openCredit}};
    return out;
  });
  return true;
}();
}  // namespace
