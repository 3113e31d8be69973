#pragma once
// The input the game reads: keys, mouse, touches, game pads and the named actions. One Input
// object lives for the whole run (a world service); a backend (SDL events, or a scripted source
// for tests and the headless runner) feeds it at the start of each frame, and every query below
// then answers for the whole frame.
//
// Screen coordinates are the window's drawable pixels with the origin at the bottom left and y
// pointing up; screenSize() is that drawable size.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class Key {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Return, KeypadEnter, Backspace, Escape, Space, Tab, Delete,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

// "A", "Return", "KeypadEnter", "LeftShift", "UpArrow", "F11" …; Key::None for an unknown name.
[[nodiscard]] Key keyFromName(std::string_view name);
[[nodiscard]] std::string_view keyName(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // screen pixels
  Vector2 deltaPosition;  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

// Game-pad buttons by number, 0 … 19 (docs/input.md lists which button has which number).
inline constexpr int kPadButtonCount = 20;

// One named action ("Move", "Check", …) merged from all its bindings.
struct ActionState {
  Vector2 value;             // a button action reads 1 in x while held
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
  bool held = false;
};

class Input {
 public:
  // ---- keyboard
  [[nodiscard]] bool getKey(Key key) const;      // held this frame
  [[nodiscard]] bool getKeyDown(Key key) const;  // went down this frame
  [[nodiscard]] bool getKeyUp(Key key) const;    // went up this frame

  // ---- mouse: button 0 primary, 1 secondary, 2 middle. Touches also press button 0.
  [[nodiscard]] bool getMouseButton(int button) const;
  [[nodiscard]] bool getMouseButtonDown(int button) const;
  [[nodiscard]] bool getMouseButtonUp(int button) const;
  [[nodiscard]] Vector2 mousePosition() const;
  // "Mouse X", "Mouse Y" (movement this frame) and "Mouse ScrollWheel"; 0 for other names.
  [[nodiscard]] float getAxis(std::string_view name) const;

  // ---- touches, in the order they began
  [[nodiscard]] int touchCount() const;
  [[nodiscard]] Touch getTouch(int index) const;

  // ---- game pads (any connected pad)
  [[nodiscard]] bool getPadButton(int number) const;
  [[nodiscard]] bool getPadButtonDown(int number) const;
  [[nodiscard]] bool getPadButtonUp(int number) const;
  [[nodiscard]] int padCount() const;

  // ---- named actions: "Move", "Look", "Check", "Run", "Option", "Status", "LTrigger",
  // "RTrigger", "Submit", "Navigate". An unknown name reads as an idle action.
  [[nodiscard]] ActionState action(std::string_view name) const;

  // ---- the screen
  [[nodiscard]] Vector2 screenSize() const;

  // ---- the backends' side (SDL events, the scripted source, tests)
  // Starts a frame: the last frame's edges, mouse motion and scroll are cleared, ended touches are
  // dropped and the others become stationary. Events of the new frame follow, then endEvents().
  void beginFrame();
  void setKey(Key key, bool down);
  void setMouseButton(int button, bool down);
  void setMousePosition(Vector2 position);  // also adds to "Mouse X" / "Mouse Y"
  void addScroll(float amount);
  void touch(int fingerId, TouchPhase phase, Vector2 position);
  void setPadButton(int pad, int number, bool down);
  void setPadStick(int pad, int stick, Vector2 value);  // stick 0 left, 1 right; each axis -1 … 1
  void setPadTrigger(int pad, int trigger, float value);  // 0 left, 1 right; 0 … 1
  void setPadConnected(int pad, bool connected);
  void setScreenSize(Vector2 pixels);
  // Fixes this frame's action values and edges from the bindings.
  void endEvents();
  // Replaces the action bindings (the table in assets/ is read by the input module's loader).
  void setBindings(struct InputBindings bindings);
};

}  // namespace engine
