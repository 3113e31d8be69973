#pragma once
// The controls page of the option dialog: a row for each action a player may rebind (the four
// directions, select, attack, option, status, L and R) with its key and its pad button. Select
// (or a click) on a cell waits for the new key or button; a control that works two things shows
// in red on every row that has it; reset puts the game's table back. What the player sets is
// written to bindings.json of the data folder at once (engine::PlayerBindings).

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/input/player_bindings.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/text.hpp"

namespace Dialog {

class ControlsDialogController : public engine::Component {
 public:
  static constexpr float kStickY = 0.2f, kStickX = 0.3f;
  static constexpr float kRepeatDelay = 0.4f;

  // A switched-off row: children "Label" (Text), "Key" and "Pad" (Buttons, each with a Text "Text").
  engine::Ref<engine::GameObject> rowTemplate;
  engine::Ref<engine::GameObject> rowParent;
  engine::Ref<engine::Button> resetButton, closeButton;
  // Moving and sizing the on-screen controls: the button that starts it, the panel hidden
  // meanwhile, and what shows instead (a hint and a done button).
  engine::Ref<engine::Button> layoutButton, layoutDoneButton;
  engine::Ref<engine::GameObject> panel, layoutRoot;
  float grabRadius = 70;   // canvas units from a control's centre that a press grabs it
  float scaleStep = 0.1f;  // a wheel notch or a -/+ key
  engine::Ref<engine::Text> hintText;
  float firstRowY = 96;
  float rowSpacing = 22;
  float listenSeconds = 5;  // waiting for a key gives up after this long
  engine::Color normalColor{0.29f, 0.19f, 0.125f, 1};
  engine::Color conflictColor{0.8f, 0.1f, 0.1f, 1};

  template <class V>
  void fields(V& v) {
    v("rowTemplate", rowTemplate);
    v("rowParent", rowParent);
    v("resetButton", resetButton);
    v("layoutButton", layoutButton);
    v("layoutDoneButton", layoutDoneButton);
    v("panel", panel);
    v("layoutRoot", layoutRoot);
    v("grabRadius", grabRadius);
    v("scaleStep", scaleStep);
    v("closeButton", closeButton);
    v("hintText", hintText);
    v("firstRowY", firstRowY);
    v("rowSpacing", rowSpacing);
    v("listenSeconds", listenSeconds);
    v("normalColor", normalColor);
    v("conflictColor", conflictColor);
  }

  void OnClickReset();
  void OnClickLayout();
  void OnClickLayoutDone();
  [[nodiscard]] bool arranging() const { return arranging_; }
  void OnClickClose();
  // Waits for the new control of a row (slot) on a device.
  void Listen(std::size_t slot, engine::BindDevice device);

  [[nodiscard]] bool listening() const { return listening_; }
  // The focused place: rows 0 … slots-1, then reset, then close (column 0), or move the
  // buttons (column 1); in the rows column 0 is the keyboard, 1 the pad.
  [[nodiscard]] int focusRow() const { return row_; }
  [[nodiscard]] int focusColumn() const { return column_; }
  [[nodiscard]] std::string cellText(std::size_t slot, engine::BindDevice device) const;

  void start() override;
  void update() override;
  // A page taken away while the controls are being moved gives the dialogs and the controls back.
  void onDestroy() override;

 private:
  struct Row {
    engine::Text* label = nullptr;
    engine::Button* cell[2] = {nullptr, nullptr};
    engine::Text* text[2] = {nullptr, nullptr};
  };
  [[nodiscard]] engine::PlayerBindings* bindings() const;
  void refresh();
  void focus(int row, int column);
  void listenFrame(float dt);
  void stopListening(const char* sound);
  void navigate(float dt);
  void setHint(const std::string& key);
  void arrangeFrame();
  [[nodiscard]] engine::Vector2 pointerOnCanvas() const;
  [[nodiscard]] engine::Vector2 onCanvas(engine::Vector2 screen) const;
  [[nodiscard]] int nearest(engine::Vector2 at) const;

  bool arranging_ = false;
  int grabbed_ = -1, last_ = 0;  // the control held, the one the size keys change
  int sizing_ = -1;              // the control being sized by a drag
  float sizeFrom_ = 1, sizeScale_ = 1;  // the drag's first distance, the scale then
  engine::Vector2 grabAt_, grabOffset_;
  engine::Color dim_;
  std::vector<engine::Ref<engine::GameObject>> hidden_;  // the dialogs under this one, hidden meanwhile

  std::vector<Row> rows_;
  int row_ = 0, column_ = 0;
  bool listening_ = false;
  bool listenArmed_ = false;  // the press that started the wait is not its answer
  std::size_t listenSlot_ = 0;
  engine::BindDevice listenDevice_ = engine::BindDevice::Keyboard;
  float listenTime_ = 0;
  bool padHit_ = false;
  float padHitTimer_ = 0;
  int language_ = -1;
  std::string hintKey_;
};

}  // namespace Dialog
