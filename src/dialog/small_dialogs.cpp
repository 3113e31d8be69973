#include "dialog/small_dialogs.hpp"

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/device/device.hpp"
#include "engine/render/ui/methods.hpp"
#include "input/input_manager.hpp"

namespace Dialog {
namespace {

constexpr float kStickThreshold = 0.5f;

void playClose() {
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay("Close");
}

void showText(engine::Component& owner, const engine::Ref<engine::Text>& label, const std::string& text) {
  if (label) label->setText(text);
  else engine::Log::error(owner.gameObject()->path() + ": messageText is not set");
}

}  // namespace

void CommonDialogController::SetText(const std::string& text) { showText(*this, messageText, text); }

// The close button shows the focus; select closes the dialog from keys or a pad.
void CommonDialogController::start() {
  if (closeButton) {
    closeButton->onClick.addListener([this] { OnClickClose(); });
    closeButton->select();
  } else {
    engine::Log::error(gameObject()->path() + ": CommonDialogController.closeButton is not set; select still closes it");
  }
}

void CommonDialogController::update() {
  if (const auto* input = InputMng::InputManager::GetInstance(); input && input->onSelectButtonDown()) OnClickClose();
}

void CommonDialogController::OnClickClose() {
  if (closed_) return;  // a second click in the frame before it goes
  closed_ = true;
  if (auto* dialog = DialogManager::GetInstance()) dialog->CloseDialog();
  playClose();
  world().destroy(gameObject());
}

void WebJumpDialogController::SetText(const std::string& text, const std::string& url) {
  showText(*this, messageText, text);
  Url = url;
}

// The focus starts on close: a select pressed in a hurry must not end the game. Left and right
// move it between the link (left) and close (right); select presses the focused one.
void WebJumpDialogController::start() {
  if (jumpButton) jumpButton->onClick.addListener([this] { OnClickJump(); });
  else engine::Log::error(gameObject()->path() + ": WebJumpDialogController.jumpButton is not set");
  if (closeButton) closeButton->onClick.addListener([this] { OnClickClose(); });
  else engine::Log::error(gameObject()->path() + ": WebJumpDialogController.closeButton is not set; select still closes it");
  focus(false);
}

void WebJumpDialogController::focus(bool jump) {
  focusJump_ = jump && jumpButton;
  if (engine::Button* b = focusJump_ ? jumpButton.get() : closeButton.get()) b->select();
}

void WebJumpDialogController::update() {
  const auto* input = InputMng::InputManager::GetInstance();
  if (!input) return;
  const float x = input->ControllPad().x;
  if (x < -kStickThreshold && !focusJump_) focus(true);
  else if (x > kStickThreshold && focusJump_) focus(false);
  if (!input->onSelectButtonDown()) return;
  if (focusJump_) OnClickJump();
  else OnClickClose();
}

void WebJumpDialogController::OnClickJump() {
  if (done_) return;
  auto* device = world().service<engine::Device>();
  if (!device) {
    engine::Log::error(gameObject()->path() + ": no device to open " + Url + " with");
  } else if (device->openUrl(Url)) {
    done_ = true;
    device->quit();
    return;
  }
  // Nothing was opened (the device says why): the player stays in the game, so the dialog just
  // closes instead of quitting for nothing.
  OnClickClose();
}

void WebJumpDialogController::OnClickClose() {
  if (done_) return;
  done_ = true;
  playClose();
  world().destroy(gameObject());
}

}  // namespace Dialog

PAWPARADE_REGISTER_COMPONENT(Dialog::CommonDialogController, "Dialog.CommonDialogController");
PAWPARADE_REGISTER_METHOD(Dialog::CommonDialogController, "OnClickClose", &Dialog::CommonDialogController::OnClickClose);
PAWPARADE_REGISTER_COMPONENT(Dialog::WebJumpDialogController, "Dialog.WebJumpDialogController");
PAWPARADE_REGISTER_METHOD(Dialog::WebJumpDialogController, "OnClickJump", &Dialog::WebJumpDialogController::OnClickJump);
PAWPARADE_REGISTER_METHOD(Dialog::WebJumpDialogController, "OnClickClose", &Dialog::WebJumpDialogController::OnClickClose);
