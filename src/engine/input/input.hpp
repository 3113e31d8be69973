#pragma once
// The input the game reads: keys, mouse, touches, game pads and the named actions. One Input
// object lives for the whole run (a world service); a backend (SDL events, or a scripted source
// for tests and the headless runner) feeds it at the start of each frame, and every query below
// then answers for the whole frame (docs/input.md).
//
// Screen coordinates are the window's drawable pixels with the origin at the bottom left and y
// pointing up; screenSize() is that drawable size.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/input/input_bindings.hpp"
#include "engine/input/keys.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // screen pixels
  Vector2 deltaPosition;  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

// One named action ("Move", "Check", …) merged from all its bindings.
struct ActionState {
  Vector2 value;  // a button action reads its actuation (1 for a key) in x while held
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
  bool held = false;
};

// Pads are kept in slots 0 … kMaxPads-1; the backend picks the slot.
inline constexpr int kMaxPads = 8;

// The face-button family of a pad, for button prompts: the same positions carry A/B/X/Y,
// Cross/Circle/Square/Triangle or the Nintendo letters (B/A/Y/X by position).
enum class PadFamily { Xbox, PlayStation, Nintendo };

// One thing a backend fed into Input, as it was fed: what a recorded play writes down.
struct InputFeed {
  enum class Kind { Key, MouseButton, MousePosition, Scroll, Touch, PadButton, PadStick, PadTrigger, PadConnected, PadFamily };
  Kind kind = Kind::Key;
  Key key = Key::None;
  int pad = 0;
  int number = 0;  // mouse, pad button, stick or trigger, finger id
  bool down = false;  // a button held; a pad connected
  bool rumble = false;
  Vector2 value;  // position, stick; x holds a trigger value or a scroll amount
  TouchPhase phase = TouchPhase::Began;
  PadFamily family = PadFamily::Xbox;
};

class Input {
 public:
  Input();  // starts with the built-in default bindings and a 667×375 screen

  // ---- keyboard
  [[nodiscard]] bool getKey(Key key) const;      // held this frame
  [[nodiscard]] bool getKeyDown(Key key) const;  // went down this frame
  [[nodiscard]] bool getKeyUp(Key key) const;    // went up this frame

  // ---- mouse: button 0 primary, 1 secondary, 2 middle. Touches also press button 0, and the
  // first touch moves the mouse position, as on a phone.
  static constexpr int kMouseButtons = 3;
  [[nodiscard]] bool getMouseButton(int button) const;
  [[nodiscard]] bool getMouseButtonDown(int button) const;
  [[nodiscard]] bool getMouseButtonUp(int button) const;
  [[nodiscard]] Vector2 mousePosition() const;
  // "Mouse X", "Mouse Y" (pixels moved this frame, y up) and "Mouse ScrollWheel" (wheel notches
  // this frame, positive away from the user); 0 for other names.
  [[nodiscard]] float getAxis(std::string_view name) const;

  // ---- touches, in the order they began
  [[nodiscard]] int touchCount() const;
  [[nodiscard]] Touch getTouch(int index) const;  // a default Touch for an index out of range

  // ---- game pads (any connected pad); buttons by number 0 … 19, see PadButton
  [[nodiscard]] bool getPadButton(int number) const;
  [[nodiscard]] bool getPadButtonDown(int number) const;
  [[nodiscard]] bool getPadButtonUp(int number) const;
  [[nodiscard]] int padCount() const;
  [[nodiscard]] bool padConnected(int pad) const;
  // The pad whose buttons or sticks moved last (or that was connected last); -1 when none.
  [[nodiscard]] int padInUse() const;
  [[nodiscard]] bool padHasRumble(int pad) const;
  [[nodiscard]] bool anyPadHasRumble() const;
  // The family of a connected pad (Xbox when the backend does not know, or for no pad).
  [[nodiscard]] PadFamily padFamily(int pad) const;
  // Asks the backend to rumble a pad; low/high 0 … 1, seconds > 0. False if it cannot.
  bool rumble(int pad, float low, float high, float seconds);

  // ---- named actions: "Move", "Look", "Check", "Run", "Option", "Status", "LTrigger",
  // "RTrigger", "Submit", "Navigate". An unknown name reads as an idle action.
  [[nodiscard]] ActionState action(std::string_view name) const;
  [[nodiscard]] const InputBindings& bindings() const { return bindings_; }
  // For code that reads an action every frame (see ActionRef): the action's number, found by
  // name (-1 for an unknown name), and the action by that number (idle for -1). A number holds
  // for as long as bindingsVersion() stays the same; no two binding sets share a version.
  [[nodiscard]] int actionIndex(std::string_view name) const;
  [[nodiscard]] ActionState action(int index) const;
  [[nodiscard]] std::uint64_t bindingsVersion() const { return bindingsVersion_; }

  // ---- the screen
  [[nodiscard]] Vector2 screenSize() const { return screenSize_; }

  // ---- the backends' side (SDL events, the scripted source, tests)
  // Starts a frame: the last frame's edges, mouse motion and scroll are cleared, ended touches are
  // dropped and the others become stationary. Events of the new frame follow, then endEvents().
  void beginFrame();
  void setKey(Key key, bool down);
  void setMouseButton(int button, bool down);
  void setMousePosition(Vector2 position);  // also adds to "Mouse X" / "Mouse Y"
  void addScroll(float amount);
  // Began adds a touch, Moved moves it, Ended/Canceled lift it. A touch that begins and ends in
  // the same frame reads Began in that frame and Ended in the next.
  void touch(int fingerId, TouchPhase phase, Vector2 position);
  void setPadButton(int pad, int number, bool down);
  void setPadStick(int pad, int stick, Vector2 value);    // stick 0 left, 1 right; each axis -1 … 1, y up
  void setPadTrigger(int pad, int trigger, float value);  // 0 left, 1 right; 0 … 1
  // Connecting an unconnected slot starts it idle; disconnecting releases all its controls.
  void setPadConnected(int pad, bool connected, bool hasRumble = false);
  void setPadFamily(int pad, PadFamily family);  // a connected pad's; reset when it goes
  void setScreenSize(Vector2 pixels);
  // A control that only scripts and tests hold: it feeds `value` into the action like one more
  // binding (a button action counts it as held from 0.5). Zero releases it.
  void setVirtualAxis(std::string_view action, Vector2 value);
  // Fixes this frame's action values and edges from the bindings. Queries made before it see the
  // events fed so far, so a backend that forgets it still reads right.
  void endEvents();
  // Replaces the action bindings (see InputBindings::load for the table in assets/).
  void setBindings(InputBindings bindings);
  // Hears every feeding call above (not the screen size, not virtual axes), as it is made.
  using FeedListener = std::function<void(const InputFeed&)>;
  void setFeedListener(FeedListener listener) { feedListener_ = std::move(listener); }
  // What is held now (keys, mouse buttons and position, touches, pads), told as the feeds that
  // would make it: a recording that starts mid-hold begins with them.
  void describeHeld(const FeedListener& to) const;
  // The backend that can rumble pads (the SDL input sets it; nothing by default).
  using RumbleHandler = std::function<bool(int pad, float low, float high, float seconds)>;
  void setRumbleHandler(RumbleHandler handler) { rumbleHandler_ = std::move(handler); }

 private:
  // A button-like control: held now, and whether it went down / up during this frame.
  struct ButtonState {
    bool held = false;
    bool wentDown = false;
    bool wentUp = false;
    void set(bool down);
    void clearEdges() { wentDown = wentUp = false; }
  };
  struct Pad {
    bool connected = false;
    bool hasRumble = false;
    PadFamily family = PadFamily::Xbox;
    std::array<ButtonState, kPadButtonCount> buttons{};
    std::array<Vector2, 2> sticks{};
    std::array<float, 2> triggers{};
  };
  struct TouchRecord {
    Touch touch;
    bool endPending = false;  // lifted in the frame it began; ends next frame
    TouchPhase endPhase = TouchPhase::Ended;
  };
  struct Evaluated {
    Vector2 value;
    float actuation = 0;
    bool wentDown = false;
  };

  [[nodiscard]] Evaluated evaluate(const Control& control) const;
  [[nodiscard]] Evaluated evaluate(const Binding& binding) const;
  void computeActions() const;
  void updateTouchMouse();
  void markPadUsed(int pad);
  void connectPad(int pad, bool connected, bool hasRumble);
  void told(const InputFeed& feed) const {
    if (feedListener_) feedListener_(feed);
  }
  [[nodiscard]] static bool validPad(int pad) { return pad >= 0 && pad < kMaxPads; }

  InputBindings bindings_;
  std::array<ButtonState, static_cast<std::size_t>(Key::Count)> keys_{};
  std::array<ButtonState, kMouseButtons> mouse_{};
  std::array<bool, kMouseButtons> physicalMouse_{};  // the mouse's own buttons
  bool touchMouse_ = false;                          // button 0 held by a touch
  Vector2 mousePosition_;
  bool mousePositionKnown_ = false;  // the first position is no movement
  Vector2 mouseDelta_;
  float scroll_ = 0;
  std::vector<TouchRecord> touches_;
  std::array<Pad, kMaxPads> pads_{};
  int padInUse_ = -1;
  Vector2 screenSize_{667, 375};
  std::map<std::string, Vector2, std::less<>> virtualAxes_;
  RumbleHandler rumbleHandler_;
  FeedListener feedListener_;

  // Action results, recomputed lazily when something was fed: by name, and by the place of the
  // action in the bindings.
  mutable std::map<std::string, ActionState, std::less<>> actions_;
  mutable std::vector<ActionState> actionList_;
  std::uint64_t bindingsVersion_;
  mutable bool actionsDirty_ = true;
  std::map<std::string, bool, std::less<>> heldLastFrame_;
};

// A named action read every frame: the name is looked up once, and again only when the name,
// the Input or its bindings change; reading is then an index. Reads the same as
// Input::action(name).
class ActionRef {
 public:
  [[nodiscard]] ActionState read(const Input& input, std::string_view name) const;

 private:
  mutable std::string name_;
  mutable const Input* input_ = nullptr;
  mutable std::uint64_t version_ = 0;
  mutable int index_ = -1;
};

}  // namespace engine
