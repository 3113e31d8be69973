#pragma once
// The operation board: a control panel over the field. Its first screen takes a print of the
// player's hand; by the board's kind it accepts a shell print at once (kind 5 and above), refuses
// with an error (kind 4), or refuses the hand and asks for a four-letter password, after which
// a colour-memory test follows (kind 1 flashes the screen, kind 2 throws coloured balls, kind 3
// only ever asks for the password again). Reports 2 when passed, 1 when refused or cancelled,
// then goes. Opened only by MessageWindowManager::SetOperationBoard.
//
// The password and the words the board knows besides it are content: the template's
// `passwords` and `wrongWords`, key indexes 0..25 of the letters printed on its keys.

#include <array>
#include <string>
#include <vector>

#include "dialog/selection_widgets.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"

namespace MiniGame {

class OperationBallController;

// A word the board knows that is not the password, and what the screen says to it.
struct OperationWord {
  std::vector<int> keys;  // four key indexes
  std::string textKey;
  template <class V>
  void fields(V& v) {
    v("keys", keys);
    v("textKey", textKey);
  }
};

class OperationBoardController : public engine::Component {
 public:
  static constexpr int kKeys = 26;
  static constexpr int kPasswordLength = 4;
  static constexpr int kSequence = 11;  // positions 1..N of the memory arrays are used
  static constexpr int kCancel = 1;
  static constexpr int kPass = 2;

  engine::Ref<engine::Image> screenImage;
  engine::Ref<engine::Image> handStamp;
  engine::Ref<engine::Image> shellStamp;
  engine::Ref<engine::Button> screenBuutton;
  engine::Ref<engine::Text> screenText;
  std::vector<engine::Color> color = std::vector<engine::Color>(4);
  std::vector<engine::Ref<engine::Button>> button = std::vector<engine::Ref<engine::Button>>(3);
  std::vector<int> displays = std::vector<int>(kSequence);
  std::vector<int> answer = std::vector<int>(kSequence);
  std::vector<engine::Ref<engine::Image>> answerDisplay = std::vector<engine::Ref<engine::Image>>(7);
  engine::Ref<engine::Image> OKImage;
  engine::Ref<engine::Image> NGImage;
  int displayId = 0;
  int questions = 5;
  std::vector<engine::Ref<engine::Button>> alphabetKey = std::vector<engine::Ref<engine::Button>>(kKeys);
  std::vector<int> passwords = std::vector<int>(kPasswordLength);
  std::vector<OperationWord> wrongWords;
  int keyColumns = 7;  // the keyboard's rows, for moving over it with the stick
  std::vector<int> enterPasswords = std::vector<int>(kPasswordLength);
  int passwordId = 0;
  std::vector<engine::Ref<Dialog::SelectionFlame>> selector = std::vector<engine::Ref<Dialog::SelectionFlame>>(2);
  std::vector<engine::Ref<engine::GameObject>> buttonRoot = std::vector<engine::Ref<engine::GameObject>>(2);
  engine::Ref<engine::AudioClip> piSe;
  std::vector<engine::Ref<OperationBallController>> ballImage =
      std::vector<engine::Ref<OperationBallController>>(2);
  int typeId = 1;
  int nowTypeId = 0;
  float timer = 0;
  bool standBy = false;
  int buttonNum = 0;
  bool certification = false;
  bool correct = false;

  template <class V>
  void fields(V& v) {
    v("screenImage", screenImage);
    v("handStamp", handStamp);
    v("shellStamp", shellStamp);
    v("screenBuutton", screenBuutton);
    v("screenText", screenText);
    v("color", color);
    v("button", button);
    v("displays", displays);
    v("answer", answer);
    v("answerDisplay", answerDisplay);
    v("OKImage", OKImage);
    v("NGImage", NGImage);
    v("displayId", displayId);
    v("questions", questions);
    v("alphabetKey", alphabetKey);
    v("passwords", passwords);
    v("wrongWords", wrongWords);
    v("keyColumns", keyColumns);
    v("enterPasswords", enterPasswords);
    v("passwordId", passwordId);
    v("selector", selector);
    v("buttonRoot", buttonRoot);
    v("piSe", piSe);
    v("ballImage", ballImage);
    v("typeId", typeId);
    v("nowTypeId", nowTypeId);
    v("timer", timer);
    v("standBy", standBy);
    v("buttonNum", buttonNum);
    v("certification", certification);
    v("correct", correct);
  }

  void SetID(int id);
  void OnClickButton(int buttonId);
  void OnClickAlphabet(int buttonId);
  void OnClickScreenButton();
  void Initialize();

  // The text key the board answers an entry with: that of a known wrong word, or "" for the
  // password and for words it does not know.
  [[nodiscard]] std::string wrongWordText(const std::vector<int>& entry) const;
  [[nodiscard]] bool passwordValid() const { return passwordValid_; }

  void awake() override;
  void onEnable() override;
  void update() override;

 private:
  engine::Routine WaitScreenColor(float seconds);
  engine::Routine WaitAnswer();
  engine::Routine WaitShell();
  engine::Routine WaitError();
  engine::Routine WaitCertification();
  engine::Routine WaitPassword();

  void beep();
  [[nodiscard]] engine::Color paletteColor(int index) const;
  void setScreenColor(int index);
  void setScreenText(const std::string& text);
  void showNext();
  void navigate();
  void report(int value);
  void checkContent();

  bool reported_ = false;
  bool passwordValid_ = false;
  bool stickHeld_ = false;  // the stick moved the frame; it must come back first
};

// One coloured ball of the ball-memory screen: flies off at its speed and goes after its life.
class OperationBallController : public engine::Component {
 public:
  engine::Ref<engine::Image> ballImage;
  engine::Vector3 moveVelocity;
  float lifeTime = 2;

  template <class V>
  void fields(V& v) {
    v("ballImage", ballImage);
    v("moveVelocity", moveVelocity);
    v("lifeTime", lifeTime);
  }

  void SetColor(engine::Color c);
  // Degrees clockwise from straight up. A positive speed is replaced by a random one below 5.
  void SetAngle(float originAngle, float speed);
  void SetLifeTime(float newTime) { lifeTime = newTime; }
  void update() override;
};

}  // namespace MiniGame
