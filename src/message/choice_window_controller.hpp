#pragma once
// The choice window after a message that asks a question: up to four answers in a cross (1 left,
// 2 right, 3 top, 4 bottom), highlighted with the movement input and picked with select or a tap.
// 0.6 s after the pick it reports the answer's number and goes. Opened only by
// MessageWindowManager::OpenChoiceWindow, which calls SetText first.

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"

namespace Message {

class ChoiceWindowController : public engine::Component {
 public:
  static constexpr int kAnswers = 4;

  std::array<engine::Ref<engine::Button>, kAnswers> ChoiceButton{};
  std::array<engine::Ref<engine::Image>, kAnswers> ChoiceButtonImage{};
  std::array<engine::Ref<engine::Text>, kAnswers> ChoiceTexts{};
  std::vector<std::string> choiceTexts = std::vector<std::string>(kAnswers);
  engine::Vector2 choicePos{};
  int selectNum = 0;  // 1 … 4, 0 when none is highlighted
  bool select = false;

  template <class V>
  void fields(V& v) {
    v("ChoiceButton", ChoiceButton);
    v("ChoiceButtonImage", ChoiceButtonImage);
    v("ChoiceTexts", ChoiceTexts);
    v("choiceTexts", choiceTexts);
    v("choicePos", choicePos);
    v("selectNum", selectNum);
    v("select", select);
  }

  // Display texts, already looked up; answers beyond the fourth are not shown.
  void SetText(const std::vector<std::string>& choiceTextsValue);
  void OnClickChoice1() { pick(1); }
  void OnClickChoice2() { pick(2); }
  void OnClickChoice3() { pick(3); }
  void OnClickChoice4() { pick(4); }
  void AfterClick();
  engine::Routine CloseWait();

  void update() override;

 private:
  [[nodiscard]] int shown() const;
  void pick(int number);
  // The highlight after movement input v, by the cross's rules.
  [[nodiscard]] int moved(engine::Vector2 v) const;

  std::array<bool, kAnswers> listening_{};
};

}  // namespace Message
