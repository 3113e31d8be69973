// The showcase scene (assets/Tests/Render/Showcase.json): sprites at several sorting orders, a
// sorting group, a masked sprite, gauges filled to 0.25 and 0.75, a focused button and labels in
// English, Japanese and Spanish — loaded from scene data, drawn offscreen, checked at known
// pixels and kept as render-shots/showcase.png.

#include <gtest/gtest.h>

#include "engine/render/animation/animator.hpp"
#include "engine/render/ui/button.hpp"
#include "ui_fixture.hpp"

using engine::Rgba8;

namespace {

class Showcase : public render_test::UiFixture {
 protected:
  void SetUp() override {
    world().assets().setRoot(PAWPARADE_ASSET_DIR);
    auto loaded = world().loadSceneFile(std::filesystem::path(PAWPARADE_ASSET_DIR) /
                                        "Tests/Render/Showcase.json");
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    step(2);  // the first frame starts the components (the focus), the second shows it
    std::string why;
    shot = render().captureFrame(true, &why);
    ASSERT_TRUE(shot) << why;
    keep(*shot, "showcase");
  }
  static bool near(Rgba8 a, Rgba8 b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
  }
  // Dark (text) pixels in a world rectangle of the light panel.
  int inkIn(float x0, float y0, float x1, float y1) const {
    int n = 0;
    for (float y = y0; y <= y1; y += 1)
      for (float x = x0; x <= x1; x += 1) n += at(*shot, {x, y}).r < 120;
    return n;
  }
  std::shared_ptr<engine::ImageData> shot;
};

constexpr Rgba8 kBackground{0x20, 0x20, 0x40, 255};
constexpr Rgba8 kFront{0xe0, 0x30, 0x30, 255};
constexpr Rgba8 kGauge{0x30, 0xc0, 0x50, 255};
constexpr Rgba8 kPanel{0xd8, 0xd8, 0xf0, 255};

TEST_F(Showcase, SpritesSortGroupAndMask) {
  EXPECT_TRUE(near(at(*shot, {-200, 55}), kFront))
      << "Back, Middle and Front overlap: order 10 on top";
  EXPECT_TRUE(near(at(*shot, {-175, 25}), kFront))
      << "the group sorts at 3 although its child says 100";
  EXPECT_TRUE(near(at(*shot, {-140, 0}), {0xe0, 0xd0, 0x30, 255}))
      << "where nothing covers the group's child";
  EXPECT_TRUE(near(at(*shot, {-60, 80}), {255, 255, 255, 255}))
      << "the masked square inside the porthole";
  EXPECT_TRUE(near(at(*shot, {-27, 113}), kBackground))
      << "the square's corner lies outside the disc";
  EXPECT_TRUE(near(at(*shot, {-60, 46}), kBackground)) << "just outside the disc's edge";
}

TEST_F(Showcase, GaugesEndWhereTheirFillSays) {
  // Both gauges span x 70 … 270 in the world.
  EXPECT_TRUE(near(at(*shot, {110, 140}), kGauge));
  EXPECT_TRUE(near(at(*shot, {130, 140}), kPanel)) << "0.25 ends at x 120";
  EXPECT_TRUE(near(at(*shot, {210, 115}), kGauge));
  EXPECT_TRUE(near(at(*shot, {230, 115}), kPanel)) << "0.75 ends at x 220";
}

TEST_F(Showcase, TheFirstButtonHasTheFocus) {
  auto* yes = world().findObject("Canvas/Panel/Buttons/Yes")->getComponent<engine::Button>();
  EXPECT_TRUE(yes->isSelected());
  // The layout centred the row: Yes at x 65 … 165, No at 175 … 275.
  EXPECT_TRUE(near(at(*shot, {80, 70}), {0xd8, 0xd8, 0, 255})) << "focused: tinted yellow";
  EXPECT_TRUE(near(at(*shot, {190, 70}), kPanel)) << "not focused";
}

TEST_F(Showcase, LabelsInThreeLanguagesDrawInk) {
  struct Label {
    const char* name;
    float y;
  } labels[] = {{"English", 20}, {"Japanese", -15}, {"Spanish", -50}};
  for (const Label& l : labels) EXPECT_GT(inkIn(45, l.y - 13, 295, l.y + 13), 80) << l.name;
  EXPECT_GT(inkIn(45, -144, 295, -76), 200) << "the wrapped label fills several lines";
  EXPECT_EQ(inkIn(45, -160, 295, -150), 0) << "nothing below the last label";
}

TEST_F(Showcase, TheCritterWalksThroughItsFrames) {
  auto* critter = world().findObject("Critter")->getComponent<engine::Animator>();
  EXPECT_EQ(critter->currentState(), "Walk");
  int first = critter->frameIndex();
  step(9);  // 0.15 s later
  EXPECT_EQ(critter->frameIndex(), (first + 1) % 4);
}

}  // namespace
