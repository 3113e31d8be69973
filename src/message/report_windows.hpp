#pragma once
// The windows that answer a scripted scene with a single report of 1 on select: the game-over
// screen, the picture windows (world map, hand stamp, ring) and the password hint.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/ui/image.hpp"

namespace Message {

// The game-over screen. Reports 1 on the first select and stays until message mode ends, then
// fades the music out and goes.
class GameOverDisplayController : public engine::Component {
 public:
  bool finish = false;  // the select has been taken

  template <class V>
  void fields(V& v) {
    v("finish", finish);
  }

  void OnClickNextButton();
  void update() override;
};

// A picture window. Reports 1 on select and goes, or with messageWait stays until message mode ends.
class SpecialWindowController : public engine::Component {
 public:
  bool messageWait = false;
  bool finish = false;

  template <class V>
  void fields(V& v) {
    v("messageWait", messageWait);
    v("finish", finish);
  }

  void OnClickNextButton();
  void update() override;
};

// One of several hint pictures, all off in the template. Reports 1 on select and goes.
class PasswordHintWindowController : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Image>> image = std::vector<engine::Ref<engine::Image>>(1);
  bool finish = false;

  template <class V>
  void fields(V& v) {
    v("image", image);
    v("finish", finish);
  }

  // Shows image[ID]; outside the list it logs and shows nothing, and the window still reports.
  void SetImage(int ID);
  void OnClickNextButton();
  void update() override;
};

}  // namespace Message
