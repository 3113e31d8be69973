#pragma once
// The message window: a portrait and a label in which pages of text are typed out. Attack shows
// the page at once, select turns it; after the last page the window reports 1 and goes, or, when
// the message ends in a question, opens the choice window and stays until the answer was read.
// It is opened only by MessageWindowManager::OpenMessageWindow, which calls SetText first.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"

namespace Message {

class MessageWindowController : public engine::Component {
 public:
  engine::Ref<engine::Image> faceImage;
  std::string faceResourcePath = "Animals/{0}/face";
  engine::Ref<engine::Text> messageText;
  std::vector<std::string> messages = std::vector<std::string>(1);     // display texts, UTF-8
  std::vector<std::string> choiceTexts = std::vector<std::string>(1);  // empty: no question
  int messageNumber = 0;
  std::string displayText;
  int textCharNumber = 0;  // typed so far, in UTF-16 code units
  float displayTextSpeed = 0.01f;  // seconds per character
  float displayTextTime = 0;
  bool messageEnd = false;
  int thisFaceId = 101;

  template <class V>
  void fields(V& v) {
    v("faceImage", faceImage);
    v("faceResourcePath", faceResourcePath);
    v("messageText", messageText);
    v("messages", messages);
    v("choiceTexts", choiceTexts);
    v("messageNumber", messageNumber);
    v("displayText", displayText);
    v("textCharNumber", textCharNumber);
    v("displayTextSpeed", displayTextSpeed);
    v("displayTextTime", displayTextTime);
    v("messageEnd", messageEnd);
    v("thisFaceId", thisFaceId);
  }

  // Keys in, display texts stored; `quotaValue` fills "{0}" on every page.
  void SetText(int faceId, const std::vector<std::string>& messagesValue,
               const std::vector<std::string>& choiceTextsValue, const std::string& quotaValue, bool setBackLog);
  // Reports 1 and removes the window.
  void Close();
  // Hands over to the choice window and waits until its answer has been read.
  engine::Routine CloseWait();

  void onEnable() override;
  void update() override;

  // Length of a UTF-8 text in UTF-16 code units (a malformed byte counts as one).
  [[nodiscard]] static int Utf16Length(const std::string& text);

 private:
  void showPage(std::string text);

  std::size_t typedBytes_ = 0;     // bytes of the current page in displayText
  bool reportBeforeUpdates_ = false;  // returnValue was already positive in this frame's update
  engine::Ref<engine::GameObject> choice_;  // the choice window CloseWait opened
  bool asked_ = false;                      // it was opened
  std::uint64_t reportsAtAsk_ = 0;          // the mailbox's report count when it was opened
};

}  // namespace Message
