/*
 * Lays the player's choices over the game's table and hands the result to Input. load() keeps the
 * table in base_, takes each row's default control from it, and reads the file over those defaults
 * into controls_; until it has run there are no rows, and bind() refuses. Each later change edits
 * controls_ or placements_ in memory, and a changed control goes through apply(), which rebuilds
 * the whole table from base_. save() then writes all rows and placements, in the form that parse()
 * reads. A row is known by its index in rebindSlots(), which defaults_ and controls_ share.
 */
#include "engine/input/player_bindings.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Indexed by BindDevice, and also the field names in the file, so a change here makes parse()
// refuse files already written.
constexpr const char* kDeviceNames[] = {"keyboard", "pad"};

// Actions that mirror another one (the UI's Submit and Navigate read as Check and Move): a row
// rebinds both, and they are no conflict with it.
std::string_view mirrorOf(std::string_view action) {
  if (action == "Check") return "Submit";
  if (action == "Move") return "Navigate";
  return {};
}
// Must name the same actions that mirrorOf() returns, or conflicts() would count a mirror as a
// second use.
bool isMirror(std::string_view action) { return action == "Submit" || action == "Navigate"; }

// Keeps the two columns apart: mouse buttons, sticks and triggers fit neither device and so cannot
// be bound by a row.
bool fits(const Control& c, BindDevice d) {
  return d == BindDevice::Keyboard ? c.kind == Control::Kind::Key : c.kind == Control::Kind::PadButton;
}

// The numbers are those of RebindSlot::part. The result points into `b`, so writing through it
// changes the binding.
std::optional<Control>* partOf(Binding& b, int part) {
  switch (part) {
    case 0: return &b.up;
    case 1: return &b.down;
    case 2: return &b.left;
    case 3: return &b.right;
    default: return nullptr;
  }
}

// Where a row's control sits in an action: the first binding that is one of the device's
// controls (the part of a direction binding for a direction row).
std::optional<Control>* findSlot(ActionBinding& a, int part, BindDevice d) {
  // With the built-in table, "Move" part 0 gives W for the keyboard, from the first composite. For
  // the pad it passes over both key composites and the stick, which is a single control, and gives
  // DpadUp.
  for (Binding& b : a.bindings) {
    if (part < 0) {
      if (b.control && fits(*b.control, d)) return &b.control;
    } else if (b.isComposite()) {
      std::optional<Control>* p = partOf(b, part);
      // A composite without this direction, or with the other device's control there, is passed
      // over and the search goes on.
      if (p && *p && fits(**p, d)) return p;
    }
  }
  return nullptr;
}

}  // namespace

const std::vector<RebindSlot>& rebindSlots() {
  // The order sets the slot numbers callers pass to bind() and control(). The ids are written to
  // the file, so renaming one makes parse() refuse older files. Submit and Navigate have no row
  // because they follow Check and Move.
  static const std::vector<RebindSlot> slots = {
      {"MoveUp", "Move", 0, "controls_up"},         {"MoveDown", "Move", 1, "controls_down"},
      {"MoveLeft", "Move", 2, "controls_left"},     {"MoveRight", "Move", 3, "controls_right"},
      {"Check", "Check", -1, "controls_select"},    {"Run", "Run", -1, "controls_attack"},
      {"Option", "Option", -1, "controls_option"},  {"Status", "Status", -1, "controls_status"},
      {"LTrigger", "LTrigger", -1, "controls_l"},   {"RTrigger", "RTrigger", -1, "controls_r"},
  };
  return slots;
}

std::string controlLabel(const Control& c, PadFamily family) {
  switch (c.kind) {
    case Control::Kind::Key: {
      static const std::map<Key, const char*> shortNames = {
          {Key::LeftShift, "Shift"},     {Key::RightShift, "R-Shift"}, {Key::LeftControl, "Ctrl"},
          {Key::RightControl, "R-Ctrl"}, {Key::LeftAlt, "Alt"},        {Key::RightAlt, "R-Alt"},
          {Key::Return, "Enter"},        {Key::KeypadEnter, "Num Ent"}, {Key::Escape, "Esc"},
          {Key::Backspace, "BkSp"},      {Key::UpArrow, "Up"},         {Key::DownArrow, "Down"},
          {Key::LeftArrow, "Left"},      {Key::RightArrow, "Right"},   {Key::CapsLock, "Caps"},
          {Key::PageUp, "PgUp"},         {Key::PageDown, "PgDn"},      {Key::Delete, "Del"},
          {Key::Insert, "Ins"},          {Key::BackQuote, "`"},        {Key::Minus, "-"},
          {Key::Equals, "="},            {Key::LeftBracket, "["},      {Key::RightBracket, "]"},
          {Key::Backslash, "\\"},        {Key::Semicolon, ";"},        {Key::Quote, "'"},
          {Key::Comma, ","},             {Key::Period, "."},           {Key::Slash, "/"},
          {Key::KeypadPlus, "Num +"},    {Key::KeypadMinus, "Num -"},  {Key::KeypadMultiply, "Num *"},
          {Key::KeypadDivide, "Num /"},  {Key::KeypadPeriod, "Num ."},
      };
      const Key k = static_cast<Key>(c.index);
      // The short names come before the prefix rules below, or KeypadPlus would read "Num Plus"
      // instead of "Num +". What is left is cut by its prefix: Alpha3 gives "3" and Keypad7 "Num
      // 7", while F11 stays as it is.
      if (auto it = shortNames.find(k); it != shortNames.end()) return it->second;
      std::string name(keyName(k));
      if (name.starts_with("Alpha")) return name.substr(5);
      if (name.starts_with("Keypad")) return "Num " + name.substr(6);
      return name;
    }
    case Control::Kind::PadButton: {
      // By button number, then family: Xbox, PlayStation, Nintendo.
      static const char* const names[][3] = {
          {"A", "Cross", "B"},     {"B", "Circle", "A"},   {"X", "Square", "Y"}, {"Y", "Triangle", "X"},
          {"LB", "L1", "L"},       {"RB", "R1", "R"},      {"View", "Create", "-"}, {"Menu", "Options", "+"},
          {"LS", "L3", "LS"},      {"RS", "R3", "RS"},     {"Xbox", "PS", "Home"}, {"D-Up", "D-Up", "D-Up"},
          {"D-Down", "D-Down", "D-Down"}, {"D-Left", "D-Left", "D-Left"}, {"D-Right", "D-Right", "D-Right"},
          {"Share", "Mic", "Capture"}, {"P1", "P1", "P1"}, {"P2", "P2", "P2"}, {"P3", "P3", "P3"}, {"P4", "P4", "P4"},
      };
      if (c.index < 0 || c.index >= static_cast<int>(std::size(names))) return c.name();
      // The family is used as the column without a check, so PadFamily's values must run 0, 1, 2
      // in the order of the table.
      return names[c.index][static_cast<int>(family)];
    }
    case Control::Kind::MouseButton:
      return c.index == 0 ? "Click" : c.index == 1 ? "R-Click" : "M-Click";
    default:
      return c.name();
  }
}

PlayerBindings::PlayerBindings(Input& input, std::filesystem::path folder)
    : input_(input), folder_(std::move(folder)) {}

void PlayerBindings::load(InputBindings base) {
  base_ = std::move(base);
  const auto& slots = rebindSlots();
  defaults_.assign(slots.size(), {});
  for (std::size_t s = 0; s < slots.size(); ++s) {
    // The cast only removes the const that find() adds: base_ is this object's own, non-const
    // member. findSlot() needs it writable, though nothing is written here.
    auto* a = const_cast<ActionBinding*>(base_.find(slots[s].action));
    // A row the table has no fitting control for keeps an empty default. That bars it from the
    // file's value below and from bind().
    for (BindDevice d : {BindDevice::Keyboard, BindDevice::Pad})
      if (auto* at = a ? findSlot(*a, slots[s].part, d) : nullptr) defaults_[s][static_cast<int>(d)] = **at;
  }
  controls_ = defaults_;
  placements_.clear();
  ++placementsVersion_;
  fileInUse_ = true;

  std::error_code ec;
  // A missing file is no fault: the defaults stand and fileInUse_ stays true. With an error code,
  // exists() reports trouble without throwing.
  if (!folder_.empty() && std::filesystem::exists(file(), ec)) {
    std::ifstream in(file(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Read into locals first, so a fault halfway through the file leaves the controls and
    // placements at their defaults.
    std::vector<std::array<std::optional<Control>, 2>> read;
    std::map<std::string, ControlPlacement> placed;
    std::string why;
    if (in && parse(text.str(), read, placed, why)) {
      for (std::size_t s = 0; s < slots.size(); ++s)
        for (int d = 0; d < 2; ++d)
          if (read[s][d] && defaults_[s][d]) controls_[s][d] = read[s][d];
      placements_ = std::move(placed);
      ++placementsVersion_;
    } else {
      // parse() gives a reason for each of its failures, so an empty one means the stream itself
      // failed.
      if (why.empty()) why = "cannot be read";
      Log::warning(file().string() + ": " + why + "; the default controls are used, and the file is kept until a control is changed");
      fileInUse_ = false;
    }
  }
  // Reached with or without a usable file, so Input gets a table in each case.
  apply();
}

bool PlayerBindings::parse(std::string_view text, std::vector<std::array<std::optional<Control>, 2>>& slots,
                           std::map<std::string, ControlPlacement>& placements, std::string& why) {
  const auto& rows = rebindSlots();
  slots.assign(rows.size(), {});
  placements.clear();
  Json j = Json::parse(text, nullptr, false);
  // The comma operator sets `why` and then returns false; the same form serves for the other
  // faults below. The `false` passed to Json::parse() turns exceptions off, so bad text comes back
  // as a discarded value.
  if (j.is_discarded() || !j.is_object()) return why = "not a JSON object", false;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "version" && it.key() != "keyboard" && it.key() != "pad" && it.key() != "onScreen")
      return why = "unknown field \"" + it.key() + "\"", false;
  if (!j.contains("version") || !j["version"].is_number_integer())
    return why = "version: expected a whole number", false;
  // Compared as the number written: read as an int first, 4294967297 would pass as 1.
  if (j["version"] != kVersion)
    return why = "version " + j["version"].dump() + "; this game reads version " +
                 std::to_string(kVersion),
           false;
  for (int d = 0; d < 2; ++d) {
    const char* device = kDeviceNames[d];
    if (!j.contains(device)) continue;
    const Json& table = j[device];
    if (!table.is_object()) return why = std::string(device) + ": expected an object", false;
    for (auto it = table.begin(); it != table.end(); ++it) {
      const std::string where = std::string(device) + "." + it.key();
      auto row = std::find_if(rows.begin(), rows.end(), [&](const RebindSlot& s) { return s.id == it.key(); });
      if (row == rows.end()) return why = where + ": no such control to bind", false;
      if (!it.value().is_string()) return why = where + ": expected a control name", false;
      auto c = Control::parse(it.value().get<std::string>());
      if (!c) return why = where + ": unknown control \"" + it.value().get<std::string>() + "\"", false;
      if (!fits(*c, static_cast<BindDevice>(d)))
        return why = where + ": \"" + c->name() + "\" is not a " + (d == 0 ? "key" : "pad button"), false;
      // The distance from the start of `rows` is the slot number, so the file may list its rows in
      // any order.
      slots[static_cast<std::size_t>(row - rows.begin())][d] = *c;
    }
  }
  if (j.contains("onScreen")) {
    const Json& table = j["onScreen"];
    if (!table.is_object()) return why = "onScreen: expected an object", false;
    for (auto it = table.begin(); it != table.end(); ++it) {
      const std::string where = "onScreen." + it.key();
      const Json& p = it.value();
      auto number = [&](const char* k, float fallback, float& out) {
        // A missing number is no fault and takes its fallback, so {"x": 10} means 10 across, 0
        // down and scale 1.
        if (!p.contains(k)) return out = fallback, true;
        if (!p[k].is_number() || !std::isfinite(p[k].get<double>())) return false;
        // Bounded before the cast (a double past a float's range has no float); the checks
        // below refuse it as off the screen or too big.
        out = static_cast<float>(std::clamp(p[k].get<double>(), -1e9, 1e9));
        return true;
      };
      ControlPlacement placed;
      if (!p.is_object() || !number("x", 0, placed.offset.x) || !number("y", 0, placed.offset.y) ||
          !number("scale", 1, placed.scale))
        return why = where + ": expected {\"x\", \"y\", \"scale\"} numbers", false;
      // Out-of-range values are refused here, whereas place() clamps to the same limits, so what
      // place() stores can be read back.
      if (placed.scale < kMinScale || placed.scale > kMaxScale)
        return why = where + ".scale: " + std::to_string(placed.scale) + " is outside " + std::to_string(kMinScale) +
                     " … " + std::to_string(kMaxScale),
               false;
      if (std::abs(placed.offset.x) > 667 || std::abs(placed.offset.y) > 375)
        return why = where + ": the offset leaves the screen", false;
      placements[it.key()] = placed;
    }
  }
  return true;
}

void PlayerBindings::apply() {
  // Starts from the untouched base_ each time, so an earlier choice leaves no trace when a row
  // changes again or goes back to its default.
  InputBindings table = base_;
  const auto& slots = rebindSlots();
  for (std::size_t s = 0; s < slots.size(); ++s)
    for (int d = 0; d < 2; ++d) {
      if (!controls_[s][d] || controls_[s][d] == defaults_[s][d]) continue;
      for (std::string_view name : {slots[s].action, mirrorOf(slots[s].action)}) {
        if (name.empty()) continue;
        // Only the slot that held the default is replaced. With Check moved from Z to F, the first
        // key of Check and of Submit becomes F, while Return and KeypadEnter keep working. A
        // mirror whose first control differs from the row's default is left alone.
        for (ActionBinding& a : table.actions)
          if (a.name == name)
            if (auto* at = findSlot(a, slots[s].part, static_cast<BindDevice>(d)); at && *at == defaults_[s][d]) *at = controls_[s][d];
      }
    }
  input_.setBindings(std::move(table));
}

std::optional<Control> PlayerBindings::control(std::size_t slot, BindDevice d) const {
  return slot < controls_.size() ? controls_[slot][static_cast<int>(d)] : std::nullopt;
}
std::optional<Control> PlayerBindings::defaultControl(std::size_t slot, BindDevice d) const {
  return slot < defaults_.size() ? defaults_[slot][static_cast<int>(d)] : std::nullopt;
}

// Looks in the table Input holds now, and at single controls only: an action bound to keys just by
// directions, as Move is in the built-in table, gives nothing for the keyboard.
std::optional<Control> PlayerBindings::boundControl(std::string_view action, BindDevice d) const {
  const ActionBinding* a = input_.bindings().find(action);
  if (!a) return std::nullopt;
  for (const Binding& b : a->bindings)
    if (b.control && fits(*b.control, d)) return b.control;
  return std::nullopt;
}

// False means either a refusal, with nothing changed, or a failed write, after which the new
// control still works until the game ends.
bool PlayerBindings::bind(std::size_t slot, BindDevice d, Control c) {
  if (slot >= controls_.size() || !fits(c, d) || !defaults_[slot][static_cast<int>(d)]) return false;
  controls_[slot][static_cast<int>(d)] = c;
  apply();
  return save();
}

bool PlayerBindings::reset() {
  controls_ = defaults_;
  placements_.clear();
  ++placementsVersion_;
  apply();
  return save();
}

// The version goes up even when `write` is false, so readers of placementsVersion() can follow a
// drag that is not on disk yet.
bool PlayerBindings::place(const std::string& control, ControlPlacement p, bool write) {
  p.scale = std::clamp(p.scale, kMinScale, kMaxScale);
  p.offset = {std::clamp(p.offset.x, -667.0f, 667.0f), std::clamp(p.offset.y, -375.0f, 375.0f)};
  placements_[control] = p;
  ++placementsVersion_;
  return write ? save() : true;
}

ControlPlacement PlayerBindings::placement(const std::string& control) const {
  auto it = placements_.find(control);
  return it == placements_.end() ? ControlPlacement{} : it->second;
}

std::vector<std::size_t> PlayerBindings::conflicts(BindDevice d) const {
  // Every place a control works in the table (mirrors aside): a row's control found twice is
  // a conflict, whether with another row or with another action's second binding.
  std::map<std::pair<int, int>, int> uses;
  auto count = [&](const std::optional<Control>& c) {
    if (c) ++uses[{static_cast<int>(c->kind), c->index}];
  };
  for (const ActionBinding& a : input_.bindings().actions) {
    // Submit repeats Check's controls, so counting it would put the Check row in conflict with
    // itself.
    if (isMirror(a.name)) continue;
    for (const Binding& b : a.bindings) {
      count(b.control);
      count(b.up), count(b.down), count(b.left), count(b.right);
    }
  }
  std::vector<std::size_t> out;
  for (std::size_t s = 0; s < controls_.size(); ++s) {
    const auto& c = controls_[s][static_cast<int>(d)];
    // Run set to Z while Check has Z counts 2, and both rows are listed. Run set to Return,
    // Check's second key, also counts 2, but only Run is listed, since Check's own row is still Z.
    if (c && uses[{static_cast<int>(c->kind), c->index}] > 1) out.push_back(s);
  }
  return out;
}

bool PlayerBindings::save() {
  if (folder_.empty()) return true;
  Json j;
  j["version"] = kVersion;
  const auto& slots = rebindSlots();
  for (int d = 0; d < 2; ++d) {
    Json table = Json::object();
    // Rows still at their default are written too, so a later change to the game's table does not
    // alter the controls of a player whose file names them.
    for (std::size_t s = 0; s < slots.size(); ++s)
      if (controls_[s][d]) table[std::string(slots[s].id)] = controls_[s][d]->name();
    j[kDeviceNames[d]] = std::move(table);
  }
  Json placed = Json::object();
  for (const auto& [name, p] : placements_) placed[name] = {{"x", p.offset.x}, {"y", p.offset.y}, {"scale", p.scale}};
  j["onScreen"] = std::move(placed);
  // Written beside and moved over the old file, so a crash midway leaves one file or the other.
  std::error_code ec;
  // The error is not looked at here: without the folder, opening the temporary file fails and is
  // reported below.
  std::filesystem::create_directories(folder_, ec);
  const std::filesystem::path temp = folder_ / (std::string(kFileName) + ".new");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << j.dump(2) << "\n";
    // Closed before the test, because buffered data may fail to reach the disk only at this point,
    // and before the rename, which some platforms refuse for an open file.
    out.close();
    if (!out) {
      Log::error(file().string() + ": cannot be written; the new controls last until the game ends");
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, file(), ec);
  if (ec) {
    Log::error(file().string() + ": cannot be replaced (" + ec.message() + "); the new controls last until the game ends");
    return false;
  }
  // Set only once the rename has worked: a file load() refused has now been replaced by one
  // written here.
  fileInUse_ = true;
  return true;
}

}  // namespace engine
