// The field camera: glued to the player before play, then gliding on whole units, shaking,
// zooming; objects pinned to the screen; objects drawn on whole units.

#include <gtest/gtest.h>

#include "engine/render/offscreen.hpp"
#include "engine/render/render_system.hpp"
#include "game/game_manager.hpp"
#include "map/camera_controllers.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

using Game::GameManager;
using Map::MainCameraController;

namespace {

class FieldCamera : public testing_support::WorldFixture {
 protected:
  FieldCamera() {
    engine::GameObject* o = world().createObject("Main Camera");
    o->setTag("MainCamera");
    o->transform().setPosition({0, 0, -10});
    cam = o->addComponent<engine::Camera>();
    controller = o->addComponent<MainCameraController>();
  }
  GameManager& game() { return *GameManager::GetInstance(); }
  engine::Vector3 at() const { return cam->transform().position(); }

  engine::Camera* cam = nullptr;
  MainCameraController* controller = nullptr;
};

TEST_F(FieldCamera, BeforePlayItSitsOnThePlayerRoundedHalfToEven) {
  game().humanPos = {2.5f, 3.5f, 0};
  game().cameraZoom = -0.5f;
  game().cameraShaking = 1;
  game().cameraTargetPos = {300, 300, 0};
  step();
  EXPECT_EQ(at(), (engine::Vector3{2, 4, -10}));
  EXPECT_EQ(cam->orthographicSize, 187.5f);  // no zoom, no shake before play
  game().humanPos = {-2.5f, 0, 0};
  step();
  EXPECT_EQ(at().x, -2);
}

TEST_F(FieldCamera, TheGlideStopsWhereOneStepWouldRoundAway) {
  game().SetStart(true);
  game().cameraTargetPos = {100, 0, 0};
  step(300);
  float restX = at().x;
  EXPECT_GE(restX, 100 - 7.5f);
  EXPECT_LT(restX, 100);  // a step of less than half a unit rounds away
  step(10);
  EXPECT_EQ(at().x, restX);
  // With a message open the rate halves, and it rests further away.
  Message::MessageWindowManager::GetInstance()->OpenMessage();
  game().cameraTargetPos = {-100, 0, 0};
  step(400);
  EXPECT_GE(at().x, -100);
  EXPECT_LE(at().x, -100 + 15.0f);
  EXPECT_GT(at().x, -100 + 7.5f);  // further than without a message
  EXPECT_EQ(at().z, -10);
}

TEST_F(FieldCamera, ShakingJumpsAroundTheTargetThenClears) {
  game().SetStart(true);
  game().cameraTargetPos = {50, 20, 0};
  game().SetShaking(0.25f, false);
  for (int i = 0; i < 10; ++i) {
    step();
    EXPECT_GE(at().x, 46);
    EXPECT_LE(at().x, 53);
    EXPECT_GE(at().y, 16);
    EXPECT_LE(at().y, 23);
    EXPECT_EQ(at().x, std::round(at().x));
  }
  step(10);
  EXPECT_LE(game().cameraShaking, 0);
  EXPECT_EQ(controller->shakingVector, (engine::Vector2{}));
}

TEST_F(FieldCamera, ZoomingInIsGradualAndBackIsImmediate) {
  game().SetStart(true);
  game().SetCameraZoom(-0.5f);
  step();
  EXPECT_GT(cam->orthographicSize, 187.5f - 0.5f * 187.5f);
  EXPECT_LT(cam->orthographicSize, 187.5f);
  step(8);  // about an eighth of a second in all
  EXPECT_FLOAT_EQ(cam->orthographicSize, 187.5f - 0.5f * 187.5f);
  game().SetCameraZoom(0);
  step();
  EXPECT_FLOAT_EQ(cam->orthographicSize, 187.5f);
}

// Reads its object's position after the snapping, as the drawing will see it.
class SeenAtDrawing : public engine::Component {
 public:
  engine::Vector3 seen;
  void lateUpdate() override { seen = transform().localPosition(); }
};

TEST_F(FieldCamera, PinnedAndSnappedObjects) {
  std::string why;
  auto render = engine::createHeadlessRenderer(world(), false, &why);
  ASSERT_TRUE(render) << why;
  engine::GameObject* label = world().createObject("Label");
  auto* pin = label->addComponent<Map::CameraPositionSet>();
  pin->x = 10;
  pin->y = -5;
  engine::GameObject* sprite = world().createObject("Sprite");
  sprite->transform().setLocalPosition({10.5f, 3.25f, 1.5f});
  sprite->addComponent<Map::PixelObjectBase>();
  auto* probe = sprite->addComponent<SeenAtDrawing>();
  game().humanPos = {40, 40, 0};
  step();
  EXPECT_EQ(label->transform().position(), (engine::Vector3{50, 35, 0}));
  EXPECT_EQ(probe->seen, (engine::Vector3{10, 3, 2}));  // drawn on whole units
  EXPECT_EQ(sprite->transform().localPosition(), (engine::Vector3{10.5f, 3.25f, 1.5f}));  // true place kept
  render.reset();
}

}  // namespace
