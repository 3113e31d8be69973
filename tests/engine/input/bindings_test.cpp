// The bindings table: the shipped file, its errors, and the asset paths the loader refuses.

#include <gtest/gtest.h>

#include "engine/core/assets.hpp"
#include "engine/input/input_bindings.hpp"
#include "world_fixture.hpp"

namespace {

using engine::InputBindings;

// The table exists twice, as a file and in code, and this ties them together: a change to one
// needs the same change in the other. On a difference the loaded table is printed as JSON.
TEST(InputBindings, TheShippedTableIsTheBuiltInDefault) {
  engine::Assets assets(PAWPARADE_TEST_ASSET_DIR);
  std::string error;
  auto table = InputBindings::load(assets, "Input/Bindings", error);
  ASSERT_TRUE(table) << error;
  EXPECT_EQ(*table, InputBindings::defaults()) << "assets/Input/Bindings.json and defaults() differ:\n"
                                               << table->toJson();
  // Equality alone would still hold if an action were dropped from both places, so the expected
  // names are also asked for one by one.
  for (const char* name : {"Move", "Look", "Check", "Run", "Option", "Status", "LTrigger", "RTrigger", "Submit", "Navigate"})
    EXPECT_TRUE(table->find(name)) << name;
}

TEST(InputBindings, WrittenTablesReadBack) {
  std::string error;
  auto again = InputBindings::parse(InputBindings::defaults().toJson(), "defaults", error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(*again, InputBindings::defaults());
}

TEST(InputBindings, ErrorsSayWhereAndWhy) {
  // The brackets are balanced, so this is valid JSON that fails purely on its depth of 1000
  // arrays, well over the limit of 256. The string must outlive the cases, which point into it.
  const std::string deep = R"({"actions": )" + std::string(1000, '[') + std::string(1000, ']') + "}";
  struct Case {
    const char* text;
    const char* message;
  };
  // Messages are compared whole: the source name passed to parse, the path to the field, then the
  // reason. The path uses the action's name once it is known, as in actions.A.bindings[0], and
  // falls back to its index, as in actions[0].name, when the name is what is missing.
  const Case cases[] = {
      {"[1, 2", "t.json: not valid JSON: syntax error while parsing array - unexpected end of input; expected ']'"},
      {deep.c_str(), "t.json: not valid JSON: nested more than 256 levels deep"},
      {"[]", "t.json: expected an object with \"actions\""},
      {R"({"actions": [], "extra": 1})", "t.json: extra: unknown field"},
      {R"({"actions": [{"name": "A", "type": "button", "bindings": ["Key/Zed"]}]})",
       "t.json: actions.A.bindings[0]: unknown control \"Key/Zed\""},
      {R"({"actions": [{"name": "A", "type": "lever", "bindings": []}]})",
       "t.json: actions.A.type: expected \"button\" or \"vector\", found \"lever\""},
      {R"({"actions": [{"name": "A", "type": "vector", "bindings": [{"up": "Pad/LeftStick"}]}]})",
       "t.json: actions.A.bindings[0].up: a direction needs a key or a button"},
      {R"({"actions": [{"name": "A", "type": "vector", "bindings": [{"upward": "Key/W"}]}]})",
       "t.json: actions.A.bindings[0].upward: unknown field (expected up, down, left, right)"},
      {R"({"actions": [{"name": "A", "type": "button", "bindings": []}, {"name": "A", "type": "button", "bindings": []}]})",
       "t.json: actions.A: action listed twice"},
      {R"({"actions": [{"type": "button", "bindings": []}]})", "t.json: actions[0].name: expected the action's name"},
      {R"({"actions": [{"name": "A", "type": "button", "bindings": ["Pad/20"]}]})",
       "t.json: actions.A.bindings[0]: unknown control \"Pad/20\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(InputBindings::parse(c.text, "t.json", error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

TEST(InputBindings, ControlNamesRoundTrip) {
  for (const char* name : {"Key/Z", "Key/KeypadEnter", "Mouse/Left", "Mouse/Middle", "Mouse/Delta", "Pad/South",
                           "Pad/Paddle4", "Pad/LeftStick", "Pad/RightStick", "Pad/LeftTrigger", "Pad/RightStickPress"}) {
    auto c = engine::Control::parse(name);
    ASSERT_TRUE(c) << name;
    // The names listed here are the standard spellings, so parsing and writing must give the same
    // text back. Other accepted forms come out in the standard one: button number 7 as
    // "Pad/Start", and "return" as "Return".
    EXPECT_EQ(c->name(), name);
  }
  EXPECT_EQ(engine::Control::parse("Pad/7")->name(), "Pad/Start");
  EXPECT_EQ(engine::Control::parse("Key/return")->name(), "Key/Return");  // names ignore case
  // In turn: empty, no device, no control after the slash, an unknown device, a negative button
  // number and an unknown mouse button.
  for (const char* bad : {"", "Z", "Key/", "Joystick/1", "Pad/-1", "Mouse/Fourth"})
    EXPECT_FALSE(engine::Control::parse(bad)) << bad;
}

TEST(InputBindings, TheLoaderRefusesUnsafePathsAndReportsMissingTables) {
  testing_support::TempDir dir;
  dir.write("Input/Bindings.json", InputBindings::defaults().toJson());
  // A real, valid table one level above the asset root. If "../outside" were followed, the load
  // would succeed, so the failure proves that the path was refused and not merely that the file
  // was absent.
  dir.write("outside.json", InputBindings::defaults().toJson());
  engine::Assets assets(dir.path() / "Input");
  for (const char* path : {"../outside", "/etc/passwd", "Input\\Bindings", "a/../../outside", "C:/x"}) {
    std::string error;
    EXPECT_FALSE(InputBindings::load(assets, path, error)) << path;
    EXPECT_NE(error.find("refused asset path"), std::string::npos) << error;
  }
  // Ten characters: the 8 of "Bindings", a NUL and an x. Cut at the NUL, the path would name the
  // table that exists, so the loader has to look at the whole string.
  std::string withNul("Bindings\0x", 10);
  std::string error;
  EXPECT_FALSE(InputBindings::load(assets, withNul, error));
  EXPECT_NE(error.find("NUL"), std::string::npos) << error;
  // An ordinary name without a file gets a different message from a refused path, so the two can
  // be told apart. The last load shows that this root does work with a plain name.
  EXPECT_FALSE(InputBindings::load(assets, "Missing", error));
  EXPECT_NE(error.find("not found"), std::string::npos) << error;
  EXPECT_TRUE(InputBindings::load(assets, "Bindings", error)) << error;
}

}  // namespace
