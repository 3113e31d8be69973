// The player's own controls: a rebound key works and the old one no longer does, a key used
// twice is a conflict on both rows, the reset brings the game's table back, and a bindings file
// that cannot be used leaves the defaults with a warning and is kept until a control changes.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/input/player_bindings.hpp"
#include "world_fixture.hpp"

namespace {

using engine::BindDevice;
using engine::Control;
using engine::Key;

// Shorthand for the tests below: a control is a kind plus a number, and the number means something
// only together with its kind.
Control key(Key k) { return {Control::Kind::Key, static_cast<int>(k)}; }
Control pad(engine::PadButton b) { return {Control::Kind::PadButton, static_cast<int>(b)}; }

// Finds the number of a row by its id, so the tests don't depend on the order of the table. An
// unknown id fails the test and returns 0, which lets the caller carry on with the first row.
std::size_t slotOf(std::string_view id) {
  const auto& slots = engine::rebindSlots();
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].id == id) return i;
  ADD_FAILURE() << "no row " << id;
  return 0;
}

// Presses the key for one frame, reads the action, and lets the key go in a second frame. The
// result is taken before the release, and the release keeps this key from affecting the next call
// on the same Input.
bool heldAfter(engine::Input& in, Key k, std::string_view action) {
  in.beginFrame();
  in.setKey(k, true);
  in.endEvents();
  bool held = in.action(action).held;
  in.beginFrame();
  in.setKey(k, false);
  in.endEvents();
  return held;
}

// Binary mode keeps line ends as they are, so the text can be compared byte for byte. A file that
// can't be opened gives an empty string.
std::string readText(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// GoogleTest builds a new fixture for each test, so the folder, the input and the captured log are
// not shared between tests.
class PlayerBindingsTest : public testing::Test {
 protected:
  testing_support::TempDir dir;
  engine::Input input;
  engine::LogCapture log;
};

TEST_F(PlayerBindingsTest, ARowRebindsItsActionAndItsMirrorAndIsKeptInTheFile) {
  {
    // The block ends the first object's life before the file is read back. What the second one
    // knows, with its own Input, can only have come through the folder.
    engine::PlayerBindings b(input, dir.path());
    b.load(engine::InputBindings::defaults());
    ASSERT_TRUE(b.bind(slotOf("Check"), BindDevice::Keyboard, key(Key::Space)));
    ASSERT_TRUE(b.bind(slotOf("MoveUp"), BindDevice::Keyboard, key(Key::I)));
    ASSERT_TRUE(b.bind(slotOf("Run"), BindDevice::Pad, pad(engine::PadButton::East)));
    // A control of the other device is refused.
    EXPECT_FALSE(b.bind(slotOf("Run"), BindDevice::Pad, key(Key::K)));
    // There is no row 99; a number past the table is refused, not used as an index.
    EXPECT_FALSE(b.bind(99, BindDevice::Keyboard, key(Key::K)));
  }
  engine::Input fresh;
  engine::PlayerBindings again(fresh, dir.path());
  again.load(engine::InputBindings::defaults());
  EXPECT_TRUE(heldAfter(fresh, Key::Space, "Check"));
  // Submit mirrors Check, so the one row has to change both.
  EXPECT_TRUE(heldAfter(fresh, Key::Space, "Submit"));
  EXPECT_FALSE(heldAfter(fresh, Key::Z, "Check")) << "the old key no longer selects";
  EXPECT_TRUE(heldAfter(fresh, Key::Return, "Check")) << "the second key stays";
  EXPECT_TRUE(heldAfter(fresh, Key::I, "Move"));
  // Navigate mirrors Move: rebinding MoveUp takes W away from it too.
  EXPECT_FALSE(heldAfter(fresh, Key::W, "Navigate"));
  // A row replaces only the first key, so the arrow still moves.
  EXPECT_TRUE(heldAfter(fresh, Key::UpArrow, "Move"));
  EXPECT_EQ(again.boundControl("Run", BindDevice::Pad), pad(engine::PadButton::East));
  EXPECT_EQ(again.boundControl("Check", BindDevice::Keyboard), key(Key::Space));
}

// A doubled control is allowed and only reported, so bind() goes through and the player can sort
// it out. Each device is checked by itself, and rows come back in table order.
TEST_F(PlayerBindingsTest, AKeyUsedTwiceMarksBothRowsUntilTheReset) {
  engine::PlayerBindings b(input, dir.path());
  b.load(engine::InputBindings::defaults());
  EXPECT_TRUE(b.conflicts(BindDevice::Keyboard).empty());
  EXPECT_TRUE(b.conflicts(BindDevice::Pad).empty());
  b.bind(slotOf("Status"), BindDevice::Keyboard, key(Key::X));  // Run's key
  EXPECT_EQ(b.conflicts(BindDevice::Keyboard), (std::vector<std::size_t>{slotOf("Run"), slotOf("Status")}));
  // The clash is with a key that Check's row can't rebind, and it still counts. Run and Status
  // remain in conflict over X, so the list grows to three.
  b.bind(slotOf("MoveLeft"), BindDevice::Keyboard, key(Key::Return));  // Check's second key
  EXPECT_EQ(b.conflicts(BindDevice::Keyboard),
            (std::vector<std::size_t>{slotOf("MoveLeft"), slotOf("Run"), slotOf("Status")}));
  // The d-pad directions belong to the Move rows, so taking one clashes with MoveUp. Keyboard
  // conflicts play no part in the pad's list.
  b.bind(slotOf("Option"), BindDevice::Pad, pad(engine::PadButton::DpadUp));  // Move up on the d-pad
  EXPECT_EQ(b.conflicts(BindDevice::Pad), (std::vector<std::size_t>{slotOf("MoveUp"), slotOf("Option")}));

  b.place("Pad", {{30, 30}, 1.5f});
  ASSERT_TRUE(b.reset());
  EXPECT_EQ(b.placement("Pad"), engine::ControlPlacement{}) << "the on-screen controls go back too";
  EXPECT_TRUE(b.conflicts(BindDevice::Keyboard).empty());
  EXPECT_TRUE(b.conflicts(BindDevice::Pad).empty());
  // The live table of the Input must be back as well, not just the rows shown to the player.
  EXPECT_EQ(input.bindings(), engine::InputBindings::defaults());
  for (std::size_t s = 0; s < engine::rebindSlots().size(); ++s)
    EXPECT_EQ(b.control(s, BindDevice::Keyboard), b.defaultControl(s, BindDevice::Keyboard));
}

// A file with a single fault is refused as a whole: the defaults stay, one warning names the file
// and the fault, and the file isn't touched, so the player can still mend it.
TEST_F(PlayerBindingsTest, AFileThatCannotBeUsedLeavesTheDefaultsAndIsKeptUntilAChange) {
  struct Case {
    const char* text;
    const char* says;
  };
  // Each text has one fault, and "says" is the part of the warning that must name it. The order of
  // the rows matters only for the last one, whose file is still in place after the loop.
  const Case cases[] = {
      {"{\"version\": 1, \"keyboard\": {\"Check\": ", "not a JSON object"},
      {"[]", "not a JSON object"},
      {"{\"keyboard\": {}}", "version: expected a whole number"},
      {"{\"version\": 0, \"keyboard\": {\"Check\": \"Key/Space\"}}", "version 0; this game reads version 1"},
      {"{\"version\": 1, \"keyboard\": {\"Check\": \"Key/Zed\"}}", "keyboard.Check: unknown control \"Key/Zed\""},
      {"{\"version\": 1, \"keyboard\": {\"Jump\": \"Key/J\"}}", "keyboard.Jump: no such control to bind"},
      {"{\"version\": 1, \"pad\": {\"Check\": \"Key/Space\"}}", "pad.Check: \"Key/Space\" is not a pad button"},
      {"{\"version\": 1, \"onScreen\": {\"Pad\": {\"scale\": 40}}}", "onScreen.Pad.scale"},
      {"{\"version\": 1, \"colour\": \"red\"}", "unknown field \"colour\""},
      // Read as an int, 2^32 + 1 was taken for version 1.
      {"{\"version\": 4294967297, \"keyboard\": {\"Check\": \"Key/Space\"}}", "version 4294967297; this game reads version 1"},
      // Past a float's range: refused as off the screen, not cast (undefined) to a float.
      {"{\"version\": 1, \"onScreen\": {\"Pad\": {\"x\": 1e300}}}", "onScreen.Pad: the offset leaves the screen"},
      {"{\"version\": 1, \"onScreen\": {\"Pad\": {\"scale\": -1e39}}}", "onScreen.Pad.scale"},
  };
  for (const Case& c : cases) {
    const auto file = dir.write("bindings.json", c.text);
    // A new capture for each case, so the count of one entry below isn't disturbed by earlier
    // cases.
    engine::LogCapture seen;
    engine::PlayerBindings b(input, dir.path());
    b.load(engine::InputBindings::defaults());
    EXPECT_EQ(input.bindings(), engine::InputBindings::defaults()) << c.text;
    EXPECT_FALSE(b.fileInUse());
    ASSERT_EQ(seen.entries().size(), 1u) << c.text;
    EXPECT_EQ(seen.entries()[0].level, engine::LogLevel::Warning);
    EXPECT_NE(seen.entries()[0].text.find(file.string() + ": "), std::string::npos) << seen.entries()[0].text;
    EXPECT_NE(seen.entries()[0].text.find(c.says), std::string::npos) << seen.entries()[0].text;
    // Loading must not write. Saving the defaults at this point would wipe out what the player
    // had.
    EXPECT_EQ(readText(file), c.text) << "left as it was";
  }
  // The player's first change writes a good file over it.
  engine::PlayerBindings b(input, dir.path());
  b.load(engine::InputBindings::defaults());
  ASSERT_TRUE(b.bind(slotOf("RTrigger"), BindDevice::Keyboard, key(Key::R)));
  // It was false after each failed load; a successful change writes the file and turns it true.
  EXPECT_TRUE(b.fileInUse());
  std::vector<std::array<std::optional<Control>, 2>> slots;
  std::map<std::string, engine::ControlPlacement> placed;
  std::string why;
  // Read back through the parser, which proves the new file is valid and not merely present.
  ASSERT_TRUE(engine::PlayerBindings::parse(readText(dir.path() / "bindings.json"), slots, placed, why)) << why;
  // Index 0 of a row is its keyboard control.
  EXPECT_EQ(slots[slotOf("RTrigger")][0], key(Key::R));
  // Check wasn't rebound, and reads as its default Z.
  EXPECT_EQ(slots[slotOf("Check")][0], key(Key::Z));
}

// place() accepts a position off the screen and pulls it back to the limit instead of refusing it,
// so a control dragged too far can still be reached.
TEST_F(PlayerBindingsTest, PlacementsOfTheOnScreenControlsAreKeptAndBounded) {
  {
    engine::PlayerBindings b(input, dir.path());
    b.load(engine::InputBindings::defaults());
    ASSERT_TRUE(b.place("Select", {{-40, 12}, 1.25f}));
    ASSERT_TRUE(b.place("Pad", {{5000, 0}, 9}));  // dragged far off: kept on the screen
  }
  engine::PlayerBindings b(input, dir.path());
  b.load(engine::InputBindings::defaults());
  EXPECT_EQ(b.placement("Select"), (engine::ControlPlacement{{-40, 12}, 1.25f}));
  // Offset 5000 is held at 667 and scale 9 at kMaxScale. The bounded values are what comes back
  // from the file.
  EXPECT_EQ(b.placement("Pad"), (engine::ControlPlacement{{667, 0}, engine::PlayerBindings::kMaxScale}));
  // A control that was never placed reads as the default placement.
  EXPECT_EQ(b.placement("Attack"), engine::ControlPlacement{});
}

// A pad button is labelled by what is printed on the player's pad, so South is "A", "Cross" or "B"
// depending on the family. Digits on the keypad get "Num" in front to tell them from the main row.
TEST(ControlLabel, FollowsThePadFamily) {
  struct Case {
    Control control;
    engine::PadFamily family;
    const char* label;
  };
  const Case cases[] = {
      {key(Key::Z), engine::PadFamily::Xbox, "Z"},
      {key(Key::Space), engine::PadFamily::Xbox, "Space"},
      {key(Key::LeftShift), engine::PadFamily::Xbox, "Shift"},
      {key(Key::Alpha7), engine::PadFamily::Xbox, "7"},
      {key(Key::Keypad3), engine::PadFamily::Xbox, "Num 3"},
      {pad(engine::PadButton::South), engine::PadFamily::Xbox, "A"},
      {pad(engine::PadButton::South), engine::PadFamily::PlayStation, "Cross"},
      {pad(engine::PadButton::South), engine::PadFamily::Nintendo, "B"},
      {pad(engine::PadButton::Start), engine::PadFamily::Nintendo, "+"},
      {pad(engine::PadButton::LeftShoulder), engine::PadFamily::PlayStation, "L1"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::controlLabel(c.control, c.family), c.label) << c.label;
}

}  // namespace
