#pragma once
// The player's own bindings (docs/input.md, "Rebinding"): for each action a player may rebind
// one key and one pad button, laid over the game's table and kept in bindings.json of the data
// folder, apart from the save. A file that cannot be used (broken, of another version, naming a
// control that is not there) leaves the defaults in place with a warning, and stays as it is
// until the player changes a binding.

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.hpp"
#include "engine/input/input_bindings.hpp"

namespace engine {

enum class BindDevice { Keyboard = 0, Pad = 1 };

// One rebindable row: an action, or one direction of "Move".
struct RebindSlot {
  std::string_view id;      // its name in bindings.json
  std::string_view action;  // the action it binds
  int part;                 // -1 the action itself; 0 up, 1 down, 2 left, 3 right of a vector action
  std::string_view text;    // its label's key in the text table
};
[[nodiscard]] const std::vector<RebindSlot>& rebindSlots();

// How a control is written on a button prompt: the key's name ("Z", "Space", "Shift") or the pad
// button as the family prints it ("A", "Cross", "L1", "+").
[[nodiscard]] std::string controlLabel(const Control& control, PadFamily family = PadFamily::Xbox);

// Where the player put an on-screen control (offset from its place in the scene, in canvas
// pixels) and how big it is (1 as made).
struct ControlPlacement {
  Vector2 offset;
  float scale = 1;
  bool operator==(const ControlPlacement&) const = default;
};

class PlayerBindings {
 public:
  static constexpr const char* kFileName = "bindings.json";
  static constexpr int kVersion = 1;
  static constexpr float kMinScale = 0.6f, kMaxScale = 1.8f;

  // `folder` empty: nothing is read or written (tests, a store in memory).
  PlayerBindings(Input& input, std::filesystem::path folder);

  // Takes `base` (the game's table) and lays the file over it; gives it to Input.
  void load(InputBindings base);

  [[nodiscard]] std::optional<Control> control(std::size_t slot, BindDevice device) const;
  [[nodiscard]] std::optional<Control> defaultControl(std::size_t slot, BindDevice device) const;
  // The first key or pad button of an action as bound now (for prompts); nothing when it has none.
  [[nodiscard]] std::optional<Control> boundControl(std::string_view action, BindDevice device) const;
  // Binds a key (keyboard) or a pad button (pad) and writes the file. A control of the other
  // device, or an unknown slot, is refused. A control another row has too stays there: the
  // rows show the conflict until one of them changes.
  bool bind(std::size_t slot, BindDevice device, Control control);
  // Every row back to the game's table and the on-screen controls to their places, and the file
  // written so.
  bool reset();
  // The rows whose control of `device` also works another action or direction.
  [[nodiscard]] std::vector<std::size_t> conflicts(BindDevice device) const;

  [[nodiscard]] const std::map<std::string, ControlPlacement>& placements() const { return placements_; }
  [[nodiscard]] ControlPlacement placement(const std::string& control) const;
  // `write` false: held in memory only (a drag under way); the next write keeps it.
  bool place(const std::string& control, ControlPlacement placement, bool write = true);
  // Changes whenever the placements do (a load, a place, a reset).
  [[nodiscard]] std::uint64_t placementsVersion() const { return placementsVersion_; }

  // False while a file that could not be used is kept as it is.
  [[nodiscard]] bool fileInUse() const { return fileInUse_; }
  [[nodiscard]] std::filesystem::path file() const { return folder_.empty() ? folder_ : folder_ / kFileName; }
  // Reads a bindings file's text into `slots` (one control per row and device, nothing where the
  // file names none) and `placements`; on a fault, false and `why` names the place.
  [[nodiscard]] static bool parse(std::string_view text, std::vector<std::array<std::optional<Control>, 2>>& slots,
                                  std::map<std::string, ControlPlacement>& placements, std::string& why);

 private:
  void apply();
  bool save();

  Input& input_;
  std::filesystem::path folder_;
  InputBindings base_;
  std::vector<std::array<std::optional<Control>, 2>> defaults_, controls_;
  std::map<std::string, ControlPlacement> placements_;
  bool fileInUse_ = true;
  std::uint64_t placementsVersion_ = 1;
};

}  // namespace engine
