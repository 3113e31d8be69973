// The developer aids and the prompt widgets, stepped at 1/60 s: the state overlay's lines, the
// frame-rate label, screenshot names from a fixed clock, the button glyph of each input device
// (on the shipped templates and art) and the icon pushed by "Move".

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "debug/button_glyph.hpp"
#include "engine/input/player_bindings.hpp"
#include "debug/debug_display.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/device/headless/recording_device.hpp"
#include "engine/input/input.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

namespace {

using testing_support::TempDir;

class DebugAids : public testing_support::WorldFixture {
 protected:
  DebugAids() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input);
    game = Game::GameManager::GetInstance();
    step();
  }
  // An inactive object with a text label and component T pointing at it.
  template <class T>
  T* labelled(engine::Ref<engine::Text> T::*field) {
    engine::GameObject* o = world().createObject("Overlay");
    o->setActive(false);
    auto* text = o->addComponent<engine::Text>();
    T* c = o->addComponent<T>();
    c->*field = text;
    return c;
  }
  void feed(engine::Vector2 move) {
    input.beginFrame();
    input.setVirtualAxis("Move", move);
    input.endEvents();
  }
  // Whether a logged line holds `part` (the lines also name paths and folders).
  bool mentioned(std::string_view part) {
    for (const auto& e : log().entries())
      if (e.text.find(part) != std::string::npos) return true;
    return false;
  }
  engine::Input input;
  Game::GameManager* game = nullptr;
};

// ---- the state overlay

TEST_F(DebugAids, TheOverlayShowsTheSixValuesAsTheyWereWhenEnabled) {
  auto* dialog = Dialog::DialogManager::GetInstance();
  auto* message = Message::MessageWindowManager::GetInstance();
  game->weightValue = 2.5f;
  game->isStop = true;
  game->cameraShaking = 0.1f;
  dialog->isOpen = false;
  message->isOpen = true;
  message->returnValue = -3;
  auto* overlay = labelled<Debug::DebugDisplayController>(&Debug::DebugDisplayController::text);
  overlay->gameObject()->setActive(true);
  const std::string shown =
      "weight 2.5\ngame.isStop True\ngame.cameraShaking 0.1\ndialog.isOpen False\nmessage.isOpen True\n"
      "message.returnValue -3\n";
  EXPECT_EQ(overlay->text->text, shown);

  // A snapshot: later changes show only when it is enabled again.
  game->weightValue = 3;
  game->isStop = false;
  message->returnValue = 0;
  step(3);
  EXPECT_EQ(overlay->text->text, shown);
  overlay->gameObject()->setActive(false);
  overlay->gameObject()->setActive(true);
  EXPECT_EQ(overlay->text->text,
            "weight 3\ngame.isStop False\ngame.cameraShaking 0.1\ndialog.isOpen False\nmessage.isOpen True\n"
            "message.returnValue 0\n");
}

// F3 in the window: the overlay's root shows and hides, with a fresh snapshot each time.
TEST_F(DebugAids, TheToggleShowsAndHidesTheWholeOverlay) {
  EXPECT_FALSE(Debug::ToggleDebugOverlay(world()));  // a scene without one
  engine::GameObject* root = world().createObject("DebugOverlay");
  root->setActive(false);
  engine::GameObject* panel = world().createObject("State", root);
  auto* text = panel->addComponent<engine::Text>();
  panel->addComponent<Debug::DebugDisplayController>()->text = text;
  game->weightValue = 1;
  EXPECT_TRUE(Debug::ToggleDebugOverlay(world()));
  EXPECT_TRUE(root->activeSelf());
  EXPECT_THAT(text->text, testing::StartsWith("weight 1\n"));
  EXPECT_TRUE(Debug::ToggleDebugOverlay(world()));
  EXPECT_FALSE(root->activeSelf());
  game->weightValue = 2;
  Debug::ToggleDebugOverlay(world());
  EXPECT_THAT(text->text, testing::StartsWith("weight 2\n"));
}

TEST_F(DebugAids, AManagerTheSceneLacksIsShownAsNoneAndNotCreated) {
  auto* overlay = labelled<Debug::DebugDisplayController>(&Debug::DebugDisplayController::text);
  overlay->gameObject()->setActive(true);
  EXPECT_EQ(overlay->text->text,
            "weight 0\ngame.isStop False\ngame.cameraShaking 0\ndialog.isOpen (none)\nmessage.isOpen (none)\n"
            "message.returnValue (none)\n");
  EXPECT_EQ(world().findObjectOfType<Dialog::DialogManager>(), nullptr);
  EXPECT_EQ(world().findObjectOfType<Message::MessageWindowManager>(), nullptr);
}

TEST_F(DebugAids, AnOverlayWithoutItsLabelIsToldAndTheGameGoesOn) {
  engine::GameObject* o = world().createObject("Bare");
  o->addComponent<Debug::DebugDisplayController>();
  o->addComponent<Debug::framelateDisplay>();
  step(2);
  EXPECT_TRUE(log().contains("Bare: DebugDisplayController.text is not set"));
  EXPECT_EQ(log().count("Bare: framelateDisplay.DisplayText is not set"), 1u);  // once, not every frame
}

// ---- the frame rate

TEST_F(DebugAids, TheFrameRateLabelIsOneOverTheStepWithOneDecimal) {
  struct Case {
    float step;
    std::string label;
  } cases[] = {
      {1.0f / 59.8f, "59.8f"}, {1.0f / 60, "60.0f"}, {1.0f / 30, "30.0f"}, {1.0f / 144, "144.0f"}, {2.0f, "0.5f"},
      {0, ""},  // a step without time has no rate
      {-0.01f, ""}, {std::numeric_limits<float>::infinity(), ""}, {std::numeric_limits<float>::quiet_NaN(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(Debug::framelateDisplay::Label(c.step), c.label);
  }
}

TEST_F(DebugAids, TheLabelFollowsEveryFrameAndAZeroStepKeepsTheLastRate) {
  auto* fps = labelled<Debug::framelateDisplay>(&Debug::framelateDisplay::DisplayText);
  fps->gameObject()->setActive(true);
  world().step(1.0f / 59.8f);
  EXPECT_EQ(fps->DisplayText->text, "59.8f");
  world().step(0);
  EXPECT_EQ(fps->DisplayText->text, "59.8f");
  world().step(1.0f / 30);
  EXPECT_EQ(fps->DisplayText->text, "30.0f");
}

// ---- screenshots

class Screenshots : public DebugAids {
 protected:
  Screenshots() : device(dir.path() / "data") { world().setService<engine::Device>(&device); }
  static std::tm at(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
  }
  std::filesystem::path folder() const { return dir.path() / "data" / "ScreenShot"; }
  TempDir dir;
  engine::RecordingDevice device;
};

TEST_F(Screenshots, AShotIsNamedByTheLocalTimeInTheDataFolder) {
  std::filesystem::path file = Debug::ScreenShotGenerator::Capture(world(), at(2024, 3, 5, 14, 7, 9));
  EXPECT_EQ(file, folder() / "ScreenShot_20240305140709.png");
  EXPECT_TRUE(std::filesystem::is_directory(folder()));
  ASSERT_EQ(device.count("captureScreenshot"), 1);
  EXPECT_EQ(device.calls().back().argument, file.string());
  EXPECT_TRUE(log().contains("スクリーンショットを保存しました： " + file.string()));
  // Single digits are padded: every name has fourteen digits.
  EXPECT_EQ(Debug::ScreenShotGenerator::FileName(at(2031, 12, 1, 0, 0, 59)), "ScreenShot_20311201000059.png");
}

TEST_F(Screenshots, ShotsInTheSameSecondDoNotReplaceOneAnother) {
  const std::tm now = at(2025, 7, 1, 9, 30, 0);
  // One left on disk by an earlier run in that second, then three more in it.
  dir.write("data/ScreenShot/ScreenShot_20250701093000.png", "earlier");
  auto a = Debug::ScreenShotGenerator::Capture(world(), now);
  auto b = Debug::ScreenShotGenerator::Capture(world(), now);  // the recording device writes nothing
  auto c = Debug::ScreenShotGenerator::Capture(world(), at(2025, 7, 1, 9, 30, 1));
  EXPECT_EQ(a.filename(), "ScreenShot_20250701093000_2.png");
  EXPECT_EQ(b.filename(), "ScreenShot_20250701093000_3.png");
  EXPECT_EQ(c.filename(), "ScreenShot_20250701093001.png");
}

TEST_F(Screenshots, AFailedCaptureIsReportedAndNotCalledSaved) {
  device.captureSucceeds = false;
  EXPECT_TRUE(Debug::ScreenShotGenerator::Capture(world(), at(2024, 1, 2, 3, 4, 5)).empty());
  EXPECT_TRUE(mentioned("ScreenShotGenerator: the screenshot"));
  EXPECT_FALSE(mentioned("スクリーンショットを保存しました"));

  // A file where the folder should be: no folder, no capture asked for.
  device.captureSucceeds = true;
  device.clear();
  std::filesystem::remove_all(folder());
  dir.write("data/ScreenShot", "not a folder");
  EXPECT_TRUE(Debug::ScreenShotGenerator::Capture(world(), at(2024, 1, 2, 3, 4, 6)).empty());
  EXPECT_TRUE(mentioned("ScreenShotGenerator: cannot create the folder"));
  EXPECT_EQ(device.count("captureScreenshot"), 0);

  world().setService<engine::Device>(nullptr);
  EXPECT_TRUE(Debug::ScreenShotGenerator::Capture(world(), at(2024, 1, 2, 3, 4, 7)).empty());
  EXPECT_TRUE(mentioned("ScreenShotGenerator: no device service"));
}

// ---- the button glyph

class Glyphs : public DebugAids {
 protected:
  Dialog::ButtonAlphabetController* place(const std::string& button) {
    engine::Template* t = world().loadTemplate("Templates/Widgets/ButtonGlyph" + button);
    if (!t) {
      ADD_FAILURE() << "no template for " << button;
      return nullptr;
    }
    return world().instantiate(*t)->getComponent<Dialog::ButtonAlphabetController>();
  }
  // The frame of the art's sheet; every one must really be drawn.
  engine::Sprite* glyph(const std::string& frame) {
    engine::Sprite* s = world().assets().load<engine::Sprite>("Sprites/UI/ButtonGlyphs#" + frame);
    EXPECT_TRUE(s && !s->isPlaceholder()) << frame;
    return s;
  }
  void usePad(engine::PadFamily family) {
    input.beginFrame();
    input.setPadConnected(0, true);
    input.setPadFamily(0, family);
    input.setPadButton(0, 0, true);
    input.endEvents();
    step();
    input.beginFrame();
    input.setPadButton(0, 0, false);
    input.endEvents();
    step();
  }
};

TEST_F(Glyphs, EachButtonShowsTheGlyphOfTheDeviceInUse) {
  for (std::string button : {"Select", "Attack", "Option", "Status", "L", "R"}) {
    SCOPED_TRACE(button);
    std::string frame = button;
    for (char& ch : frame) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    input.setPadConnected(0, false);
    EXPECT_EQ(input.padFamily(0), engine::PadFamily::Xbox);  // a pad that went takes its family along
    game->platformId = 1;
    auto* c = place(button);
    ASSERT_NE(c, nullptr);
    step();
    ASSERT_NE(c->buttonImage, nullptr);
    EXPECT_EQ(c->buttonImage->sprite.get(), glyph(frame + "_touch"));

    struct Device {
      int platform;
      std::string suffix;
    } devices[] = {{0, "_key"}, {1, "_touch"}, {2, "_xbox"}};  // an unknown pad draws as Xbox
    for (const Device& d : devices) {
      game->platformId = d.platform;
      step();
      EXPECT_EQ(c->platformId, d.platform);
      EXPECT_EQ(c->buttonImage->sprite.get(), glyph(frame + d.suffix)) << d.suffix;
    }
    usePad(engine::PadFamily::PlayStation);
    EXPECT_EQ(game->platformId, 2);
    EXPECT_EQ(c->buttonImage->sprite.get(), glyph(frame + "_ps"));
    usePad(engine::PadFamily::Nintendo);  // another pad: still platform 2, its own letters
    EXPECT_EQ(c->buttonImage->sprite.get(), glyph(frame + "_nintendo"));
    world().destroy(c->gameObject());
    step();
  }
  EXPECT_FALSE(mentioned("placeholder"));
}

// A rebound control shows on the prompt of its action: the sheet's drawing when it has one, a
// blank key cap or pad button with the control's name otherwise, in the family of the pad in
// use; touch keeps its on-screen button.
TEST_F(Glyphs, AReboundControlIsWhatThePromptShows) {
  engine::PlayerBindings player(input, {});
  player.load(engine::InputBindings::defaults());
  const std::size_t check = 4;  // the select row
  ASSERT_EQ(engine::rebindSlots()[check].action, "Check");
  auto* c = place("Select");
  ASSERT_NE(c, nullptr);
  game->platformId = 0;
  step();
  const auto label = [&] { return c->label ? c->label->text : std::string("(no label)"); };
  EXPECT_EQ(c->buttonImage->sprite.get(), glyph("select_key"));
  EXPECT_EQ(label(), "");

  struct Case {
    engine::BindDevice device;
    engine::Control control;
    engine::PadFamily family;  // the pad in use (with the pad device)
    const char* frame;
    const char* text;
  };
  using K = engine::Control::Kind;
  const Case cases[] = {
      {engine::BindDevice::Keyboard, {K::Key, static_cast<int>(engine::Key::X)}, engine::PadFamily::Xbox, "attack_key", ""},
      {engine::BindDevice::Keyboard, {K::Key, static_cast<int>(engine::Key::Space)}, engine::PadFamily::Xbox, "keycap", "Spc"},
      {engine::BindDevice::Pad, {K::PadButton, 1}, engine::PadFamily::PlayStation, "round", "O"},
      {engine::BindDevice::Pad, {K::PadButton, 1}, engine::PadFamily::Nintendo, "round", "A"},
      {engine::BindDevice::Pad, {K::PadButton, 3}, engine::PadFamily::Nintendo, "status_nintendo", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    ASSERT_TRUE(player.bind(check, k.device, k.control));
    if (k.device == engine::BindDevice::Pad) {
      usePad(k.family);
    } else {
      game->platformId = 0;
      step();
    }
    EXPECT_EQ(c->buttonImage->sprite.get(), glyph(k.frame));
    EXPECT_EQ(label(), k.text);
  }
  // Space, bound to select now, tells that the keyboard is in use again; touch has no key.
  input.beginFrame();
  input.setKey(engine::Key::Space, true);
  input.endEvents();
  step();
  EXPECT_EQ(game->platformId, 0);
  EXPECT_EQ(c->buttonImage->sprite.get(), glyph("keycap"));
  EXPECT_EQ(label(), "Spc");
  input.beginFrame();
  input.setKey(engine::Key::Space, false);
  input.endEvents();
  game->platformId = 1;
  step();
  EXPECT_EQ(c->buttonImage->sprite.get(), glyph("select_touch"));
  EXPECT_EQ(label(), "");
  EXPECT_FALSE(mentioned("placeholder"));
}

TEST_F(Glyphs, ADeviceOutOfRangeIsToldAndChangesNothing) {
  auto* c = place("Select");
  ASSERT_NE(c, nullptr);
  step();
  engine::Sprite* shown = c->buttonImage->sprite.get();
  c->ChangeSprite(3);
  c->ChangeSprite(-1);
  EXPECT_EQ(c->platformId, 1);
  EXPECT_EQ(c->buttonImage->sprite.get(), shown);
  EXPECT_TRUE(mentioned("ButtonAlphabetController.ChangeSprite: no device 3"));
  game->platformId = 7;  // a bad scene value: told every frame it differs, never shown
  step(2);
  EXPECT_EQ(c->buttonImage->sprite.get(), shown);
}

// ---- the icon mover

TEST_F(DebugAids, TheIconMovesByMoveAtItsSpeedOnlyWhileReleased) {
  engine::GameObject* icon = world().createObject("Icon");
  icon->transform().setLocalPosition({10, 20, 5});
  auto* mover = icon->addComponent<Dialog::IconMoveController>();
  mover->speed = 60;
  feed({1, 0});
  step(30);
  EXPECT_EQ(icon->transform().localPosition().x, 10);  // stopped until released
  EXPECT_EQ(icon->transform().localPosition().z, 5);

  mover->SetStop(false);
  for (int i = 0; i < 60; ++i) {
    feed({0.6f, -0.8f});
    step();
  }
  engine::Vector3 p = icon->transform().localPosition();
  EXPECT_NEAR(p.x, 10 + 36, 1e-3);  // one second at 60 units a second
  EXPECT_NEAR(p.y, 20 - 48, 1e-3);
  EXPECT_EQ(p.z, 0);

  // The same second in 30 longer frames goes as far.
  engine::Vector3 before = icon->transform().localPosition();
  for (int i = 0; i < 30; ++i) {
    feed({1, 0});
    world().step(1.0f / 30);
  }
  EXPECT_NEAR(icon->transform().localPosition().x - before.x, 60, 1e-3);

  mover->SetStop(true);
  before = icon->transform().localPosition();
  feed({1, 1});
  step(10);
  EXPECT_EQ(icon->transform().localPosition().x, before.x);
}

}  // namespace
