// Sprites on the offscreen backend: which one wins at an overlap, sorting groups, masks, flips,
// tints, cameras — read back as canvas pixels.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/scene_builder.hpp"
#include "render_fixture.hpp"

using engine::Rgba8;
using engine::Vector2;
using render_test::kBlack;
using render_test::kBlue;
using render_test::kGreen;
using render_test::kRed;
using render_test::kWhite;

namespace {

class SceneDrawing : public render_test::RenderFixture {
 protected:
  void SetUp() override { camera(); }

  // A disc of radius r texels, opaque inside.
  engine::Sprite* disc(int r, Rgba8 colour) {
    auto img = engine::ImageData::create(2 * r, 2 * r);
    for (int y = 0; y < 2 * r; ++y)
      for (int x = 0; x < 2 * r; ++x) {
        float dx = x + 0.5f - r, dy = y + 0.5f - r;
        if (dx * dx + dy * dy <= float(r * r)) img->set(x, y, colour);
      }
    return own(std::make_unique<engine::Sprite>(img, engine::PixelRect{0, 0, 2 * r, 2 * r}));
  }
};

TEST_F(SceneDrawing, HigherSortingOrderWinsAtAnOverlap) {
  // Created in an order that differs from their sorting orders.
  spriteAt("Top", solid(40, 40, kRed), {0, 0}, 10);
  spriteAt("Bottom", solid(40, 40, kGreen), {20, 0}, -3);
  spriteAt("Middle", solid(40, 40, kBlue), {10, 10}, 5);
  auto img = drawn();
  keep(*img, "sorting-orders");

  struct Case {
    Vector2 point;
    Rgba8 expected;
  } cases[] = {
      {{5, 5}, kRed},       // all three overlap: order 10
      {{25, -15}, kGreen},  // only the bottom one reaches here
      {{25, 25}, kBlue},    // middle over bottom
      {{-50, -50}, kBlack},
  };
  for (const Case& c : cases)
    EXPECT_EQ(at(*img, c.point), c.expected) << c.point.x << "," << c.point.y;
}

TEST_F(SceneDrawing, SameOrderFallsBackToDepthThenHierarchy) {
  auto* far = spriteAt("Far", solid(20, 20, kRed), {0, 0}, 0);
  far->transform().setPosition({0, 0, 5});
  spriteAt("Near", solid(20, 20, kGreen), {0, 0},
           0);  // created later but nearer: drawn last anyway
  spriteAt("Later", solid(20, 20, kBlue), {100, 0}, 0);
  spriteAt("Latest", solid(20, 20, kWhite), {105, 0}, 0);
  auto img = drawn();
  EXPECT_EQ(at(*img, {0, 0}), kGreen);
  EXPECT_EQ(at(*img, {102, 0}), kWhite);  // equal order and depth: the later object on top
}

TEST_F(SceneDrawing, SortingGroupDrawsItsSubtreeAtItsOwnOrder) {
  struct Case {
    int groupOrder;
    int childOrder;
    Rgba8 expected;  // at the overlap with an outside sprite of order 10
  } cases[] = {
      {5, 100, kGreen},  // the group sorts at 5, below 10, whatever its child says
      {20, -100, kRed},  // the group sorts at 20, above 10
  };
  for (const Case& c : cases) {
    auto* group = world().createObject("Group");
    group->addComponent<engine::SortingGroup>()->sortingOrder = c.groupOrder;
    spriteAt("Child", solid(30, 30, kRed), {0, 0}, c.childOrder, group);
    auto* outside = spriteAt("Outside", solid(30, 30, kGreen), {10, 0}, 10);
    auto img = drawn();
    if (c.groupOrder == 5) keep(*img, "sorting-group");
    EXPECT_EQ(at(*img, {5, 0}), c.expected) << "group " << c.groupOrder;
    EXPECT_EQ(at(*img, {-10, 0}), kRed);
    world().destroy(group);
    world().destroy(outside->gameObject());
    step();
  }
}

TEST_F(SceneDrawing, InsideAGroupTheChildrenKeepTheirOwnOrder) {
  auto* group = world().createObject("Group");
  group->addComponent<engine::SortingGroup>()->sortingOrder = 0;
  spriteAt("Upper", solid(20, 20, kBlue), {0, 0}, 7, group);
  spriteAt("Lower", solid(20, 20, kRed), {5, 0}, 2, group);
  auto img = drawn();
  EXPECT_EQ(at(*img, {3, 0}), kBlue);
}

TEST_F(SceneDrawing, SpriteMasksClipTheSpritesThatAskForIt) {
  struct Case {
    const char* name;
    bool round;
    float turn;
    engine::MaskInteraction mode;
    Vector2 inside, outside;  // a point the masked sprite must show at, and one it must not
  } cases[] = {
      {"rectangle", false, 0, engine::MaskInteraction::VisibleInsideMask, {0, 0}, {25, 0}},
      {"disc", true, 0, engine::MaskInteraction::VisibleInsideMask, {0, 0}, {17, 17}},
      {"turned rectangle",
       false,
       45,
       engine::MaskInteraction::VisibleInsideMask,
       {0, 18},
       {12, 12}},
      {"outside disc", true, 0, engine::MaskInteraction::VisibleOutsideMask, {17, 17}, {0, 0}},
  };
  for (const Case& c : cases) {
    auto* maskObj = world().createObject("Mask");
    maskObj->transform().setLocalEulerAngles({0, 0, c.turn});
    auto* mask = maskObj->addComponent<engine::SpriteMask>();
    mask->sprite = c.round ? disc(20, kWhite) : solid(26, 26, kWhite);
    auto* masked = spriteAt("Masked", solid(60, 60, kBlue), {0, 0}, 1);
    masked->maskInteraction = c.mode;
    auto* plain = spriteAt("Plain", solid(10, 10, kGreen), {50, 0}, 0);  // not masked: always drawn
    auto img = drawn();
    keep(*img, std::string("mask-") + c.name);
    EXPECT_EQ(at(*img, c.inside), kBlue) << c.name;
    EXPECT_EQ(at(*img, c.outside), kBlack) << c.name;
    EXPECT_EQ(at(*img, {50, 0}), kGreen) << c.name;
    world().destroy(maskObj);
    world().destroy(masked->gameObject());
    world().destroy(plain->gameObject());
    step();
  }
}

TEST_F(SceneDrawing, MaskInASortingGroupOnlyReachesThatGroup) {
  auto* group = world().createObject("Window");
  group->addComponent<engine::SortingGroup>();
  auto* maskObj = world().createObject("Mask", group);
  maskObj->addComponent<engine::SpriteMask>()->sprite = solid(20, 20, kWhite);
  auto* inGroup = spriteAt("InGroup", solid(40, 40, kBlue), {0, 0}, 0, group);
  inGroup->maskInteraction = engine::MaskInteraction::VisibleInsideMask;
  auto* elsewhere = spriteAt("Elsewhere", solid(40, 40, kRed), {100, 0}, 0);
  elsewhere->maskInteraction = engine::MaskInteraction::VisibleInsideMask;
  auto img = drawn();
  EXPECT_EQ(at(*img, {0, 0}), kBlue);
  EXPECT_EQ(at(*img, {15, 0}), kBlack);
  EXPECT_EQ(at(*img, {100, 0}), kBlack);  // asks for a mask but none reaches it
}

TEST_F(SceneDrawing, FlipsMirrorAboutThePivotAndTintsBlend) {
  auto img2 = engine::ImageData::create(20, 10, kRed);
  for (int y = 0; y < 10; ++y)
    for (int x = 10; x < 20; ++x) img2->set(x, y, kGreen);
  auto* halves = own(std::make_unique<engine::Sprite>(img2, engine::PixelRect{0, 0, 20, 10}));
  auto* plain = spriteAt("Plain", halves, {-100, 0}, 0);
  auto* flipped = spriteAt("Flipped", halves, {100, 0}, 0);
  flipped->flipX = true;
  spriteAt("White", solid(10, 10, kWhite), {0, 0}, 0);
  auto* tinted = spriteAt("Tinted", solid(10, 10, kWhite), {0, 0}, 1);
  tinted->color = {1, 0, 0, 0.5f};
  auto img = drawn();
  EXPECT_EQ(at(*img, {-105, 0}), kRed);
  EXPECT_EQ(at(*img, {-95, 0}), kGreen);
  EXPECT_EQ(at(*img, {95, 0}), kGreen);
  EXPECT_EQ(at(*img, {105, 0}), kRed);
  Rgba8 mixed = at(*img, {0, 0});
  EXPECT_EQ(mixed.r, 255);
  EXPECT_NEAR(mixed.g, 128, 2);
  (void)plain;
}

// A sprite scaled far past the canvas is cut to the texels that show, and they land where the whole
// copy would have put them, flipped or not.
TEST_F(SceneDrawing, ASpriteBlownUpPastTheCanvasShowsTheRightTexels) {
  auto quarters = engine::ImageData::create(2, 2, kRed);
  quarters->set(1, 0, kGreen);
  quarters->set(0, 1, kBlue);
  quarters->set(1, 1, kWhite);
  auto* s = own(std::make_unique<engine::Sprite>(quarters, engine::PixelRect{0, 0, 2, 2}));
  struct Case {
    bool flipX, flipY;
    engine::Rgba8 upperLeft, upperRight, lowerLeft, lowerRight;  // the canvas's quarters
  } cases[] = {
      {false, false, kRed, kGreen, kBlue, kWhite},
      {true, false, kGreen, kRed, kWhite, kBlue},
      {false, true, kBlue, kWhite, kRed, kGreen},
  };
  auto* r = spriteAt("Huge", s, {0, 0}, 0);
  r->transform().setLocalScale({1000, 1000, 1});  // each texel 1000 pixels a side
  for (const Case& c : cases) {
    r->flipX = c.flipX;
    r->flipY = c.flipY;
    auto img = drawn();
    EXPECT_EQ(at(*img, {-100, 100}), c.upperLeft) << c.flipX << c.flipY;
    EXPECT_EQ(at(*img, {100, 100}), c.upperRight) << c.flipX << c.flipY;
    EXPECT_EQ(at(*img, {-100, -100}), c.lowerLeft) << c.flipX << c.flipY;
    EXPECT_EQ(at(*img, {100, -100}), c.lowerRight) << c.flipX << c.flipY;
  }
}

TEST_F(SceneDrawing, TheCameraDecidesWhatLandsWhere) {
  auto* cam = engine::Camera::main();
  cam->transform().setPosition({400, 300, -10});
  cam->orthographicSize = 93.75f;  // zoomed in 2×
  spriteAt("Thing", solid(10, 10, kRed, {0, 0}), {400, 300}, 0);
  auto img = drawn();
  // The sprite's bottom-left corner sits at the view's centre and covers 20×20 canvas pixels.
  EXPECT_EQ(img->at(334, 187), kRed);
  EXPECT_EQ(img->at(352, 169), kRed);
  EXPECT_EQ(img->at(355, 166), kBlack);
  EXPECT_EQ(img->at(330, 190), kBlack);
}

TEST_F(SceneDrawing, CamerasDrawInDepthOrderAndCullByLayer) {
  auto* second = world().createObject("Second");
  second->transform().setPosition({0, 0, -10});
  auto* cam2 = second->addComponent<engine::Camera>();
  cam2->depth = 1;
  cam2->clearFlags = engine::CameraClear::Nothing;
  cam2->cullingMask = 1u << 5;
  auto* ui = spriteAt("OnLayer5", solid(10, 10, kGreen), {0, 0}, -100);
  ui->gameObject()->setLayer(5);
  spriteAt("Field", solid(30, 30, kRed), {0, 0}, 100);
  auto img = drawn();
  EXPECT_EQ(at(*img, {0, 0}), kGreen);  // the second camera draws after the first
  EXPECT_EQ(at(*img, {12, 0}), kRed);
}

// On the camera: moves a target while the camera draws and puts it back afterwards.
class Nudge : public engine::Component {
 public:
  engine::Transform* target = nullptr;
  std::vector<std::string>* trace = nullptr;
  void onPreRender() override {
    trace->push_back("pre");
    target->translate({40, 0, 0});
  }
  void onPostRender() override {
    trace->push_back("post");
    target->translate({-40, 0, 0});
  }
};

TEST_F(SceneDrawing, HooksRunAroundTheCameraAndAfterTheDrawing) {
  std::vector<std::string> trace;
  auto* sprite = spriteAt("Thing", solid(10, 10, kRed), {0, 0}, 0);
  auto* nudge = engine::Camera::main()->gameObject()->addComponent<Nudge>();
  nudge->target = &sprite->transform();
  nudge->trace = &trace;
  // Drawn at a whole position, the true one put back once everything is drawn.
  sprite->transform().setPosition({100.4f, 0, 0});
  render().afterDrawing([&] {
    trace.push_back("after");
    sprite->transform().setPosition({100.4f, 0, 0});
  });
  auto img = drawn();
  EXPECT_EQ(trace, (std::vector<std::string>{"pre", "post", "after"}));
  EXPECT_EQ(at(*img, {140, 0}), kRed) << "drawn where the hook moved it";
  EXPECT_EQ(at(*img, {100, 0}), kBlack);
  EXPECT_NEAR(sprite->transform().position().x, 100.4f, 1e-4);
  step();
  EXPECT_EQ(trace.size(), 5u) << "the after-drawing work ran once";
}

TEST_F(SceneDrawing, MissingSpriteInSceneDataLoadsWithAPlaceholder) {
  std::string scene = R"({"objects": [
    {"name": "Sign", "components": [{"type": "Engine.SpriteRenderer", "fields": {"sprite": "Signs/Nowhere"}}]}
  ]})";
  assetDir.write("Scenes/Signs.json", scene);
  ASSERT_TRUE(world().loadScene("Signs").ok());
  camera();
  auto img = drawn();
  Rgba8 p = at(*img, {0, 0});
  EXPECT_TRUE(p == (Rgba8{255, 0, 255, 255}) || p == kBlack) << p;
  EXPECT_EQ(at(*img, {-6, 6}), (Rgba8{255, 0, 255, 255}));  // the checker's magenta
  // One line with the file, the object, the field and the asset path.
  std::string line = logged(
      engine::LogLevel::Error,
      {"Signs.json", "Sign", "Engine.SpriteRenderer.sprite", "Signs/Nowhere", "placeholder"});
  EXPECT_FALSE(line.empty());
}

}  // namespace

namespace {

// The art is drawn at whole multiples of its texels, mirrored or not; every canvas pixel must
// show the texel nearest-neighbour scaling puts there, and a half-transparent texel must blend.
TEST_F(SceneDrawing, ArtAtWholeScalesAndMirroredShowsEveryTexelWhereItBelongs) {
  // A 3×2 sheet of distinct texels, one half-transparent, beside a transparent column that a
  // second frame of the same image reads.
  auto sheet = engine::ImageData::create(4, 2);
  const Rgba8 texels[2][3] = {{kRed, kGreen, kBlue}, {kWhite, {255, 255, 0, 255}, {0, 0, 255, 128}}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) sheet->set(x, y, texels[y][x]);
  auto* frame = own(std::make_unique<engine::Sprite>(sheet, engine::PixelRect{0, 0, 3, 2}, Vector2{0, 0}));
  auto* opaque = own(std::make_unique<engine::Sprite>(sheet, engine::PixelRect{0, 0, 3, 1}, Vector2{0, 0}));
  struct Case {
    int scale;
    bool flipX, flipY;
  } cases[] = {{1, false, false}, {2, false, false}, {3, false, false}, {2, true, false},
               {2, false, true},  {2, true, true},   {1, true, false},  {4, true, false}};
  auto* r = spriteAt("Frame", frame, {0, 0}, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " flip " << c.flipX << c.flipY);
    r->transform().setLocalScale({float(c.scale), float(c.scale), 1});
    r->flipX = c.flipX;
    r->flipY = c.flipY;
    auto img = drawn();
    // The pivot (the bottom-left corner) lands on canvas pixel (334, 188); a flip mirrors the
    // picture about it.
    const int w = 3 * c.scale, h = 2 * c.scale;
    const int left = c.flipX ? 334 - w : 334, top = c.flipY ? 188 : 188 - h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int tx = x / c.scale, ty = y / c.scale;
        if (c.flipX) tx = 2 - tx;
        if (c.flipY) ty = 1 - ty;
        Rgba8 want = texels[ty][tx];
        if (want.a != 255) want = {0, 0, 128, 255};  // blended onto black
        Rgba8 got = img->at(left + x, top + y);
        ASSERT_NEAR(got.r, want.r, 2) << x << "," << y;
        ASSERT_NEAR(got.g, want.g, 2) << x << "," << y;
        ASSERT_NEAR(got.b, want.b, 2) << x << "," << y;
      }
    EXPECT_EQ(img->at(left - 1, top), kBlack);
    EXPECT_EQ(img->at(left + w, top + h - 1), kBlack);
  }
  // The opaque first row at 2×, faded: a picture copied without blending must still blend
  // when its colour says so.
  r->gameObject()->setActive(false);
  auto* faded = spriteAt("Faded", opaque, {0, 0}, 0);
  faded->transform().setLocalScale({2, 2, 1});
  spriteAt("Under", solid(40, 40, kWhite), {0, 0}, -1);
  faded->color = {1, 1, 1, 0.5f};
  auto img = drawn();
  Rgba8 p = img->at(334, 186);  // red at half over white
  EXPECT_EQ(p.r, 255);
  EXPECT_NEAR(p.g, 128, 2);
  faded->color = {1, 1, 1, 1};
  img = drawn();
  EXPECT_EQ(img->at(334, 186), kRed);
  EXPECT_EQ(img->at(338, 186), kBlue);
}

// The canvas is cleared once a frame: by the first camera that clears, else to black, so a
// camera that clears nothing never shows the last frame's picture.
TEST_F(SceneDrawing, ACameraThatClearsNothingStartsFromBlackEachFrame) {
  engine::Camera::main()->clearFlags = engine::CameraClear::Nothing;
  auto* thing = spriteAt("Thing", solid(10, 10, kRed), {0, 0}, 0);
  auto img = drawn();
  EXPECT_EQ(at(*img, {0, 0}), kRed);
  thing->transform().setPosition({100, 0, 0});
  img = drawn();
  EXPECT_EQ(at(*img, {0, 0}), kBlack);
  EXPECT_EQ(at(*img, {100, 0}), kRed);
  engine::Camera::main()->clearFlags = engine::CameraClear::SolidColor;
  engine::Camera::main()->backgroundColor = {0, 0, 1, 1};
  img = drawn();
  EXPECT_EQ(at(*img, {0, 0}), kBlue);
  // No camera at all: black.
  world().destroy(engine::Camera::main()->gameObject());
  img = drawn();
  EXPECT_EQ(at(*img, {100, 0}), kBlack);
}

// The renderer keeps the cameras as they come and go; Camera::main follows.
TEST_F(SceneDrawing, CamerasComingAndGoingAreDrawnAndPickedAsMain) {
  engine::Camera* first = engine::Camera::main();
  spriteAt("Left", solid(10, 10, kRed), {-200, 0}, 0);
  spriteAt("Right", solid(10, 10, kGreen), {200, 0}, 0);
  // A second camera, untagged, looking at the right-hand sprite; made inactive, then woken.
  auto* o = world().createObject("Other");
  o->setActive(false);
  o->transform().setPosition({200, 0, -10});
  auto* other = o->addComponent<engine::Camera>();
  other->depth = 1;
  EXPECT_EQ(engine::Camera::main(), first);
  o->setActive(true);
  auto img = drawn();
  EXPECT_EQ(at(*img, {0, 0}), kGreen) << "the later camera draws last, centred on the right";
  world().destroy(first->gameObject());
  img = drawn();
  EXPECT_EQ(engine::Camera::main(), other) << "the untagged one is main once the tagged one is gone";
  EXPECT_EQ(at(*img, {0, 0}), kGreen);
  world().destroy(o);
  step();
  EXPECT_EQ(engine::Camera::main(), nullptr);
  auto* third = camera({-200, 0});
  EXPECT_EQ(engine::Camera::main(), third);
  img = drawn();
  EXPECT_EQ(at(*img, {0, 0}), kRed);
}

}  // namespace
