#pragma once
// Two small message dialogs: a plain message with a close button, and a message with a link
// button that opens a web page in the browser and then ends the game.

#include <string>

#include "engine/core/component.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/text.hpp"

namespace Dialog {

class CommonDialogController : public engine::Component {
 public:
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Text> messageText;

  template <class V>
  void fields(V& v) {
    v("closeButton", closeButton);
    v("messageText", messageText);
  }

  void SetText(const std::string& text);
  // Ends the dialog state and goes.
  void OnClickClose();

  void start() override;
  void update() override;

 private:
  bool closed_ = false;
};

// Opened from the option dialog, which stays open underneath: closing it leaves the open state
// alone.
class WebJumpDialogController : public engine::Component {
 public:
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> jumpButton;
  engine::Ref<engine::Text> messageText;
  std::string Url;  // the page the link opens; the template holds the game's home page

  template <class V>
  void fields(V& v) {
    v("closeButton", closeButton);
    v("jumpButton", jumpButton);
    v("messageText", messageText);
    v("Url", Url);
  }

  void SetText(const std::string& text, const std::string& url);
  // Opens the page and ends the game; an address the browser may not open only closes the dialog.
  void OnClickJump();
  void OnClickClose();

  void start() override;
  void update() override;

 private:
  void focus(bool jump);
  bool done_ = false;
  bool focusJump_ = false;
};

}  // namespace Dialog
