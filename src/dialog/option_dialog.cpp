/*
 * Drives the option list from two sides: click listeners added in start, and update, which polls
 * the input. Both lead to the same OnClick methods, so a mouse click and a key press obey the same
 * locks. An update serves one state at a time: quitting, waiting under something else, the quit
 * panel, the first frame back, or the list. Changed values go to the game manager, which has to
 * exist before start, and buildTexts reads them back for the labels.
 */
#include "dialog/option_dialog.hpp"

#include <algorithm>
#include <cmath>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/device/device.hpp"
#include "engine/input/player_bindings.hpp"
#include "engine/render/ui/methods.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"

namespace Dialog {
namespace {

constexpr float kStickX = 0.1f;
constexpr float kStickY = 0.2f;
// Sums of 1/60 s steps fall a little short of 0.4 s; without this the repeat would come a frame late.
constexpr float kSlack = 1e-4f;

void playSe(const char* name) {
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay(name, 1, 0);
}

std::string percent(float volume) { return std::to_string(std::lround(volume * 100)) + "%"; }

}  // namespace

void OptionDialogController::start() {
  for (auto& p : platformController)
    if (p) p->setActive(false);
  if (quitButton) quitButton->gameObject()->setActive(false);
  // Keeps the last row, quit, out of reach of the movement input: six buttons give 4, the language
  // row. Any value loaded into the field is replaced.
  buttonMax = static_cast<int>(buttons.size()) - 2;
  // An empty list makes buttonMax -2; the inner max keeps the upper bound from falling below the
  // lower one, which std::clamp does not allow.
  buttonID = std::clamp(buttonID, 0, std::max(buttonMax, 0));
  focusRow(buttonID);

  struct Binding {
    engine::Ref<engine::Button>* button;
    void (OptionDialogController::*click)();
  };
  const Binding bindings[] = {
      {&privacyButton, &OptionDialogController::OnClickPrivacy}, {&termsButton, &OptionDialogController::OnClickTerms},
      {&contactButton, &OptionDialogController::OnClickContact}, {&creditButton, &OptionDialogController::OnClickCredit},
      {&vibrateButton, &OptionDialogController::OnClickVibrate}, {&languageButton, &OptionDialogController::OnClickLanguage},
      {&closeButton, &OptionDialogController::OnClickClose},     {&quitButton, &OptionDialogController::OnClickQuit},
      {&controlsButton, &OptionDialogController::OnClickControls},
  };
  // The table is gone once start returns, so each listener copies its method pointer out of it.
  // Unset buttons are skipped.
  for (const Binding& b : bindings)
    if (*b.button) (*b.button)->onClick.addListener([this, click = b.click] { (this->*click)(); });
  if (sePlusButton) sePlusButton->onClick.addListener([this] { OnClickAudio(true, kVolumeStep); });
  if (seMinusButton) seMinusButton->onClick.addListener([this] { OnClickAudio(true, -kVolumeStep); });
  if (bgmPlusButton) bgmPlusButton->onClick.addListener([this] { OnClickAudio(false, kVolumeStep); });
  if (bgmMinusButton) bgmMinusButton->onClick.addListener([this] { OnClickAudio(false, -kVolumeStep); });

  if (!bgmText || !seText || !vibrateText)
    engine::Log::error(gameObject()->path() + ": OptionDialogController: bgmText, seText or vibrateText is not set");
  if (!languageButtonRoot)
    engine::Log::error(gameObject()->path() + ": OptionDialogController.languageButtonRoot is not set");
  if (!quitWindow) engine::Log::error(gameObject()->path() + ": OptionDialogController.quitWindow is not set");
  buildTexts();
  languageId = Game::GameManager::GetInstance()->language;
}

bool OptionDialogController::paused() const {
  const auto* dialog = DialogManager::GetInstance();
  if (dialog && dialog->openCredit) return true;
  // The chooser stores "no language" while it is open. That alone does not pause: at a first start
  // nothing has been chosen yet, and the dialog (its back button too) must still work.
  if (languageButtonRoot && languageButtonRoot->activeInHierarchy()) return true;
  return coveredByDialog();
}

// A dialog opened over this one (the web page's question) takes the input: the keys that answer
// it must not also close or move this one underneath.
bool OptionDialogController::coveredByDialog() const {
  // Only siblings listed after this one count: with the children title, this, question, an active
  // question covers it and the title does not. One already due for destruction is passed over, so
  // the input comes back without waiting for its removal.
  const engine::GameObject* self = gameObject();
  const engine::GameObject* manager = self->parent();
  if (!manager) return false;
  bool above = false;
  for (std::size_t i = 0; i < manager->childCount(); ++i) {
    const engine::GameObject* c = manager->child(i);
    if (c == self) above = true;
    else if (above && c->activeSelf() && !c->destroyRequested()) return true;
  }
  return false;
}

// Click listeners do not pass through the early returns of update, so the click methods ask here
// instead. Closing and the two answers of the quit panel do not, as they must work while quitCheck
// is set.
bool OptionDialogController::mayClick() const { return !paused() && !quitCheck && !quitting_; }

// buttonID changes even when the row is outside the list or has no button; only the selection is
// skipped then.
void OptionDialogController::focusRow(int row) {
  buttonID = row;
  if (row < 0 || row >= static_cast<int>(buttons.size())) return;
  if (engine::Button* b = buttons[static_cast<std::size_t>(row)].get()) b->select();
}

void OptionDialogController::buildTexts() {
  auto* game = Game::GameManager::GetInstance();
  if (bgmText) bgmText->setText(MasterData::GetText("button65") + " : " + percent(game->bgmVolume));
  if (seText) seText->setText(MasterData::GetText("button64") + " : " + percent(game->seVolume));
  if (vibrateText) vibrateText->setText(MasterData::GetText("button12") + (game->vibrationOn ? " : ON" : " : OFF"));
}

// Shared by the plus and minus buttons and by sideways movement in navigate. The row takes the
// focus too, so movement after a mouse click goes on from there.
void OptionDialogController::OnClickAudio(bool seCheck, float plusValue) {
  if (!mayClick()) return;
  focusRow(seCheck ? kRowEffects : kRowMusic);
  auto* game = Game::GameManager::GetInstance();
  // Kept on whole hundredths: ten steps of a float tenth would otherwise drift off 0 and 1.
  float v = (seCheck ? game->seVolume : game->bgmVolume) + plusValue;
  // For example, 0.95 plus a step gives 1.05, which is cut to 1, and 0.05 less a step gives -0.05,
  // which becomes 0.
  v = std::clamp(std::round(v * 100) / 100, 0.0f, 1.0f);
  game->VolumeSet(seCheck, v);
  buildTexts();
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->SetVolume();
  playSe("Choice");
}

void OptionDialogController::OnClickVibrate() {
  if (!mayClick()) return;
  focusRow(kRowVibration);
  auto* game = Game::GameManager::GetInstance();
  game->VibrationSet(!game->vibrationOn);
  buildTexts();
  if (game->vibrationOn) game->Vibrate(0.5f, 0.5f, 0.5f);
  playSe("Select");
}

void OptionDialogController::OnClickCredit() {
  if (!mayClick()) return;
  focusRow(kRowCredits);
  DialogManager::GetInstance()->creditDialogSet(false, false);
  playSe("Select");
}

void OptionDialogController::OnClickLanguage() {
  if (!mayClick() || !languageButtonRoot) return;
  focusRow(kRowLanguage);
  // Once visible, the chooser makes paused() true and this dialog waits. When it is hidden again,
  // update notices a changed language and rebuilds the texts.
  languageButtonRoot->setActive(true);
  playSe("Select");
}

void OptionDialogController::OnClickQuit() {
  if (!mayClick()) return;
  focusRow(kRowQuit);
  if (quitWindow) quitWindow->setActive(true);
  // From here update runs quitHold instead of the list, and mayClick refuses the rows. Counter and
  // gauge restart at zero, so an earlier broken-off hold does not count.
  quitCheck = true;
  quitCounter = 0;
  if (quitGauge) quitGauge->fillAmount = 0;
  fillQuitText();
  playSe("Select");
}

void OptionDialogController::OnClickControls() {
  if (!mayClick()) return;
  if (!controlsDialog) {
    engine::Log::error(gameObject()->path() + ": OptionDialogController.controlsDialog (the template) is not set");
    return;
  }
  // The controls row has no fixed number, so it is looked up by its button. Testing the entry
  // first keeps an empty slot from matching an unset controlsButton.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i] && buttons[i].get() == controlsButton.get()) focusRow(static_cast<int>(i));
  // Opened above this dialog, which waits (coveredByDialog) until the page goes.
  engine::GameObject* page = world().instantiate(*controlsDialog, gameObject()->parent());
  if (!page) {
    engine::Log::error(gameObject()->path() + ": OptionDialogController: the controls page could not be made");
    return;
  }
  // coveredByDialog counts active siblings only, so the page has to be active for this dialog to
  // wait.
  page->setActive(true);
  playSe("Select");
}

// Replacing {0} removes it from the text, so the calls update makes while the panel is up return
// early until the line is set anew.
void OptionDialogController::fillQuitText() {
  if (!quitText) return;
  const std::size_t at = quitText->text.find("{0}");
  if (at == std::string::npos) return;
  // The key (or, with a pad in use, the button) select is bound to now; Z before any rebinding.
  std::string name = "Z";
  if (const auto* in = world().service<engine::Input>()) {
    const auto* game = Game::GameManager::GetInstance();
    const bool pad = game && game->platformId == 2;
    // The first binding of the wanted kind gives the name; with no match, or no input service, Z
    // stays.
    if (const engine::ActionBinding* a = in->bindings().find("Check"))
      for (const engine::Binding& b : a->bindings)
        if (b.control && b.control->kind == (pad ? engine::Control::Kind::PadButton : engine::Control::Kind::Key)) {
          name = engine::controlLabel(*b.control, in->padFamily(in->padInUse()));
          break;
        }
  }
  quitText->setText(quitText->text.replace(at, 3, name));
}

// Also the way back for a cancel press, for closing with the panel up and for a quit that cannot
// be carried out.
void OptionDialogController::OnClickQuitNo() {
  if (!quitCheck || quitting_) return;
  playSe("Cancel");
  if (quitWindow) quitWindow->setActive(false);
  quitCheck = false;
  quitCounter = 0;
  if (quitButton && quitButton->isActiveAndEnabled()) quitButton->select();
  else focusRow(buttonID);
}

void OptionDialogController::OnClickQuitYes() {
  if (!quitCheck) return;
  quitGame();
}

void OptionDialogController::quitGame() {
  if (quitting_) return;
  auto* device = world().service<engine::Device>();
  if (!device) {
    // Nothing can end the program: back to the list rather than a panel that never goes.
    engine::Log::error(gameObject()->path() + ": no device service: the game cannot quit");
    OnClickQuitNo();
    return;
  }
  // Set only once the device is found: OnClickQuitNo does nothing while this is true, so setting
  // it earlier would block the way back above.
  quitting_ = true;
  // Changed volumes would be lost with the program: they are saved as closing would.
  Game::GameManager::GetInstance()->OptionSave();
  device->quit();
}

// Strips the trailing slashes of the site, then adds one only if the path does not start with one:
// "a//" with "b" or "/b" gives "a/b", and with an empty path "a/".
std::string OptionDialogController::pageUrl(const std::string& path) const {
  std::string site = siteUrl;
  while (!site.empty() && site.back() == '/') site.pop_back();
  if (path.empty()) return site + "/";
  return path.front() == '/' ? site + path : site + "/" + path;
}

void OptionDialogController::openPage(const std::string& path, const char* field) {
  if (!mayClick()) return;
  const std::string url = pageUrl(path);
  std::string why;
  // The address comes from content: only a web address goes on to the browser's dialog.
  if (!engine::isWebAddress(url, &why)) {
    engine::Log::warning(gameObject()->path() + ": OptionDialogController." + field + " gives \"" + url +
                         "\", which is not opened: " + why);
    playSe("Cancel");
    return;
  }
  DialogManager::GetInstance()->webJumpDialogSet("dialog3", url);
  playSe("Select");
}

void OptionDialogController::OnClickPrivacy() { openPage(privacyPath, "privacyPath"); }
void OptionDialogController::OnClickTerms() { openPage(termsPath, "termsPath"); }
void OptionDialogController::OnClickContact() { openPage(contactPath, "contactPath"); }

void OptionDialogController::OnClickClose() {
  // mayClick would refuse while the quit panel is up, where this has to act as "no". The
  // destroyRequested test keeps a second close, before the object is gone, from saving and opening
  // the title again.
  if (paused() || quitting_ || gameObject()->destroyRequested()) return;
  if (quitCheck) {
    OnClickQuitNo();
    return;
  }
  auto* dialog = DialogManager::GetInstance();
  dialog->CloseOption();
  if (titleCheck) dialog->gameTitleSet(false);
  else dialog->CloseDialog();
  Game::GameManager::GetInstance()->OptionSave();
  playSe("Cancel");
  world().destroy(gameObject());
}

// The counter falls as fast as it rises, so a short slip does not start the hold over: 2 s held
// and 0.5 s released leave 1.5 s, half the gauge.
void OptionDialogController::quitHold(float dt) {
  auto* input = InputMng::InputManager::GetInstance();
  if (input->onAttackButtonDown()) {
    OnClickQuitNo();
    return;
  }
  const auto* raw = world().service<engine::Input>();
  const bool held = input->onSelectButton() || (raw && raw->getMouseButton(0));
  quitCounter = held ? quitCounter + dt : std::max(quitCounter - dt, 0.0f);
  if (quitGauge) quitGauge->fillAmount = std::min(quitCounter / kQuitHoldSeconds, 1.0f);
  if (quitCounter > kQuitHoldSeconds) quitGame();
}

void OptionDialogController::navigate(float dt) {
  const engine::Vector2 v = InputMng::InputManager::GetInstance()->ControllPad();
  const bool volumeRow = buttonID == kRowMusic || buttonID == kRowEffects;
  const bool sideways = volumeRow && std::abs(v.x) > kStickX;
  const bool vertical = std::abs(v.y) > kStickY;
  // Letting go clears both, so separate taps each step at once without waiting for the repeat.
  if (!sideways && !vertical) {
    padHit = false;
    padHitTimer = 0;
    return;
  }
  if (!padHit) {
    padHit = true;
    // On a volume row sideways wins, so a diagonal changes the volume and keeps the row.
    if (sideways) {
      OnClickAudio(buttonID == kRowEffects, v.x > 0 ? kVolumeStep : -kVolumeStep);
    } else {
      // A row past the reachable ones (quit, opened by a control of the scene) steps back in only.
      const int row = buttonID + (v.y < 0 ? 1 : -1);
      if (row >= 0 && row <= buttonMax) {
        playSe("Choice");
        focusRow(row);
      }
    }
  }
  padHitTimer += dt;
  if (padHitTimer >= kRepeatDelay - kSlack) {
    // Restarting at 0.2 instead of 0 leaves 0.2 s to the 0.4 s threshold, so the same test also
    // gives the shorter repeat.
    padHitTimer = kRepeatInterval;
    padHit = false;
  }
}

void OptionDialogController::update() {
  if (quitting_) return;
  if (paused()) {
    resumed_ = false;
    return;
  }
  auto* game = Game::GameManager::GetInstance();
  if (game->language != languageId) {
    languageId = game->language;
    buildTexts();
  }
  const float dt = world().time().deltaTime;
  if (quitCheck) {
    fillQuitText();  // again after a change of language brought the line back
    quitHold(dt);
    return;
  }
  // The press that closed the credits or chose the language must not act here as well (it would
  // open them again): the first frame back only gives the focus back to the row.
  if (!resumed_) {
    resumed_ = true;
    focusRow(buttonID);
    return;
  }
  auto* input = InputMng::InputManager::GetInstance();
  if (input->onOptionButtonDown() || input->onAttackButtonDown() || input->onXButtonDown()) {
    OnClickClose();
    return;
  }
  if (input->onSelectButtonDown()) {
    // The controls and quit rows are found by their buttons: the list may have the controls row
    // before quit or not at all.
    const engine::Button* row = buttonID >= 0 && buttonID < static_cast<int>(buttons.size())
                                    ? buttons[static_cast<std::size_t>(buttonID)].get()
                                    : nullptr;
    if (row && row == controlsButton.get()) OnClickControls();
    else if (row && row == quitButton.get()) OnClickQuit();
    else switch (buttonID) {
      // These rows are matched by number, so the buttons list has to keep them at positions 2, 3
      // and 4. The volume rows fall to default, as they react to sideways movement instead.
      case kRowVibration: OnClickVibrate(); break;
      case kRowCredits: OnClickCredit(); break;
      case kRowLanguage: OnClickLanguage(); break;
      default: break;
    }
    return;
  }
  navigate(dt);
}

}  // namespace Dialog

PAWPARADE_REGISTER_COMPONENT(Dialog::OptionDialogController, "Dialog.OptionDialogController");
// OnClickAudio is not registered by name; it is reached through the listeners of start and from
// navigate.
PAWPARADE_REGISTER_METHOD(Dialog::OptionDialogController, "OnClickVibrate", &Dialog::OptionDialogController::OnClickVibrate);
PAWPARADE_REGISTER_METHOD(Dialog::OptionDialogController, "OnClickCredit", &Dialog::OptionDialogController::OnClickCredit);
PAWPARADE_REGISTER_METHOD(Dialog::OptionDialogController, "OnClickLanguage", &Dialog::OptionDialogController::OnClickLanguage);
PAWPARADE_REGISTER_METHOD(Dialog::OptionDialogController, "OnClickQuit", &Dialog::OptionDialogController::OnClickQuit);
PAWPARADE_REGISTER_METHOD(Dialog::OptionDialogController, "OnClickControls", &Dialog::OptionDialogController::OnClickControls);
PAWPARADE_REGISTER_METHOD(Dialog::OptionDialogController, "OnClickQuitNo", &Dialog::OptionDialogController::OnClickQuitNo);
PAWPARADE_REGISTER_METHOD(Dialog::OptionDialogController, "OnClickQuitYes", &Dialog::OptionDialogController::OnClickQuitYes);
PAWPARADE_REGISTER_METHOD(Dialog::OptionDialogController, "OnClickPrivacy", &Dialog::OptionDialogController::OnClickPrivacy);
PAWPARADE_REGISTER_METHOD(Dialog::OptionDialogController, "OnClickTerms", &Dialog::OptionDialogController::OnClickTerms);
PAWPARADE_REGISTER_METHOD(Dialog::OptionDialogController, "OnClickContact", &Dialog::OptionDialogController::OnClickContact);
PAWPARADE_REGISTER_METHOD(Dialog::OptionDialogController, "OnClickClose", &Dialog::OptionDialogController::OnClickClose);
