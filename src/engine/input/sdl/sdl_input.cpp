/*
 * Translates SDL events into calls on the engine's Input object. Events are copied into a queue as
 * the shell hands them over, then replayed in arrival order once per frame, between Input's
 * beginFrame and endEvents. Two tables carry identity from one event to the next: pads_ ties SDL's
 * controller instance ids to pad slots, and fingers_ ties SDL's finger ids to small indices. Mouse
 * and touch positions leave here in pixels with y growing upwards. Rumble runs the other way, from
 * Input through a handler that lives exactly as long as this object.
 */
#include "engine/input/sdl/sdl_input.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace engine {

// Defined here because a vector needs the complete SDL_Event, which the header only
// forward-declares. The unique_ptr to it is also why the destructor must be defined in this file.
struct SdlInput::EventQueue {
  std::vector<SDL_Event> events;
};

namespace {

// The ranges are mapped by offset, so Key must list letters, digits 1 to 9, F1 to F12 and keypad 1
// to 9 in SDL's order without gaps. SDL_SCANCODE_C, for example, is 2 past A and gives Key::A + 2.
Key keyFromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Alpha1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
    return static_cast<Key>(static_cast<int>(Key::Keypad1) + (s - SDL_SCANCODE_KP_1));
  switch (s) {
    // SDL places 0 after 9, outside the range handled above, so both zeros need their own case.
    case SDL_SCANCODE_0: return Key::Alpha0;
    case SDL_SCANCODE_KP_0: return Key::Keypad0;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_RETURN2: return Key::Return;
    case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_CAPSLOCK: return Key::CapsLock;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    case SDL_SCANCODE_KP_PLUS: return Key::KeypadPlus;
    case SDL_SCANCODE_KP_MINUS: return Key::KeypadMinus;
    case SDL_SCANCODE_KP_MULTIPLY: return Key::KeypadMultiply;
    case SDL_SCANCODE_KP_DIVIDE: return Key::KeypadDivide;
    case SDL_SCANCODE_KP_PERIOD: return Key::KeypadPeriod;
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
    case SDL_SCANCODE_GRAVE: return Key::BackQuote;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    default: return Key::None;
  }
}

// SDL's game-controller buttons to the numbers of docs/input.md.
int padNumber(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(PadButton::South);
    case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(PadButton::East);
    case SDL_CONTROLLER_BUTTON_X: return static_cast<int>(PadButton::West);
    case SDL_CONTROLLER_BUTTON_Y: return static_cast<int>(PadButton::North);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return static_cast<int>(PadButton::LeftShoulder);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return static_cast<int>(PadButton::RightShoulder);
    case SDL_CONTROLLER_BUTTON_BACK: return static_cast<int>(PadButton::Back);
    case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(PadButton::Start);
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return static_cast<int>(PadButton::LeftStickPress);
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return static_cast<int>(PadButton::RightStickPress);
    case SDL_CONTROLLER_BUTTON_GUIDE: return static_cast<int>(PadButton::Guide);
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<int>(PadButton::DpadUp);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<int>(PadButton::DpadDown);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(PadButton::DpadLeft);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(PadButton::DpadRight);
    case SDL_CONTROLLER_BUTTON_MISC1: return static_cast<int>(PadButton::Misc);
    case SDL_CONTROLLER_BUTTON_PADDLE1: return static_cast<int>(PadButton::Paddle1);
    case SDL_CONTROLLER_BUTTON_PADDLE2: return static_cast<int>(PadButton::Paddle2);
    case SDL_CONTROLLER_BUTTON_PADDLE3: return static_cast<int>(PadButton::Paddle3);
    case SDL_CONTROLLER_BUTTON_PADDLE4: return static_cast<int>(PadButton::Paddle4);
    default: return -1;  // the touchpad click has no number
  }
}

// SDL's axis runs from -32768 to 32767. Dividing by 32767 sends full positive to exactly 1, while
// -32768 lands just below -1 and needs the clamp.
float stickAxis(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

// Prompts only tell three families apart; every other pad draws as an Xbox one.
PadFamily familyOf(SDL_GameControllerType type) {
  switch (type) {
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5: return PadFamily::PlayStation;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
#if SDL_VERSION_ATLEAST(2, 24, 0)
    // These constants exist only from SDL 2.24 on; without the version check older headers would
    // not compile.
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR:
#endif
      return PadFamily::Nintendo;
    default: return PadFamily::Xbox;
  }
}

}  // namespace

SdlInput::SdlInput(Input& input) : input_(input), queue_(std::make_unique<EventQueue>()) {
  // A failure is only logged, so keyboard, mouse and touch keep working without pads.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::warning(std::string("game pads unavailable: ") + SDL_GetError());
  // The handler captures this, so the object must stay at one address; the header deletes copying.
  input_.setRumbleHandler([this](int pad, float low, float high, float seconds) {
    return rumble(pad, low, high, seconds);
  });
}

SdlInput::~SdlInput() {
  // Cleared first, so that Input cannot call into a half-destroyed object. Input itself must
  // outlive this one, which holds it by reference.
  input_.setRumbleHandler({});
  // Open controllers are closed before the subsystem that owns them is stopped.
  for (auto& p : pads_)
    if (p.controller) SDL_GameControllerClose(p.controller);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Keeps just the event types that apply() handles; a new case there needs its type listed here
// too. A plain copy is enough, because none of these types points to memory owned by SDL.
void SdlInput::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_WINDOWEVENT:
      queue_->events.push_back(event);
      break;
    default:
      break;
  }
}

void SdlInput::beginFrame(World&) {
  input_.beginFrame();
  applyQueued();
  input_.endEvents();
}

void SdlInput::applyQueued() {
  std::vector<SDL_Event> events;
  // Swapping empties the queue before the loop, so an event that arrives while one is being
  // applied waits for the next call and cannot invalidate the iteration.
  events.swap(queue_->events);
  for (const SDL_Event& e : events) apply(e);
  // Read after the events, so a window first adopted by one of them already sets the size in this
  // frame.
  refreshScreenSize();
}

void SdlInput::refreshScreenSize() {
  if (!window_) return;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  // A zero size is not passed on; Input keeps the last usable one.
  if (w > 0 && h > 0) input_.setScreenSize({static_cast<float>(w), static_cast<float>(h)});
}

// Converts to pixels with the origin at the bottom left. Mouse positions come in window units,
// finger positions as fractions of the window. With an 800x600 window of 1600x1200 pixels, mouse
// (200, 150) gives (200 * 2, (600 - 150) * 2) = (400, 900), and finger (0.25, 0.25) gives the same
// point.
Vector2 SdlInput::windowToScreen(std::uint32_t windowId, float x, float y, bool normalized) {
  SDL_Window* window = window_;
  // The first window found this way is stored and used from then on, whatever window later events
  // name. If the lookup fails, window_ stays null and the next event tries again.
  if (!window && windowId != 0) window = window_ = SDL_GetWindowFromID(windowId);
  int pw = 0, ph = 0, ww = 0, wh = 0;
  if (window) {
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
    SDL_GetWindowSize(window, &ww, &wh);
  }
  if (pw <= 0 || ph <= 0) {  // no window: take the screen size Input already has
    // Giving both pairs the same size makes the scale 1, so a mouse position only has its y turned
    // over.
    Vector2 s = input_.screenSize();
    pw = ww = static_cast<int>(s.x);
    ph = wh = static_cast<int>(s.y);
  }
  if (normalized) return {x * static_cast<float>(pw), (1.0f - y) * static_cast<float>(ph)};
  float sx = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
  float sy = wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1.0f;
  return {x * sx, (static_cast<float>(wh) - y) * sy};
}

// Looks for the finger first, so a repeated down keeps its index, and then takes the lowest free
// entry. If fingers 70 and 71 hold 0 and 1 and 70 lifts, a new finger 72 gets 0. Without create an
// unknown finger yields -1.
int SdlInput::fingerSlot(std::int64_t fingerId, bool create) {
  for (std::size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i] == fingerId) return static_cast<int>(i);
  if (!create) return -1;
  for (std::size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i] == -1) {
      fingers_[i] = fingerId;
      return static_cast<int>(i);
    }
  fingers_.push_back(fingerId);
  return static_cast<int>(fingers_.size() - 1);
}

int SdlInput::slotOf(std::int32_t instanceId) const {
  // The controller test matters: an empty slot holds instance id -1, which would otherwise match a
  // search for -1.
  for (int i = 0; i < kMaxPads; ++i)
    if (pads_[i].controller && pads_[i].instanceId == instanceId) return i;
  return -1;
}

// Takes a device index, which SDL uses only for the added event; the other controller events carry
// the instance id.
void SdlInput::addController(int deviceIndex) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (slotOf(id) >= 0) return;  // already open (SDL reports pads present at start-up too)
  // The lowest empty slot is taken, and pads already connected never move, so their numbers stay
  // stable.
  auto free = std::find_if(pads_.begin(), pads_.end(), [](const PadSlot& p) { return !p.controller; });
  if (free == pads_.end()) {
    Log::warning("game pad ignored: all " + std::to_string(kMaxPads) + " pad slots are in use");
    return;
  }
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    Log::warning(std::string("game pad could not be opened: ") + SDL_GetError());
    return;
  }
  free->controller = c;
  // The later button, axis and removal events are matched to the slot by this id.
  free->instanceId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  int slot = static_cast<int>(free - pads_.begin());
  bool rumble = SDL_GameControllerHasRumble(c) == SDL_TRUE;
  const char* name = SDL_GameControllerName(c);
  input_.setPadConnected(slot, true, rumble);
  input_.setPadFamily(slot, familyOf(SDL_GameControllerGetType(c)));
  Log::info("game pad " + std::to_string(slot) + " connected: " + (name ? name : "unnamed") +
            (rumble ? " (rumble)" : ""));
}

void SdlInput::removeController(std::int32_t instanceId) {
  int slot = slotOf(instanceId);
  // A pad that was ignored or failed to open has no slot, so its removal ends here.
  if (slot < 0) return;
  // Must come before the slot is reset, which would lose the only pointer to the controller.
  SDL_GameControllerClose(pads_[slot].controller);
  pads_[slot] = {};
  input_.setPadConnected(slot, false);
  Log::info("game pad " + std::to_string(slot) + " disconnected");
}

bool SdlInput::rumble(int pad, float low, float high, float seconds) {
  if (pad < 0 || pad >= kMaxPads || !pads_[pad].controller) return false;
  // SDL wants whole milliseconds: 0.25 s becomes 250, and anything above 10 s is cut to 10000.
  // Strengths are scaled to 16 bits, so 0.5 becomes 32767.
  auto ms = static_cast<Uint32>(std::clamp(seconds, 0.0f, 10.0f) * 1000.0f);
  return SDL_GameControllerRumble(pads_[pad].controller, static_cast<Uint16>(low * 65535.0f),
                                  static_cast<Uint16>(high * 65535.0f), ms) == 0;
}

void SdlInput::apply(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) return;  // a held key is not a new press
      // A key without a mapping still reaches Input, as Key::None.
      input_.setKey(keyFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // touches reach the mouse through Input
      input_.setMousePosition(windowToScreen(e.motion.windowID, static_cast<float>(e.motion.x),
                                             static_cast<float>(e.motion.y), false));
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      // SDL numbers left, middle and right 1, 2 and 3, while Input takes 0, 2 and 1 for them, so
      // subtracting one would not do. Other buttons are dropped.
      int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
              : e.button.button == SDL_BUTTON_MIDDLE                                        ? 2
                                                                                            : -1;
      if (b < 0) return;
      // The position goes first, so that the press or release is seen where it happened even if no
      // motion event came before it.
      input_.setMousePosition(windowToScreen(e.button.windowID, static_cast<float>(e.button.x),
                                             static_cast<float>(e.button.y), false));
      input_.setMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      return;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      float y = e.wheel.preciseY;
      // With flipped scrolling SDL reports the opposite sign; negating it gives one direction for
      // both settings.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      input_.addScroll(y);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // a mouse posing as a finger
      // Only a down may claim an index; a move or up from a finger not known here is dropped.
      int id = fingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) return;
      Vector2 p = windowToScreen(e.tfinger.windowID, e.tfinger.x, e.tfinger.y, true);
      TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                  : TouchPhase::Moved;
      input_.touch(id, phase, p);
      // Freed after Input has heard the end, so the index is not reused while that touch is still
      // open.
      if (e.type == SDL_FINGERUP) fingers_[static_cast<std::size_t>(id)] = -1;
      return;
    }
    case SDL_CONTROLLERDEVICEADDED:
      addController(e.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      removeController(e.cdevice.which);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      int slot = slotOf(e.cbutton.which);
      int n = padNumber(e.cbutton.button);
      if (slot >= 0 && n >= 0) input_.setPadButton(slot, n, e.type == SDL_CONTROLLERBUTTONDOWN);
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      int slot = slotOf(e.caxis.which);
      if (slot < 0) return;
      SDL_GameController* c = pads_[slot].controller;
      // An axis event carries one axis but Input takes the whole stick, so both are read from the
      // controller's current state, not from the event. The triggers below use the event's own
      // value.
      auto stick = [&](SDL_GameControllerAxis x, SDL_GameControllerAxis y) {
        // SDL's y grows downwards; ours grows upwards.
        return Vector2{stickAxis(SDL_GameControllerGetAxis(c, x)), -stickAxis(SDL_GameControllerGetAxis(c, y))};
      };
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
        case SDL_CONTROLLER_AXIS_LEFTY:
          input_.setPadStick(slot, 0, stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY));
          break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
        case SDL_CONTROLLER_AXIS_RIGHTY:
          input_.setPadStick(slot, 1, stick(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY));
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
          // A trigger runs from 0 to 1; a negative reading counts as released.
          input_.setPadTrigger(slot, 0, std::max(0.0f, stickAxis(e.caxis.value)));
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          input_.setPadTrigger(slot, 1, std::max(0.0f, stickAxis(e.caxis.value)));
          break;
        default:
          break;
      }
      return;
    }
    case SDL_WINDOWEVENT:
      // Only adopts a window when none is set; refreshScreenSize() reads the new size after the
      // queue is done.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !window_) window_ = SDL_GetWindowFromID(e.window.windowID);
      return;
    default:
      return;
  }
}

}  // namespace engine
