// Buttons and the UI's input: clicks by pointer, the pressed and focused looks, calls from scene
// data through the method registry, focus navigation, Submit, and dragging a scroller.

#include <gtest/gtest.h>

#include "engine/core/fields.hpp"
#include "engine/input/input.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/methods.hpp"
#include "engine/render/ui/scroll_rect.hpp"
#include "ui_fixture.hpp"

using engine::Button;
using engine::Color;
using engine::Vector2;

namespace ui_test {

// What scene data calls on a click.
class ClickProbe : public engine::Component {
 public:
  // Each method appends one line in the order called, with its argument spelled out, so a single
  // comparison checks which calls ran, in what order and with what values.
  std::vector<std::string> calls;
  void OnClickStart() { calls.push_back("start"); }
  void OnPick(int n) { calls.push_back("pick " + std::to_string(n)); }
  void OnName(const std::string& s) { calls.push_back("name " + s); }
};

}  // namespace ui_test

// The strings here are what the scenes below write as "component" and "method"; they must match
// exactly, or a call can't be resolved.
PAWPARADE_REGISTER_COMPONENT(ui_test::ClickProbe, "Tests.ClickProbe");
PAWPARADE_REGISTER_METHOD(ui_test::ClickProbe, "OnClickStart", &ui_test::ClickProbe::OnClickStart);
PAWPARADE_REGISTER_METHOD(ui_test::ClickProbe, "OnPick", &ui_test::ClickProbe::OnPick);
PAWPARADE_REGISTER_METHOD(ui_test::ClickProbe, "OnName", &ui_test::ClickProbe::OnName);

namespace {

// Gives the world an input the tests feed by hand, and buttons that record their name on a click.
// Tests play a gesture frame by frame with pointer() and idle(), then look at clicks, the focus or
// the picture.
class Buttons : public render_test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    world().setService<engine::Input>(&input_);
  }

  // The Image shares the Button's object and gives it its area and its look; it is white so a tint
  // shows as exactly its own colour. The listener holds name by value because it runs long after
  // this call has returned.
  Button* button(const std::string& name, Vector2 at, Vector2 size = {80, 30}) {
    auto* img = image(name, size, at, Color::white());
    auto* b = img->gameObject()->addComponent<Button>();
    b->onClick.addListener([this, name] { clicks.push_back(name); });
    return b;
  }

  // One frame with the pointer at a world point (the camera sits at the origin, 1×).
  void pointer(Vector2 world, bool down) {
    // Input for a frame goes between beginFrame() and endEvents(), and only then does the world
    // step, so the UI sees the whole frame at once.
    input_.beginFrame();
    // The world's origin is the middle of the canvas, so half its size is added; y grows upwards
    // in both and is not flipped.
    input_.setMousePosition(
        {world.x + engine::kCanvasWidth / 2.0f, world.y + engine::kCanvasHeight / 2.0f});
    input_.setMouseButton(0, down);
    input_.endEvents();
    step();
  }
  // Both axes are written every frame, so a plain idle() also releases whatever direction or
  // Submit was held before. The pointer and its button are left as they were.
  void idle(int frames = 1, Vector2 navigate = {}, bool submit = false) {
    for (int i = 0; i < frames; ++i) {
      input_.beginFrame();
      input_.setVirtualAxis("Navigate", navigate);
      input_.setVirtualAxis("Submit", submit ? Vector2{1, 0} : Vector2{});
      input_.endEvents();
      step();
    }
  }
  engine::UiEvents& ui() { return render().ui(); }

  std::vector<std::string> clicks;
  engine::Input input_;
};

// The button spans x from -40 to 40 and y from -15 to 15, so {10, 5} is still on it and {100, 0}
// is off it.
TEST_F(Buttons, AClickIsAPressAndAReleaseOnTheButton) {
  struct Case {
    const char* name;
    Vector2 press, release;
    bool interactable;
    int clicks;
  } cases[] = {
      {"press and release on it", {0, 0}, {10, 5}, true, 1},
      {"slide off before release", {0, 0}, {100, 0}, true, 0},
      {"press elsewhere, release on it", {100, 0}, {0, 0}, true, 0},
      {"not interactable", {0, 0}, {0, 0}, false, 0},
  };
  for (const Case& c : cases) {
    auto* b = button("Go", {0, 0});
    b->interactable = c.interactable;
    clicks.clear();
    idle();  // laid out and drawn once, as the player would see it
    pointer(c.press, true);
    // The pointer arrives at the release point with the button still held, so a slide is seen as a
    // move before the release comes in a later frame.
    pointer(c.release, true);
    pointer(c.release, false);
    EXPECT_EQ(static_cast<int>(clicks.size()), c.clicks) << c.name;
    // Each case builds its own "Go" at the same place; the old one has to be gone first, or two
    // would lie under the pointer.
    world().destroy(b->gameObject());
    idle();
  }
}

TEST_F(Buttons, TheTopmostElementTakesThePointer) {
  button("Under", {0, 0});
  // Made after the button, so it lies above it, and being half see-through doesn't stop it
  // catching the pointer.
  auto* cover = image("Cover", {200, 200}, {0, 0}, {0, 0, 0, 0.5f});
  idle();
  pointer({0, 0}, true);
  pointer({0, 0}, false);
  EXPECT_TRUE(clicks.empty()) << "the cover is drawn on top and catches the press";
  // It is still drawn on top, but the pointer now passes through to the button.
  cover->raycastTarget = false;
  pointer({0, 0}, true);
  pointer({0, 0}, false);
  EXPECT_EQ(clicks, std::vector<std::string>{"Under"});
}

TEST_F(Buttons, PressedAndFocusedLooksTintTheButton) {
  auto* a = button("A", {-60, 0});
  auto* b = button("B", {60, 0});
  for (Button* x : {a, b}) {
    // Two distinct tints tell the looks apart in the picture: 0.5 on white gives about 128 in red,
    // while the focused look gives pure yellow.
    x->colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    x->colors.selectedColor = {1, 1, 0, 1};
  }
  a->select();
  auto shot = drawn();
  keep(*shot, "button-focus");
  EXPECT_EQ(at(*shot, {-60, 0}), (engine::Rgba8{255, 255, 0, 255})) << "A has the focus";
  EXPECT_EQ(at(*shot, {60, 0}), render_test::kWhite);
  EXPECT_TRUE(a->isSelected());
  EXPECT_EQ(a->state(), engine::SelectionState::Selected);

  pointer({60, 0}, true);  // a press moves the focus and shows pressed while held
  shot = render().captureFrame(true, nullptr);
  EXPECT_EQ(b->state(), engine::SelectionState::Pressed);
  EXPECT_NEAR(at(*shot, {60, 0}).r, 128, 2);
  EXPECT_EQ(at(*shot, {-60, 0}), render_test::kWhite);
  // Releasing ends the pressed look but keeps the focus that the press brought to B.
  pointer({60, 0}, false);
  EXPECT_EQ(b->state(), engine::SelectionState::Selected);
  EXPECT_EQ(ui().selected(), b);
}

TEST_F(Buttons, SceneDataCallsOperationsByName) {
  // The three calls cover no argument, a number and text beyond ASCII. The last two leave out
  // "component", so the method is found from the target and its name alone.
  assetDir.write("Scenes/Menu.json", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Engine.Camera"}]},
    {"name": "Title", "components": [{"type": "Tests.ClickProbe"}]},
    {"name": "Canvas", "components": [{"type": "Engine.Canvas"}], "children": [
      {"name": "Start", "components": [
        {"type": "Engine.RectTransform", "fields": {"sizeDelta": [80, 30], "anchoredPosition": [0, 0]}},
        {"type": "Engine.Image"},
        {"type": "Engine.Button", "fields": {"onClick": [
          {"target": "Title", "component": "Tests.ClickProbe", "method": "OnClickStart"},
          {"target": "Title", "method": "OnPick", "argument": 3},
          {"target": "Title", "method": "OnName", "argument": "ñandú"}
        ]}}
      ]}
    ]}
  ]})");
  ASSERT_TRUE(world().loadScene("Menu").ok()) << log().entries().size();
  auto* probe = world().findObjectOfType<ui_test::ClickProbe>();
  auto* start = world().findObject("Canvas/Start")->getComponent<Button>();
  start->onClick.addListener([this] { clicks.push_back("listener"); });
  idle();
  pointer({0, 0}, true);
  pointer({0, 0}, false);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"start", "pick 3", "name ñandú"}));
  EXPECT_EQ(clicks, std::vector<std::string>{"listener"})
      << "code's listeners run after the scene's calls";
}

TEST_F(Buttons, CallsThatLeadNowhereAreLoggedAndSkipped) {
  // Two broken calls come before a sound one, to show that a failure doesn't stop the rest of the
  // list. The scene has no camera, so the test adds one after loading.
  assetDir.write("Scenes/Broken.json", R"({"objects": [
    {"name": "Title", "components": [{"type": "Tests.ClickProbe"}]},
    {"name": "Canvas", "components": [{"type": "Engine.Canvas"}], "children": [
      {"name": "Start", "components": [
        {"type": "Engine.Button", "fields": {"onClick": [
          {"target": "Title", "method": "OnFly"},
          {"target": "Title", "component": "Tests.Missing", "method": "OnClickStart"},
          {"target": "Title", "method": "OnClickStart"}
        ]}}
      ]}
    ]}
  ]})");
  ASSERT_TRUE(world().loadScene("Broken").ok());
  camera();
  idle();  // start() reports what it cannot resolve
  // The message names the object's path and the call's place in the list, counted from 0.
  EXPECT_FALSE(logged(engine::LogLevel::Error, {"Canvas/Start", "onClick[0]", "OnFly"}).empty());
  EXPECT_FALSE(
      logged(engine::LogLevel::Error, {"Canvas/Start", "onClick[1]", "Tests.Missing"}).empty());
  auto* probe = world().findObjectOfType<ui_test::ClickProbe>();
  // Clicked directly, since this button has no image or size for a pointer to hit.
  world().findObject("Canvas/Start")->getComponent<Button>()->click();
  EXPECT_EQ(probe->calls, std::vector<std::string>{"start"});
}

TEST_F(Buttons, NavigationMovesTheFocusWhenAsked) {
  Button* row[3] = {button("Left", {-100, 0}), button("Middle", {0, 0}), button("Right", {100, 0})};
  auto* below = button("Below", {0, -80});
  for (Button* b : row) b->navigation.mode = engine::NavigationMode::Automatic;
  row[0]->select();
  idle();
  idle(1, {1, 0});
  EXPECT_EQ(ui().selected(), row[1]) << "one step right";
  // With the frame above this makes 30 frames held, still one step; the two after it bring the
  // repeat.
  idle(29, {1, 0});
  EXPECT_EQ(ui().selected(), row[1]) << "held: no repeat before half a second";
  idle(2, {1, 0});
  EXPECT_EQ(ui().selected(), row[2]) << "held: repeats after half a second";
  // Letting go for a frame makes the next direction a new press rather than a held one.
  idle(1);
  idle(1, {0, -1});
  EXPECT_EQ(ui().selected(), below) << "down from the right goes to the nearest below";
  below->navigation.mode = engine::NavigationMode::None;
  idle(1);
  idle(1, {0, 1});
  EXPECT_EQ(ui().selected(), below) << "mode None: the screen moves the focus itself";
  below->navigation.mode = engine::NavigationMode::Explicit;
  // Middle is straight above, so reaching Left shows that the named target is used and not the
  // nearest.
  below->navigation.selectOnUp = row[0]->gameObject();
  idle(1);
  idle(1, {0, 1});
  EXPECT_EQ(ui().selected(), row[0]);
}

TEST_F(Buttons, SubmitClicksTheFocusedButtonOnlyWhenItSaysSo) {
  auto* b = button("Ok", {0, 0});
  b->select();
  idle();
  idle(1, {}, true);
  EXPECT_TRUE(clicks.empty()) << "screens read Submit themselves by default";
  // Submit has to be released here, or the next frame would count as the same press going on.
  idle();
  b->clickOnSubmit = true;
  idle(1, {}, true);
  idle(3, {}, true);  // held: one click for one press
  EXPECT_EQ(clicks, std::vector<std::string>{"Ok"});
}

TEST_F(Buttons, DraggingAndTheWheelScrollAContainer) {
  auto* view = element("View", {100, 100}, {0, 0});
  auto* scroll = view->gameObject()->addComponent<engine::ScrollRect>();
  scroll->scrollSensitivity = 10;
  auto* content = image("Content", {100, 300}, {0, 0}, Color::white(), view->gameObject());
  auto* crt = content->rectTransform();
  // Hung by its top edge, the 300 tall content starts level with the view's top and hides 200
  // below; scrolling down raises its y from 0.
  crt->anchorMin = crt->anchorMax = crt->pivot = {0.5f, 1};
  crt->setAnchoredPosition({0, 0});
  scroll->content = crt;
  idle();
  pointer({0, 0}, true);
  pointer({0, 30}, true);  // dragged 30 up
  pointer({0, 30}, false);
  EXPECT_NEAR(crt->anchoredPosition().y, 30, 1e-3);
  // The wheel has to be added inside the frame's own input, which pointer() has no room for. Two
  // notches at a sensitivity of 10 move 20, from 30 to 50.
  input_.beginFrame();
  input_.setMousePosition({engine::kCanvasWidth / 2.0f, engine::kCanvasHeight / 2.0f});
  input_.addScroll(-2);  // two notches towards the user
  input_.endEvents();
  step();
  EXPECT_NEAR(crt->anchoredPosition().y, 50, 1e-3);
  scroll->dragEnabled = false;
  // The same gesture as before, 40 up this time, must now leave the content at 50.
  pointer({0, 0}, true);
  pointer({0, 40}, true);
  pointer({0, 40}, false);
  EXPECT_NEAR(crt->anchoredPosition().y, 50, 1e-3);
}

}  // namespace
