// The UI canvas on the offscreen backend: images and their fills, labels in three languages,
// layout groups and the scrolling container.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/ui/layout.hpp"
#include "engine/render/ui/scroll_rect.hpp"
#include "ui_fixture.hpp"

using engine::Color;
using engine::FillMethod;
using engine::Rgba8;
using engine::Vector2;
using render_test::kBlack;
using render_test::kRed;
using render_test::kWhite;

namespace {

// Each test builds a few elements under the fixture's canvas, advances or draws a frame, and then
// reads pixels, positions or render counters. Coordinates in the checks are canvas units from the
// centre, so expected points follow directly from an element's position and size. Settings have to
// be made before the draw or step that is to show them. Tests that loop over cases in one world
// destroy their elements and step before the next case, so that earlier elements don't disturb
// later checks.
class Ui : public render_test::UiFixture {};

TEST_F(Ui, FilledImagesShowTheirFillAmount) {
  // Both points lie close to the fill's edge. A 100-wide image spans -50 to 50, so 0.25 from the
  // left ends at -25: -40 is filled and -20 is not. At 0.75 the edge is at 25, between 20 and 30.
  // Origin 1 measures from the opposite side, so 0.25 from the right starts at 25.
  struct Case {
    const char* name;
    FillMethod method;
    int origin;
    float amount;
    Vector2 size;
    Vector2 shown, hidden;  // points (relative to the image's centre) inside and outside the fill
  } cases[] = {
      {"left 0.25", FillMethod::Horizontal, 0, 0.25f, {100, 20}, {-40, 0}, {-20, 0}},
      {"left 0.75", FillMethod::Horizontal, 0, 0.75f, {100, 20}, {20, 0}, {30, 0}},
      {"right 0.25", FillMethod::Horizontal, 1, 0.25f, {100, 20}, {40, 0}, {20, 0}},
      {"bottom 0.25", FillMethod::Vertical, 0, 0.25f, {20, 100}, {0, -40}, {0, -20}},
      {"top 0.75", FillMethod::Vertical, 1, 0.75f, {20, 100}, {0, -20}, {0, -30}},
      // Clockwise from the bottom: a quarter is the lower-left quadrant, three quarters all
      // but the lower-right one.
      {"radial 0.25", FillMethod::Radial360, 0, 0.25f, {100, 100}, {-20, -20}, {20, -20}},
      {"radial 0.75", FillMethod::Radial360, 0, 0.75f, {100, 100}, {20, 20}, {20, -20}},
  };
  // The cases run once as a plain coloured rectangle and once with a sprite, and both have to cut
  // the fill at the same place.
  for (bool textured : {false, true}) {
    for (const Case& c : cases) {
      // White leaves the sprite's own red unchanged, so both passes expect the same colour.
      auto* img = image("Gauge", c.size, {0, 0}, textured ? Color::white() : Color{1, 0, 0, 1});
      if (textured)
        img->sprite = solid(static_cast<int>(c.size.x), static_cast<int>(c.size.y), kRed);
      img->type = engine::ImageType::Filled;
      img->fillMethod = c.method;
      img->fillOrigin = c.origin;
      img->fillAmount = c.amount;
      auto shot = drawn();
      if (textured) keep(*shot, std::string("fill-") + c.name);
      EXPECT_EQ(at(*shot, c.shown), kRed) << c.name << (textured ? " (sprite)" : "");
      EXPECT_EQ(at(*shot, c.hidden), kBlack) << c.name << (textured ? " (sprite)" : "");
      world().destroy(img->gameObject());
      // Without this step the old gauge could still cover the next case's hidden point, as all of
      // them sit at the centre.
      step();
    }
  }
}

TEST_F(Ui, LaterSiblingsDrawOnTopAndAlphaBlends) {
  image("Back", {60, 60}, {0, 0}, {1, 0, 0, 1});
  image("Front", {20, 20}, {0, 0}, {1, 1, 1, 1});
  // The veil spans x 20 to 40 and the back ends at 30, so x = 25 lies under both. Half-transparent
  // black over red 255 leaves about 128.
  image("Veil", {20, 20}, {30, 0}, {0, 0, 0, 0.5f});
  auto shot = drawn();
  EXPECT_EQ(at(*shot, {0, 0}), kWhite);
  EXPECT_EQ(at(*shot, {-25, 0}), kRed);
  EXPECT_NEAR(at(*shot, {25, 0}).r, 128, 2);
}

TEST_F(Ui, CanvasSortsWithSpritesByItsOrder) {
  auto* canvas = canvasObject()->getComponent<engine::Canvas>();
  // The canvas sorts as a whole at 100, between the sprites' 50 and 2000. The fader covers both
  // sprites, so only the order decides which one shows.
  canvas->sortingOrder = 100;
  image("Fader", {200, 200}, {0, 0}, {0, 0, 1, 1});
  spriteAt("Below", solid(20, 20, kRed), {-30, 0}, 50);
  spriteAt("Above", solid(20, 20, kWhite), {30, 0}, 2000);  // the joined animal over the fader
  auto shot = drawn();
  EXPECT_EQ(at(*shot, {-30, 0}), (Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(at(*shot, {30, 0}), kWhite);
}

TEST_F(Ui, ACanvasFollowsItsCamerasFate) {
  image("Box", {40, 40}, {0, 0}, {1, 0, 0, 1});
  auto* cam = engine::Camera::main();
  cam->transform().setPosition({500, 500, -10});  // the canvas stands in front of the camera
  EXPECT_EQ(at(*drawn(), {0, 0}), kRed);
  // Naming the camera ties the canvas to it, so disabling that camera hides the box.
  canvasObject()->getComponent<engine::Canvas>()->worldCamera = cam;
  cam->setEnabled(false);
  EXPECT_EQ(at(*drawn(), {0, 0}), kBlack) << "its camera is off: not seen";
  // The reference is cleared before its camera is destroyed, which leaves the canvas with no
  // camera to follow.
  canvasObject()->getComponent<engine::Canvas>()->worldCamera = nullptr;
  world().destroy(cam->gameObject());
  step();
  EXPECT_EQ(at(*drawn(), {0, 0}), kRed) << "no camera at all: drawn as an overlay";
}

TEST_F(Ui, LabelsDrawGlyphsInsideTheirRectangles) {
  struct Line {
    const char* name;
    const char* text;
    float y;
  } lines[] = {
      {"English", "Hello, friends!", 80},
      {"Japanese", "こんにちは、世界。", 30},
      {"Spanish", "¡Señor! ¿Mañana, qué?", -20},
  };
  // The labels are 30 high and centred 50 apart, so their rectangles don't overlap and no lit
  // pixel is counted twice below.
  for (const Line& l : lines) label(l.name, l.text, {300, 30}, {0, l.y}, 20);
  auto shot = drawn();
  keep(*shot, "labels");
  int inside = 0;
  for (const Line& l : lines) {
    int lit = litIn(*shot, -150, l.y - 15, 150, l.y + 15);
    EXPECT_GT(lit, 60) << l.name;
    inside += lit;
  }
  // This area covers the whole 667×375 canvas, so equality means that each lit pixel fell inside
  // one of the labels.
  EXPECT_EQ(litIn(*shot, -400, -400, 400, 400), inside) << "no glyph pixels outside the labels";
  EXPECT_EQ(render().lastFrameStats().texts, 3);
}

TEST_F(Ui, JapaneseDrawsRealGlyphsNotBoxes) {
  // Missing glyphs would draw the same box for every character; real ones differ.
  label("A", "あいう", {120, 30}, {-100, 0}, 20);
  label("B", "かきく", {120, 30}, {100, 0}, 20);
  auto shot = drawn();
  int diff = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) {
      // The labels are 120 wide and centred at -100 and 100, so their left edges are at -160 and
      // 40. The same x and y therefore reads the same spot in each.
      Rgba8 a = at(*shot, {-160.0f + x, 15.0f - y}), b = at(*shot, {40.0f + x, 15.0f - y});
      // Counts the spots where one label is lit and the other isn't; identical boxes would give
      // almost none.
      diff += (a.r > 100) != (b.r > 100);
    }
  EXPECT_GT(diff, 40);
}

TEST_F(Ui, LabelsWrapBreakAndAlign) {
  // A narrow label: the sentence wraps onto several lines; "\n" always breaks.
  auto* wrapped = label("Wrapped", "one two three four five six", {60, 200}, {-200, 0}, 14);
  // Same text, size and rectangle as the wrapped label, so only the overflow mode can explain a
  // difference in height.
  auto* single = label("Single", "one two three four five six", {60, 200}, {0, 0}, 14);
  single->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
  label("Broken", "top\nbottom", {100, 200}, {200, 0}, 14);
  auto* right = label("Right", "x", {100, 20}, {200, -150}, 14);
  right->alignment = engine::TextAnchor::UpperRight;
  (void)wrapped;
  auto shot = drawn();
  // Counts the one-unit strips holding any lit pixel, from the labels' top at 100 down to their
  // bottom at -100. Gaps between lines don't count, so the result grows with the number of lines.
  auto rowsLit = [&](float x0, float x1) {
    int rows = 0;
    for (float y = 100; y > -100; y -= 1) rows += litIn(*shot, x0, y - 1, x1, y) > 0;
    return rows;
  };
  int wrappedRows = rowsLit(-230, -170);
  // The unwrapped line runs past its right edge at 30, so the range reaches to 140, short of the
  // next label's left edge at 150.
  int singleRows = rowsLit(-35, 140);
  EXPECT_GT(wrappedRows, 2 * singleRows) << wrappedRows << " vs " << singleRows;
  EXPECT_GT(litIn(*shot, 150, 60, 250, 100), 0);     // "top" on the first line
  EXPECT_GT(litIn(*shot, 150, 40, 250, 82), 0);      // "bottom" below it
  // This label spans x 150 to 250, so 200 is its middle.
  EXPECT_EQ(litIn(*shot, 150, -160, 200, -140), 0);  // right-aligned: nothing in the left half
  EXPECT_GT(litIn(*shot, 200, -160, 250, -140), 0);
}

TEST_F(Ui, LabelPixelsAreMadeOnlyWhenTheTextChanges) {
  auto* t = label("Score", "12", {100, 30}, {0, 0});
  // The steps act on one label in turn and their changes add up. A new colour needs no new glyph
  // pixels, while a new text or font size does.
  struct Step {
    const char* change;
    int renders;
  } steps[] = {{"first frame", 1}, {"nothing", 0}, {"colour", 0},
               {"text", 1},        {"size", 1},    {"nothing", 0}};
  for (const Step& s : steps) {
    std::string what = s.change;
    if (what == "colour") t->color = {1, 0, 0, 1};
    if (what == "text") t->text = "13";
    if (what == "size") t->fontSize = 20;
    // One frame per change, since the counter covers the last frame only.
    step();
    EXPECT_EQ(render().lastFrameStats().textRenders, s.renders) << what;
  }
}

TEST_F(Ui, UnknownFontFamilyIsReportedAndAnotherUsed) {
  auto* t = label("Odd", "abc", {100, 30}, {0, 0});
  t->font = "Nonexistent Family Qwzx";
  auto shot = drawn();
  // The warning has to carry the object's path as well as the family name, so the label can be
  // found in the scene.
  EXPECT_FALSE(
      logged(engine::LogLevel::Warning, {"Canvas/Odd", "Nonexistent Family Qwzx"}).empty());
  EXPECT_GT(litIn(*shot, -50, -15, 50, 15), 0);
}

// Passes when frames still come back from an enormous font size, a very long text, NaN colour and
// fill, and a camera size that is negative and then zero. What the pixels show is left open.
TEST_F(Ui, HostileValuesDrawWithoutHarm) {
  auto* huge = label("Huge", "big", {100, 30}, {0, 0});
  huge->fontSize = 2000000000;
  label("Long", std::string(200000, 'w'), {100, 30}, {0, 50});
  auto* nan = image("Nan", {50, 50}, {0, -60}, {std::nanf(""), 1, 1, 1});
  nan->type = engine::ImageType::Filled;
  nan->fillAmount = std::nanf("");
  engine::Camera::main()->orthographicSize = -5;
  auto shot = drawn();
  ASSERT_TRUE(shot);
  engine::Camera::main()->orthographicSize = 0;
  EXPECT_TRUE(drawn());
}

TEST_F(Ui, LayoutGroupsPlaceTheirChildrenInARow) {
  // Worked for the first row: the group's left edge is -100, padding moves the start to -90, and a
  // child 20 wide is centred at -80. The next starts at -70 + 5 = -65 and is centred at -50. The
  // children and gaps take 100 of the 190 left after padding, so centring starts 45 further right,
  // at -45, and right alignment at 0. Vertically the padded middle is (25 - 30) / 2 = -2.5.
  struct Case {
    bool horizontal;
    engine::TextAnchor alignment;
    Vector2 expected[3];  // child centres in the group's space
  } cases[] = {
      // Group 200×60; padding left 10, top 5; spacing 5; children 20×10, 30×10, 40×10.
      {true, engine::TextAnchor::UpperLeft, {{-80, 20}, {-50, 20}, {-10, 20}}},
      {true, engine::TextAnchor::MiddleCenter, {{-35, -2.5f}, {-5, -2.5f}, {35, -2.5f}}},
      {true, engine::TextAnchor::LowerRight, {{10, -25}, {40, -25}, {80, -25}}},
      {false, engine::TextAnchor::UpperLeft, {{-80, 20}, {-75, 5}, {-70, -10}}},
  };
  for (const Case& c : cases) {
    auto* group = element("Row", {200, 60}, {0, 0});
    // The two branches give different pointer types, so one is cast to the shared base to let the
    // conditional compile.
    engine::LayoutGroup* lg =
        c.horizontal ? static_cast<engine::LayoutGroup*>(
                           group->gameObject()->addComponent<engine::HorizontalLayoutGroup>())
                     : group->gameObject()->addComponent<engine::VerticalLayoutGroup>();
    lg->padding.left = 10;
    lg->padding.top = 5;
    lg->spacing = 5;
    lg->childAlignment = c.alignment;
    engine::RectTransform* kids[3] = {element("A", {20, 10}, {}, group->gameObject()),
                                      element("B", {30, 10}, {}, group->gameObject()),
                                      element("C", {40, 10}, {}, group->gameObject())};
    // An inactive child must take no room. Counted, its 50 plus a gap of 5 would shift the centred
    // row by 27.5 and the right-aligned one by 55.
    element("Hidden", {50, 50}, {}, group->gameObject())->gameObject()->setActive(false);
    step();  // the renderer lays groups out before drawing
    for (int i = 0; i < 3; ++i) {
      engine::Vector3 p = kids[i]->transform().localPosition();
      EXPECT_NEAR(p.x, c.expected[i].x, 1e-3) << "child " << i << " alignment " << int(c.alignment);
      EXPECT_NEAR(p.y, c.expected[i].y, 1e-3) << "child " << i << " alignment " << int(c.alignment);
    }
    world().destroy(group->gameObject());
    step();
  }
}

TEST_F(Ui, ScrollRectClipsAndStopsAtItsEnds) {
  auto* view = element("View", {100, 100}, {0, 0});
  auto* scroll = view->gameObject()->addComponent<engine::ScrollRect>();
  auto* content = image("Content", {100, 300}, {0, 0}, {1, 0, 0, 1}, view->gameObject());
  // The content's top at the view's top.
  auto* crt = content->rectTransform();
  // With anchor and pivot both at the top centre, the anchored y is how far the content has been
  // scrolled up: 0 shows its top.
  crt->anchorMin = crt->anchorMax = {0.5f, 1};
  crt->pivot = {0.5f, 1};
  crt->setAnchoredPosition({0, 0});
  scroll->content = crt;
  auto shot = drawn();
  EXPECT_EQ(at(*shot, {0, 40}), kRed);
  // The content reaches from 50 down to -250, so this point is inside it but below the view's
  // bottom edge at -50.
  EXPECT_EQ(at(*shot, {0, -60}), kBlack) << "the content below the view is clipped";

  scroll->scrollBy({0, 120});
  EXPECT_NEAR(crt->anchoredPosition().y, 120, 1e-3);
  // The range is content height less view height, 300 - 100 = 200, so 120 + 500 is held at 200.
  scroll->scrollBy({0, 500});
  EXPECT_NEAR(crt->anchoredPosition().y, 200, 1e-3) << "stops with its bottom at the view's bottom";
  scroll->scrollBy({0, -1000});
  EXPECT_NEAR(crt->anchoredPosition().y, 0, 1e-3) << "stops with its top at the view's top";
  scroll->scrollBy({50, 0});
  EXPECT_NEAR(crt->anchoredPosition().x, 0, 1e-3) << "not a horizontal scroller";
}

TEST_F(Ui, AnchorsPlaceElementsAgainstTheCanvasEdges) {
  auto* corner = element("Corner", {40, 20}, {-10, 10});
  corner->anchorMin = corner->anchorMax = {1, 0};  // bottom-right of the canvas
  // The anchored position is measured from the anchor, so it is set again once the anchors have
  // moved to the corner.
  corner->setAnchoredPosition({-30, 20});
  auto* stretch = element("Stretch", {-20, 10}, {0, 0});
  // With anchors at both sides, sizeDelta is added to the canvas width: 667 - 20 = 647.
  stretch->anchorMin = {0, 0.5f};
  stretch->anchorMax = {1, 0.5f};
  // The bottom-right corner lies at (333.5, -187.5) from the canvas centre, half of 667×375, and
  // the offset of (-30, 20) is added to it.
  EXPECT_NEAR(corner->transform().localPosition().x, 333.5f - 30, 1e-3);
  EXPECT_NEAR(corner->transform().localPosition().y, -187.5f + 20, 1e-3);
  EXPECT_NEAR(stretch->size().x, 667 - 20, 1e-3);
  Vector2 a = corner->anchoredPosition();
  EXPECT_NEAR(a.x, -30, 1e-3);
  EXPECT_NEAR(a.y, 20, 1e-3);
}

TEST_F(Ui, CopiesOfATemplateFileArePlacedWhereTheFileSays) {
  assetDir.write("Windows/Badge.json", R"({"objects": [{"name": "Badge", "active": false, "components": [
      {"type": "Engine.RectTransform", "fields": {"sizeDelta": [40, 20], "anchoredPosition": [120, -60]}}]}]})");
  engine::Template* t = world().loadTemplate("Windows/Badge");
  ASSERT_NE(t, nullptr);
  // The second copy shows that placing and waking the first one left the template's values as they
  // were.
  for (int i = 0; i < 2; ++i) {
    engine::GameObject* copy = world().instantiateInactive(*t, canvasObject());
    // The position is read after activation, so waking the copy must not move it from where the
    // file put it.
    copy->setActive(true);
    auto a = copy->getComponent<engine::RectTransform>()->anchoredPosition();
    EXPECT_NEAR(a.x, 120, 1e-3) << "copy " << i;
    EXPECT_NEAR(a.y, -60, 1e-3) << "copy " << i;
  }
}

}  // namespace
