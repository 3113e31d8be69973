// The input manager: movement from stick and pad, pinch zoom, visibility of the controls, and the
// option and back-log requests.

#include <gtest/gtest.h>

#include "controls_fixture.hpp"

namespace input_test {
namespace {

using engine::Key;

// No finger is down, so the output comes from the stick alone. A push of 0.2 gives nothing, (0.3,
// 0.4) has length 0.5 and passes unchanged, and (1, 1) has length 1.414 and is scaled back to
// 0.7071 on each axis, keeping its direction.
TEST_F(Controls, StickHasADeadZoneAndNeverExceedsUnitLength) {
  struct Case {
    Vector2 stick, expected;
  } cases[] = {
      {{0.2f, 0}, {0, 0}},
      {{0.3f, 0.4f}, {0.3f, 0.4f}},
      {{1, 1}, {0.70710678f, 0.70710678f}},
      {{0, -1}, {0, -1}},
  };
  for (const Case& c : cases) {
    frame([&](engine::Input& in) { in.setVirtualAxis("Move", c.stick); });
    Vector2 v = manager().ControllPad();
    EXPECT_NEAR(v.x, c.expected.x, 1e-4) << c.stick.x << "," << c.stick.y;
    EXPECT_NEAR(v.y, c.expected.y, 1e-4) << c.stick.x << "," << c.stick.y;
  }
}

// The output grows in step with the distance and is full at 80 pixels: 40 gives 0.5, and 200 is
// held at 1. An offset of 5 falls in the dead zone and gives 0.
TEST_F(Controls, PadOutputFollowsTheFingersDistanceFromItsCentre) {
  showPad();
  ASSERT_TRUE(pad_->gameObject()->activeSelf());
  Vector2 centre = screen(kPadAt);
  struct Case {
    float dx;
    Vector2 expected;
  } cases[] = {{5, {0, 0}}, {40, {0.5f, 0}}, {200, {1, 0}}, {-80, {-1, 0}}};
  // The widest drag ends at x 303.5, still left of the middle at 333.5. Past the middle the finger
  // would stop steering and the case would fail for another reason.
  for (const Case& c : cases) {
    // Each case presses at the centre and lifts at the end, so no touch carries over into the next
    // one.
    finger(0, TouchPhase::Began, centre);
    ASSERT_TRUE(pad_->touch);
    finger(0, TouchPhase::Moved, {centre.x + c.dx, centre.y});
    Vector2 v = manager().ControllPad();
    EXPECT_NEAR(v.x, c.expected.x, 1e-5) << c.dx;
    EXPECT_NEAR(v.y, c.expected.y, 1e-5) << c.dx;
    finger(0, TouchPhase::Ended, {centre.x + c.dx, centre.y});
    EXPECT_FALSE(pad_->touch);
  }
  // The arrows follow the last output: 40 px up lights only the up arrow.
  finger(0, TouchPhase::Began, centre);
  finger(0, TouchPhase::Moved, {centre.x, centre.y + 40});
  // The arrows are indexed left, right, up, down, so index 2 is the up arrow.
  EXPECT_FALSE(arrows_[0]->changeSprite);
  EXPECT_FALSE(arrows_[1]->changeSprite);
  EXPECT_TRUE(arrows_[2]->changeSprite);
  EXPECT_FALSE(arrows_[3]->changeSprite);
  EXPECT_EQ(arrows_[2]->arrowKeyImage->sprite.get(), arrows_[2]->arrowOn.get());
}

TEST_F(Controls, OneFingerOnTheRightHalfNeverSteersAndTheDialogTakesTheStick) {
  showPad();
  Vector2 centre = screen(kPadAt);
  finger(0, TouchPhase::Began, centre);
  finger(0, TouchPhase::Moved, {400, centre.y});  // dragged over to the buttons' half
  // The pad is still shown, so the zero below comes from where the finger is and not from a hidden
  // pad.
  EXPECT_TRUE(pad_->gameObject()->activeSelf());
  EXPECT_EQ(manager().ControllPad().length(), 0);
  finger(0, TouchPhase::Ended, {400, centre.y});

  // With a dialog up the "Move" action steers even while the screen is held.
  dialog().isOpen = true;
  // Both inputs arrive in one frame. The held touch at x 400 gives no steering by itself, so an
  // output of 1 has to come from the action.
  frame([&](engine::Input& in) {
    in.touch(0, TouchPhase::Began, {400, 300});
    in.setVirtualAxis("Move", {0, 1});
  });
  EXPECT_NEAR(manager().ControllPad().y, 1, 1e-6);
}

// Follows two fingers through press, hold and release of the select button, checking at each stage
// that the first finger keeps steering at 40 / 80 = 0.5.
TEST_F(Controls, FirstFingerSteersWhileASecondPressesTheSelectButton) {
  showPad();
  Vector2 centre = screen(kPadAt);
  finger(0, TouchPhase::Began, centre);
  finger(0, TouchPhase::Moved, {centre.x + 40, centre.y});
  // Nothing is sent for finger 0 here; it stays down from the earlier frame until an Ended event
  // is fed.
  finger(1, TouchPhase::Began, screen(kSelectAt));
  EXPECT_TRUE(manager().onSelectButtonDown());
  EXPECT_TRUE(select_->push);
  EXPECT_EQ(select_->buttonImage->sprite.get(), on_);
  EXPECT_NEAR(manager().ControllPad().x, 0.5f, 1e-5);
  EXPECT_TRUE(pad_->touch);

  // With no new event the press turns into a hold: the down query is true just for the frame of
  // the press, while the held query stays true.
  frame();
  EXPECT_FALSE(manager().onSelectButtonDown());
  EXPECT_TRUE(manager().onSelectButton());

  finger(1, TouchPhase::Ended, screen(kSelectAt));
  EXPECT_TRUE(manager().onSelectButtonUp());
  EXPECT_FALSE(select_->push);
  EXPECT_EQ(select_->buttonImage->sprite.get(), off_);
  EXPECT_TRUE(pad_->touch);  // the second finger's lift is not the pad's
  EXPECT_NEAR(manager().ControllPad().x, 0.5f, 1e-5);
}

// The per-frame change fits the gap between start and current distance divided by 1000. Starting
// at 300, a distance of 200 adds 0.1 a frame, and a distance of 500 takes off 0.2.
TEST_F(Controls, PinchMovesTheZoomEveryFrameWhileTheFingersStayCloser) {
  // Both fingers land in the same frame, so the base distance is 450 - 150 = 300 and there is no
  // zoom yet.
  frame([](engine::Input& in) {
    in.touch(0, TouchPhase::Began, {150, 300});
    in.touch(1, TouchPhase::Began, {450, 300});
  });
  EXPECT_FLOAT_EQ(manager().baseDistance, 300);
  EXPECT_FLOAT_EQ(game().cameraZoom, 0);
  finger(1, TouchPhase::Moved, {350, 300});
  EXPECT_NEAR(game().cameraZoom, 0.1f, 1e-5);
  // The fingers rest, yet the zoom goes on: 0.1 + 4 × 0.1 = 0.5.
  frames(4);
  EXPECT_NEAR(game().cameraZoom, 0.5f, 1e-5);
  frames(10);
  // Ten more frames would reach 1.5, so this shows the upper limit of 1.
  EXPECT_FLOAT_EQ(game().cameraZoom, 1);
  EXPECT_FLOAT_EQ(manager().zoomValue, 1);

  // Spreading past the start zooms back out; message mode stops the pinch.
  finger(1, TouchPhase::Moved, {650, 300});
  EXPECT_NEAR(manager().zoomValue, 0.8f, 1e-5);
  message().isOpen = true;
  // The fingers are still spread, so without the block three frames would lower the zoom from 0.8
  // to 0.2.
  frames(3);
  EXPECT_NEAR(manager().zoomValue, 0.8f, 1e-5);

  // A held select input forbids the pinch.
  message().isOpen = false;
  // The message is closed again in this frame, which leaves the held key as the one thing stopping
  // the pinch.
  frame([](engine::Input& in) { in.setKey(Key::Z, true); });
  EXPECT_FALSE(manager().CanPinch());
  EXPECT_NEAR(manager().zoomValue, 0.8f, 1e-5);
}

// No dialog template exists here, so a request that gets through shows itself as an error naming
// the dialog, along with one sound. A blocked request leaves neither.
TEST_F(Controls, OptionAndBackLogOpenOnlyOutsideMessageModeAndDialogs) {
  log().clear();
  message().isOpen = true;
  frame([](engine::Input& in) { in.setKey(Key::Escape, true); });
  // Escape is released so that the next press counts as a new one.
  frame([](engine::Input& in) { in.setKey(Key::Escape, false); });
  manager().OnClickLog();
  EXPECT_EQ(sounds(), 0u);
  EXPECT_EQ(logged(engine::LogLevel::Error, {"optionDialog"}), "");
  EXPECT_EQ(logged(engine::LogLevel::Error, {"backLogDialog"}), "");

  message().isOpen = false;
  frame([](engine::Input& in) { in.setKey(Key::Escape, true); });
  EXPECT_EQ(sounds(), 1u);
  EXPECT_NE(logged(engine::LogLevel::Error, {"optionDialog"}), "");  // asked for (no template here)
  // Escape was not released, yet the count rises by just one, for C: a held key does not ask
  // again. The failed option request also left no dialog open to block this one.
  frame([](engine::Input& in) { in.setKey(Key::C, true); });
  EXPECT_EQ(sounds(), 2u);
  EXPECT_NE(logged(engine::LogLevel::Error, {"backLogDialog"}), "");

  // The on-screen buttons call the same operations; an open dialog blocks them.
  log().clear();
  option_->click();
  EXPECT_EQ(sounds(), 1u);
  // The flag is set by hand, and the count staying at 1 shows that both the button's listener and
  // a direct call respect it.
  dialog().isOpen = true;
  log_->click();
  manager().OnClickOption();
  EXPECT_EQ(sounds(), 1u);
}

TEST_F(Controls, ControlsShowAndHideWithTouchesDialogsAndMessageMode) {
  EXPECT_FALSE(pad_->gameObject()->activeSelf());  // hidden before the first touch
  EXPECT_EQ(select_->buttonText->text, "");
  EXPECT_FALSE(manager().selectButtonTextOn);

  finger(0, TouchPhase::Began, {20, 350});
  EXPECT_TRUE(pad_->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(manager().touchTime, 5);
  finger(0, TouchPhase::Ended, {20, 350});
  frames(290);  // 4.85 s after the lift
  EXPECT_TRUE(pad_->gameObject()->activeSelf());
  // At 60 frames a second, the frame of the lift plus 290 and 20 more make 311 frames, about 5.18
  // s, which is past the 5 s limit.
  frames(20);
  EXPECT_FALSE(pad_->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(manager().touchTime, 0);

  // While the message buttons are off a touch neither shows the pad nor keeps it.
  message().isButtonOff = true;
  finger(0, TouchPhase::Began, {20, 350});
  EXPECT_FALSE(pad_->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(manager().touchTime, 0);
  finger(0, TouchPhase::Ended, {20, 350});
  message().isButtonOff = false;

  // A fresh tap brings the pad back and restarts its time, so all five controls are visible before
  // the dialog hides them, and the pad still has time left when it closes.
  finger(0, TouchPhase::Began, {20, 350});
  finger(0, TouchPhase::Ended, {20, 350});
  dialog().isOpen = true;
  frame();
  EXPECT_TRUE(manager().hideButton);
  for (engine::GameObject* o : {pad_->gameObject(), select_->gameObject(), attack_->gameObject(),
                                option_->gameObject(), log_->gameObject()})
    EXPECT_FALSE(o->activeSelf()) << o->name();
  dialog().isOpen = false;
  frame();
  for (engine::GameObject* o : {pad_->gameObject(), select_->gameObject(), attack_->gameObject(),
                                option_->gameObject(), log_->gameObject()})
    EXPECT_TRUE(o->activeSelf()) << o->name();

  // Message mode hides the two menu buttons but leaves select and attack.
  message().isOpen = true;
  frame();
  EXPECT_TRUE(manager().hideMenuButton);
  EXPECT_FALSE(option_->gameObject()->activeSelf());
  EXPECT_FALSE(log_->gameObject()->activeSelf());
  EXPECT_TRUE(select_->gameObject()->activeSelf());
  EXPECT_TRUE(attack_->gameObject()->activeSelf());
  message().isOpen = false;
  frame();
  EXPECT_TRUE(option_->gameObject()->activeSelf());

  // The argument means visible: false hides and true shows. The effect is immediate, as no frame
  // runs before the checks.
  manager().HideButton(false);
  EXPECT_FALSE(select_->gameObject()->activeSelf());
  EXPECT_FALSE(attack_->gameObject()->activeSelf());
  EXPECT_FALSE(pad_->gameObject()->activeSelf());
  manager().HideButton(true);
  EXPECT_TRUE(select_->gameObject()->activeSelf());

  manager().SetSelectButtonText("Talk");
  EXPECT_EQ(select_->buttonText->text, "Talk");
  EXPECT_TRUE(manager().selectButtonTextOn);
  manager().SetAttackButtonText("");
  EXPECT_FALSE(manager().attackButtonTextOn);
  EXPECT_TRUE(attack_->masking);
}

TEST_F(Controls, ACanvasWithoutCameraGetsTheMainCameraAndAWarning) {
  auto* canvas = canvasObject()->getComponent<engine::Canvas>();
  // Takes away the camera that the canvas had, so the next frame has to find one.
  canvas->worldCamera = nullptr;
  log().clear();
  frame();
  EXPECT_EQ(canvas->worldCamera.get(), engine::Camera::main());
  EXPECT_TRUE(log().contains(engine::LogLevel::Warning, "MainCameraを自動的にアタッチしました InputManager"));
  // Cleared so that the second frame is judged alone. The camera is now set, so the warning must
  // not come back on every frame.
  log().clear();
  frame();
  EXPECT_FALSE(log().contains("MainCameraを自動的にアタッチしました"));
}

TEST_F(Controls, ASecondManagerRemovesItselfAndLeavesTheControlsAlone) {
  // A changed label and a visible pad are the two things a manager's first frame would undo, so
  // they reveal whether the second manager touched the shared controls.
  manager().SetSelectButtonText("Talk");
  showPad();
  // The Ref reads as null once its object is destroyed, which is how the removal is seen. The
  // plain copy pointer must not be used after the frame.
  engine::Ref<engine::GameObject> second(world().createObject("Second"));
  auto* copy = second->addComponent<InputMng::InputManager>();
  copy->selectButton = select_;
  copy->arrowKeyRoot = pad_;
  frame();
  EXPECT_EQ(second.get(), nullptr);
  EXPECT_EQ(InputMng::InputManager::GetInstance(), &manager());
  EXPECT_EQ(select_->buttonText->text, "Talk");
  EXPECT_TRUE(pad_->gameObject()->activeSelf());
}

}  // namespace
}  // namespace input_test
