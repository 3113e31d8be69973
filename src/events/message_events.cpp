/*
 * Runs the steps that talk through the message window. onEnable gives any item or water, opens a
 * window and sets isStart; update then polls the message manager's returnValue, where a value
 * above 0 means the window has reported. On that report the step clears isStart so that it
 * finishes once, enables its successor and disables its own object. A step that opened no window
 * finishes at its next update instead of waiting.
 */
#include "events/message_events.hpp"

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/render/ui/methods.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Events {
namespace {
Game::GameManager& game() { return *Game::GameManager::GetInstance(); }
Message::MessageWindowManager& message() { return *Message::MessageWindowManager::GetInstance(); }

void showPrompt() {
  if (auto* input = InputMng::InputManager::GetInstance()) {
    input->SetSelectButtonText(MasterData::GetText("button36"));
    input->SetAttackButtonText("");
  }
}

// The finish of the item, water and fortune steps: the successor with the mailbox cleared, or the
// error and the end of message mode.
void finishWithOne(engine::Component& step, engine::GameObject* next) {
  if (next) {
    // Cleared first: a successor may report as it starts.
    message().SetReturnValue(0);
    next->setActive(true);
  } else {
    engine::Log::error("引き継ぐイベントがnullです " + step.name());
    message().CloseMessage();
  }
  step.gameObject()->setActive(false);
}
}  // namespace

// Count 3 gives "3 " and the name, or for language 1 the name, a wide space, "3こ" and another wide
// space. A count of 1 or less gives the bare name.
std::string ItemNameWithCount(int itemID, int count, int language) {
  std::string name = MasterData::GetText("item" + std::to_string(itemID));
  if (count <= 1) return name;
  if (language == 1) return name + "\u3000" + std::to_string(count) + "こ" + "\u3000";
  return std::to_string(count) + " " + name;
}

// ---- MessageEventController ------------------------------------------------------------------

std::vector<std::string> MessageEventController::Answers() const {
  // With "a", "", "b", "" the count falls from 4 to 3 and the result is "a", "", "b".
  std::size_t count = choiceTextsKey.size();
  while (count > 0 && choiceTextsKey[count - 1].empty()) --count;
  return {choiceTextsKey.begin(), choiceTextsKey.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::string MessageEventController::AnswerKeysProblem() const {
  // Answer k leads to eventCtrl[k - 1], so a gap cannot be closed up without sending the later
  // answers to the wrong successors; it is shown as it stands, and the author is told.
  std::vector<std::string> answers = Answers();
  // Trailing blanks are already gone, so an empty entry found here has a later answer after it.
  // Only the first gap is told: for "a", "", "b" it is index 1, answer 2 of 3.
  for (std::size_t i = 0; i < answers.size(); ++i)
    if (answers[i].empty())
      return gameObject()->path() + ": Events.MessageEventController.choiceTextsKey[" + std::to_string(i) +
             "] is empty, but answer " + std::to_string(answers.size()) +
             " comes after it: answers keep their places, so answer " + std::to_string(i + 1) +
             " is offered with no text (give it a text key, or move the later answers up together with their "
             "eventCtrl entries)";
  return {};
}

void MessageEventController::awake() {
  if (messagesKey.empty()) engine::Log::error(name() + " メッセージキーが設定されていません");
  TellAnswerKeysProblem();
}

void MessageEventController::TellAnswerKeysProblem() {
  // awake and the scene check may both come here, in either order; the flag is set even when
  // nothing is wrong, so the keys are examined once.
  if (answerKeysTold_) return;
  answerKeysTold_ = true;
  if (std::string problem = AnswerKeysProblem(); !problem.empty()) engine::Log::error(problem);
}

void MessageEventController::onEnable() {
  EventStep::LogStart(*this);
  message().OpenMessageWindow(faceID, messagesKey, Answers(), std::to_string(quotaValue), true);
  showPrompt();
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->VoicePlay(faceID);
  isStart = true;
}

void MessageEventController::update() {
  if (!isStart || message().returnValue <= 0) return;
  isStart = false;
  EventStep::LogEnd(*this, " && message.returnValue > 0");
  int outcome = message().returnValue;
  const bool hasChoices = !Answers().empty();
  // An empty list is a normal end of the talk and closes message mode without an error; a list
  // with no object for this outcome logs one before closing it.
  if (eventCtrl.empty()) {
    message().CloseMessage();
  } else if (outcome <= static_cast<int>(eventCtrl.size()) && eventCtrl[static_cast<std::size_t>(outcome - 1)]) {
    // Cleared first, since a successor may report as it starts; after a choice the message
    // window clears the answer itself.
    if (!hasChoices) message().SetReturnValue(0);
    eventCtrl[static_cast<std::size_t>(outcome - 1)]->setActive(true);
  } else {
    engine::Log::error("引き継ぐイベントがnullです " + name());
    message().CloseMessage();
  }
  gameObject()->setActive(false);
}

// ---- ItemGetEventController, WaterGetEventController -----------------------------------------

void ItemGetEventController::onEnable() {
  EventStep::LogStart(*this);
  // Called for any getValue, also 0 or less, but a window opens only for a gain. isStart is set
  // either way, so update still hands over.
  game().GetItem(itemID, getValue);
  if (getValue > 0) {
    if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay("Get", 1, 0);
    message().OpenMessageWindow(faceID, messagesKey, {}, ItemNameWithCount(itemID, getValue, game().language), false);
    showPrompt();
  }
  isStart = true;
}

void ItemGetEventController::update() {
  // With getValue 0 or less no window was opened, so waiting for a report would hold up the chain.
  if (!isStart || (message().returnValue <= 0 && getValue > 0)) return;
  isStart = false;
  finishWithOne(*this, eventCtrl.get());
}

void WaterGetEventController::onEnable() {
  EventStep::LogStart(*this);
  // Follows the same path as the item step, except that the window gets the plain "item0" text
  // with no count.
  game().GetWater(getValue);
  if (getValue > 0) {
    if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay("Get", 1, 0);
    message().OpenMessageWindow(faceID, messagesKey, {}, MasterData::GetText("item0"), false);
    showPrompt();
  }
  isStart = true;
}

void WaterGetEventController::update() {
  if (!isStart || (message().returnValue <= 0 && getValue > 0)) return;
  isStart = false;
  finishWithOne(*this, eventCtrl.get());
}

// ---- FortuneMessageEventController -----------------------------------------------------------

void FortuneMessageEventController::onEnable() {
  EventStep::LogStart(*this);
  std::vector<int> ahead;
  // The flags are indexed without a range test, so flagID must hold more than 190 entries.
  for (int n = 1; n <= 190; ++n)
    if (!game().flagID[static_cast<std::size_t>(n)]) ahead.push_back(n);
  shown_ = !ahead.empty();
  if (shown_) {
    // The range excludes its upper end, so the draw is a valid index: with only 4 and 9 clear,
    // ahead is {4, 9} and a draw of 1 shows "frag9".
    int n = ahead[static_cast<std::size_t>(world().random().range(0, static_cast<int>(ahead.size())))];
    message().OpenMessageWindow(faceID, {"frag" + std::to_string(n)}, {}, "", true);
    showPrompt();
    if (auto* audio = Audio::AudioManager::GetInstance()) audio->VoicePlay(faceID);
  } else {
    engine::Log::debug(name() + ": every flag from 1 to 190 is set; there is no fortune left to tell");
  }
  isStart = true;
}

void FortuneMessageEventController::update() {
  if (!isStart || (shown_ && message().returnValue <= 0)) return;
  isStart = false;
  finishWithOne(*this, eventCtrl.get());
}

}  // namespace Events

PAWPARADE_REGISTER_COMPONENT(Events::MessageEventController, "Events.MessageEventController");
PAWPARADE_REGISTER_COMPONENT(Events::ItemGetEventController, "Events.ItemGetEventController");
PAWPARADE_REGISTER_COMPONENT(Events::WaterGetEventController, "Events.WaterGetEventController");
PAWPARADE_REGISTER_COMPONENT(Events::FortuneMessageEventController, "Events.FortuneMessageEventController");
// SetValue has to come before the step is enabled, since onEnable reads getValue to give the item
// and update reads it again to decide whether to wait.
PAWPARADE_REGISTER_METHOD(Events::ItemGetEventController, "SetValue", &Events::ItemGetEventController::SetValue);
PAWPARADE_REGISTER_METHOD(Events::WaterGetEventController, "SetValue", &Events::WaterGetEventController::SetValue);
