/*
 * Drives three windows that wait for the select button and answer the waiting scene with a report
 * of 1. In each, update polls the button, sets finish so that a later press is ignored, and calls
 * OnClickNextButton to report. They differ in how they leave: after the report, or when message
 * mode ends.
 */
#include "message/report_windows.hpp"

#include <string>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "input/input_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Message {
namespace {
bool selectDown() {
  auto* input = InputMng::InputManager::GetInstance();
  return input && input->onSelectButtonDown();
}
// Without a manager this is false, so the windows that check it close instead of waiting on.
bool messageOpen() {
  auto* message = MessageWindowManager::GetInstance();
  return message && message->isOpen;
}
void report(int value) {
  if (auto* message = MessageWindowManager::GetInstance()) message->SetReturnValue(value);
}
void destroySelf(engine::Component& c) {
  engine::Log::info(c.gameObject()->name() + " Destroy");
  c.world().destroy(c.gameObject());
}
}  // namespace

void GameOverDisplayController::OnClickNextButton() { report(1); }

void GameOverDisplayController::update() {
  // Tested before the button, so a press in the frame after message mode has ended reports
  // nothing.
  if (!messageOpen()) {
    if (auto* audio = Audio::AudioManager::GetInstance()) audio->BgmStop(1);
    destroySelf(*this);
    return;
  }
  if (!finish && selectDown()) {
    finish = true;
    OnClickNextButton();
  }
}

void SpecialWindowController::OnClickNextButton() {
  report(1);
  if (!messageWait) destroySelf(*this);
}

void SpecialWindowController::update() {
  if (!messageOpen()) {
    destroySelf(*this);
    return;
  }
  if (!finish && selectDown()) {
    finish = true;
    OnClickNextButton();
  }
}

// Only switches a picture on and never another one off, so a second call with a different ID would
// leave both showing. A list of 3 takes IDs 0 to 2.
void PasswordHintWindowController::SetImage(int ID) {
  if (ID < 0 || ID >= static_cast<int>(image.size())) {
    engine::Log::error("Out of range " + std::to_string(ID));
    return;
  }
  if (image[static_cast<std::size_t>(ID)]) image[static_cast<std::size_t>(ID)]->setEnabled(true);
}

void PasswordHintWindowController::OnClickNextButton() {
  report(1);
  destroySelf(*this);
}

// Message mode is not checked here: the select alone closes this window.
void PasswordHintWindowController::update() {
  if (!finish && selectDown()) {
    finish = true;
    OnClickNextButton();
  }
}

}  // namespace Message

PAWPARADE_REGISTER_COMPONENT(Message::GameOverDisplayController, "Message.GameOverDisplayController");
PAWPARADE_REGISTER_COMPONENT(Message::SpecialWindowController, "Message.SpecialWindowController");
PAWPARADE_REGISTER_COMPONENT(Message::PasswordHintWindowController, "Message.PasswordHintWindowController");
