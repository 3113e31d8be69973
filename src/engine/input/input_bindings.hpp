#pragma once
// The table that binds the named actions to keys, mouse buttons and pad controls. It is data
// (assets/Input/Bindings.json, format in docs/input.md), so it changes without a rebuild; the
// built-in defaults() hold the same table for when the file is missing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/keys.hpp"

namespace engine {

class Assets;

// One physical control, written "Key/Z", "Mouse/Left", "Pad/South", "Pad/7", "Pad/LeftStick",
// "Pad/RightTrigger" or "Mouse/Delta" in the table.
struct Control {
  enum class Kind { Key, MouseButton, PadButton, PadStick, PadTrigger, MouseDelta };
  Kind kind = Kind::Key;
  int index = 0;  // the Key, mouse button, pad button number, stick or trigger (0 left, 1 right)

  [[nodiscard]] bool isButton() const {
    return kind == Kind::Key || kind == Kind::MouseButton || kind == Kind::PadButton;
  }
  [[nodiscard]] std::string name() const;
  [[nodiscard]] static std::optional<Control> parse(std::string_view text);
  bool operator==(const Control&) const = default;
};

// A binding is one control, or four (up, down, left, right) that make a 2-vector; a diagonal of
// the four reads as a unit vector.
struct Binding {
  std::optional<Control> control;
  std::optional<Control> up, down, left, right;

  [[nodiscard]] bool isComposite() const { return !control.has_value(); }
  bool operator==(const Binding&) const = default;
};

enum class ActionType { Button, Vector };

struct ActionBinding {
  std::string name;
  ActionType type = ActionType::Button;
  std::vector<Binding> bindings;  // merged: the most actuated one gives the value
  bool operator==(const ActionBinding&) const = default;
};

struct InputBindings {
  std::vector<ActionBinding> actions;

  [[nodiscard]] const ActionBinding* find(std::string_view name) const;
  bool operator==(const InputBindings&) const = default;

  // The game's default table (the same as assets/Input/Bindings.json).
  [[nodiscard]] static InputBindings defaults();
  // Reads a table from JSON text. On failure: nothing, and `error` says where ("<source>:
  // actions.Check.bindings[2]: unknown control "Key/Zed"").
  [[nodiscard]] static std::optional<InputBindings> parse(std::string_view text, std::string_view source,
                                                          std::string& error);
  // Reads the table asset (e.g. "Input/Bindings", file Input/Bindings.json).
  [[nodiscard]] static std::optional<InputBindings> load(const Assets& assets, std::string_view assetPath,
                                                         std::string& error);
  [[nodiscard]] std::string toJson() const;
};

}  // namespace engine
