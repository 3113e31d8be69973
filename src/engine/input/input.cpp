/*
 * Collects the input fed during one frame and answers the game's polling from it. The feeding
 * calls write raw state for keys, mouse, touches and pads, tell the feed listener, and mark the
 * action results dirty; touches also drive mouse button 0 and the pointer. computeActions then
 * merges each action's bindings into one state, run by endEvents or by the first action query that
 * finds the results dirty. beginFrame has to come before a frame's events, because it remembers
 * which actions were held and clears the edges that the queries report.
 */
#include "engine/input/input.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Where a button action counts an analog control (trigger, stick, virtual axis) as held.
constexpr float kPressPoint = 0.5f;

bool validKey(Key key) { return key > Key::None && key < Key::Count; }
std::size_t keyIndex(Key key) { return static_cast<std::size_t>(key); }
bool validButton(int b, int count) { return b >= 0 && b < count; }

// An ended touch stays listed until the next beginFrame. A touch with endPending set still counts
// as live here, so code looking for fingers that are really down tests that flag as well.
bool isLive(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }

}  // namespace

// Edges are recorded on a change only, so a repeated down while held adds nothing. They accumulate
// until clearEdges: down then up within one frame leaves held false with both wentDown and wentUp
// true.
void Input::ButtonState::set(bool down) {
  if (down && !held) wentDown = true;
  if (!down && held) wentUp = true;
  held = down;
}

namespace {
// Versions of binding sets, unique among all Inputs of the process.
std::uint64_t nextBindingsVersion() {
  // The first version handed out is 1, so the 0 that a fresh ActionRef starts with matches no
  // Input.
  static std::uint64_t next = 0;
  return ++next;
}
}  // namespace

Input::Input() : bindings_(InputBindings::defaults()), bindingsVersion_(nextBindingsVersion()) {}

// ---- queries ---------------------------------------------------------------------------------

bool Input::getKey(Key key) const { return validKey(key) && keys_[keyIndex(key)].held; }
bool Input::getKeyDown(Key key) const { return validKey(key) && keys_[keyIndex(key)].wentDown; }
bool Input::getKeyUp(Key key) const { return validKey(key) && keys_[keyIndex(key)].wentUp; }

bool Input::getMouseButton(int b) const { return validButton(b, kMouseButtons) && mouse_[b].held; }
bool Input::getMouseButtonDown(int b) const { return validButton(b, kMouseButtons) && mouse_[b].wentDown; }
bool Input::getMouseButtonUp(int b) const { return validButton(b, kMouseButtons) && mouse_[b].wentUp; }
Vector2 Input::mousePosition() const { return mousePosition_; }

// The names are matched exactly. Mouse motion includes the movement of the first live finger,
// since touch() adds to the same delta.
float Input::getAxis(std::string_view name) const {
  if (name == "Mouse X") return mouseDelta_.x;
  if (name == "Mouse Y") return mouseDelta_.y;
  if (name == "Mouse ScrollWheel") return scroll_;
  return 0;
}

// Touches that ended or were canceled this frame are still counted, so the game can see their
// final phase.
int Input::touchCount() const { return static_cast<int>(touches_.size()); }

Touch Input::getTouch(int index) const {
  if (index < 0 || index >= touchCount()) return {};
  return touches_[static_cast<std::size_t>(index)].touch;
}

bool Input::getPadButton(int n) const {
  if (!validButton(n, kPadButtonCount)) return false;
  return std::any_of(pads_.begin(), pads_.end(), [n](const Pad& p) { return p.connected && p.buttons[n].held; });
}
bool Input::getPadButtonDown(int n) const {
  if (!validButton(n, kPadButtonCount)) return false;
  // Unlike the held query, the edge queries do not ask for a connected pad: unplugging releases
  // the buttons through set(false), and that release must still be readable in the frame the pad
  // goes.
  return std::any_of(pads_.begin(), pads_.end(), [n](const Pad& p) { return p.buttons[n].wentDown; });
}
bool Input::getPadButtonUp(int n) const {
  if (!validButton(n, kPadButtonCount)) return false;
  return std::any_of(pads_.begin(), pads_.end(), [n](const Pad& p) { return p.buttons[n].wentUp; });
}

int Input::padCount() const {
  return static_cast<int>(std::count_if(pads_.begin(), pads_.end(), [](const Pad& p) { return p.connected; }));
}
bool Input::padConnected(int pad) const { return validPad(pad) && pads_[pad].connected; }
int Input::padInUse() const { return padInUse_; }
bool Input::padHasRumble(int pad) const { return padConnected(pad) && pads_[pad].hasRumble; }
PadFamily Input::padFamily(int pad) const { return padConnected(pad) ? pads_[pad].family : PadFamily::Xbox; }
void Input::setPadFamily(int pad, PadFamily family) {
  if (!padConnected(pad)) return;
  told({.kind = InputFeed::Kind::PadFamily, .pad = pad, .family = family});
  pads_[pad].family = family;
}

// The order matters for replaying. A pad's connection comes before its controls, which would
// otherwise connect the slot without rumble, and before its family, which is ignored for an
// unconnected slot. Touches go out in list order so that the same finger stays first. The mouse's
// own buttons are told, not the merged ones, because a replayed touch presses button 0 by itself.
void Input::describeHeld(const FeedListener& to) const {
  using K = InputFeed::Kind;
  for (std::size_t k = 1; k < keys_.size(); ++k)
    if (keys_[k].held) to({.kind = K::Key, .key = static_cast<Key>(k), .down = true});
  if (mousePositionKnown_) to({.kind = K::MousePosition, .value = mousePosition_});
  for (int b = 0; b < kMouseButtons; ++b)
    if (physicalMouse_[b]) to({.kind = K::MouseButton, .number = b, .down = true});
  for (const auto& r : touches_)
    if (isLive(r.touch) && !r.endPending)
      to({.kind = K::Touch, .number = r.touch.fingerId, .value = r.touch.position, .phase = TouchPhase::Began});
  for (int i = 0; i < kMaxPads; ++i) {
    const Pad& p = pads_[i];
    if (!p.connected) continue;
    to({.kind = K::PadConnected, .pad = i, .down = true, .rumble = p.hasRumble});
    if (p.family != PadFamily::Xbox) to({.kind = K::PadFamily, .pad = i, .family = p.family});
    for (int b = 0; b < kPadButtonCount; ++b)
      if (p.buttons[b].held) to({.kind = K::PadButton, .pad = i, .number = b, .down = true});
    for (int s = 0; s < 2; ++s)
      if (p.sticks[s] != Vector2{}) to({.kind = K::PadStick, .pad = i, .number = s, .value = p.sticks[s]});
    for (int t = 0; t < 2; ++t)
      if (p.triggers[t] > 0) to({.kind = K::PadTrigger, .pad = i, .number = t, .value = {p.triggers[t], 0}});
  }
}
bool Input::anyPadHasRumble() const {
  return std::any_of(pads_.begin(), pads_.end(), [](const Pad& p) { return p.connected && p.hasRumble; });
}

bool Input::rumble(int pad, float low, float high, float seconds) {
  // Written as a negated comparison so that a NaN duration is refused too.
  if (!padHasRumble(pad) || !rumbleHandler_ || !(seconds > 0)) return false;
  return rumbleHandler_(pad, clamp01(low), clamp01(high), seconds);
}

// Recomputes when something was fed since the last result, so a query made between two events sees
// the first one.
ActionState Input::action(std::string_view name) const {
  if (actionsDirty_) computeActions();
  auto it = actions_.find(name);
  return it == actions_.end() ? ActionState{} : it->second;
}

int Input::actionIndex(std::string_view name) const {
  // The last of the actions of a name is the one its name reads (computeActions writes the map in
  // order).
  for (std::size_t i = bindings_.actions.size(); i-- > 0;)
    if (bindings_.actions[i].name == name) return static_cast<int>(i);
  return -1;
}

ActionState Input::action(int index) const {
  if (actionsDirty_) computeActions();
  if (index < 0 || static_cast<std::size_t>(index) >= actionList_.size()) return {};
  return actionList_[static_cast<std::size_t>(index)];
}

// The cached index is reused while Input, version and name all match. Comparing the version as
// well as the address catches changed bindings, and also a new Input constructed where an old one
// used to be.
ActionState ActionRef::read(const Input& input, std::string_view name) const {
  if (input_ != &input || version_ != input.bindingsVersion() || name_ != name) {
    name_ = name;
    input_ = &input;
    version_ = input.bindingsVersion();
    index_ = input.actionIndex(name);
  }
  return input.action(index_);
}

// ---- feeding ---------------------------------------------------------------------------------

void Input::beginFrame() {
  // Events fed after the last computation must count before the held states are saved; otherwise
  // the next frame would compare against stale values and report wrong press or release edges.
  if (actionsDirty_) computeActions();
  heldLastFrame_.clear();
  for (const auto& [name, state] : actions_) heldLastFrame_[name] = state.held;

  for (auto& k : keys_) k.clearEdges();
  for (auto& m : mouse_) m.clearEdges();
  for (auto& p : pads_)
    for (auto& b : p.buttons) b.clearEdges();
  mouseDelta_ = {};
  scroll_ = 0;

  // Drop finished touches before turning pending ends into real ones, or a short tap would vanish
  // unseen. A finger that goes down and up in frame 5 reads Began in 5 and Ended in 6, and is
  // erased at the start of 7.
  std::erase_if(touches_, [](const TouchRecord& r) { return !isLive(r.touch); });
  for (auto& r : touches_) {
    r.touch.deltaPosition = {};
    if (r.endPending) {
      r.touch.phase = r.endPhase;
      r.endPending = false;
    } else {
      r.touch.phase = TouchPhase::Stationary;
    }
  }
  actionsDirty_ = true;
}

void Input::setKey(Key key, bool down) {
  if (!validKey(key)) return;
  // The listener is told after the validity check and before the state changes, so it hears
  // repeated values but no invalid keys.
  told({.kind = InputFeed::Kind::Key, .key = key, .down = down});
  keys_[keyIndex(key)].set(down);
  actionsDirty_ = true;
}

void Input::setMouseButton(int button, bool down) {
  if (!validButton(button, kMouseButtons)) return;
  told({.kind = InputFeed::Kind::MouseButton, .number = button, .down = down});
  physicalMouse_[button] = down;
  // Button 0 is shared with touches: letting go of the mouse button while a finger is down leaves
  // it held and gives no up edge.
  mouse_[button].set(down || (button == 0 && touchMouse_));
  actionsDirty_ = true;
}

void Input::setMousePosition(Vector2 position) {
  told({.kind = InputFeed::Kind::MousePosition, .value = position});
  // Several moves in one frame add up: from x 100 to 110 and then 115 gives a delta of 15.
  if (mousePositionKnown_) mouseDelta_ += position - mousePosition_;
  mousePositionKnown_ = true;
  mousePosition_ = position;
  actionsDirty_ = true;
}

void Input::addScroll(float amount) {
  told({.kind = InputFeed::Kind::Scroll, .value = {amount, 0}});
  scroll_ += amount;
  actionsDirty_ = true;
}

void Input::touch(int fingerId, TouchPhase phase, Vector2 position) {
  told({.kind = InputFeed::Kind::Touch, .number = fingerId, .value = position, .phase = phase});
  // A lifted finger's record is skipped, so an id that goes down again in the same frame gets a
  // second record instead of reviving the first.
  auto it = std::find_if(touches_.begin(), touches_.end(), [fingerId](const TouchRecord& r) {
    return r.touch.fingerId == fingerId && isLive(r.touch) && !r.endPending;
  });
  // Primary means no earlier record is still down. It is worked out before the phase changes, so
  // the lift event of the first finger still moves the pointer to its last position.
  const bool primary = it != touches_.end() && std::none_of(touches_.begin(), it, [](const TouchRecord& r) {
                         return isLive(r.touch) && !r.endPending;
                       });
  if (it == touches_.end()) {
    if (phase != TouchPhase::Began) return;  // a move or lift of a finger we never saw go down
    TouchRecord r;
    r.touch = {fingerId, position, {}, TouchPhase::Began};
    touches_.push_back(r);
    updateTouchMouse();
    return;
  }
  Touch& t = it->touch;
  Vector2 moved = position - t.position;
  t.deltaPosition += moved;
  t.position = position;
  if (primary) {
    mouseDelta_ += moved;
    mousePosition_ = position;
  }
  switch (phase) {
    case TouchPhase::Began:
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      // Began is kept for the whole first frame, even if the finger moves, so the game cannot miss
      // the start; the movement still shows in deltaPosition.
      if (t.phase != TouchPhase::Began && moved != Vector2{}) t.phase = TouchPhase::Moved;
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      // One record can show one phase per frame, so an end arriving while it still reads Began is
      // put off to the next beginFrame.
      if (t.phase == TouchPhase::Began) {
        it->endPending = true;
        it->endPhase = phase;
      } else {
        t.phase = phase;
      }
      break;
  }
  updateTouchMouse();
}

// Button 0 follows whether any finger is down, so handing over from one finger to another gives no
// edge. A tap within one frame gives button 0 both edges in that frame, although the touch itself
// reads Ended a frame later.
void Input::updateTouchMouse() {
  const TouchRecord* first = nullptr;
  for (const auto& r : touches_)
    if (isLive(r.touch) && !r.endPending) {
      first = &r;
      break;
    }
  bool wasHeld = touchMouse_;
  touchMouse_ = first != nullptr;
  // The jump is not added to mouseDelta_, so putting a finger down does not read as a drag. When
  // the first finger lifts and another remains, the pointer stays put until that other finger's
  // next event.
  if (touchMouse_ && !wasHeld) {  // the pointer jumps to the finger
    mousePosition_ = first->touch.position;
    mousePositionKnown_ = true;
  }
  mouse_[0].set(physicalMouse_[0] || touchMouse_);
  actionsDirty_ = true;
}

void Input::setPadButton(int pad, int number, bool down) {
  if (!validPad(pad) || !validButton(number, kPadButtonCount)) return;
  told({.kind = InputFeed::Kind::PadButton, .pad = pad, .number = number, .down = down});
  // connectPad is called directly, so the listener hears just the button; feeding that button
  // again connects the slot in the same way.
  if (!pads_[pad].connected) connectPad(pad, true, false);
  pads_[pad].buttons[number].set(down);
  if (down) markPadUsed(pad);
  actionsDirty_ = true;
}

void Input::setPadStick(int pad, int stick, Vector2 value) {
  if (!validPad(pad) || !validButton(stick, 2)) return;
  told({.kind = InputFeed::Kind::PadStick, .pad = pad, .number = stick, .value = value});
  if (!pads_[pad].connected) connectPad(pad, true, false);
  // Each axis is clamped by itself, so a diagonal such as (1, 1) keeps a length of about 1.41. The
  // listener was given the unclamped value.
  value = {std::clamp(value.x, -1.0f, 1.0f), std::clamp(value.y, -1.0f, 1.0f)};
  pads_[pad].sticks[stick] = value;
  // Small deflections do not count as use, so a drifting idle stick does not take over padInUse_.
  if (value.length() >= kPressPoint) markPadUsed(pad);
  actionsDirty_ = true;
}

void Input::setPadTrigger(int pad, int trigger, float value) {
  if (!validPad(pad) || !validButton(trigger, 2)) return;
  told({.kind = InputFeed::Kind::PadTrigger, .pad = pad, .number = trigger, .value = {value, 0}});
  if (!pads_[pad].connected) connectPad(pad, true, false);
  pads_[pad].triggers[trigger] = clamp01(value);
  if (value >= kPressPoint) markPadUsed(pad);
  actionsDirty_ = true;
}

void Input::setPadConnected(int pad, bool connected, bool hasRumble) {
  if (!validPad(pad)) return;
  told({.kind = InputFeed::Kind::PadConnected, .pad = pad, .down = connected, .rumble = hasRumble});
  connectPad(pad, connected, hasRumble);
}

void Input::connectPad(int pad, bool connected, bool hasRumble) {
  Pad& p = pads_[pad];
  if (connected) {
    // Connecting a slot that is already connected updates its rumble flag and leaves held buttons,
    // sticks and family alone.
    if (!p.connected) {
      for (auto& b : p.buttons) b = {};
      p.sticks = {};
      p.triggers = {};
      padInUse_ = pad;  // a pad plugged in is the one about to be used
    }
    p.connected = true;
    p.hasRumble = hasRumble;
  } else if (p.connected) {
    // Released through set() rather than reset, so that held buttons leave an up edge for this
    // frame.
    for (auto& b : p.buttons) b.set(false);
    p.sticks = {};
    p.triggers = {};
    p.connected = false;
    p.hasRumble = false;
    p.family = PadFamily::Xbox;
    // Falls back to the lowest connected slot, or -1 when none is left. The slot's own flag is
    // cleared above, so the search cannot pick it again.
    if (padInUse_ == pad) {
      padInUse_ = -1;
      for (int i = 0; i < kMaxPads; ++i)
        if (pads_[i].connected) {
          padInUse_ = i;
          break;
        }
    }
  }
  actionsDirty_ = true;
}

void Input::markPadUsed(int pad) { padInUse_ = pad; }

void Input::setScreenSize(Vector2 pixels) { screenSize_ = pixels; }

// The value persists across frames until it is set to zero; beginFrame does not clear it.
void Input::setVirtualAxis(std::string_view action, Vector2 value) {
  if (value == Vector2{}) {
    if (auto it = virtualAxes_.find(action); it != virtualAxes_.end()) virtualAxes_.erase(it);
  } else {
    virtualAxes_[std::string(action)] = value;
  }
  actionsDirty_ = true;
}

void Input::endEvents() { computeActions(); }

void Input::setBindings(InputBindings bindings) {
  // heldLastFrame_ and the virtual axes are keyed by name and survive the swap, so an action held
  // before and after it under the same name does not report a new press.
  bindings_ = std::move(bindings);
  bindingsVersion_ = nextBindingsVersion();  // action numbers found so far are for the old set
  actionsDirty_ = true;
}

// ---- actions ---------------------------------------------------------------------------------

Input::Evaluated Input::evaluate(const Control& c) const {
  Evaluated e;
  auto button = [&e](const ButtonState& s) {
    if (s.held) {
      e.value = {1, 0};
      e.actuation = 1;
    }
    // Kept apart from held, so a button tapped and released between two frames still counts as a
    // press.
    e.wentDown = e.wentDown || s.wentDown;
  };
  switch (c.kind) {
    case Control::Kind::Key:
      if (validKey(static_cast<Key>(c.index))) button(keys_[static_cast<std::size_t>(c.index)]);
      break;
    case Control::Kind::MouseButton:
      if (validButton(c.index, kMouseButtons)) button(mouse_[c.index]);
      break;
    case Control::Kind::PadButton:
      if (!validButton(c.index, kPadButtonCount)) break;
      for (const Pad& p : pads_)
        if (p.connected) button(p.buttons[c.index]);
      break;
    case Control::Kind::PadStick:
      for (const Pad& p : pads_) {
        Vector2 v = p.sticks[c.index ? 1 : 0];
        // Pads are not summed: the stick pushed furthest wins, and on a tie the lower slot keeps
        // it.
        if (p.connected && v.length() > e.actuation) {
          e.value = v;
          e.actuation = v.length();
        }
      }
      break;
    case Control::Kind::PadTrigger:
      for (const Pad& p : pads_) {
        float v = p.triggers[c.index ? 1 : 0];
        if (p.connected && v > e.actuation) {
          e.value = {v, 0};
          e.actuation = v;
        }
      }
      break;
    case Control::Kind::MouseDelta:
      // Actuation here is in pixels and can far exceed 1: a 30-pixel move outweighs a fully pushed
      // stick bound to the same action.
      e.value = mouseDelta_;
      e.actuation = mouseDelta_.length();
      break;
  }
  return e;
}

Input::Evaluated Input::evaluate(const Binding& b) const {
  if (b.control) return evaluate(*b.control);
  Evaluated e;
  // Each direction becomes 0 or 1 at the press point, so an analog control at 0.3 adds nothing and
  // one at 0.7 counts in full.
  auto part = [&](const std::optional<Control>& c) -> float {
    if (!c) return 0;
    Evaluated p = evaluate(*c);
    e.wentDown = e.wentDown || p.wentDown;
    return p.actuation >= kPressPoint ? 1.0f : 0.0f;
  };
  Vector2 v{part(b.right) - part(b.left), part(b.up) - part(b.down)};
  // Normalizing keeps diagonals from being faster: right and up give (1, 1), which becomes about
  // (0.71, 0.71). Opposite directions cancel.
  e.value = v.normalized();
  e.actuation = e.value.length();
  return e;
}

void Input::computeActions() const {
  actions_.clear();
  actionList_.clear();
  for (const ActionBinding& a : bindings_.actions) {
    Evaluated best;
    bool wentDown = false;
    bool anyButtonHeld = false;
    for (const Binding& b : a.bindings) {
      Evaluated e = evaluate(b);
      wentDown = wentDown || e.wentDown;
      if (b.control && b.control->isButton() && e.actuation > 0) anyButtonHeld = true;
      // The strict comparison lets the earlier binding win a tie.
      if (e.actuation > best.actuation) best = e;
    }
    if (auto v = virtualAxes_.find(a.name); v != virtualAxes_.end() && v->second.length() > best.actuation) {
      best.value = v->second;
      best.actuation = v->second.length();
    }
    ActionState s;
    s.held = anyButtonHeld || best.actuation >= kPressPoint;
    s.value = a.type == ActionType::Button ? Vector2{best.actuation, 0} : best.value;
    auto last = heldLastFrame_.find(a.name);
    const bool heldBefore = last != heldLastFrame_.end() && last->second;
    // A tap inside one frame has held false but wentDown true, so it reports pressed and released
    // together. If the action was already held, a further binding going down is not a new press,
    // nor is a release and re-press within the frame.
    s.pressedThisFrame = !heldBefore && (s.held || wentDown);
    s.releasedThisFrame = (heldBefore || s.pressedThisFrame) && !s.held;
    // With a repeated name the map keeps the last entry, while the list keeps one per action so
    // that its places match actionIndex.
    actions_[a.name] = s;
    actionList_.push_back(s);
  }
  actionsDirty_ = false;
}

}  // namespace engine
