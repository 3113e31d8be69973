// The SDL backend: events handed over by the shell, and a pad attached through SDL's virtual
// joystick as a real one would be.

#include "engine/input/sdl/sdl_input.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include "world_fixture.hpp"

namespace {

using engine::Key;

// Feeds the SDL backend hand-built events, queued events and a virtual pad, then checks what
// `input` reports after a frame. The fixture registers the backend as a system of the world, so an
// event given to handleEvent shows in `input` only once step() has run. Tests either call
// handleEvent directly or let pumpAndStep drain SDL's queue first, which the pad needs because its
// events come from SDL itself. SDL is started once for the suite with events only; the mouse test
// brings up video on its own.
class SdlInputTest : public testing_support::WorldFixture {
 protected:
  static void SetUpTestSuite() {
    // The final 0 keeps a value already in the environment, so a run can still choose another
    // driver. SDL reads these when a subsystem starts, hence before SDL_Init.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  SdlInputTest() { world().addSystem(&sdl); }
  void TearDown() override {
    // The backend is a member of this class and dies before the base fixture does, so the world
    // must let go of its pointer here.
    world().removeSystem(&sdl);
    WorldFixture::TearDown();
  }

  // What the shell does each frame: pump SDL's queue into the backend, then run the frame.
  void pumpAndStep() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) sdl.handleEvent(e);
    step();
  }

  static SDL_Event keyEvent(bool down, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    // Only the scancode is filled in; the keycode stays zero, so a lookup by keycode would find
    // nothing.
    e.key.keysym.scancode = code;
    return e;
  }

  engine::Input input;
  // Holds a reference to `input`, so it must be declared after it: built later, destroyed earlier.
  engine::SdlInput sdl{input};
};

TEST_F(SdlInputTest, KeysAreReadByPositionAndRepeatsAreNoNewPress) {
  sdl.handleEvent(keyEvent(true, SDL_SCANCODE_Z));
  step();
  EXPECT_TRUE(input.getKeyDown(Key::Z));
  EXPECT_TRUE(input.action("Check").pressedThisFrame);

  sdl.handleEvent(keyEvent(true, SDL_SCANCODE_Z, true));  // the OS's auto-repeat
  step();
  EXPECT_TRUE(input.getKey(Key::Z));
  EXPECT_FALSE(input.getKeyDown(Key::Z));
  EXPECT_FALSE(input.action("Check").pressedThisFrame);

  // One release and two presses reach the same frame, and each must be seen.
  sdl.handleEvent(keyEvent(false, SDL_SCANCODE_Z));
  sdl.handleEvent(keyEvent(true, SDL_SCANCODE_KP_ENTER));
  sdl.handleEvent(keyEvent(true, SDL_SCANCODE_RSHIFT));
  step();
  EXPECT_TRUE(input.getKeyUp(Key::Z));
  EXPECT_TRUE(input.getKey(Key::KeypadEnter));
  EXPECT_TRUE(input.getKey(Key::RightShift));
  EXPECT_TRUE(input.action("Run").held);
}

TEST_F(SdlInputTest, EventsHandedOverBetweenFramesCountForTheNextFrame) {
  step();
  sdl.handleEvent(keyEvent(true, SDL_SCANCODE_X));
  EXPECT_FALSE(input.getKey(Key::X));  // not before the frame starts
  step();
  EXPECT_TRUE(input.getKeyDown(Key::X));
  step();
  EXPECT_FALSE(input.getKeyDown(Key::X));
}

TEST_F(SdlInputTest, PushedTouchesArePrimaryMouseInScreenPixels) {
  input.setScreenSize({600, 300});
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = 12345;
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.25f;  // SDL's y runs downwards
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  pumpAndStep();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).fingerId, 0);  // small ids, as the game expects
  // x is 0.25 × 600 = 150; y is flipped, (1 - 0.25) × 300 = 225.
  EXPECT_EQ(input.getTouch(0).position, (engine::Vector2{150, 225}));
  EXPECT_TRUE(input.getMouseButtonDown(0));
  EXPECT_EQ(input.mousePosition(), (engine::Vector2{150, 225}));

  // SDL's own mouse copy of the touch must not press the button a second time.
  SDL_Event synthetic{};
  // A release is the telling case: if it counted, button 0 would read as up while the finger is
  // still down.
  synthetic.type = SDL_MOUSEBUTTONUP;
  synthetic.button.which = SDL_TOUCH_MOUSEID;
  synthetic.button.button = SDL_BUTTON_LEFT;
  sdl.handleEvent(synthetic);
  step();
  EXPECT_TRUE(input.getMouseButton(0));

  // Reusing the event keeps the same finger id, which ties the release to the touch begun above.
  e.type = SDL_FINGERUP;
  SDL_PushEvent(&e);
  pumpAndStep();
  EXPECT_TRUE(input.getMouseButtonUp(0));
  EXPECT_EQ(input.getTouch(0).phase, engine::TouchPhase::Ended);
}

TEST_F(SdlInputTest, MousePositionsAreDrawablePixelsWithYUp) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("input", 0, 0, 640, 360, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(window);
  e.motion.x = 10;
  e.motion.y = 20;
  sdl.handleEvent(e);  // no setWindow: the event's window is taken
  step();
  EXPECT_EQ(input.screenSize(), (engine::Vector2{640, 360}));
  // Flipped against the window's height: 360 - 20 = 340.
  EXPECT_EQ(input.mousePosition(), (engine::Vector2{10, 340}));
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = e.motion.windowID;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 630;
  e.button.y = 350;
  sdl.handleEvent(e);
  step();
  // SDL numbers the right button 3; the engine's index for it is 1.
  EXPECT_TRUE(input.getMouseButtonDown(1));
  EXPECT_EQ(input.mousePosition(), (engine::Vector2{630, 10}));
  // 630 - 10 = 620: the button event's position counts as movement although no motion event came
  // between.
  EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 620);
  // The backend took this window from the event, so it is cleared before the window is destroyed.
  sdl.setWindow(nullptr);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// SDL keeps this object's address as the callback's user data, so it must stay in place while the
// pad is attached.
struct VirtualPad {
  int deviceIndex = -1;
  int rumbles = 0;
  Uint16 lastLow = 0;

  static int rumble(void* self, Uint16 low, Uint16) {
    auto* p = static_cast<VirtualPad*>(self);
    ++p->rumbles;
    p->lastLow = low;
    return 0;
  }

  bool attach() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "Test Pad";
    d.userdata = this;
    d.Rumble = &VirtualPad::rumble;
    deviceIndex = SDL_JoystickAttachVirtualEx(&d);
    return deviceIndex >= 0;
  }
  // SDL finds only joysticks that are already open, so this is null until the backend has handled
  // the hot-plug event and opened the pad.
  SDL_Joystick* joystick() const {
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex));
  }
};

TEST_F(SdlInputTest, AVirtualPadIsSeenByTheActionSystemAndCanRumble) {
  VirtualPad pad;
  if (!pad.attach()) GTEST_SKIP() << "SDL's virtual joystick is unavailable here: " << SDL_GetError();
  pumpAndStep();  // the hot-plug event
  ASSERT_EQ(input.padCount(), 1);
  EXPECT_TRUE(input.padHasRumble(0));
  SDL_Joystick* js = pad.joystick();
  ASSERT_NE(js, nullptr);

  // Values set on a virtual joystick wait until SDL_JoystickUpdate, which turns them into events
  // for pumpAndStep to collect.
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, 0);
  SDL_JoystickUpdate();
  pumpAndStep();
  EXPECT_TRUE(input.getPadButtonDown(static_cast<int>(engine::PadButton::South)));
  EXPECT_TRUE(input.action("Check").pressedThisFrame);
  EXPECT_NEAR(input.action("Move").value.x, 1.0f, 1e-3f);
  EXPECT_EQ(input.padInUse(), 0);

  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
  SDL_JoystickUpdate();
  pumpAndStep();
  // SDL's stick y is negative upwards, so -32768 must come out as +1.
  EXPECT_NEAR(input.action("Move").value.y, 1.0f, 1e-3f);
  EXPECT_TRUE(input.getPadButton(static_cast<int>(engine::PadButton::Start)));
  EXPECT_TRUE(input.action("Option").pressedThisFrame);

  EXPECT_TRUE(input.rumble(0, 1.0f, 0.5f, 0.2f));
  EXPECT_EQ(pad.rumbles, 1);
  // Full strength, 1.0, maps to the top of the Uint16 range.
  EXPECT_EQ(pad.lastLow, 65535);

  SDL_JoystickDetachVirtual(pad.deviceIndex);
  pumpAndStep();
  EXPECT_EQ(input.padCount(), 0);
  EXPECT_FALSE(input.action("Check").held);
  // Button A was never let go, so unplugging the pad must itself release the action.
  EXPECT_TRUE(input.action("Check").releasedThisFrame);
}

}  // namespace
