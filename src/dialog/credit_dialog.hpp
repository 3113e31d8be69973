#pragma once
// The staff credits. From the options they rise once and go (attack skips them). At an ending
// the ending picture fades in behind them, the player's statistics are typed out once they have
// risen, a press closes them, and after a perfect game the completion dialog follows.

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"

namespace Dialog {

class CreditDialogController : public engine::Component {
 public:
  // Flags an ending must have set (with animal 100 joined) for the completion dialog.
  static constexpr int kCompleteFlags = 190;
  static constexpr int kSpecialAnimal = 100;

  engine::Ref<engine::Image> endingImage;
  engine::Ref<engine::Image> trueEndingImage;
  engine::Ref<engine::Text> creditText;
  engine::Ref<engine::Text> resultText;
  engine::Ref<engine::Button> closeButton;
  std::string message;      // the statistics, built when enabled
  std::string displayText;  // the part of message typed so far
  int textCharNumber = 0;
  float displayTextTime = 0;
  bool ending = false;
  bool trueEnding = false;
  bool destroy = false;
  engine::Vector3 scroll{};  // the credits' home position

  template <class V>
  void fields(V& v) {
    v("endingImage", endingImage);
    v("trueEndingImage", trueEndingImage);
    v("creditText", creditText);
    v("resultText", resultText);
    v("closeButton", closeButton);
    v("message", message);
    v("displayText", displayText);
    v("textCharNumber", textCharNumber);
    v("displayTextTime", displayTextTime);
    v("ending", ending);
    v("trueEnding", trueEnding);
    v("destroy", destroy);
    v("scroll", scroll);
  }

  // Before enabling, at an ending: the picture starts clear and the close button is hidden.
  void SetEndingImage(bool trueValue);
  void DestroyCredit();
  void OnClickClose() { DestroyCredit(); }

  // The statistics block from the game state, as typed at an ending.
  [[nodiscard]] static std::string ResultMessage();

  void onEnable() override;
  void start() override;
  void update() override;

 private:
  engine::Routine DestroyWait();
  void typeNextCharacter();
  float rise_ = 0;  // the credits' height now (kept here too, so credits without a label still end)
};

}  // namespace Dialog
