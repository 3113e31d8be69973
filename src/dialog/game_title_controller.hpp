#pragma once
// The title screen: continue and new game side by side, options below, a highlight frame that
// follows the focus, a prologue animation after five idle seconds, and the two start sequences
// that load or reset the game, rebuild the map and start play.

#include "dialog/selection_widgets.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/ui/button.hpp"

namespace Dialog {

class GameTitleController : public engine::Component {
 public:
  engine::Ref<engine::Button> continueButton;
  engine::Ref<engine::Button> startButton;
  engine::Ref<engine::Button> optionButton;
  engine::Ref<SelectionFlame> selectionFlame;
  int buttonID = 0;  // 0 continue, 1 start, 2 options
  bool buttonPush = false;
  engine::Ref<engine::Animator> GameTitleAnima;
  bool prologue = false;
  float prologueTimer = 0;

  template <class V>
  void fields(V& v) {
    v("continueButton", continueButton);
    v("startButton", startButton);
    v("optionButton", optionButton);
    v("selectionFlame", selectionFlame);
    v("buttonID", buttonID);
    v("buttonPush", buttonPush);
    v("GameTitleAnima", GameTitleAnima);
    v("prologue", prologue);
    v("prologueTimer", prologueTimer);
  }

  void OnClickContinue();
  void OnClickStart();
  void OnClickOption();

  void start() override;
  void update() override;

 private:
  engine::Routine ContinueWait();
  engine::Routine StartWait();
  // Moves the focus and the frame, with the move sound.
  void moveTo(int id);
  // Step 1 of both sequences: the start animation, the music fading, the buttons hidden.
  void leaveTitle();
  void startPlay();
};

}  // namespace Dialog
