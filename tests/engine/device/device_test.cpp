// Device services: web addresses, reachability, the recording fake and the real device (rumble
// through a virtual pad; nothing here opens a browser).

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/device/headless/recording_device.hpp"
#include "engine/device/sdl/system_device.hpp"
#include "engine/input/sdl/sdl_input.hpp"
#include "world_fixture.hpp"

namespace {

using engine::NetworkReachability;

TEST(Device, TheVersionIsTheProjectVersion) {
  EXPECT_EQ(engine::appVersion(), PAWPARADE_TEST_PROJECT_VERSION);
  EXPECT_EQ(engine::RecordingDevice().version(), PAWPARADE_TEST_PROJECT_VERSION);
}

TEST(Device, OnlyHttpAndHttpsAddressesAreWebAddresses) {
  struct Case {
    // A std::string and not a char pointer, because one case holds a NUL in the middle that a C
    // string would end at.
    std::string url;
    bool ok;
  };
  const Case cases[] = {
      {"https://example.com/privacy", true},
      {"http://example.com", true},
      {"HTTPS://Example.com/a?b=c#d", true},
      {"https://user@example.com:8443/x", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.com", false},
      {"ftp://example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"https://:80", false},
      {"example.com", false},
      {"-https://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--option", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://exämple.com", false},
      {"https://example.com/\"quoted\"", false},
      {"https://example.com/" + std::string(2100, 'a'), false},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(engine::isWebAddress(c.url, &why), c.ok) << c.url;
    // The reason must be filled exactly when the address is turned down, so a caller can log it
    // without further checks.
    EXPECT_EQ(why.empty(), c.ok) << c.url << ": " << why;
  }
}

TEST(Device, ReachabilityComesFromUsableInterfaces) {
  using I = engine::NetworkInterface;
  struct Case {
    std::vector<I> interfaces;
    NetworkReachability expected;
  };
  // An interface counts when it is up, connected, not loopback and has more than a link-local
  // address. The last case shows that one such interface is enough, even next to a loopback one.
  const Case cases[] = {
      {{}, NetworkReachability::NotReachable},
      {{I{"lo", true, true, true, true}}, NetworkReachability::NotReachable},
      {{I{"eth0", true, false, false, true}}, NetworkReachability::NotReachable},   // cable out
      {{I{"eth0", false, false, false, true}}, NetworkReachability::NotReachable},  // down
      {{I{"wlan0", true, true, false, false}}, NetworkReachability::NotReachable},  // link-local only
      {{I{"lo", true, true, true, true}, I{"wlan0", true, true, false, true}},
       NetworkReachability::ReachableViaLocalAreaNetwork},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::reachabilityOf(c.interfaces), c.expected);
  // The machine's own list reads without failing, loopback included where there is one.
  auto mine = engine::networkInterfaces();
  // What a machine has differs from one to the next, so the loopback entries are the ones with a
  // known answer: alone they never make a network reachable.
  for (const auto& n : mine) {
    if (!n.loopback) continue;
    EXPECT_EQ(engine::reachabilityOf({n}), NetworkReachability::NotReachable);
  }
  EXPECT_EQ(engine::reachabilityName(NetworkReachability::ReachableViaLocalAreaNetwork),
            "ReachableViaLocalAreaNetwork");
}

TEST(RecordingDevice, RecordsCallsAndGivesTheSetAnswers) {
  engine::LogCapture log;
  // The refused address below logs an error on purpose; the console is silenced while the capture
  // still receives it. The setting is global, so it is switched back at the end, and the checks
  // between are EXPECTs, which don't leave the test early.
  engine::Log::setConsoleEnabled(false);
  engine::RecordingDevice device("/data/here");
  device.vibrationSupported = true;
  device.network = NetworkReachability::NotReachable;
  device.openUrlSucceeds = false;
  EXPECT_TRUE(device.supportsVibration());
  EXPECT_EQ(device.reachability(), NetworkReachability::NotReachable);
  EXPECT_EQ(device.dataPath(), std::filesystem::path("/data/here"));
  device.vibrate(0.5f);
  // Both calls return false, but for different reasons. The first is a proper web address and gets
  // the answer set in openUrlSucceeds; the second is refused by its scheme, logged as an error and
  // recorded as "refusedUrl".
  EXPECT_FALSE(device.openUrl("https://example.com/store"));
  EXPECT_FALSE(device.openUrl("file:///etc/passwd"));
  EXPECT_TRUE(device.captureScreenshot("ScreenShot/ScreenShot_20240305140709.png"));
  device.quit();
  // Calls are listed in the order made, with their argument as text. The questions asked earlier,
  // such as reachability and dataPath, leave no entry.
  EXPECT_EQ(device.calls(), (std::vector<engine::DeviceCall>{
                                {"vibrate", "0.5"},
                                {"openUrl", "https://example.com/store"},
                                {"refusedUrl", "file:///etc/passwd"},
                                {"captureScreenshot", "ScreenShot/ScreenShot_20240305140709.png"},
                                {"quit", ""},
                            }));
  EXPECT_TRUE(device.quitRequested());
  EXPECT_TRUE(log.contains(engine::LogLevel::Error,
                           "not opening \"file:///etc/passwd\": only http and https addresses are opened"));
  engine::Log::setConsoleEnabled(true);
}

class SystemDeviceTest : public testing_support::WorldFixture {
 protected:
  static void SetUpTestSuite() {
    // The last argument 0 keeps a driver already chosen in the environment. Both must be set
    // before SDL starts, since SDL looks them up when it opens the subsystem.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }
  SystemDeviceTest() {
    world().setService<engine::Input>(&input);
    world().addSystem(&sdl);
  }
  void TearDown() override {
    // The world was given the address of a member of this class, and members are destroyed before
    // the base class part. Removing the system first keeps the world from holding a dead pointer.
    world().removeSystem(&sdl);
    WorldFixture::TearDown();
  }
  // SDL reports pads being plugged in or removed as events, so a change shows in the tests only
  // after the queue is drained into the input system and the world has stepped.
  void pumpAndStep() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) sdl.handleEvent(e);
    step();
  }
  // Must stay declared before sdl, which is built from it; members are constructed in this order
  // and destroyed in reverse.
  engine::Input input;
  engine::SdlInput sdl{input};
};

// The callback is a plain C function pointer, so it counts in a global. Returning 0 tells SDL that
// the rumble worked.
int gRumbles = 0;
int countRumble(void*, Uint16, Uint16) {
  ++gRumbles;
  return 0;
}

TEST_F(SystemDeviceTest, VibrationNeedsAPadThatCanRumble) {
  engine::SystemDevice device(world(), "/data");
  EXPECT_FALSE(device.supportsVibration());
  device.vibrate(0.4f);  // nothing to shake, nothing happens

  SDL_VirtualJoystickDesc d{};
  // SDL checks this field and rejects a description whose version does not match.
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  d.name = "Rumble Pad";
  d.Rumble = &countRumble;
  int index = SDL_JoystickAttachVirtualEx(&d);
  // Some SDL builds have no virtual joysticks. Then the test is skipped and not failed, and the
  // checks above, made without a pad, have still run.
  if (index < 0) GTEST_SKIP() << "SDL's virtual joystick is unavailable here: " << SDL_GetError();
  pumpAndStep();
  EXPECT_TRUE(device.supportsVibration());
  // Reset here so that exactly the one call below is counted, whatever happened while the pad was
  // being opened.
  gRumbles = 0;
  device.vibrate(0.4f);
  EXPECT_EQ(gRumbles, 1);
  SDL_JoystickDetachVirtual(index);
  pumpAndStep();
  EXPECT_FALSE(device.supportsVibration());
}

TEST_F(SystemDeviceTest, RefusesNonWebAddressesQuitsAndCaptures) {
  engine::SystemDevice device(world(), "/data/folder");
  EXPECT_FALSE(device.openUrl("file:///etc/passwd"));
  // Starts like a proper https address, but the space is enough to have it refused. As both
  // addresses are turned down, the test opens no browser.
  EXPECT_FALSE(device.openUrl("https://example.com/$(reboot) x"));
  EXPECT_TRUE(log().contains(engine::LogLevel::Error,
                             "not opening \"file:///etc/passwd\": only http and https addresses are opened"));
  EXPECT_EQ(device.dataPath(), std::filesystem::path("/data/folder"));
  EXPECT_EQ(device.version(), PAWPARADE_TEST_PROJECT_VERSION);

  // With no capture function set there is nothing to take the picture, so the call fails. Once one
  // is set, it receives the path unchanged and its return value becomes the answer.
  EXPECT_FALSE(device.captureScreenshot("a.png"));
  std::filesystem::path captured;
  device.setCapture([&](const std::filesystem::path& p) {
    captured = p;
    return true;
  });
  EXPECT_TRUE(device.captureScreenshot("ScreenShot/b.png"));
  EXPECT_EQ(captured, std::filesystem::path("ScreenShot/b.png"));

  EXPECT_FALSE(world().quitRequested());
  // The real device passes the wish to quit on to the world, where the recording one merely keeps
  // a flag of its own.
  device.quit();
  EXPECT_TRUE(world().quitRequested());
}

}  // namespace
