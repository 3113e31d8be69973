#pragma once
// Names of the keys and pad buttons, as content (bindings table, input scripts) writes them.
// docs/input.md lists them all.

#include <string_view>

namespace engine {

// Keys by their position on a US keyboard (a French keyboard's A key reads as Q).
enum class Key {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Return, KeypadEnter, Backspace, Escape, Space, Tab, Delete, Insert, Home, End, PageUp, PageDown,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, CapsLock,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide, KeypadPeriod,
  Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, BackQuote, Comma, Period,
  Slash,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

// "A", "Return", "KeypadEnter", "LeftShift", "UpArrow", "F11" …, matched without regard to case;
// Key::None for an unknown name.
[[nodiscard]] Key keyFromName(std::string_view name);
[[nodiscard]] std::string_view keyName(Key key);

// Game-pad buttons by number, 0 … 19, in the layout of a standard pad (south/east/west/north are
// the four face buttons: A/B/X/Y on an Xbox pad, Cross/Circle/Square/Triangle on a PlayStation
// pad). The numbers are what content and the input-device check use.
enum class PadButton {
  South = 0,
  East = 1,
  West = 2,
  North = 3,
  LeftShoulder = 4,
  RightShoulder = 5,
  Back = 6,
  Start = 7,
  LeftStickPress = 8,  // pressing the stick in
  RightStickPress = 9,
  Guide = 10,
  DpadUp = 11,
  DpadDown = 12,
  DpadLeft = 13,
  DpadRight = 14,
  Misc = 15,  // share / capture / microphone
  Paddle1 = 16,
  Paddle2 = 17,
  Paddle3 = 18,
  Paddle4 = 19,
};
inline constexpr int kPadButtonCount = 20;

// "South", "Start", "DpadUp" … or the number itself ("7"); -1 for an unknown name.
[[nodiscard]] int padButtonFromName(std::string_view name);
[[nodiscard]] std::string_view padButtonName(int number);

}  // namespace engine
