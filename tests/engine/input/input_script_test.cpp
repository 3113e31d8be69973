// The runner's input script: parsing with line numbers, and frame-exact feeding into a world.

#include "engine/input/headless/input_script.hpp"

#include <gtest/gtest.h>

#include "world_fixture.hpp"

namespace {

using engine::InputScript;
using engine::Key;
using Kind = engine::InputScriptEvent::Kind;

TEST(InputScript, ReadsEveryKindOfLine) {
  std::string error;
  auto script = InputScript::parse(R"(# a comment line
3 press Check      # trailing comment
4 release Check
5 axis Move 0.5 -1
6 key down LeftShift
6 key up leftshift
7 pad down South
7 pad up 7
8 pad stick right 0 1
8 pad trigger left 0.75
9 mouse down 10 20
9 mouse up 10 20 right
9 mouse move 1.5 2
10 scroll -2
11 touch down 1 100 200
11 touch move 1 110 200
12 touch up 1 110 200
12 touch cancel 2 0 0
)",
                                   error);
  // ASSERT ends the test on failure; script is dereferenced right after, which needs a parsed
  // value.
  ASSERT_TRUE(script) << error;
  const auto& e = script->events();
  // Eighteen text lines less the comment line leave 17 events. The size is settled before the
  // indexing below, since e[16] must exist.
  ASSERT_EQ(e.size(), 17u);
  EXPECT_EQ(e[0].frame, 3u);
  EXPECT_EQ(e[0].line, 2);
  EXPECT_EQ(e[0].kind, Kind::Press);
  EXPECT_EQ(e[0].action, "Check");
  EXPECT_EQ(e[2].value, (engine::Vector2{0.5f, -1}));
  EXPECT_EQ(e[3].key, Key::LeftShift);
  EXPECT_EQ(e[4].key, Key::LeftShift);  // names ignore case
  // A pad button may be a name or a number, and both end up in number: South is 0, and "7" stays
  // 7.
  EXPECT_EQ(e[5].number, 0);
  EXPECT_EQ(e[6].number, 7);
  EXPECT_EQ(e[7].kind, Kind::PadStick);
  EXPECT_EQ(e[7].number, 1);
  // Events with a single amount, such as trigger and scroll, carry it in value.x.
  EXPECT_FLOAT_EQ(e[8].value.x, 0.75f);
  // Without a button word the mouse event means button 0.
  EXPECT_EQ(e[9].number, 0);
  EXPECT_EQ(e[10].number, 1);  // the right button
  EXPECT_EQ(e[11].kind, Kind::MouseMove);
  EXPECT_FLOAT_EQ(e[12].value.x, -2);
  EXPECT_EQ(e[13].kind, Kind::TouchDown);
  EXPECT_EQ(e[13].value, (engine::Vector2{100, 200}));
  EXPECT_EQ(e[16].kind, Kind::TouchCancel);
  EXPECT_EQ(script->lastFrame(), 12u);
}

TEST(InputScript, EventsAreOrderedByFrameKeepingLineOrder) {
  std::string error;
  auto script = InputScript::parse("5 key down A\n2 key down B\n5 key up A\n2 key up B\n", error);
  ASSERT_TRUE(script) << error;
  std::vector<int> lines;
  for (const auto& e : script->events()) lines.push_back(e.line);
  EXPECT_EQ(lines, (std::vector<int>{2, 4, 1, 3}));
}

// Messages are compared in full, so a change of wording in the parser has to be made here as well.
TEST(InputScript, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"press Check", "in.txt:1: expected a frame number first, found \"press\""},
      {"\n\n0 press Check", "in.txt:3: frame numbers start at 1 (the first frame run), found 0"},
      {"4", "in.txt:1: nothing after the frame number"},
      {"4 jump", "in.txt:1: unknown event \"jump\" (press, release, axis, key, pad, mouse, scroll, touch)"},
      {"4 press", "in.txt:1: too few words, expected \"<frame> press|release ACTION\""},
      {"4 press Check now", "in.txt:1: unexpected \"now\" after \"press|release ACTION\""},
      {"4 axis Move 1 x", "in.txt:1: expected two numbers, found \"1 x\""},
      {"4 key down Zed", "in.txt:1: unknown key \"Zed\""},
      {"4 key press Z", "in.txt:1: expected \"down\" or \"up\", found \"press\""},
      {"4 pad down 20", "in.txt:1: unknown pad button \"20\" (a name or 0 … 19)"},
      {"4 mouse down 1", "in.txt:1: too few words, expected \"<frame> mouse down|up X Y [BUTTON]\""},
      {"4 touch down -1 0 0", "in.txt:1: expected a finger id (a whole number ≥ 0), found \"-1\""},
      {"4 touch down 1 nan 0", "in.txt:1: expected two numbers, found \"nan 0\""},
      {"1 key down A\n2 key down Q Q\n3 key down A\n4 nope",
       "in.txt:2: unexpected \"Q\" after \"key down|up KEY\"\nin.txt:4: unknown event \"nope\" (press, release, axis, "
       "key, pad, mouse, scroll, touch)"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The third argument is the source name that is put before the line number in each message.
    EXPECT_FALSE(InputScript::parse(c.text, error, "in.txt")) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

// Parsing knows nothing of bindings, so an action that doesn't exist still parses. check()
// compares the script with a table afterwards and returns one message for each event that can't
// work. Here "axis Move" and "press Check" pass, leaving two.
TEST(InputScript, CheckFindsActionsTheBindingsCannotServe) {
  std::string error;
  auto script = InputScript::parse("1 press Jump\n2 press Move\n3 axis Move 1 0\n4 press Check\n", error, "s");
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->check(engine::InputBindings::defaults()),
            (std::vector<std::string>{"s:1: unknown action \"Jump\"",
                                      "s:2: action \"Move\" has no key or button to press (use \"axis\")"}));
}

// Records what the game sees of the input in each frame's Update.
class InputProbe : public engine::Component {
 public:
  // update() fills this by position, so the field order must match the push_back there. Two
  // swapped bools would still compile and quietly mix up the results.
  struct Seen {
    std::uint64_t frame;
    bool checkPressed, checkHeld, checkReleased, zHeld, southHeld, mouseDown, touching;
    engine::Vector2 move;
  };
  // Not owned. It has to be set before the first step, because update() uses it without a check.
  engine::Input* input = nullptr;
  std::vector<Seen> seen;
  void update() override {
    auto check = input->action("Check");
    seen.push_back({world().time().frameCount, check.pressedThisFrame, check.held, check.releasedThisFrame,
                    input->getKey(Key::Z), input->getPadButton(0), input->getMouseButtonDown(0),
                    input->touchCount() > 0, input->action("Move").value});
  }
};

class ScriptedWorld : public testing_support::WorldFixture {};

// The probe notes the input during each Update, and the checks run on those notes after all frames
// are done. That proves an event written for frame N is already visible in the Update of frame N,
// neither one early nor one late.
TEST_F(ScriptedWorld, EventsOfFrameNReachTheGameInFrameN) {
  std::string error;
  auto script = InputScript::parse(R"(
3 press Check
5 release Check
6 axis Move 0.3 0.4
7 axis Move 0 0
8 pad down South
9 pad up South
10 touch down 0 50 60
11 touch up 0 50 60
)",
                                   error);
  ASSERT_TRUE(script) << error;
  engine::Input input;
  // The script is moved out, so *script isn't used again below.
  engine::ScriptedInput scripted(input, std::move(*script));
  // The world gets the address of a local, and the world belongs to the fixture, which outlives
  // this body. Hence the removeSystem() after the last step.
  world().addSystem(&scripted);
  auto* probe = world().createObject("Probe")->addComponent<InputProbe>();
  probe->input = &input;
  // One frame more than the last event needs, so that frame 12 can show the finger gone after it
  // lifted in frame 11.
  step(12);
  world().removeSystem(&scripted);

  // Looks a frame up by its number, not by its place in the list. A frame without an Update fails
  // the test but returns an idle record, so the remaining checks still run.
  auto at = [&](std::uint64_t f) {
    for (const auto& s : probe->seen)
      if (s.frame == f) return s;
    ADD_FAILURE() << "no update in frame " << f;
    return InputProbe::Seen{};
  };
  EXPECT_FALSE(at(2).checkHeld);
  EXPECT_TRUE(at(3).checkPressed);
  EXPECT_TRUE(at(3).zHeld) << "press acts through the first binding, the Z key";
  EXPECT_FALSE(at(4).checkPressed);
  EXPECT_TRUE(at(4).checkHeld);
  EXPECT_TRUE(at(5).checkReleased);
  EXPECT_FALSE(at(5).zHeld);
  // The axis value arrives as written, with length 0.5, and isn't stretched to length 1.
  EXPECT_EQ(at(6).move, (engine::Vector2{0.3f, 0.4f}));
  EXPECT_EQ(at(7).move, (engine::Vector2{}));
  // South is bound to Check too, so a raw pad event reaches the action as well as the button.
  EXPECT_TRUE(at(8).checkPressed);
  EXPECT_TRUE(at(8).southHeld);
  EXPECT_TRUE(at(9).checkReleased);
  // A finger also drives mouse button 0, though the script has no mouse event.
  EXPECT_TRUE(at(10).mouseDown);
  EXPECT_TRUE(at(10).touching);
  EXPECT_FALSE(at(12).touching);
  EXPECT_TRUE(scripted.finished());
}

// Both lines parse, and the trouble shows only when each event's frame comes up. The log then
// carries the source name and line given to parse().
TEST_F(ScriptedWorld, PressingAnActionWithoutAButtonIsLoggedWithItsLine) {
  std::string error;
  auto script = InputScript::parse("1 press Move\n2 press Nothing\n", error, "demo.input");
  ASSERT_TRUE(script) << error;
  engine::Input input;
  engine::ScriptedInput scripted(input, std::move(*script));
  world().addSystem(&scripted);
  // Two frames make both events due; the error of the first doesn't keep the second from being
  // tried.
  step(2);
  world().removeSystem(&scripted);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error,
                             "demo.input:1: action \"Move\" has no key or button to press (use \"axis\")"));
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "demo.input:2: unknown action \"Nothing\""));
}

}  // namespace
