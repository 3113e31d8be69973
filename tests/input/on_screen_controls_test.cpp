// The on-screen buttons, the attack button's label and veil, and the small scene controls.

#include <gtest/gtest.h>

#include "controls_fixture.hpp"
#include "engine/render/camera.hpp"
#include "input/virtual_pad.hpp"

namespace input_test {
namespace {

using engine::Key;

// Moves the main camera every frame, as the field's camera does while it follows the player.
class CameraDolly : public engine::Component {
 public:
  Vector2 perFrame{};
  void update() override {
    engine::Transform& t = engine::Camera::main()->transform();
    engine::Vector3 p = t.position();
    t.setPosition({p.x + perFrame.x, p.y + perFrame.y, p.z});
  }
};

// Reads the controls after the camera has moved, as the player and the windows do.
class ControlsReader : public engine::Component {
 public:
  Vector2 pad{};
  bool selectOn = false;
  bool attackOn = false;
  void update() override {
    auto* manager = InputMng::InputManager::GetInstance();
    selectOn = manager->selectButton->MouseOn();
    attackOn = manager->attackButton->MouseOn();
    pad = manager->ControllPad();
  }
};

TEST_F(Controls, ButtonsAreHitWithinSixtyFourPixelsOfTheirCentre) {
  Vector2 centre = screen(kAttackAt);
  struct Case {
    Vector2 offset;
    bool pushed;
  } cases[] = {{{63, 0}, true}, {{65, 0}, false}, {{0, -63}, true}, {{-45, 46}, false}};
  for (const Case& c : cases) {
    Vector2 at{centre.x + c.offset.x, centre.y + c.offset.y};
    mouse(at, true);
    EXPECT_EQ(manager().onAttackButtonDown(), c.pushed) << c.offset.x << "," << c.offset.y;
    EXPECT_EQ(attack_->push, c.pushed) << c.offset.x << "," << c.offset.y;
    mouse(at, false);
    EXPECT_FALSE(attack_->push);
  }
}

// The controls stay where they are drawn on screen however the camera moves: readers later in the
// frame than the camera's move see this frame's canvas, not the one of the frame before.
TEST_F(Controls, AMovingCameraMovesNeitherThePadNorTheButtons) {
  showPad();
  auto* dolly = world().createObject("Dolly")->addComponent<CameraDolly>();
  auto* reader = world().createObject("Reader")->addComponent<ControlsReader>();
  Vector2 pad = screen(kPadAt), select = screen(kSelectAt), attack = screen(kAttackAt);
  struct Case {
    Vector2 camera;  // per frame
    float dx;        // finger right of the pad centre
    Vector2 expected;
  } cases[] = {{{1, 0}, 40, {0.5f, 0}}, {{-12, 5}, 40, {0.5f, 0}}, {{0, -30}, 8, {0, 0}}, {{30, 30}, 200, {1, 0}}};
  for (const Case& c : cases) {
    dolly->perFrame = c.camera;
    finger(0, TouchPhase::Began, pad);
    ASSERT_TRUE(pad_->touch);
    finger(0, TouchPhase::Moved, {pad.x + c.dx, pad.y});
    EXPECT_NEAR(reader->pad.x, c.expected.x, 1e-5) << c.camera.x << "," << c.camera.y;
    EXPECT_NEAR(reader->pad.y, c.expected.y, 1e-5) << c.camera.x << "," << c.camera.y;
    // A second finger just inside the buttons' circles, on the side last frame's canvas lies away from.
    Vector2 away = c.camera.normalized();
    finger(1, TouchPhase::Began, {select.x + away.x * 62, select.y + away.y * 62});
    EXPECT_TRUE(reader->selectOn) << c.camera.x << "," << c.camera.y;
    finger(1, TouchPhase::Moved, {attack.x + away.x * 62, attack.y + away.y * 62});
    EXPECT_TRUE(reader->attackOn) << c.camera.x << "," << c.camera.y;
    finger(1, TouchPhase::Ended, attack);
    finger(0, TouchPhase::Ended, pad);
  }
}

TEST_F(Controls, ReleasingOnTheButtonOrSlidingOffEndsThePress) {
  Vector2 centre = screen(kSelectAt);
  mouse(centre, true);
  ASSERT_TRUE(select_->push);
  mouse(centre, false);
  EXPECT_TRUE(manager().onSelectButtonUp());
  EXPECT_FALSE(select_->push);

  mouse(centre, true);
  mouse({centre.x - 100, centre.y}, true);  // still held, now off the button
  EXPECT_TRUE(manager().onSelectButtonUp());
  EXPECT_TRUE(select_->up());  // every reader of the frame sees the release
  EXPECT_FALSE(select_->push);
  EXPECT_EQ(select_->buttonImage->sprite.get(), off_);
  mouse({centre.x - 100, centre.y}, true);
  EXPECT_FALSE(manager().onSelectButtonUp());
  mouse({centre.x - 100, centre.y}, false);
  EXPECT_FALSE(manager().onSelectButtonUp());

  // The keyboard alone also drives the queries.
  frame([](engine::Input& in) { in.setKey(Key::Z, true); });
  EXPECT_TRUE(manager().onSelectButtonDown());
  EXPECT_TRUE(manager().onSelectButton());
  frame([](engine::Input& in) { in.setKey(Key::Z, false); });
  EXPECT_TRUE(manager().onSelectButtonUp());
}

TEST_F(Controls, AttackLabelShowsDashWaterOrNothing) {
  game().waterValue = 3;
  frame([](engine::Input& in) { in.setVirtualAxis("Move", {1, 0}); });
  EXPECT_EQ(attack_->buttonText->text, "Dash");
  EXPECT_FALSE(attack_->masking);
  frame([](engine::Input& in) { in.setVirtualAxis("Move", {0, 0}); });
  EXPECT_EQ(attack_->buttonText->text, "Water:3");
  frame([](engine::Input& in) {
    in.setVirtualAxis("Move", {1, 0});
    in.setKey(Key::E, true);  // RTrigger
  });
  EXPECT_EQ(attack_->buttonText->text, "Water:3");
  frame([](engine::Input& in) { in.setKey(Key::E, false); });

  game().waterValue = 0;
  attack_->maskImage->color = {1, 1, 1, 0};
  frame([](engine::Input& in) { in.setVirtualAxis("Move", {0, 0}); });
  EXPECT_EQ(attack_->buttonText->text, "");
  EXPECT_TRUE(attack_->masking);
  float first = attack_->maskImage->color.a;
  EXPECT_NEAR(first, 1.0f / 6, 1e-4);  // a sixth of the way in one frame
  frames(60);
  EXPECT_NEAR(attack_->maskImage->color.a, 1, 1e-3);

  // In message mode the scene's own label stays.
  message().isOpen = true;
  manager().SetAttackButtonText("Skip");
  frame([](engine::Input& in) { in.setVirtualAxis("Move", {1, 0}); });
  EXPECT_EQ(attack_->buttonText->text, "Skip");
}

TEST_F(Controls, TheAttackButtonCannotBePushedWhileADialogIsOpen) {
  dialog().isOpen = true;
  frame();
  attack_->gameObject()->setActive(true);  // even if something shows it again
  mouse(screen(kAttackAt), true);
  EXPECT_FALSE(attack_->MouseOn());
  EXPECT_FALSE(manager().onAttackButtonDown());
  EXPECT_FALSE(attack_->push);
  mouse(screen(kAttackAt), false);
  dialog().isOpen = false;
  mouse(screen(kAttackAt), true);
  EXPECT_TRUE(manager().onAttackButtonDown());
}

TEST_F(Controls, PanelSpriteButtonAndKeyLabelOnTheirOwn) {
  auto* panelRt = element("Panel", {100, 100}, {0, 100});
  auto* panel = panelRt->gameObject()->addComponent<InputMng::GamePanelController>();
  auto* img = image("Sprite", {60, 60}, {-100, 100}, engine::Color::white());
  auto* changer = img->gameObject()->addComponent<InputMng::ButtonSpriteChanger>();
  changer->buttonImage = img;
  changer->buttonOn = on_;
  changer->buttonOff = off_;
  engine::Text* keyLabel = label("Key", "", {80, 20}, {0, -150});
  auto* keyText = keyLabel->gameObject()->addComponent<InputMng::KeyTextController>();
  keyText->keyText = keyLabel;
  keyText->Key_PC = "Z";
  keyText->Key_Switch = "A";
  frame();
  EXPECT_EQ(keyLabel->text, "Z");

  mouse(screen({0, 100}), true);
  EXPECT_TRUE(panel->touch);
  EXPECT_TRUE(panel->down);
  frame([&](engine::Input& in) { in.setMouseButton(0, true); });
  EXPECT_FALSE(panel->down);
  EXPECT_TRUE(panel->touch);
  mouse(screen({300, -150}), false);  // lifted elsewhere: still the panel's release
  EXPECT_FALSE(panel->touch);
  EXPECT_TRUE(panel->up);
  frame();
  EXPECT_FALSE(panel->up);

  mouse(screen({-100, 100}), true);
  EXPECT_EQ(img->sprite.get(), on_);
  EXPECT_TRUE(changer->push);
  mouse(screen({-100, 100}), false);
  EXPECT_EQ(img->sprite.get(), off_);
  EXPECT_FALSE(changer->push);
}

}  // namespace
}  // namespace input_test
