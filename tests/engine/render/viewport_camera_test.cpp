// Where the canvas lands in a window of any size, and the camera's conversions between world,
// canvas and screen positions.

#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/render/viewport.hpp"
#include "world_fixture.hpp"

using engine::Vector2;
using engine::Vector3;
using engine::Viewport;

namespace {

TEST(ViewportFit, TheLargestWholeScaleThatFitsLetterboxed) {
  struct Case {
    int w, h;
    float scale;
    int x, y, width, height;
  } cases[] = {
      {667, 375, 1, 0, 0, 667, 375},
      {1334, 750, 2, 0, 0, 1334, 750},
      {1920, 1080, 2, 293, 165, 1334, 750},  // 2.87 × 2.88 fits twice, centred
      {2560, 1440, 3, 279, 157, 2001, 1125},
      {800, 1200, 1, 66, 412, 667, 375},  // a portrait window: bars above and below
      {2001, 750, 2, 333, 0, 1334, 750},  // wide enough for three, high enough for two
  };
  for (const Case& c : cases) {
    Viewport v = Viewport::fit(c.w, c.h);
    EXPECT_EQ(v.scale, c.scale) << c.w << "×" << c.h;
    EXPECT_EQ(v.x, c.x) << c.w << "×" << c.h;
    EXPECT_EQ(v.y, c.y) << c.w << "×" << c.h;
    EXPECT_EQ(v.width, c.width) << c.w << "×" << c.h;
    EXPECT_EQ(v.height, c.height) << c.w << "×" << c.h;
  }
}

TEST(ViewportFit, SmallerThanTheCanvasShrinksToFit) {
  Viewport v = Viewport::fit(400, 300);
  EXPECT_LT(v.scale, 1);
  EXPECT_EQ(v.width, 400);
  EXPECT_LE(v.height, 300);
  Viewport tiny = Viewport::fit(0, -5);  // a minimised window must not divide by zero
  EXPECT_GT(tiny.scale, 0);
}

TEST(ViewportFit, ScreenAndCanvasPositionsRoundTrip) {
  Viewport v = Viewport::fit(1920, 1080);
  // The canvas's top-left pixel is at (293, 165) from the window's top-left; screens count up.
  Vector2 s = v.logicalToScreen({0, 0});
  EXPECT_FLOAT_EQ(s.x, 293);
  EXPECT_FLOAT_EQ(s.y, 1080 - 165);
  Vector2 back = v.screenToLogical(v.logicalToScreen({100.5f, 20.25f}));
  EXPECT_FLOAT_EQ(back.x, 100.5f);
  EXPECT_FLOAT_EQ(back.y, 20.25f);
}

class CameraConversion : public testing_support::WorldFixture {};

TEST_F(CameraConversion, WorldToScreenAndBackThroughTheMainCamera) {
  auto* decoy = world().createObject("Decoy")->addComponent<engine::Camera>();
  auto* o = world().createObject("Main Camera");
  o->setTag("MainCamera");
  o->transform().setPosition({100, 50, -10});
  auto* cam = o->addComponent<engine::Camera>();
  EXPECT_EQ(engine::Camera::main(), cam) << "the tagged camera, not the first";
  (void)decoy;

  struct Case {
    float size;
    Vector3 world;
    Vector3 screen;  // without a renderer the screen is the canvas at 1×
  } cases[] = {
      {187.5f, {100, 50, 0}, {333.5f, 187.5f, 10}},
      {187.5f, {0, 0, 0}, {233.5f, 137.5f, 10}},
      {93.75f, {110, 40, 5}, {353.5f, 167.5f, 15}},  // zoomed in: 2 pixels a unit
      {0.05f, {100.5f, 50, 0}, {427.25f, 187.5f, 10}},  // closer than a unit counts as one unit
  };
  for (const Case& c : cases) {
    cam->orthographicSize = c.size;
    Vector3 s = cam->worldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3);
    EXPECT_NEAR(s.z, c.screen.z, 1e-3);
    Vector3 w = cam->screenToWorldPoint(s);
    EXPECT_NEAR(w.x, c.world.x, 1e-3);
    EXPECT_NEAR(w.y, c.world.y, 1e-3);
    EXPECT_NEAR(w.z, c.world.z, 1e-3);
  }
  Vector3 vp = cam->worldToViewportPoint({100, 50, 0});
  EXPECT_NEAR(vp.x, 0.5f, 1e-4);
  EXPECT_NEAR(vp.y, 0.5f, 1e-4);
}

TEST_F(CameraConversion, NoCameraNoMain) {
  EXPECT_EQ(engine::Camera::main(), nullptr);
  auto* c = world().createObject("Cam")->addComponent<engine::Camera>();
  c->setEnabled(false);
  EXPECT_EQ(engine::Camera::main(), nullptr) << "a disabled camera is not the main one";
}

}  // namespace
