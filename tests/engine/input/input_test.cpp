// Input state: edges, touches as the mouse, pads, and the action system's merging.

#include "engine/input/input.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::Input;
using engine::Key;
using engine::PadButton;
using engine::TouchPhase;
using engine::Vector2;

// Plays one frame in the order the input expects: beginFrame() ends the last frame's edges, the
// events come in, endEvents() closes the batch. Queries made after it returns see that frame. Left
// out, events is an empty function, which tests false and isn't called, giving a frame in which
// nothing happens.
void frame(Input& in, const std::function<void(Input&)>& events = {}) {
  in.beginFrame();
  if (events) events(in);
  in.endEvents();
}

// One kind of button under test. The set function and the three readers of a case must speak of
// the same control, or the edge checks compare unrelated state.
struct ButtonCase {
  const char* name;
  std::function<void(Input&, bool)> set;
  std::function<bool(const Input&)> held, down, up;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of ButtonCase.
// Without it a failure would show raw bytes in place of the name.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class ButtonEdges : public ::testing::TestWithParam<ButtonCase> {};

// The same sequence runs for every control kind: press, hold, repeated press, release, idle, then
// a press and release in one frame. One Input lives through all of it, so each step relies on the
// state the step before left behind.
TEST_P(ButtonEdges, LastExactlyOneFrameAndAHeldButtonIsNoNewPress) {
  const auto& c = GetParam();
  Input in;
  frame(in, [&](Input& i) { c.set(i, true); });
  EXPECT_TRUE(c.held(in));
  EXPECT_TRUE(c.down(in));
  EXPECT_FALSE(c.up(in));

  frame(in);  // still held, nothing new
  EXPECT_TRUE(c.held(in));
  EXPECT_FALSE(c.down(in));

  // Sources such as key repeat can report "down" again; an edge needs a change from up to down.
  frame(in, [&](Input& i) { c.set(i, true); });  // a repeated "down" while held
  EXPECT_FALSE(c.down(in));

  frame(in, [&](Input& i) { c.set(i, false); });
  EXPECT_FALSE(c.held(in));
  EXPECT_TRUE(c.up(in));
  frame(in);
  EXPECT_FALSE(c.up(in));

  // Down and up inside one frame: both edges show, and it is not held.
  frame(in, [&](Input& i) {
    c.set(i, true);
    c.set(i, false);
  });
  // Comparing only the state at the start and end of the frame would miss this tap, as both are
  // "up". The edges must therefore be noted as the events arrive.
  EXPECT_TRUE(c.down(in));
  EXPECT_TRUE(c.up(in));
  EXPECT_FALSE(c.held(in));
}

// The pad case presses button 16 on pad 2, while the queries name no pad, so they must find a
// press on whichever pad it happened. The action case goes through Return, one of Check's keys.
// The last lambda turns the name into part of the test's name, which GoogleTest requires to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Controls, ButtonEdges,
    ::testing::Values(
        ButtonCase{"Key", [](Input& i, bool d) { i.setKey(Key::Z, d); },
                   [](const Input& i) { return i.getKey(Key::Z); }, [](const Input& i) { return i.getKeyDown(Key::Z); },
                   [](const Input& i) { return i.getKeyUp(Key::Z); }},
        ButtonCase{"MouseButton", [](Input& i, bool d) { i.setMouseButton(1, d); },
                   [](const Input& i) { return i.getMouseButton(1); },
                   [](const Input& i) { return i.getMouseButtonDown(1); },
                   [](const Input& i) { return i.getMouseButtonUp(1); }},
        ButtonCase{"PadButton", [](Input& i, bool d) { i.setPadButton(2, 16, d); },
                   [](const Input& i) { return i.getPadButton(16); },
                   [](const Input& i) { return i.getPadButtonDown(16); },
                   [](const Input& i) { return i.getPadButtonUp(16); }},
        ButtonCase{"Action", [](Input& i, bool d) { i.setKey(Key::Return, d); },
                   [](const Input& i) { return i.action("Check").held; },
                   [](const Input& i) { return i.action("Check").pressedThisFrame; },
                   [](const Input& i) { return i.action("Check").releasedThisFrame; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers outside the tables must be ignored on the way in and read as idle on the way out, with
// no access past an array's end.
TEST(Input, OutOfRangeQueriesReadIdle) {
  Input in;
  // Valid pad buttons run from 0 to 19, so 20 is the first bad one. Neither it nor the button of
  // pad 99 may make a pad appear, which padCount() confirms below.
  frame(in, [](Input& i) {
    i.setKey(Key::None, true);
    i.setMouseButton(7, true);
    i.setPadButton(0, 20, true);
    i.setPadButton(99, 0, true);
  });
  EXPECT_FALSE(in.getKey(Key::Count));
  EXPECT_FALSE(in.getMouseButton(-1));
  EXPECT_FALSE(in.getPadButton(20));
  EXPECT_EQ(in.padCount(), 0);
  // No touch exists, so index 3 gives a default touch with finger id 0.
  EXPECT_EQ(in.getTouch(3).fingerId, 0);
  EXPECT_FALSE(in.action("NoSuchAction").held);
}

// Movement and scroll add up over one frame and start again from zero in the next, while the
// position stays. From {10, 20} to {13, 16} the axes read 3 and -4, and the scroll steps give 1 +
// 0.5 = 1.5.
TEST(Input, MouseAxesCountThisFrameOnly) {
  Input in;
  frame(in, [](Input& i) {
    i.setMousePosition({10, 20});
    i.setMousePosition({13, 16});
    i.addScroll(1);
    i.addScroll(0.5f);
  });
  EXPECT_EQ(in.mousePosition(), (Vector2{13, 16}));
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 3);  // the first position is where it was, no movement
  EXPECT_FLOAT_EQ(in.getAxis("Mouse Y"), -4);
  EXPECT_FLOAT_EQ(in.getAxis("Mouse ScrollWheel"), 1.5f);
  // A frame without events: the amounts fall to zero, the position is kept.
  frame(in);
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 0);
  EXPECT_FLOAT_EQ(in.getAxis("Mouse ScrollWheel"), 0);
  EXPECT_EQ(in.mousePosition(), (Vector2{13, 16}));
  EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), 0);
}

// Follows one finger through its whole life and checks the touch list and the mouse side by side
// in each frame.
TEST(Input, TouchIsThePrimaryMouseButtonAsOnAPhone) {
  Input in;
  frame(in, [](Input& i) { i.touch(4, TouchPhase::Began, {100, 50}); });
  ASSERT_EQ(in.touchCount(), 1);
  // getTouch() takes a place in the list, not a finger id: finger 4 is the only touch, so it is at
  // 0.
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(in.getMouseButtonDown(0));
  EXPECT_TRUE(in.getMouseButton(0));
  EXPECT_EQ(in.mousePosition(), (Vector2{100, 50}));

  // With no new event the touch moves on from Began to Stationary by itself, and the press edge
  // ends while the button stays held.
  frame(in);
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Stationary);
  EXPECT_FALSE(in.getMouseButtonDown(0));
  EXPECT_TRUE(in.getMouseButton(0));

  frame(in, [](Input& i) { i.touch(4, TouchPhase::Moved, {110, 40}); });
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Moved);
  // The change since the last position: 110 - 100 = 10 and 40 - 50 = -10.
  EXPECT_EQ(in.getTouch(0).deltaPosition, (Vector2{10, -10}));
  EXPECT_EQ(in.mousePosition(), (Vector2{110, 40}));
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 10);

  // The lifted finger stays listed for this frame so the game can see Ended; the next beginFrame()
  // drops it.
  frame(in, [](Input& i) { i.touch(4, TouchPhase::Ended, {110, 40}); });
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(in.getMouseButtonUp(0));
  EXPECT_FALSE(in.getMouseButton(0));
  frame(in);
  EXPECT_EQ(in.touchCount(), 0);
}

// A touch has a single phase per frame, so a tap that starts and ends in one frame is spread over
// two: Began now, Ended in the next. Otherwise code that waits for Began would miss the tap. The
// mouse button isn't spread, and shows both edges in the first frame.
TEST(Input, ATapInsideOneFrameShowsBeganThenEnded) {
  Input in;
  frame(in, [](Input& i) {
    i.touch(0, TouchPhase::Began, {5, 5});
    i.touch(0, TouchPhase::Ended, {5, 5});
  });
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(in.getMouseButtonDown(0));
  EXPECT_TRUE(in.getMouseButtonUp(0));
  frame(in);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
  // Ended has been shown for one frame, so the record may go now.
  frame(in);
  EXPECT_EQ(in.touchCount(), 0);
}

// Button 0 is held while at least one of its sources is down, be it a finger or the real button.
// The release edge comes only when the last one lets go.
TEST(Input, TwoFingersKeepTheButtonHeldUntilTheLastLifts) {
  Input in;
  frame(in, [](Input& i) {
    i.touch(0, TouchPhase::Began, {10, 10});
    i.touch(1, TouchPhase::Began, {500, 10});
  });
  EXPECT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.mousePosition(), (Vector2{10, 10}));  // the first finger is the pointer
  // Finger 1 moves, but finger 0 is still the pointer, so the position must not jump.
  frame(in, [](Input& i) { i.touch(1, TouchPhase::Moved, {520, 10}); });
  EXPECT_EQ(in.mousePosition(), (Vector2{10, 10}));
  // Finger 1 is still down, so there is no release yet.
  frame(in, [](Input& i) { i.touch(0, TouchPhase::Ended, {10, 10}); });
  EXPECT_TRUE(in.getMouseButton(0));
  EXPECT_FALSE(in.getMouseButtonUp(0));
  // A cancelled touch lets the button go just as a lifted one does.
  frame(in, [](Input& i) { i.touch(1, TouchPhase::Canceled, {520, 10}); });
  EXPECT_TRUE(in.getMouseButtonUp(0));
  ASSERT_EQ(in.touchCount(), 1);  // the first finger's record went with the frame after it lifted
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Canceled);
  // A real mouse button and a touch together: the button stays down until both let go.
  frame(in, [](Input& i) {
    // By this frame both earlier fingers are up, so the button starts from released.
    i.setMouseButton(0, true);
    i.touch(2, TouchPhase::Began, {1, 1});
  });
  frame(in, [](Input& i) { i.touch(2, TouchPhase::Ended, {1, 1}); });
  EXPECT_TRUE(in.getMouseButton(0));
  EXPECT_FALSE(in.getMouseButtonUp(0));
}

// An action is held while any of its bindings is, and its edges belong to the merged state, not to
// the single keys. The test overlaps Z and South to show that only the first press and the last
// release count.
TEST(Input, ActionsMergeTheirBindings) {
  Input in;
  frame(in, [](Input& i) { i.setKey(Key::Z, true); });
  EXPECT_TRUE(in.action("Check").pressedThisFrame);
  EXPECT_TRUE(in.action("Submit").pressedThisFrame);  // Submit shares Check's bindings
  // A held button reads as 1 in value.x, so buttons and analog controls share one value.
  EXPECT_FLOAT_EQ(in.action("Check").value.x, 1);

  // A second binding pressed while the first is held is no new press of the action…
  frame(in, [](Input& i) { i.setPadButton(0, static_cast<int>(PadButton::South), true); });
  EXPECT_TRUE(in.action("Check").held);
  EXPECT_FALSE(in.action("Check").pressedThisFrame);
  // …and letting go of one of them does not release it.
  frame(in, [](Input& i) { i.setKey(Key::Z, false); });
  EXPECT_TRUE(in.action("Check").held);
  EXPECT_FALSE(in.action("Check").releasedThisFrame);
  frame(in, [](Input& i) { i.setPadButton(0, static_cast<int>(PadButton::South), false); });
  EXPECT_FALSE(in.action("Check").held);
  EXPECT_TRUE(in.action("Check").releasedThisFrame);
}

// A set of events for one frame and the Move value they must give.
struct MoveCase {
  const char* name;
  std::function<void(Input&)> events;
  Vector2 expected;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveAction : public ::testing::TestWithParam<MoveCase> {};

// Move takes the value of whichever binding is pushed furthest; bindings are not added up.
// Navigate must follow the same controls, for which comparing x is enough here. The tolerance
// allows for rounding in the diagonal.
TEST_P(MoveAction, ReadsTheMostActuatedBinding) {
  Input in;
  frame(in, GetParam().events);
  Vector2 v = in.action("Move").value;
  EXPECT_NEAR(v.x, GetParam().expected.x, 1e-4f);
  EXPECT_NEAR(v.y, GetParam().expected.y, 1e-4f);
  Vector2 n = in.action("Navigate").value;
  EXPECT_NEAR(n.x, GetParam().expected.x, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, MoveAction,
    ::testing::Values(
        MoveCase{"Idle", [](Input&) {}, {0, 0}},
        MoveCase{"D", [](Input& i) { i.setKey(Key::D, true); }, {1, 0}},
        MoveCase{"WAndDIsAUnitDiagonal",
                 [](Input& i) {
                   // Up and right give (1, 1), which is scaled to length 1: 1 / √2 ≈ 0.7071 each.
                   // Unscaled, a diagonal would be about 1.41 times as fast.
                   i.setKey(Key::W, true);
                   i.setKey(Key::D, true);
                 },
                 {0.70710677f, 0.70710677f}},
        MoveCase{"OppositeKeysCancel",
                 [](Input& i) {
                   // -1 and +1 within one binding sum to 0, whichever key came first.
                   i.setKey(Key::LeftArrow, true);
                   i.setKey(Key::RightArrow, true);
                 },
                 {0, 0}},
        MoveCase{"StickKeepsItsLength", [](Input& i) { i.setPadStick(0, 0, {0.3f, 0.4f}); }, {0.3f, 0.4f}},
        MoveCase{"KeyBeatsAWeakerStick",
                 [](Input& i) {
                   // The stick has length 0.3 and the key 1, so the key wins outright: the result
                   // is (0, -1), not (0.3, -1).
                   i.setPadStick(0, 0, {0.3f, 0});
                   i.setKey(Key::DownArrow, true);
                 },
                 {0, -1}},
        MoveCase{"DpadOfASecondPad", [](Input& i) { i.setPadButton(3, static_cast<int>(PadButton::DpadLeft), true); },
                 {-1, 0}},
        MoveCase{"RightStickIsLookNotMove", [](Input& i) { i.setPadStick(0, 1, {1, 0}); }, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each row drives one default binding, so an action may appear several times. It also checks that
// a control doesn't set off a second action by mistake.
TEST(Input, DefaultBindingsReachEveryNamedAction) {
  struct Case {
    const char* action;
    std::function<void(Input&)> press;
  };
  const Case cases[] = {
      {"Check", [](Input& i) { i.setKey(Key::KeypadEnter, true); }},
      {"Run", [](Input& i) { i.setKey(Key::Backspace, true); }},
      {"Run", [](Input& i) { i.setKey(Key::RightShift, true); }},
      {"Run", [](Input& i) { i.setPadButton(0, static_cast<int>(PadButton::West), true); }},
      {"Option", [](Input& i) { i.setKey(Key::Escape, true); }},
      {"Option", [](Input& i) { i.setPadButton(0, static_cast<int>(PadButton::Start), true); }},
      {"Status", [](Input& i) { i.setKey(Key::C, true); }},
      {"Status", [](Input& i) { i.setPadButton(0, static_cast<int>(PadButton::North), true); }},
      {"LTrigger", [](Input& i) { i.setKey(Key::Q, true); }},
      {"LTrigger", [](Input& i) { i.setPadButton(0, static_cast<int>(PadButton::LeftShoulder), true); }},
      {"RTrigger", [](Input& i) { i.setKey(Key::E, true); }},
      {"RTrigger", [](Input& i) { i.setPadButton(0, static_cast<int>(PadButton::RightShoulder), true); }},
      {"Submit", [](Input& i) { i.setPadButton(0, static_cast<int>(PadButton::South), true); }},
      {"Look", [](Input& i) { i.setPadStick(0, 1, {0, -1}); }},
  };
  for (const auto& c : cases) {
    // A new Input for each row, so no key of an earlier row is still down.
    Input in;
    frame(in, c.press);
    // Look has no button here, yet a stick pushed to full length counts as pressed.
    EXPECT_TRUE(in.action(c.action).pressedThisFrame) << c.action;
    for (std::string other : {"Check", "Run", "Option", "Status", "LTrigger", "RTrigger"}) {
      // Submit uses Check's controls, so pressing it holds Check as well; this is the one overlap
      // allowed.
      bool shared = std::string(c.action) == "Submit" && other == "Check";
      if (other != c.action && !shared) {
        EXPECT_FALSE(in.action(other).held) << c.action << " also pressed " << other;
      }
    }
  }
}

// Below half way the action isn't held, though its value can still be read. 0.4 and 0.6 lie on
// either side of that point.
TEST(Input, AnalogControlsCountAsHeldFromHalfWay) {
  engine::InputBindings b;
  engine::Binding trigger;
  trigger.control = engine::Control{engine::Control::Kind::PadTrigger, 1};
  b.actions.push_back({"Fire", engine::ActionType::Button, {trigger}});
  Input in;
  // Replaces the default table, so "Fire" is the only action this Input knows.
  in.setBindings(b);
  frame(in, [](Input& i) { i.setPadTrigger(0, 1, 0.4f); });
  EXPECT_FALSE(in.action("Fire").held);
  EXPECT_FLOAT_EQ(in.action("Fire").value.x, 0.4f);
  frame(in, [](Input& i) { i.setPadTrigger(0, 1, 0.6f); });
  EXPECT_TRUE(in.action("Fire").pressedThisFrame);
  // The scripts' virtual control works the same way.
  frame(in, [](Input& i) {
    // The trigger drops to 0 in the same frame as the virtual control rises to 1. The action was
    // held before and is held after, so this is no new press.
    i.setPadTrigger(0, 1, 0);
    i.setVirtualAxis("Fire", {1, 0});
  });
  EXPECT_TRUE(in.action("Fire").held);
  EXPECT_FALSE(in.action("Fire").pressedThisFrame);
  // An empty vector lets the virtual control go, and with the trigger already at 0 the action is
  // released.
  frame(in, [](Input& i) { i.setVirtualAxis("Fire", {}); });
  EXPECT_TRUE(in.action("Fire").releasedThisFrame);
}

// An ActionRef keeps the action's number between frames; it must read what the name reads,
// whatever changed since it looked the name up.
TEST(Input, AnActionRefReadsWhatTheNameReads) {
  // Builds a binding for a single key.
  auto button = [](Key key) {
    engine::Binding b;
    b.control = engine::Control{engine::Control::Kind::Key, static_cast<int>(key)};
    return b;
  };
  engine::InputBindings ab, ba;  // the same two actions in either order, on other keys
  // The places differ on purpose: "Fire" is at 0 in ab, but at 1 and 2 in ba. A number kept from
  // one table would read the wrong action in the other.
  ab.actions = {{"Fire", engine::ActionType::Button, {button(Key::A)}}, {"Jump", engine::ActionType::Button, {button(Key::B)}}};
  ba.actions = {{"Jump", engine::ActionType::Button, {button(Key::A)}}, {"Fire", engine::ActionType::Button, {button(Key::B)}},
                {"Fire", engine::ActionType::Button, {button(Key::C)}}};  // a second "Fire": the name reads this one
  Input in, other;
  in.setBindings(ab);
  other.setBindings(ba);
  engine::ActionRef ref;
  // Every call goes through the same ref, so whatever it kept from the last call is put to the
  // test by the next, under another name, table or Input.
  auto same = [&](const Input& i, std::string_view name) {
    engine::ActionState byRef = ref.read(i, name), byName = i.action(name);
    EXPECT_EQ(byRef.held, byName.held) << name;
    EXPECT_EQ(byRef.pressedThisFrame, byName.pressedThisFrame) << name;
    EXPECT_EQ(byRef.value.x, byName.value.x) << name;
  };
  frame(in, [](Input& i) { i.setKey(Key::A, true); });
  same(in, "Jump");
  same(in, "Fire");  // another name
  // Two idle states would also be equal, so this makes sure there was something to read.
  EXPECT_TRUE(ref.read(in, "Fire").held);
  in.setBindings(ba);  // replaced: "Fire" is now on C, at another place
  frame(in, [](Input& i) { i.setKey(Key::C, true); });
  same(in, "Fire");
  EXPECT_TRUE(ref.read(in, "Fire").held);
  same(in, "Jump");
  // C is down in the first Input but not in this one. A ref still tied to the first would report
  // it as held.
  same(other, "Fire");  // another Input
  same(in, "Nothing");  // unknown: idle
  EXPECT_FALSE(ref.read(in, "Nothing").held);
}

// The action state has to be up to date when asked for, not only once endEvents() has run.
TEST(Input, QueriesBeforeEndEventsSeeTheEventsSoFar) {
  Input in;
  in.beginFrame();
  in.setKey(Key::X, true);
  EXPECT_TRUE(in.action("Run").pressedThisFrame);  // no endEvents() yet
  // A new frame ends the press edge even though the last one was never closed with endEvents();
  // the key itself stays down.
  in.beginFrame();
  EXPECT_FALSE(in.action("Run").pressedThisFrame);
  EXPECT_TRUE(in.action("Run").held);
}

// The pad in use is the one last active, or -1 before there is any.
TEST(Input, PadsConnectDisconnectAndTrackThePadInUse) {
  Input in;
  EXPECT_EQ(in.padInUse(), -1);
  frame(in, [](Input& i) {
    // The last argument says whether the pad can rumble: pad 0 can't, pad 1 can.
    i.setPadConnected(0, true, false);
    i.setPadConnected(1, true, true);
  });
  EXPECT_EQ(in.padCount(), 2);
  EXPECT_TRUE(in.anyPadHasRumble());
  EXPECT_FALSE(in.padHasRumble(0));
  frame(in, [](Input& i) { i.setPadButton(0, 3, true); });
  EXPECT_EQ(in.padInUse(), 0);
  // Unplugging a pad releases what it held.
  frame(in, [](Input& i) { i.setPadConnected(0, false); });
  // The release shows as an ordinary edge; without it a button held while unplugging would stay
  // stuck down.
  EXPECT_TRUE(in.getPadButtonUp(3));
  EXPECT_FALSE(in.getPadButton(3));
  // Pad 0 was in use and is gone, so the choice falls to pad 1, though nothing was pressed on it.
  EXPECT_EQ(in.padInUse(), 1);
  EXPECT_EQ(in.padCount(), 1);

  int rumbled = -1;
  EXPECT_FALSE(in.rumble(1, 1, 1, 0.5f));  // no backend that can
  // The handler does the actual rumbling and its result is handed back to the caller. Starting
  // from -1, rumbled shows both that it ran and for which pad.
  in.setRumbleHandler([&](int pad, float, float, float) {
    rumbled = pad;
    return true;
  });
  EXPECT_TRUE(in.rumble(1, 1, 1, 0.5f));
  EXPECT_EQ(rumbled, 1);
  // Refused for the missing pad even though the handler would return true.
  EXPECT_FALSE(in.rumble(0, 1, 1, 0.5f));  // gone
}

}  // namespace
