/*
 * Turns the action table into C++ values and back. JSON text goes through InputBindings::parse(),
 * which checks it field by field and hands each control string to Control::parse(); toJson() walks
 * the same structure and writes the controls with Control::name(). load() fetches the asset's text
 * and passes it to parse(), while defaults() builds a table in code without reading anything. No
 * state is kept between calls: parsing fills a local table that is returned whole or dropped at
 * the first error, so a caller never gets half a table.
 */
#include "engine/input/input_bindings.hpp"
#include "engine/core/json_text.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/assets.hpp"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Indexed by Control::index of a mouse button, so the order fixes the numbers: "Mouse/Right" is
// index 1.
constexpr std::string_view kMouseButtonNames[] = {"Left", "Right", "Middle"};
constexpr std::string_view kSideNames[] = {"Left", "Right"};

Control key(Key k) { return {Control::Kind::Key, static_cast<int>(k)}; }
Control pad(PadButton b) { return {Control::Kind::PadButton, static_cast<int>(b)}; }
Binding one(Control c) { return Binding{c, {}, {}, {}, {}}; }
// Leaves `control` empty, which is what makes isComposite() true for these bindings.
Binding arrows(Control up, Control down, Control left, Control right) {
  return Binding{std::nullopt, up, down, left, right};
}

// Move and Navigate both take this list. PlayerBindings changes a mirror action only where it
// holds the same control as the action it mirrors, so the two lists need to stay equal.
std::vector<Binding> moveBindings() {
  return {
      arrows(key(Key::W), key(Key::S), key(Key::A), key(Key::D)),
      arrows(key(Key::UpArrow), key(Key::DownArrow), key(Key::LeftArrow), key(Key::RightArrow)),
      one({Control::Kind::PadStick, 0}),
      arrows(pad(PadButton::DpadUp), pad(PadButton::DpadDown), pad(PadButton::DpadLeft),
             pad(PadButton::DpadRight)),
  };
}

std::vector<Binding> checkBindings() {
  return {one(key(Key::Z)), one(key(Key::Return)), one(key(Key::KeypadEnter)), one(pad(PadButton::South))};
}

}  // namespace

// The inverse of parse() for an index in range: pad button 7 gives "Pad/Start". Out of range, a
// mouse or pad button gives a "?" and a key gives "Key/None", both of which parse() refuses; for
// sticks and triggers a nonzero index counts as right.
std::string Control::name() const {
  switch (kind) {
    case Kind::Key:
      return "Key/" + std::string(keyName(static_cast<Key>(index)));
    case Kind::MouseButton:
      return index >= 0 && index < 3 ? "Mouse/" + std::string(kMouseButtonNames[index]) : "Mouse/?";
    case Kind::MouseDelta:
      return "Mouse/Delta";
    case Kind::PadButton:
      return "Pad/" + std::string(padButtonName(index));
    case Kind::PadStick:
      return "Pad/" + std::string(kSideNames[index ? 1 : 0]) + "Stick";
    case Kind::PadTrigger:
      return "Pad/" + std::string(kSideNames[index ? 1 : 0]) + "Trigger";
  }
  return "?";
}

// Splits at the first slash. Devices, mouse parts, sticks and triggers must match exactly, while
// key and pad button names ignore case, so "Key/z" is accepted and name() writes it back as
// "Key/Z".
std::optional<Control> Control::parse(std::string_view text) {
  auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view device = text.substr(0, slash);
  std::string_view part = text.substr(slash + 1);
  if (device == "Key") {
    // Key::None answers both an unknown name and "None" itself, so "Key/None" is refused too.
    Key k = keyFromName(part);
    if (k == Key::None) return std::nullopt;
    return Control{Kind::Key, static_cast<int>(k)};
  }
  if (device == "Mouse") {
    if (part == "Delta") return Control{Kind::MouseDelta, 0};
    for (int i = 0; i < 3; ++i)
      if (part == kMouseButtonNames[i]) return Control{Kind::MouseButton, i};
    return std::nullopt;
  }
  if (device == "Pad") {
    // Sticks and triggers have no entry in the pad button table, so they are matched first.
    // "LeftStickPress" equals none of these four and goes on to the button lookup.
    if (part == "LeftStick") return Control{Kind::PadStick, 0};
    if (part == "RightStick") return Control{Kind::PadStick, 1};
    if (part == "LeftTrigger") return Control{Kind::PadTrigger, 0};
    if (part == "RightTrigger") return Control{Kind::PadTrigger, 1};
    int n = padButtonFromName(part);
    if (n < 0) return std::nullopt;
    return Control{Kind::PadButton, n};
  }
  return std::nullopt;
}

// A linear search in table order. The pointer goes into `actions` and is no longer valid once that
// vector grows or is replaced.
const ActionBinding* InputBindings::find(std::string_view name) const {
  for (const auto& a : actions)
    if (a.name == name) return &a;
  return nullptr;
}

InputBindings InputBindings::defaults() {
  using T = ActionType;
  InputBindings b;
  b.actions = {
      {"Move", T::Vector, moveBindings()},
      {"Look", T::Vector, {one({Control::Kind::PadStick, 1})}},
      {"Check", T::Button, checkBindings()},
      {"Run", T::Button,
       {one(key(Key::X)), one(key(Key::Backspace)), one(key(Key::LeftShift)), one(key(Key::RightShift)),
        one(pad(PadButton::West))}},
      {"Option", T::Button, {one(key(Key::Escape)), one(pad(PadButton::Start))}},
      {"Status", T::Button, {one(key(Key::C)), one(pad(PadButton::North))}},
      {"LTrigger", T::Button, {one(key(Key::Q)), one(pad(PadButton::LeftShoulder))}},
      {"RTrigger", T::Button, {one(key(Key::E)), one(pad(PadButton::RightShoulder))}},
      {"Submit", T::Button, checkBindings()},
      {"Navigate", T::Vector, moveBindings()},
  };
  return b;
}

std::optional<InputBindings> InputBindings::parse(std::string_view text, std::string_view source,
                                                  std::string& error) {
  // Yields nullopt after writing the message, so `return fail(...)` both reports and leaves. With
  // an empty `where` the message names the source alone.
  auto fail = [&](const std::string& where, const std::string& why) {
    error = std::string(source) + ": " + (where.empty() ? "" : where + ": ") + why;
    return std::nullopt;
  };
  JsonFailure failure;
  std::optional<Json> parsed = parseContentJson<Json>(text, failure);
  if (!parsed) return fail("", "not valid JSON: " + failure.message);
  const Json& doc = *parsed;
  if (!doc.is_object()) return fail("", "expected an object with \"actions\"");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "actions") return fail(it.key(), "unknown field");
  auto actions = doc.find("actions");
  if (actions == doc.end() || !actions->is_array()) return fail("actions", "expected a list of actions");

  // Returns the reason for a failure, or an empty string once `out` holds a control; the callers
  // below test for that before they use the control.
  auto readControl = [](const Json& j, std::optional<Control>& out) -> std::string {
    if (!j.is_string()) return "expected a control name such as \"Key/Z\"";
    out = Control::parse(j.get<std::string>());
    if (!out) return "unknown control \"" + j.get<std::string>() + "\"";
    return {};
  };

  InputBindings result;
  for (std::size_t i = 0; i < actions->size(); ++i) {
    const Json& a = (*actions)[i];
    std::string where = "actions[" + std::to_string(i) + "]";
    if (!a.is_object()) return fail(where, "expected an object");
    for (auto it = a.begin(); it != a.end(); ++it)
      if (it.key() != "name" && it.key() != "type" && it.key() != "bindings")
        return fail(where + "." + it.key(), "unknown field");
    ActionBinding action;
    auto name = a.find("name");
    if (name == a.end() || !name->is_string() || name->get<std::string>().empty())
      return fail(where + ".name", "expected the action's name");
    action.name = name->get<std::string>();
    where = "actions." + action.name;
    // `result` holds just the actions read so far, so of two equal names the second is the one
    // reported.
    if (result.find(action.name)) return fail(where, "action listed twice");
    auto type = a.find("type");
    if (type == a.end() || !type->is_string()) return fail(where + ".type", "expected \"button\" or \"vector\"");
    if (*type == "button") action.type = ActionType::Button;
    else if (*type == "vector") action.type = ActionType::Vector;
    else return fail(where + ".type", "expected \"button\" or \"vector\", found " + type->dump());
    auto list = a.find("bindings");
    if (list == a.end() || !list->is_array()) return fail(where + ".bindings", "expected a list");
    for (std::size_t k = 0; k < list->size(); ++k) {
      const Json& b = (*list)[k];
      std::string at = where + ".bindings[" + std::to_string(k) + "]";
      Binding binding;
      if (b.is_string()) {
        if (auto why = readControl(b, binding.control); !why.empty()) return fail(at, why);
      } else if (b.is_object()) {
        int parts = 0;
        for (auto it = b.begin(); it != b.end(); ++it) {
          std::optional<Control>* slot = it.key() == "up"      ? &binding.up
                                         : it.key() == "down"  ? &binding.down
                                         : it.key() == "left"  ? &binding.left
                                         : it.key() == "right" ? &binding.right
                                                               : nullptr;
          if (!slot) return fail(at + "." + it.key(), "unknown field (expected up, down, left, right)");
          if (auto why = readControl(it.value(), *slot); !why.empty()) return fail(at + "." + it.key(), why);
          // readControl() succeeded, so the slot is filled and can be dereferenced. Sticks,
          // triggers and the mouse delta are refused here.
          if (!(*slot)->isButton()) return fail(at + "." + it.key(), "a direction needs a key or a button");
          ++parts;
        }
        // Some directions may be missing, as in {"left": "Key/A"}, but {} is refused, so each
        // binding made here holds at least one control.
        if (parts == 0) return fail(at, "a direction binding needs at least one of up, down, left, right");
      } else {
        return fail(at, "expected a control name or {up, down, left, right}");
      }
      action.bindings.push_back(binding);
    }
    result.actions.push_back(std::move(action));
  }
  return result;
}

std::optional<InputBindings> InputBindings::load(const Assets& assets, std::string_view assetPath,
                                                 std::string& error) {
  // A failed read leaves the message to readText(). The suffix is added again for parse(), so that
  // its messages name the file, as in "Input/Bindings.json: ...".
  auto text = assets.readText(assetPath, ".json", &error);
  if (!text) return std::nullopt;
  return parse(*text, std::string(assetPath) + ".json", error);
}

std::string InputBindings::toJson() const {
  Json list = Json::array();
  for (const auto& a : actions) {
    Json bindings = Json::array();
    for (const auto& b : a.bindings) {
      // A single control goes first: were directions set beside it, they would not be written.
      // parse() fills one or the other.
      if (b.control) {
        bindings.push_back(b.control->name());
        continue;
      }
      Json parts = Json::object();
      if (b.up) parts["up"] = b.up->name();
      if (b.down) parts["down"] = b.down->name();
      if (b.left) parts["left"] = b.left->name();
      if (b.right) parts["right"] = b.right->name();
      bindings.push_back(parts);
    }
    list.push_back({{"name", a.name},
                    {"type", a.type == ActionType::Button ? "button" : "vector"},
                    {"bindings", bindings}});
  }
  return Json{{"actions", list}}.dump(2) + "\n";
}

}  // namespace engine
