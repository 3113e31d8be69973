/*
 * Shows the answers, moves a highlight among them and turns a click or the select button into one
 * pick. Both ways end in pick(), whose `select` flag blocks further picks, switches update() from
 * highlighting to fading, and comes with a routine that reports the number to MessageWindowManager
 * and destroys the window. An open dialog suspends highlighting, fading and picking, but the
 * closing routine does not test for it.
 */
#include "message/choice_window_controller.hpp"

#include <algorithm>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/world.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Message {
namespace {

constexpr engine::Color kPicked{1, 1, 1, 1};
constexpr engine::Color kOther{0.5f, 0.5f, 0.5f, 1};
constexpr engine::Color kHighlight{1, 0.92156863f, 0.015686275f, 1};

InputMng::InputManager* controller() { return InputMng::InputManager::GetInstance(); }
bool dialogOpen() {
  auto* dialog = Dialog::DialogManager::GetInstance();
  return dialog && dialog->isOpen;
}
void se(const char* name) {
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay(name, 1, 0);
}
void tint(engine::Image* image, engine::Color c) {
  if (image) image->color = c;
}

}  // namespace

int ChoiceWindowController::shown() const { return std::min(static_cast<int>(choiceTexts.size()), kAnswers); }

void ChoiceWindowController::SetText(const std::vector<std::string>& choiceTextsValue) {
  // Hides all the buttons first, so a second call with fewer texts leaves no old answer on screen.
  for (auto& button : ChoiceButton)
    if (button) button->gameObject()->setActive(false);
  choiceTexts = choiceTextsValue;
  for (int i = 0; i < shown(); ++i) {
    auto index = static_cast<std::size_t>(i);
    if (ChoiceTexts[index]) ChoiceTexts[index]->setText(choiceTexts[index]);
    engine::Button* button = ChoiceButton[index].get();
    if (!button) continue;
    // The listener stays on the button between calls, so each slot adds it only once. It captures
    // `i` by value and passes i + 1, because answers count from 1.
    if (!listening_[index]) {
      listening_[index] = true;
      button->onClick.addListener([this, i] { pick(i + 1); });
    }
    button->gameObject()->setActive(true);
  }
}

void ChoiceWindowController::pick(int number) {
  // The first pick wins: a click during the closing wait can neither change the number nor start a
  // second CloseWait.
  if (dialogOpen() || select) return;
  select = true;
  se("Select");
  selectNum = number;
  AfterClick();
}

void ChoiceWindowController::AfterClick() {
  if (auto* input = controller()) {
    input->SetSelectButtonText("");
    input->SetAttackButtonText("");
  }
  for (int i = 0; i < shown(); ++i)
    tint(ChoiceButtonImage[static_cast<std::size_t>(i)].get(), i + 1 == selectNum ? kPicked : kOther);
  startRoutine(CloseWait());
}

engine::Routine ChoiceWindowController::CloseWait() {
  co_await engine::WaitSeconds{0.6f};
  // Report and removal belong in the same step: the message window takes a choice window that is
  // going while returnValue is 0 as an answer somebody has already read.
  if (auto* mailbox = MessageWindowManager::GetInstance()) mailbox->SetReturnValue(selectNum);
  world().destroy(gameObject());
}

int ChoiceWindowController::moved(engine::Vector2 v) const {
  const int n = shown();
  const int s = selectNum;
  bool level = -0.5f < v.y && v.y < 0.5f;
  bool upright = -0.5f < v.x && v.x < 0.5f;
  // The order of the tests matters. With v = (0.3, 0.2) and answer 1 highlighted, the input also
  // fits the upward test further down, but this line comes first and gives 2.
  if (s != 2 && v.x >= 0.1f && level) return n >= 2 ? 2 : s;
  if (s != 1 && v.x <= -0.1f && level) return 1;
  // From the top, down leads straight to 4; without a fourth answer the highlight stays at 3.
  if (s == 3) return (v.y <= -0.1f && upright && n >= 4) ? 4 : s;
  if (v.y >= 0.1f && upright) return n >= 3 ? 3 : s;
  if (s != 4 && v.y <= -0.1f && upright && n >= 4) return 4;
  return s;
}

void ChoiceWindowController::update() {
  if (dialogOpen()) return;
  const int n = shown();
  const float dt = world().time().deltaTime;

  if (select) {
    // The other answers fade out in half a second.
    for (int i = 0; i < n; ++i) {
      if (i + 1 == selectNum) continue;
      auto index = static_cast<std::size_t>(i);
      for (engine::Graphic* g : {static_cast<engine::Graphic*>(ChoiceButtonImage[index].get()),
                                 static_cast<engine::Graphic*>(ChoiceTexts[index].get())})
        if (g && g->color.a > 0) g->color.a = std::max(0.0f, g->color.a - 2 * dt);
    }
    return;
  }

  InputMng::InputManager* input = controller();
  // Without an input manager the vector is zero, for which moved() keeps the present highlight.
  choicePos = input ? input->ControllPad() : engine::Vector2{};
  int s = moved(choicePos);
  if (s != selectNum) {
    selectNum = s;
    se("Choice");
  }
  // The leftward test in moved() does not look at the number of answers, so with none shown it can
  // still return 1; this resets it before anything is tinted or picked.
  if (selectNum > n) selectNum = 0;

  for (int i = 0; i < n; ++i)
    tint(ChoiceButtonImage[static_cast<std::size_t>(i)].get(), i + 1 == selectNum ? kHighlight : engine::Color{1, 1, 1, 1});

  if (selectNum > 0 && input && input->onSelectButtonDown()) pick(selectNum);
  if (selectNum > 0 && input && !input->selectButtonTextOn) input->SetSelectButtonText(MasterData::GetText("button19"));
}

}  // namespace Message

PAWPARADE_REGISTER_COMPONENT(Message::ChoiceWindowController, "Message.ChoiceWindowController");
PAWPARADE_REGISTER_METHOD(Message::ChoiceWindowController, "OnClickChoice1", &Message::ChoiceWindowController::OnClickChoice1);
PAWPARADE_REGISTER_METHOD(Message::ChoiceWindowController, "OnClickChoice2", &Message::ChoiceWindowController::OnClickChoice2);
PAWPARADE_REGISTER_METHOD(Message::ChoiceWindowController, "OnClickChoice3", &Message::ChoiceWindowController::OnClickChoice3);
PAWPARADE_REGISTER_METHOD(Message::ChoiceWindowController, "OnClickChoice4", &Message::ChoiceWindowController::OnClickChoice4);
