/*
 * Runs the board as a small state machine: nowTypeId picks the screen in play, while typeId
 * decides what follows the first press and an accepted password. Pad input polled in update() and
 * clicks on the buttons meet in the same OnClick methods, which record the input and start a Wait
 * routine. Such a routine plays the verdict, then either calls Initialize() to set up the next
 * screen or passes the outcome to report(), which ends the board. The screens share displayId,
 * buttonNum and the flags, so Initialize() has to follow a change of nowTypeId.
 */
#include "minigames/operation/operation_board.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/ui/methods.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "message/message_window_manager.hpp"

namespace MiniGame {
namespace {
constexpr int kCertificationScreen = 0;
constexpr int kFlashScreen = 1;
constexpr int kBallScreen = 2;
constexpr int kPasswordScreen = 3;
constexpr float kStick = 0.5f;
// Float steps of 1/60 s add up to a little under the whole seconds they stand for.
constexpr float kSlack = 1e-4f;

InputMng::InputManager* controller() { return InputMng::InputManager::GetInstance(); }
void se(const char* name) {
  if (auto* a = Audio::AudioManager::GetInstance()) a->SePlay(name, 1, 0);
}
void setSelectLabel(const std::string& text) {
  if (auto* input = controller()) input->SetSelectButtonText(text);
}
void setAttackLabel(const std::string& text) {
  if (auto* input = controller()) input->SetAttackButtonText(text);
}
void tint(const engine::Ref<engine::Image>& image, engine::Color c) {
  if (image) image->color = c;
}
// Both memory screens run through the same code for timing, answers and checking; only showNext()
// tells them apart.
bool memoryScreen(int screen) { return screen == kFlashScreen || screen == kBallScreen; }
// An entry of a list the template may have left short: null rather than past the end.
template <class T>
T* at(const std::vector<engine::Ref<T>>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}
void show(engine::GameObject* o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

// ---- set-up

void OperationBoardController::awake() {
  // The index is captured by value, so each listener keeps its own number. An empty entry is
  // skipped but still counts, so a gap in the list does not shift the buttons after it.
  for (std::size_t i = 0; i < button.size(); ++i)
    if (button[i]) button[i]->onClick.addListener([this, i] { OnClickButton(static_cast<int>(i)); });
  for (std::size_t k = 0; k < alphabetKey.size(); ++k)
    if (alphabetKey[k]) alphabetKey[k]->onClick.addListener([this, k] { OnClickAlphabet(static_cast<int>(k)); });
  if (screenBuutton) screenBuutton->onClick.addListener([this] { OnClickScreenButton(); });
  checkContent();
}

// Logs faults in the content and repairs none of them: at() gives null and paletteColor() gives
// white for entries a short list lacks. The one result kept is passwordValid_, worked out here
// from awake(), so passwords changed later are not checked again.
void OperationBoardController::checkContent() {
  const std::string where = gameObject()->path() + ": OperationBoardController.";
  auto keysValid = [](const std::vector<int>& keys) {
    return keys.size() == static_cast<std::size_t>(kPasswordLength) &&
           std::all_of(keys.begin(), keys.end(), [](int k) { return k >= 0 && k < kKeys; });
  };
  passwordValid_ = keysValid(passwords);
  if (!passwordValid_)
    engine::Log::error(where + "passwords must be four key indexes 0..25; no entry can pass this board");
  for (std::size_t i = 0; i < wrongWords.size(); ++i) {
    const OperationWord& w = wrongWords[i];
    const std::string at = where + "wrongWords[" + std::to_string(i) + "]";
    if (!keysValid(w.keys)) engine::Log::error(at + ".keys must be four key indexes 0..25; the word is never matched");
    else if (passwordValid_ && w.keys == passwords) engine::Log::error(at + " is the password itself; the password passes");
    if (w.textKey.empty()) engine::Log::error(at + ".textKey is empty");
  }
  if (color.size() < 4) engine::Log::error(where + "color needs four colours (refusal, normal, memory, resting)");
  if (answerDisplay.size() < 7) engine::Log::error(where + "answerDisplay needs seven entries (positions 1 to 6)");
  if (alphabetKey.size() != static_cast<std::size_t>(kKeys)) engine::Log::error(where + "alphabetKey needs 26 keys");
  if (button.size() != 3) engine::Log::error(where + "button needs the three colour buttons");
  if (!screenImage) engine::Log::error(where + "screenImage is not set");
}

// Zero and negative ids leave the kind as it was. The screen in play is not touched; the new kind
// is read later, for example when the first screen is pressed or the password is accepted.
void OperationBoardController::SetID(int id) {
  if (id > 0) typeId = id;
}

// Enabling the board restarts whatever screen nowTypeId names; it does not go back to the first
// one.
void OperationBoardController::onEnable() { Initialize(); }

void OperationBoardController::Initialize() {
  buttonNum = 0;
  beep();
  if (memoryScreen(nowTypeId)) {
    // Both lists are zeroed together because WaitAnswer() compares them whole: position 0 and the
    // positions above this round's length must hold the same value in each.
    displays.assign(kSequence, 0);
    answer.assign(kSequence, 0);
    standBy = false;
    correct = false;
    setScreenColor(3);
    questions = world().random().range(4, 7);
    displayId = questions;
    // One second of lead-in, then one colour a second. With 5 questions the timer starts at 6,
    // position 5 shows at 5 s left and position 1 at 1 s left, and the answers open when the timer
    // reaches 0.
    timer = static_cast<float>(questions + 1);
    show(at(buttonRoot, 0), true);
    show(at(buttonRoot, 1), false);
    if (auto* f = at(selector, 0)) {
      f->SetPosition(0);
      // shown once the answers are asked for
      f->gameObject()->setActive(false);
    }
    setSelectLabel(MasterData::GetText("button61"));
    setAttackLabel(MasterData::GetText("button29"));
    setScreenText(MasterData::GetText("message1497"));
  } else if (nowTypeId == kPasswordScreen) {
    passwordId = 0;
    enterPasswords.assign(kPasswordLength, 0);
    setScreenColor(1);
    show(at(buttonRoot, 1), true);
    show(at(buttonRoot, 0), false);
    if (auto* f = at(selector, 1)) {
      f->gameObject()->setActive(true);
      f->SetPosition(0);
    }
    setSelectLabel("");
    setAttackLabel(MasterData::GetText("button29"));
    setScreenText(MasterData::GetText("message1500") + "\n____");
  } else {
    certification = false;
    setScreenColor(1);
    show(at(buttonRoot, 0), true);
    show(at(buttonRoot, 1), false);
    setSelectLabel(MasterData::GetText("button59"));
    setScreenText(MasterData::GetText("message1495"));
  }
}

// ---- every frame

void OperationBoardController::update() {
  if (reported_) return;
  InputMng::InputManager* input = controller();
  const bool selectDown = input && input->onSelectButtonDown();
  const bool attackDown = input && input->onAttackButtonDown();

  if (memoryScreen(nowTypeId)) {
    // Tested before the timer, so the player can back out while the colours are still being shown.
    if (attackDown) {
      report(kCancel);
      return;
    }
    // The return below keeps pad presses and stick moves from being read during the showing. A
    // mouse click can still reach OnClickButton(), which then only moves the frame.
    if (timer > 0) {
      timer -= world().time().deltaTime;
      // At most one colour is shown per frame. displayId is both the position to show next and the
      // second at which it is due, and it stops at 0.
      if (displayId >= 1 && timer <= static_cast<float>(displayId) + kSlack) showNext();
      return;
    }
    // Runs once a round, when the timer has run out. showNext() has counted displayId down to 0,
    // so it is wound back to the top and the answers fill the same positions in the same order.
    if (!standBy) {
      beep();
      standBy = true;
      setScreenColor(3);
      if (auto* f = at(selector, 0)) f->gameObject()->setActive(true);
      setScreenText(MasterData::GetText("message1498"));
      displayId = questions;
    }
    if (selectDown) {
      OnClickButton(buttonNum);
      if (auto* b = at(button, buttonNum)) b->select();
      return;
    }
    if (input && input->onSelectButtonUp()) {
      if (screenBuutton) screenBuutton->select();
    }
    navigate();
  } else if (nowTypeId == kPasswordScreen) {
    if (attackDown) {
      report(kCancel);
      return;
    }
    // Keyboard and pad: the stick walks the frame over the keys, select types the one under it.
    if (selectDown) {
      OnClickAlphabet(buttonNum);
      return;
    }
    navigate();
  } else if (selectDown || attackDown) {
    // On the first screen both buttons count as a press on the screen; there is no cancel here.
    OnClickScreenButton();
  }
}

// Moves the frame one step for each push of the stick: stickHeld_ is set on the first frame past
// the threshold and cleared only when both axes are back below it. Sideways wins over up and down,
// so a diagonal push moves along the row.
void OperationBoardController::navigate() {
  InputMng::InputManager* input = controller();
  const engine::Vector2 stick = input ? input->ControllPad() : engine::Vector2{};
  if (std::fabs(stick.x) < kStick && std::fabs(stick.y) < kStick) {
    stickHeld_ = false;
    return;
  }
  if (stickHeld_) return;
  stickHeld_ = true;
  const int dx = stick.x >= kStick ? 1 : stick.x <= -kStick ? -1 : 0;
  const int dy = std::fabs(stick.x) >= kStick ? 0 : stick.y >= kStick ? -1 : 1;  // up is the row above
  int next = buttonNum;
  if (nowTypeId == kPasswordScreen) {
    const int columns = std::max(1, keyColumns);
    const int col = buttonNum % columns, row = buttonNum / columns;
    // A sideways step stops at the ends of the row instead of wrapping. With 7 columns, key 6
    // pushed right stays 6, and key 3 pushed down becomes 10.
    if (dx != 0) next = std::clamp(col + dx, 0, columns - 1) + row * columns;
    else next = col + std::max(0, row + dy) * columns;
    // The last row may be shorter than the others: with 7 columns it holds keys 21 to 25, so down
    // from 20 would give 27 and the frame stays where it is.
    if (next >= kKeys) next = buttonNum;
  } else {
    // The colour buttons form a single row, so a push up or down leaves dx at 0 and nothing moves.
    next = std::clamp(buttonNum + dx, 0, static_cast<int>(button.size()) - 1);
  }
  if (next == buttonNum) return;
  buttonNum = next;
  se("Choice");
  const int frame = nowTypeId == kPasswordScreen ? 1 : 0;
  if (auto* f = at(selector, frame)) f->SetPosition(buttonNum);
}

void OperationBoardController::showNext() {
  beep();
  engine::Random& random = world().random();
  const int colour = random.range(0, 3);
  // Stored before anything is drawn, so the answer is checked against this colour whichever way it
  // is shown. Positions fill from the highest down to 1.
  displays[static_cast<std::size_t>(displayId)] = colour;
  engine::Log::debug("Board shows colour " + std::to_string(colour) + " at " + std::to_string(displayId));
  if (nowTypeId == kBallScreen) {
    const int r = random.range(0, 2);
    OperationBallController* original = at(ballImage, r);
    if (original && screenImage) {
      engine::GameObject* made = world().instantiateInactive(*original->gameObject(), screenImage->gameObject());
      made->setActive(true);
      if (auto* ball = made->getComponent<OperationBallController>()) {
        ball->SetColor(paletteColor(colour));
        // The 5 matters only for being positive, which makes SetAngle() draw a speed of its own.
        ball->SetAngle(random.value() * 360, 5);
        const float dx = random.value() * 128, dy = random.value() * 128;
        made->transform().setLocalPosition(original->transform().localPosition() + engine::Vector3{dx, dy, 0});
      }
    } else {
      engine::Log::error(gameObject()->path() + ": OperationBoardController.ballImage[" + std::to_string(r) +
                         "] or screenImage is not set; the colour shows on the screen instead");
      // The colour is already part of the sequence, so it has to be shown somehow or the player
      // could not know the answer.
      setScreenColor(colour);
      startRoutine(WaitScreenColor(0.5f));
    }
  } else {
    setScreenColor(colour);
    startRoutine(WaitScreenColor(0.5f));
  }
  --displayId;
}

engine::Routine OperationBoardController::WaitScreenColor(float seconds) {
  // Colours come a second apart, so half a second of colour leaves a resting gap, and the same
  // colour twice running is seen as two flashes.
  co_await engine::WaitSeconds{seconds};
  setScreenColor(3);
}

// ---- presses

void OperationBoardController::OnClickButton(int buttonId) {
  if (buttonId < 0 || buttonId >= static_cast<int>(button.size())) {
    engine::Log::error(gameObject()->path() + ": OperationBoardController.OnClickButton: no colour button " +
                       std::to_string(buttonId));
    return;
  }
  // correct means that the sequence is complete, not that it is right. It blocks further presses
  // until Initialize() clears it, which also keeps displayId at 1 or more when an answer is
  // stored.
  if (correct || reported_ || !memoryScreen(nowTypeId)) return;
  beep();
  buttonNum = buttonId;
  if (auto* f = at(selector, 0)) f->SetPosition(buttonId);
  // Before the answers open, a press sounds and moves the frame but records nothing.
  if (!standBy) return;
  answer[static_cast<std::size_t>(displayId)] = buttonId;
  if (auto* image = at(answerDisplay, displayId)) image->color = paletteColor(buttonId);
  --displayId;
  // Position 1 is the last to be answered, so reaching 0 means that every position of this round
  // is filled.
  if (displayId <= 0) {
    correct = true;
    startRoutine(WaitAnswer());
  }
}

engine::Routine OperationBoardController::WaitAnswer() {
  co_await engine::WaitSeconds{0.5f};
  // Judged only once the whole sequence is in, so a wrong colour is not given away early.
  if (answer == displays) {
    se("Pingpong");
    tint(OKImage, {1, 1, 1, 1});
    co_await engine::WaitSeconds{1.0f};
    tint(OKImage, {0, 0, 0, 0});
    report(kPass);
    co_return;
  }
  se("Boo");
  tint(NGImage, {1, 1, 1, 1});
  co_await engine::WaitSeconds{1.0f};
  for (auto& image : answerDisplay) tint(image, {0, 0, 0, 0});
  tint(NGImage, {0, 0, 0, 0});
  // A wrong answer costs only the round: Initialize() draws a new length and new colours, and the
  // player may go on until the answer is right or they cancel.
  nowTypeId = typeId;
  Initialize();
}

void OperationBoardController::OnClickScreenButton() {
  // certification is set by the first press, so a second one during the waits cannot start another
  // routine.
  if (nowTypeId == kFlashScreen || nowTypeId == kBallScreen || nowTypeId == kPasswordScreen || certification) return;
  if (reported_) return;
  certification = true;
  setSelectLabel("");
  setScreenText("");
  // Kinds 5 and above pass, kind 4 is refused for good, and the rest get the hand print and go on
  // to the password.
  if (typeId >= 5) {
    if (shellStamp) shellStamp->setEnabled(true);
    startRoutine(WaitShell());
  } else if (typeId == 4) {
    startRoutine(WaitError());
  } else {
    if (handStamp) handStamp->setEnabled(true);
    startRoutine(WaitCertification());
  }
}

engine::Routine OperationBoardController::WaitShell() {
  co_await engine::WaitSeconds{0.5f};
  setScreenColor(1);
  se("Pingpong");
  co_await engine::WaitSeconds{2.0f};
  report(kPass);
}

engine::Routine OperationBoardController::WaitError() {
  co_await engine::WaitSeconds{0.5f};
  setScreenColor(0);
  se("Boo");
  setScreenText(MasterData::GetText("message1468"));
  co_await engine::WaitSeconds{2.0f};
  // The same value as a cancel, so whoever reads the result cannot tell this refusal from the
  // player backing out.
  report(kCancel);
}

engine::Routine OperationBoardController::WaitCertification() {
  co_await engine::WaitSeconds{0.5f};
  setScreenColor(0);
  se("Boo");
  setScreenText(MasterData::GetText("message1494"));
  co_await engine::WaitSeconds{2.0f};
  // The print is hidden before the switch, as Initialize() does not touch the stamps.
  if (handStamp) handStamp->setEnabled(false);
  nowTypeId = kPasswordScreen;
  Initialize();
}

void OperationBoardController::OnClickAlphabet(int buttonId) {
  if (buttonId < 0 || buttonId >= kKeys) {
    engine::Log::error(gameObject()->path() + ": OperationBoardController.OnClickAlphabet: no key " +
                       std::to_string(buttonId));
    return;
  }
  if (nowTypeId != kPasswordScreen || reported_) return;
  // After the fourth letter, more keys are ignored until WaitPassword() has judged the entry and
  // Initialize() has reset passwordId.
  if (passwordId > kPasswordLength - 1) return;
  beep();
  buttonNum = buttonId;
  if (auto* f = at(selector, 1)) f->SetPosition(buttonId);
  enterPasswords[static_cast<std::size_t>(passwordId)] = buttonId;
  ++passwordId;
  std::string line = MasterData::GetText("message1500") + "\n";
  // The letters stay hidden: after two keys the line reads "**__".
  for (int i = 0; i < kPasswordLength; ++i) line += i < passwordId ? "*" : "_";
  setScreenText(line);
  if (passwordId == kPasswordLength) startRoutine(WaitPassword());
}

// The password is tested before the list, so listing it as a wrong word has no effect. Of two
// entries with the same keys the first wins, and a match with an empty textKey looks like an
// unknown word.
std::string OperationBoardController::wrongWordText(const std::vector<int>& entry) const {
  if (passwordValid_ && entry == passwords) return "";
  for (const OperationWord& w : wrongWords)
    if (w.keys == entry) return w.textKey;
  return "";
}

engine::Routine OperationBoardController::WaitPassword() {
  co_await engine::WaitSeconds{0.5f};
  // Without the passwordValid_ test, a malformed password could still be compared; with it, such a
  // board refuses every entry.
  if (passwordValid_ && enterPasswords == passwords) {
    engine::Log::info("Password accepted");
    se("Pingpong");
    setScreenColor(1);
    co_await engine::WaitSeconds{1.0f};
    // The kind now becomes the screen: 1 and 2 lead to a memory test, while 3 is the password
    // screen itself, so it asks again.
    nowTypeId = typeId;
    Initialize();
    co_return;
  }
  const std::string key = wrongWordText(enterPasswords);
  engine::Log::info("Password refused" + (key.empty() ? std::string() : " (" + key + ")"));
  // An unknown word leaves the four stars standing; only a known one changes the text.
  if (!key.empty()) setScreenText(MasterData::GetText(key));
  se("Boo");
  setScreenColor(0);
  co_await engine::WaitSeconds{1.0f};
  nowTypeId = kPasswordScreen;
  Initialize();
}

// ---- helpers

void OperationBoardController::beep() {
  if (!piSe) return;
  if (auto* a = Audio::AudioManager::GetInstance()) a->SePlay(piSe.get(), 1, 0);
}

// An index outside the list gives white, so a short colour list shows wrongly but is not read past
// its end.
engine::Color OperationBoardController::paletteColor(int index) const {
  if (index >= 0 && index < static_cast<int>(color.size())) return color[static_cast<std::size_t>(index)];
  return engine::Color::white();
}

void OperationBoardController::setScreenColor(int index) {
  if (screenImage) screenImage->color = paletteColor(index);
}

void OperationBoardController::setScreenText(const std::string& text) {
  if (screenText) screenText->text = text;
}

// The first result wins. If the player cancels in the second after a right answer, the cancel is
// sent and the later pass from WaitAnswer() is dropped.
void OperationBoardController::report(int value) {
  if (reported_) return;
  reported_ = true;
  if (auto* manager = Message::MessageWindowManager::GetInstance()) manager->SetReturnValue(value);
  else engine::Log::error(gameObject()->path() + ": OperationBoardController: no MessageWindowManager to report to");
  world().destroy(gameObject());
}

// ---- a ball

void OperationBallController::SetColor(engine::Color c) {
  if (ballImage) ballImage->color = c;
}

void OperationBallController::SetAngle(float originAngle, float speed) {
  if (speed > 0) speed = world().random().value() * 5;
  const float theta = originAngle * 3.14159265358979f / 180;
  // Sine goes to x and cosine to y, so 0 degrees points straight up and 90 to the right: at speed
  // 3 they give (0, 3) and (3, 0).
  moveVelocity = {std::sin(theta) * speed, std::cos(theta) * speed, 0};
}

void OperationBallController::update() {
  const float dt = world().time().deltaTime;
  // The ball still moves in the frame that uses up its life; the next update removes it.
  if (lifeTime > 0) {
    lifeTime -= dt;
  } else {
    world().destroy(gameObject());
    return;
  }
  transform().setLocalPosition(transform().localPosition() + moveVelocity);
  if (ballImage && ballImage->color.a < 1) ballImage->color.a = std::max(0.0f, ballImage->color.a - 0.5f * dt);
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::OperationBoardController, "MiniGame.OperationBoardController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::OperationBallController, "MiniGame.OperationBallController");
PAWPARADE_REGISTER_METHOD(MiniGame::OperationBoardController, "OnClickButton", &MiniGame::OperationBoardController::OnClickButton);
PAWPARADE_REGISTER_METHOD(MiniGame::OperationBoardController, "OnClickAlphabet", &MiniGame::OperationBoardController::OnClickAlphabet);
PAWPARADE_REGISTER_METHOD(MiniGame::OperationBoardController, "OnClickScreenButton", &MiniGame::OperationBoardController::OnClickScreenButton);
