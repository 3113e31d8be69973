/*
 * Translates between the names used in content and the numbers of keys and pad buttons, using two
 * constant tables in which an entry's position is its number. A name is found by a linear scan
 * that ignores case; a number is a bounds-checked index with a fallback text, so a bad number does
 * not read past a table.
 */
#include "engine/input/keys.hpp"

#include <array>
#include <cctype>
#include <charconv>

namespace engine {
namespace {

// In the order of enum class Key.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kKeyNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Return", "KeypadEnter", "Backspace", "Escape", "Space", "Tab", "Delete", "Insert", "Home", "End",
    "PageUp", "PageDown",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "CapsLock",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8",
    "Keypad9",
    "KeypadPlus", "KeypadMinus", "KeypadMultiply", "KeypadDivide", "KeypadPeriod",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Quote", "BackQuote",
    "Comma", "Period", "Slash",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};
// A missing name leaves the last entry empty and fails this check. Two names swapped in the middle
// would pass, so a new key needs the same place in both lists.
static_assert(kKeyNames.back() == "F12", "key names out of step with enum class Key");

constexpr std::array<std::string_view, kPadButtonCount> kPadButtonNames = {
    "South", "East", "West", "North", "LeftShoulder", "RightShoulder", "Back", "Start",
    "LeftStickPress", "RightStickPress", "Guide", "DpadUp", "DpadDown", "DpadLeft", "DpadRight", "Misc",
    "Paddle1", "Paddle2", "Paddle3", "Paddle4",
};

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower() is undefined for most negative values, which a plain char can hold for non-ASCII
  // bytes, hence the casts.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

Key keyFromName(std::string_view name) {
  // Starts past "None", which therefore gets the same answer as an unknown name.
  for (std::size_t i = 1; i < kKeyNames.size(); ++i)
    if (equalsNoCase(kKeyNames[i], name)) return static_cast<Key>(i);
  return Key::None;
}

std::string_view keyName(Key key) {
  auto i = static_cast<std::size_t>(key);
  return i < kKeyNames.size() ? kKeyNames[i] : std::string_view("None");
}

int padButtonFromName(std::string_view name) {
  for (std::size_t i = 0; i < kPadButtonNames.size(); ++i)
    if (equalsNoCase(kPadButtonNames[i], name)) return static_cast<int>(i);
  // No name matched, so the whole text must be a number in range: "7" gives 7, while "7x", "20"
  // and an empty text give -1.
  int n = -1;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  if (ec != std::errc() || end != name.data() + name.size() || n < 0 || n >= kPadButtonCount) return -1;
  return n;
}

std::string_view padButtonName(int number) {
  if (number < 0 || number >= kPadButtonCount) return "?";
  return kPadButtonNames[static_cast<std::size_t>(number)];
}

}  // namespace engine
