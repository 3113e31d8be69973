// Screen capture: the picture as the window shows it (scaled by whole numbers, letterboxed) and
// as the canvas holds it, written as PNG; and what happens when it cannot be.

#include <gtest/gtest.h>

#include "render_fixture.hpp"

using render_test::kBlack;
using render_test::kRed;

namespace {

// The window's size is a template argument because the base fixture takes it in its constructor;
// both sizes then share one scene.
template <int W, int H>
class CaptureAt : public render_test::RenderFixture {
 protected:
  CaptureAt() : RenderFixture(W, H) {}
  void SetUp() override {
    camera();
    // The {0, 1} pivot puts the sprite's own top-left corner on the canvas's, half of 667 by 375
    // from the origin.
    spriteAt("Corner", solid(10, 10, kRed, {0, 1}), {-333.5f, 187.5f},
             0);  // the canvas's top-left 10×10
  }
};

using Capture2x = CaptureAt<1334, 750>;
using CaptureLetterboxed = CaptureAt<800, 600>;

TEST_F(Capture2x, TheScreenshotIsTheWindowsPicture) {
  step();
  // Nothing here makes the "shots" folder, so saving has to create it.
  auto file = assetDir.path() / "shots" / "frame1.png";
  std::string why;
  ASSERT_TRUE(render().saveScreenshot(file, &why)) << why;
  auto back = engine::loadImageFile(file, &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->width(), 1334);
  EXPECT_EQ(back->height(), 750);
  EXPECT_EQ(back->at(0, 0), kRed);
  EXPECT_EQ(back->at(19, 19), kRed) << "each canvas pixel is a 2×2 block";
  EXPECT_EQ(back->at(20, 20), kBlack);
  // At canvas size the same red edge falls between pixels 9 and 10 instead of 19 and 20.
  auto canvas = render().captureFrame(/*logical=*/true, &why);
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->width(), engine::kCanvasWidth);
  EXPECT_EQ(canvas->at(9, 9), kRed);
  EXPECT_EQ(canvas->at(10, 10), kBlack);
}

TEST_F(CaptureLetterboxed, BarsSurroundTheCanvas) {
  step();
  auto img = render().captureFrame(false, nullptr);
  ASSERT_TRUE(img);
  // 800 by 600 has no room for twice 667 by 375, so the scale stays 1. The spare 133 and 225
  // pixels are halved and rounded down to 66 and 112.
  engine::Viewport v = render().viewport();
  EXPECT_EQ(v.scale, 1);
  EXPECT_EQ(v.x, 66);
  EXPECT_EQ(v.y, 112);
  EXPECT_EQ(img->at(66, 112), kRed);
  EXPECT_EQ(img->at(65, 112), kBlack);
  EXPECT_EQ(img->at(66, 111), kBlack);
}

TEST_F(Capture2x, AFileThatCannotBeWrittenIsReported) {
  step();
  assetDir.write("blocker", "a file where a folder should be");
  std::string why;
  EXPECT_FALSE(render().saveScreenshot(assetDir.path() / "blocker" / "shot.png", &why));
  // The reason must name the file that failed.
  EXPECT_NE(why.find("shot.png"), std::string::npos) << why;
}

TEST(HeadlessRenderer, DrawsFramesForTheRunnerOrOnlyRunsTheUi) {
  render_test::headlessVideo();
  testing_support::TempDir dir;
  // Both modes must step a world; only the drawing one may return true and leave a file.
  for (bool draw : {true, false}) {
    engine::World world;
    std::string why;
    auto render = engine::createHeadlessRenderer(world, draw, &why);
    ASSERT_TRUE(render) << why;
    EXPECT_EQ(world.service<engine::RenderService>(), render.get());
    world.step(1.0f / 60);
    auto file = dir.path() / (draw ? "drawn.png" : "nothing.png");
    EXPECT_EQ(render->saveScreenshot(file, &why), draw) << why;
    if (!draw) {
      EXPECT_NE(why.find("no drawing backend"), std::string::npos) << why;
    }
    EXPECT_EQ(std::filesystem::exists(file), draw);
    // Destroyed while the world still lives, so the world can be asked whether the service was
    // withdrawn.
    render.reset();
    EXPECT_EQ(world.service<engine::RenderService>(), nullptr)
        << "it leaves the world when destroyed";
  }
}

}  // namespace
