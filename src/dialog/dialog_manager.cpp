#include "dialog/dialog_manager.hpp"

#include "audio/audio_manager.hpp"
#include "dialog/complete_dialog.hpp"
#include "dialog/credit_dialog.hpp"
#include "dialog/info_pages.hpp"
#include "dialog/joined_name_dialog.hpp"
#include "dialog/option_dialog.hpp"
#include "dialog/small_dialogs.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/state_dump.hpp"
#include "game/game_manager.hpp"
#include "masterdata/master_data_manager.hpp"

namespace Dialog {
namespace {

// The controller of a fresh dialog instance; without one the instance is removed and the error
// names the template field, so nothing half-made is left on screen.
template <class C>
C* controllerOf(engine::GameObject* d, const engine::GameObject& manager, const char* field, const char* type) {
  if (!d) return nullptr;
  if (auto* c = d->getComponent<C>()) return c;
  engine::Log::error(manager.path() + ": DialogManager." + field + " has no " + type);
  d->world().destroy(d);
  return nullptr;
}

}  // namespace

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
// The information pages answer whether they opened: a page turn that fails keeps its page up.
bool DialogManager::itemDialogSet() {
  auto* c = controllerOf<ItemDialogController>(open(itemDialog, "itemDialog"), *gameObject(), "itemDialog",
                                               "Dialog.ItemDialogController");
  if (!c) return false;
  isOpen = true;
  c->gameObject()->setActive(true);
  return true;
}
bool DialogManager::backLogDialogSet() {
  auto* c = controllerOf<BackLogDialogController>(open(backLogDialog, "backLogDialog"), *gameObject(), "backLogDialog",
                                                  "Dialog.BackLogDialogController");
  if (!c) return false;
  isOpen = true;
  c->gameObject()->setActive(true);
  return true;
}
bool DialogManager::faceWindowSet() {
  auto* c = controllerOf<FaceWindowDialogController>(open(faceWindow, "faceWindow"), *gameObject(), "faceWindow",
                                                     "Dialog.FaceWindowDialogController");
  if (!c) return false;
  isOpen = true;
  c->gameObject()->setActive(true);
  return true;
}
bool DialogManager::checkFragWindowSet() {
  auto* c = controllerOf<CheckFlagDialog>(open(checkFragDialog, "checkFragDialog"), *gameObject(), "checkFragDialog",
                                          "Dialog.CheckFlagDialog");
  if (!c) return false;
  isOpen = true;
  c->gameObject()->setActive(true);
  return true;
}
void DialogManager::completeDialogSet() {
  auto* c = controllerOf<CompleteDialogController>(open(completeDialog, "completeDialog"), *gameObject(),
                                                   "completeDialog", "Dialog.CompleteDialogController");
  if (!c) return;
  isOpen = true;
  c->gameObject()->setActive(true);
}
void DialogManager::fadeOutSet() {
  if (auto* d = open(fadeOut, "fadeOut")) d->setActive(true);
}

// Dialogs that must be configured before they are enabled wait for their own components.
void DialogManager::commonDialogSet(const std::string& messageKey) {
  auto* c = controllerOf<CommonDialogController>(open(commonDialog, "commonDialog"), *gameObject(), "commonDialog",
                                                 "Dialog.CommonDialogController");
  if (!c) return;
  isOpen = true;
  c->SetText(MasterData::GetText(messageKey));
  c->gameObject()->setActive(true);
}
void DialogManager::webJumpDialogSet(const std::string& messageKey, const std::string& url) {
  auto* c = controllerOf<WebJumpDialogController>(open(webJumpDialog, "webJumpDialog"), *gameObject(), "webJumpDialog",
                                                  "Dialog.WebJumpDialogController");
  if (!c) return;
  isOpen = true;
  c->SetText(MasterData::GetText(messageKey), url);
  c->gameObject()->setActive(true);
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
// The flags are set only once the credits really open: a stuck openCredit would hold the option
// dialog for credits that never come.
void DialogManager::creditDialogSet(bool ending, bool trueEnding) {
  auto* c = controllerOf<CreditDialogController>(open(creditDialog, "creditDialog"), *gameObject(), "creditDialog",
                                                 "Dialog.CreditDialogController");
  if (!c) return;
  openCredit = true;
  isOpen = true;
  if (ending) {
    c->SetEndingImage(trueEnding);
    // The true ending's music with every animal; the ending that asks for the true picture gets
    // it too.
    if (auto* audio = Audio::AudioManager::GetInstance()) {
      const auto* game = Game::GameManager::GetInstance();
      audio->BgmPlay(trueEnding || (game && game->allAnimalsJoined()) ? "TrueEnding" : "Ending");
    }
  }
  c->gameObject()->setActive(true);
}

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
