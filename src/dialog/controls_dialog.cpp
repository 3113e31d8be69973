/*
 * Lets the player rebind keys and pad buttons and rearrange the on-screen controls. start() builds
 * one row per rebind slot, and refresh() redraws the rows from PlayerBindings, which holds the
 * actual choices. update() is in one of three modes: listening for a new control, arranging the
 * on-screen controls, or plain navigation; the first two take the whole frame for themselves.
 * Listen and stopListening bracket the first mode, OnClickLayout and OnClickLayoutDone the second.
 * Whatever the arranging mode hides or changes on screen has to be put back when it ends.
 */
#include "dialog/controls_dialog.hpp"

#include <algorithm>
#include <cmath>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/viewport.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"

namespace Dialog {
namespace {

using engine::BindDevice;

void playSe(const char* name) {
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay(name, 1, 0);
}

// The window's own keys (debug overlay, recording, screenshot) are not the player's to take.
bool reserved(engine::Key k) { return k == engine::Key::F3 || k == engine::Key::F9 || k == engine::Key::F12; }

}  // namespace

// Looked up at each use and not kept, so callers have to allow for a null result.
engine::PlayerBindings* ControlsDialogController::bindings() const {
  return world().service<engine::PlayerBindings>();
}

void ControlsDialogController::start() {
  if (!bindings()) engine::Log::error(gameObject()->path() + ": ControlsDialogController: no player bindings service; nothing can be rebound");
  if (!rowTemplate || !rowParent) {
    engine::Log::error(gameObject()->path() + ": ControlsDialogController.rowTemplate or rowParent is not set");
  } else {
    const auto& slots = engine::rebindSlots();
    for (std::size_t s = 0; s < slots.size(); ++s) {
      engine::GameObject* copy = world().instantiate(*rowTemplate, rowParent.get());
      // Stops rather than skips: row s has to remain slot s, because refresh() and Listen() use
      // one index for both.
      if (!copy) break;
      copy->setActive(true);
      // Rows run downwards, so the third row lies two spacings below firstRowY.
      copy->transform().setLocalPosition({0, firstRowY - rowSpacing * static_cast<float>(s), 0});
      Row r;
      if (auto* l = copy->find("Label")) r.label = l->getComponent<engine::Text>();
      // Column 0 is the key and 1 the pad. The same number is cast to BindDevice, so this order
      // must match that enum.
      for (int d = 0; d < 2; ++d) {
        engine::GameObject* cell = copy->find(d == 0 ? "Key" : "Pad");
        if (!cell) continue;
        r.cell[d] = cell->getComponent<engine::Button>();
        if (auto* t = cell->find("Text")) r.text[d] = t->getComponent<engine::Text>();
        if (r.cell[d])
          r.cell[d]->onClick.addListener([this, s, d] {
            if (!listening_) Listen(s, static_cast<BindDevice>(d));
          });
      }
      if (!r.label || !r.cell[0] || !r.cell[1] || !r.text[0] || !r.text[1])
        engine::Log::error(gameObject()->path() + ": ControlsDialogController.rowTemplate needs Label, Key/Text and Pad/Text");
      // An incomplete row is logged yet still added, which keeps the row and slot numbers in step;
      // refresh() and focus() test the pieces they use.
      rows_.push_back(r);
    }
  }
  if (resetButton) resetButton->onClick.addListener([this] { OnClickReset(); });
  if (layoutButton) layoutButton->onClick.addListener([this] { OnClickLayout(); });
  if (layoutDoneButton) layoutDoneButton->onClick.addListener([this] { OnClickLayoutDone(); });
  if (layoutRoot) layoutRoot->setActive(false);
  if (closeButton) closeButton->onClick.addListener([this] { OnClickClose(); });
  // The plain hint goes first, since refresh() may replace it with the conflict warning.
  // stopListening and OnClickReset keep the same order.
  setHint("controls_hint");
  refresh();
  focus(0, 0);
}

// Shows "-" when nothing is bound or there is no bindings service. The name follows the pad in
// use, so the same binding can read differently after a change of pad.
std::string ControlsDialogController::cellText(std::size_t slot, BindDevice device) const {
  const engine::PlayerBindings* b = bindings();
  auto c = b ? b->control(slot, device) : std::nullopt;
  if (!c) return "-";
  const auto* in = world().service<engine::Input>();
  const engine::PadFamily family = in ? in->padFamily(in->padInUse()) : engine::PadFamily::Xbox;
  return engine::controlLabel(*c, family);
}

void ControlsDialogController::setHint(const std::string& key) {
  // The key is kept, not the text, so that update() can look the hint up again when the language
  // changes. It is kept even without a hintText, because refresh() tests it.
  hintKey_ = key;
  if (hintText) hintText->setText(MasterData::GetText(key));
}

void ControlsDialogController::refresh() {
  const engine::PlayerBindings* b = bindings();
  const auto& slots = engine::rebindSlots();
  for (std::size_t s = 0; s < rows_.size(); ++s) {
    Row& r = rows_[s];
    if (r.label) r.label->setText(MasterData::GetText(std::string(slots[s].text)));
    for (int d = 0; d < 2; ++d) {
      if (!r.text[d]) continue;
      // The cell being rebound shows "..." until stopListening clears listening_ and calls
      // refresh() again.
      const bool waiting = listening_ && listenSlot_ == s && static_cast<int>(listenDevice_) == d;
      r.text[d]->setText(waiting ? "..." : cellText(s, static_cast<BindDevice>(d)));
      bool conflict = false;
      if (b) {
        // conflicts() lists slot numbers for one device, so a clash on the keyboard does not
        // colour the pad column.
        auto c = b->conflicts(static_cast<BindDevice>(d));
        conflict = std::find(c.begin(), c.end(), s) != c.end();
      }
      r.text[d]->color = conflict ? conflictColor : normalColor;
    }
  }
  // Skipped while listening, or the warning would overwrite the request to press something. Once
  // the clashes are gone, the plain hint returns only if the warning was the one showing.
  if (!listening_ && b) {
    const bool any = !b->conflicts(BindDevice::Keyboard).empty() || !b->conflicts(BindDevice::Pad).empty();
    if (any) setHint("controls_conflict");
    else if (hintKey_ == "controls_conflict") setHint("controls_hint");
  }
}

void ControlsDialogController::focus(int row, int column) {
  // Two lines follow the binding rows. With 8 rows, 0 to 7 are bindings, 8 holds reset and layout
  // side by side, and 9 is the close button. Clamping makes a move past either end stay put.
  const int last = static_cast<int>(rows_.size()) + 1;
  row_ = std::clamp(row, 0, last);
  column_ = std::clamp(column, 0, 1);
  engine::Button* target = nullptr;
  if (row_ < static_cast<int>(rows_.size())) target = rows_[static_cast<std::size_t>(row_)].cell[column_];
  else if (row_ == static_cast<int>(rows_.size())) target = column_ == 0 ? resetButton.get() : layoutButton.get();
  else target = closeButton.get();
  if (target) target->select();
}

void ControlsDialogController::Listen(std::size_t slot, BindDevice device) {
  if (!bindings() || slot >= rows_.size()) return;
  listening_ = true;
  // Unarmed for one frame, so that listenFrame does not take the press that opened the cell.
  listenArmed_ = false;
  listenSlot_ = slot;
  listenDevice_ = device;
  listenTime_ = 0;
  // Moves the selection to this cell too, since a mouse click may have chosen a different one from
  // row_ and column_.
  focus(static_cast<int>(slot), static_cast<int>(device));
  setHint(device == BindDevice::Keyboard ? "controls_press_key" : "controls_press_button");
  refresh();
  playSe("Select");
}

// A null sound ends the mode silently, as listenFrame does when a service it needs is gone.
// listening_ has to be cleared before refresh(), or the cell would keep its dots.
void ControlsDialogController::stopListening(const char* sound) {
  listening_ = false;
  setHint("controls_hint");
  refresh();
  if (sound) playSe(sound);
}

void ControlsDialogController::listenFrame(float dt) {
  const auto* in = world().service<engine::Input>();
  engine::PlayerBindings* b = bindings();
  if (!in || !b) return stopListening(nullptr);
  if (!listenArmed_) {
    // From the frame after the one that asked: the select press is not the new control.
    listenArmed_ = true;
    return;
  }
  // Counts from the frame after arming, so the skipped frame costs the player no time. Reaching
  // the limit leaves the old binding in place.
  listenTime_ += dt;
  if (listenTime_ >= listenSeconds) return stopListening("Cancel");
  if (listenDevice_ == BindDevice::Keyboard) {
    // A click gives up (the keyboard has no key to spare for it: every one may be bound).
    if (in->getMouseButtonDown(0) || in->getMouseButtonDown(1)) return stopListening("Cancel");
    // If two keys go down in the same frame, the one with the lower enum value is taken.
    for (int k = 1; k < static_cast<int>(engine::Key::Count); ++k) {
      const auto key = static_cast<engine::Key>(k);
      if (!in->getKeyDown(key)) continue;
      // A reserved key does not end the listening: the player can still press another, within the
      // time that is left.
      if (reserved(key)) {
        setHint("controls_reserved");
        playSe("Cancel");
        return;
      }
      // Bound before stopListening, whose refresh() then shows the new name and marks any clash.
      b->bind(listenSlot_, listenDevice_, {engine::Control::Kind::Key, k});
      return stopListening("Choice");
    }
  } else {
    // A pad button found by the loop below counts as the answer, so giving up takes Escape, a
    // click or the time limit.
    if (in->getKeyDown(engine::Key::Escape) || in->getMouseButtonDown(0)) return stopListening("Cancel");
    for (int n = 0; n < engine::kPadButtonCount; ++n) {
      if (!in->getPadButtonDown(n)) continue;
      b->bind(listenSlot_, listenDevice_, {engine::Control::Kind::PadButton, n});
      return stopListening("Choice");
    }
  }
}

void ControlsDialogController::navigate(float dt) {
  auto* input = InputMng::InputManager::GetInstance();
  if (!input) return;
  const engine::Vector2 v = input->ControllPad();
  // Vertical has priority, so a diagonal push changes the row and never the column.
  const bool vertical = std::abs(v.y) > kStickY;
  const bool sideways = !vertical && std::abs(v.x) > kStickX;
  if (!vertical && !sideways) {
    // Letting the stick return to the middle re-arms it at once, so quick separate pushes are not
    // held to the repeat delay.
    padHit_ = false;
    padHitTimer_ = 0;
    return;
  }
  // One move per push. Positive y is up and goes to the previous row. With 8 rows, down from row
  // 8, column 1 lands on row 9, column 0.
  if (!padHit_) {
    padHit_ = true;
    // The bottom row has reset and move-the-buttons side by side; back has no second column.
    if (vertical) focus(row_ + (v.y < 0 ? 1 : -1), row_ + (v.y < 0 ? 1 : -1) > static_cast<int>(rows_.size()) ? 0 : column_);
    else focus(row_, v.x > 0 ? 1 : 0);
    playSe("Choice");
  }
  padHitTimer_ += dt;
  // Clearing padHit_ here lets the next frame move again if the stick is still held, which makes
  // the repeat.
  if (padHitTimer_ >= kRepeatDelay) {
    padHitTimer_ = 0;
    padHit_ = false;
  }
}

void ControlsDialogController::OnClickReset() {
  engine::PlayerBindings* b = bindings();
  if (!b || listening_) return;
  b->reset();
  setHint("controls_hint");
  refresh();
  playSe("Select");
}

void ControlsDialogController::OnClickLayout() {
  if (listening_ || arranging_ || !bindings()) return;
  auto* input = InputMng::InputManager::GetInstance();
  if (!input) {
    engine::Log::error(gameObject()->path() + ": ControlsDialogController: no InputManager, no on-screen controls to move");
    return;
  }
  // Set once the checks have passed: from here on update() goes to arrangeFrame, and
  // OnClickLayoutDone or onDestroy has to undo the changes below.
  arranging_ = true;
  grabbed_ = -1;
  if (panel) panel->setActive(false);
  if (layoutRoot) layoutRoot->setActive(true);
  // The field shows through, so the controls are seen where they will be.
  if (auto* veil = gameObject()->getComponent<engine::Image>()) {
    // Remembered so that OnClickLayoutDone can restore the exact colour, including its own alpha.
    dim_ = veil->color;
    veil->color = dim_.withAlpha(0);
  }
  // The dialogs underneath (the options) go too: the controls are seen over the field alone.
  hidden_.clear();
  if (engine::GameObject* parent = gameObject()->parent())
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
      engine::GameObject* c = parent->child(i);
      // Only siblings placed before this object are hidden; the loop ends on reaching it.
      if (c == gameObject()) break;
      // Those already inactive are left out of the list, so that leaving does not show a dialog
      // that was hidden before.
      if (c->activeSelf()) {
        c->setActive(false);
        hidden_.emplace_back(c);
      }
    }
  input->SetArranging(true);
  playSe("Select");
}

void ControlsDialogController::OnClickLayoutDone() {
  if (!arranging_) return;
  arranging_ = false;
  if (grabbed_ >= 0) grabbed_ = -1;
  if (auto* b = bindings()) {
    // What a drag left in memory is written now.
    const auto& names = InputMng::OnScreenControlNames();
    // Both kinds of drag set last_ when they begin, so it names the control that was picked up
    // most recently.
    b->place(names[static_cast<std::size_t>(last_)], b->placement(names[static_cast<std::size_t>(last_)]));
  }
  if (auto* input = InputMng::InputManager::GetInstance()) input->SetArranging(false);
  for (auto& c : hidden_)
    if (c) c->setActive(true);
  hidden_.clear();
  if (layoutRoot) layoutRoot->setActive(false);
  if (panel) panel->setActive(true);
  if (auto* veil = gameObject()->getComponent<engine::Image>()) veil->color = dim_;
  // Returns the selection to the layout button, column 1 of the line after the binding rows.
  focus(static_cast<int>(rows_.size()), 1);
  playSe("Cancel");
}

engine::Vector2 ControlsDialogController::pointerOnCanvas() const {
  const auto* in = world().service<engine::Input>();
  return in ? onCanvas(in->mousePosition()) : engine::Vector2{};
}

int ControlsDialogController::nearest(engine::Vector2 at) const {
  auto* manager = InputMng::InputManager::GetInstance();
  if (!manager) return -1;
  const auto& names = InputMng::OnScreenControlNames();
  // Starting from grabRadius makes it the limit: a control exactly that far away is not taken.
  // With a radius of 40 and controls 30 and 25 away, the second wins; -1 means none was near
  // enough.
  float best = grabRadius;
  int found = -1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const engine::Transform* t = manager->OnScreenControl(names[i]);
    if (!t) continue;
    const engine::Vector3 p = t->localPosition();
    const float d = (engine::Vector2{p.x, p.y} - at).length();
    if (d < best) {
      best = d;
      found = static_cast<int>(i);
    }
  }
  return found;
}

engine::Vector2 ControlsDialogController::onCanvas(engine::Vector2 screen) const {
  engine::Viewport vp;
  if (const auto* render = world().service<engine::RenderService>()) vp = render->viewport();
  // The logical origin becomes (-kCanvasWidth / 2, +kCanvasHeight / 2), the upper left corner of
  // the canvas. Without a render service a default Viewport does the conversion.
  const engine::Vector2 l = vp.screenToLogical(screen);
  // The controls' canvas: its centre at 0, y up, one unit a canvas pixel.
  return {l.x - engine::kCanvasWidth * 0.5f, engine::kCanvasHeight * 0.5f - l.y};
}

// One frame of arranging, in a fixed order: leave, size by a drag, move by a drag, then size by
// wheel or keys. A missing service goes through OnClickLayoutDone, so the hidden dialogs and the
// panel come back.
void ControlsDialogController::arrangeFrame() {
  const auto* in = world().service<engine::Input>();
  engine::PlayerBindings* b = bindings();
  auto* manager = InputMng::InputManager::GetInstance();
  if (!in || !b || !manager) return OnClickLayoutDone();
  if (in->getKeyDown(engine::Key::Escape) || in->action("Option").pressedThisFrame || in->action("Run").pressedThisFrame)
    return OnClickLayoutDone();
  const auto& names = InputMng::OnScreenControlNames();
  const engine::Vector2 at = pointerOnCanvas();
  // Sizing by a drag: the secondary button pulled away from (or towards) a control's centre, or
  // two fingers spread or pinched while one holds it.
  auto centre = [&](int i) {
    const engine::Transform* t = manager->OnScreenControl(names[static_cast<std::size_t>(i)]);
    const engine::Vector3 p = t ? t->localPosition() : engine::Vector3{};
    return engine::Vector2{p.x, p.y};
  };
  // grabbed_ is set further down, so a pinch can begin at the earliest one frame after a finger
  // has taken hold of a control.
  const bool pinch = in->touchCount() >= 2 && grabbed_ >= 0;
  const float spread = pinch ? (onCanvas(in->getTouch(0).position) - onCanvas(in->getTouch(1).position)).length() : 0;
  // The sizing_ test lets a pinch record its start once; repeating it every frame would reset the
  // reference, and the scale would hardly move.
  if (in->getMouseButtonDown(1) || (pinch && sizing_ < 0)) {
    sizing_ = pinch ? grabbed_ : nearest(at);
    if (sizing_ >= 0) {
      last_ = sizing_;
      // The floor of 8 tames a drag that starts near the centre: from 2 units out to 16 doubles
      // the size (16 / 8), where dividing by 2 would make it eight times as large.
      sizeFrom_ = std::max(8.0f, pinch ? spread : (at - centre(sizing_)).length());
      sizeScale_ = b->placement(names[static_cast<std::size_t>(sizing_)]).scale;
    }
  }
  if (sizing_ >= 0) {
    const std::string& name = names[static_cast<std::size_t>(sizing_)];
    // When the fingers or the button let go, the scale is left as last set and place() gets true
    // as its third argument, which ends the sizing.
    const bool still = pinch || in->getMouseButton(1);
    engine::ControlPlacement p = b->placement(name);
    // Measured against the start of the drag, not the previous frame: a scale of 1 taken at 40
    // units and pulled to 60 becomes 1.5.
    if (still) p.scale = sizeScale_ * (pinch ? spread : (at - centre(sizing_)).length()) / sizeFrom_;
    b->place(name, p, !still);
    if (!still) sizing_ = -1;
  }
  if (in->getMouseButtonDown(0)) {
    grabbed_ = nearest(at);
    if (grabbed_ >= 0) {
      last_ = grabbed_;
      grabAt_ = at;
      // The offset at the moment of the grab is the base for the whole drag.
      grabOffset_ = b->placement(names[static_cast<std::size_t>(grabbed_)]).offset;
    }
  }
  if (grabbed_ >= 0) {
    const std::string& name = names[static_cast<std::size_t>(grabbed_)];
    engine::ControlPlacement p = b->placement(name);
    // Adds the pointer's travel, so the control does not jump to the pointer. Grabbed at (100, 50)
    // with offset (10, 0), it has offset (40, 0) when the pointer is at (130, 50).
    p.offset = grabOffset_ + (at - grabAt_);
    const bool letGo = !in->getMouseButton(0);
    b->place(name, p, letGo);  // written once, when it is let go
    if (letGo) grabbed_ = -1;
  }
  // Wheel and keys add up and act on last_, so a control can be sized after it has been let go.
  // Two steps up add 2 * scaleStep.
  float steps = in->getAxis("Mouse ScrollWheel");
  if (in->getKeyDown(engine::Key::Equals) || in->getKeyDown(engine::Key::KeypadPlus)) steps += 1;
  if (in->getKeyDown(engine::Key::Minus) || in->getKeyDown(engine::Key::KeypadMinus)) steps -= 1;
  if (steps != 0) {
    const std::string& name = names[static_cast<std::size_t>(last_)];
    engine::ControlPlacement p = b->placement(name);
    p.scale += steps * scaleStep;
    b->place(name, p);
  }
}

void ControlsDialogController::OnClickClose() {
  // The destroy test keeps a second close in the same frame from playing the sound again.
  if (listening_ || arranging_ || gameObject()->destroyRequested()) return;
  playSe("Cancel");
  world().destroy(gameObject());
}

void ControlsDialogController::onDestroy() {
  // Covers removal in the middle of arranging, when OnClickLayoutDone never ran. The panel and
  // veil need no restoring, as they go with this dialog, but the dialogs it hid would otherwise
  // stay inactive. During a teardown nothing is restored.
  if (!arranging_ || world().tearingDown()) return;
  arranging_ = false;
  // Found, not made: the scene may be going.
  if (auto* input = world().findObjectOfType<InputMng::InputManager>()) input->SetArranging(false);
  for (auto& c : hidden_)
    if (c) c->setActive(true);
  hidden_.clear();
}

void ControlsDialogController::update() {
  if (gameObject()->destroyRequested()) return;
  const float dt = world().time().deltaTime;
  if (auto* game = Game::GameManager::GetInstance(); game && game->language != language_) {
    language_ = game->language;
    setHint(hintKey_);
    refresh();
  }
  // Comes before the button checks, so a press meant as the new control does not also close the
  // dialog or move the selection.
  if (listening_) {
    listenFrame(dt);
    return;
  }
  if (arranging_) {
    arrangeFrame();
    return;
  }
  auto* input = InputMng::InputManager::GetInstance();
  if (!input) return;
  if (input->onOptionButtonDown() || input->onAttackButtonDown()) return OnClickClose();
  // Select acts by the line numbering of focus(). The return keeps navigate() from moving the
  // selection in the frame that activated something.
  if (input->onSelectButtonDown()) {
    if (row_ < static_cast<int>(rows_.size())) Listen(static_cast<std::size_t>(row_), static_cast<BindDevice>(column_));
    else if (row_ == static_cast<int>(rows_.size())) column_ == 0 ? OnClickReset() : OnClickLayout();
    else OnClickClose();
    return;
  }
  navigate(dt);
  refresh();  // the pad in use may have changed family
}

}  // namespace Dialog

PAWPARADE_REGISTER_COMPONENT(Dialog::ControlsDialogController, "Dialog.ControlsDialogController");
PAWPARADE_REGISTER_METHOD(Dialog::ControlsDialogController, "OnClickReset", &Dialog::ControlsDialogController::OnClickReset);
PAWPARADE_REGISTER_METHOD(Dialog::ControlsDialogController, "OnClickClose", &Dialog::ControlsDialogController::OnClickClose);
PAWPARADE_REGISTER_METHOD(Dialog::ControlsDialogController, "OnClickLayout", &Dialog::ControlsDialogController::OnClickLayout);
PAWPARADE_REGISTER_METHOD(Dialog::ControlsDialogController, "OnClickLayoutDone", &Dialog::ControlsDialogController::OnClickLayoutDone);
