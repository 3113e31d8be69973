#include "message/message_window_controller.hpp"

#include <algorithm>

#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/sprite.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "masterdata/text_format.hpp"
#include "message/message_window_manager.hpp"

namespace Message {
namespace {

struct Step {
  std::size_t bytes;
  int units;
};

// The code point at `pos`: its bytes and its UTF-16 width. A malformed sequence is one byte wide
// so that a broken text still types to its end.
Step codePointAt(const std::string& s, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(pos);
  std::size_t need = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (need == 0 || pos + need > s.size()) return {1, 1};
  for (std::size_t i = 1; i < need; ++i)
    if ((byte(pos + i) & 0xC0) != 0x80) return {1, 1};
  return {need, need == 4 ? 2 : 1};
}

InputMng::InputManager* controller() { return InputMng::InputManager::GetInstance(); }
MessageWindowManager* message() { return MessageWindowManager::GetInstance(); }

}  // namespace

int MessageWindowController::Utf16Length(const std::string& text) {
  int units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    Step s = codePointAt(text, pos);
    pos += s.bytes;
    units += s.units;
  }
  return units;
}

void MessageWindowController::SetText(int faceId, const std::vector<std::string>& messagesValue,
                                      const std::vector<std::string>& choiceTextsValue, const std::string& quotaValue,
                                      bool setBackLog) {
  if (auto* input = controller()) {
    input->SetSelectButtonText(MasterData::GetText("button36"));
    input->SetAttackButtonText("");
  }
  thisFaceId = faceId;

  std::string path = MasterData::FormatText(faceResourcePath, faceId);
  std::string why;
  auto* face = world().assets().load<engine::Sprite>(path, &why);
  if (!face) engine::Log::error("Resourceがありません ID" + path);
  else if (faceImage) faceImage->sprite = face;

  messages.assign(messagesValue.size(), {});
  choiceTexts.assign(choiceTextsValue.size(), {});
  auto* game = Game::GameManager::GetInstance();
  for (std::size_t i = 0; i < messagesValue.size(); ++i) {
    if (setBackLog && game) game->SetBacklog(messagesValue[i], faceId);
    messages[i] = MasterData::FormatText(MasterData::GetText(messagesValue[i]), quotaValue);
  }
  for (std::size_t i = 0; i < choiceTextsValue.size(); ++i) choiceTexts[i] = MasterData::GetText(choiceTextsValue[i]);
}

void MessageWindowController::onEnable() {
  if (auto* game = Game::GameManager::GetInstance()) displayTextSpeed = game->displayTextSpeed;
}

void MessageWindowController::showPage(std::string text) {
  displayText = std::move(text);
  if (messageText) messageText->setText(displayText);
}

void MessageWindowController::update() {
  MessageWindowManager* mailbox = message();
  // Noted before anything else: CloseWait may only take a report that was there before this
  // frame's updates, so that the event step has had its frame to read it.
  reportBeforeUpdates_ = mailbox && mailbox->returnValue > 0;

  if (auto* dialog = Dialog::DialogManager::GetInstance(); dialog && dialog->isOpen) return;
  InputMng::InputManager* input = controller();
  // A message without pages (its step logged the missing keys) shows one empty page, so select
  // still ends it and the scene goes on instead of waiting for a report that never comes.
  static const std::string kNoPage;
  const int pages = std::max(1, static_cast<int>(messages.size()));
  messageNumber = std::clamp(messageNumber, 0, pages - 1);
  const std::string& page = messages.empty() ? kNoPage : messages[static_cast<std::size_t>(messageNumber)];

  if (textCharNumber < Utf16Length(page)) {
    if (input && input->onAttackButtonDown() && textCharNumber >= 2) {
      showPage(page);
      typedBytes_ = page.size();
      displayTextTime = 0;
      textCharNumber = Utf16Length(page);
      return;
    }
    displayTextTime += world().time().deltaTime;
    if (displayTextTime >= displayTextSpeed) {
      displayTextTime = 0;
      // A character outside the basic plane is two units but is always shown whole.
      Step s = codePointAt(page, typedBytes_);
      showPage(displayText + page.substr(typedBytes_, s.bytes));
      typedBytes_ += s.bytes;
      textCharNumber += s.units;
    }
    return;
  }

  if (!input || !input->onSelectButtonDown()) return;
  if (messageNumber < pages - 1) {
    showPage("");
    typedBytes_ = 0;
    displayTextTime = 0;
    textCharNumber = 0;
    ++messageNumber;
  } else if (!messageEnd) {
    messageEnd = true;
    if (!choiceTexts.empty()) startRoutine(CloseWait());
    else Close();
  }
}

void MessageWindowController::Close() {
  if (auto* mailbox = message()) mailbox->SetReturnValue(1);
  world().destroy(gameObject());
}

engine::Routine MessageWindowController::CloseWait() {
  if (auto* input = controller()) input->SetSelectButtonText("");
  if (auto* mailbox = message()) {
    reportsAtAsk_ = mailbox->reportsMade();
    choice_ = mailbox->OpenChoiceWindow(choiceTexts);
  }
  asked_ = static_cast<bool>(choice_);
  // The condition captures only `this`: GCC 12 destroys a co_await temporary's heap-held functor
  // twice, so anything larger lives in members.
  co_await engine::WaitUntil{[this] {
    MessageWindowManager* mailbox = message();
    if (!mailbox) return true;
    if (reportBeforeUpdates_ && mailbox->returnValue > 0) return true;
    // The answer left the mailbox before this window took it: whoever read it emptied it (a step
    // without a successor ends message mode), and the question must not stay on screen.
    bool answered = asked_ && (!choice_ || choice_->destroyRequested());
    return answered && mailbox->returnValue <= 0;
  }};
  // Only the answer is ours to clear: the step it started may already have reported (a window
  // that could not open reports at once), and that report is the step's.
  if (auto* mailbox = message(); mailbox && mailbox->reportsMade() <= reportsAtAsk_ + 1) mailbox->SetReturnValue(0);
  world().destroy(gameObject());
}

}  // namespace Message

PAWPARADE_REGISTER_COMPONENT(Message::MessageWindowController, "Message.MessageWindowController");
