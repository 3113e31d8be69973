// The controls as content authors write them: every component and click call from a scene file.

#include <gtest/gtest.h>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/store/preference_store.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "input/on_screen_buttons.hpp"
#include "input/virtual_pad.hpp"
#include "ui_fixture.hpp"

namespace {

// Object references are written as full paths from the root object. The Log button carries its own
// click call to OnClickLog while Option has none, which is what makes their sound counts differ.
// Several optional references are left out on purpose of size: the pad has one arrow of four, and
// the attack button has neither label nor mask image.
constexpr const char* kScene = R"({"objects": [
  {"name": "InputManager", "components": [{"type": "InputMng.InputManager", "fields": {
     "managerCanvas": "InputManager/Canvas", "arrowKeyRoot": "InputManager/Canvas/Pad",
     "selectButton": "InputManager/Canvas/Select", "attackButton": "InputManager/Canvas/Attack",
     "optionButton": "InputManager/Canvas/Option", "logButton": "InputManager/Canvas/Log",
     "padRadius": 60}}],
   "children": [{"name": "Canvas", "components": [{"type": "Engine.Canvas"}], "children": [
     {"name": "Pad", "components": [
        {"type": "Engine.RectTransform", "fields": {"sizeDelta": [200, 200], "anchoredPosition": [-230, -80]}},
        {"type": "InputMng.ArrowKeyRootController", "fields": {"arrowKeyL": "InputManager/Canvas/Pad/L"}}],
      "children": [{"name": "L", "components": [{"type": "Engine.RectTransform"}, {"type": "Engine.Image"},
        {"type": "InputMng.ArrowKeyController", "fields": {"arrowKeyImage": "InputManager/Canvas/Pad/L"}}]}]},
     {"name": "Select", "components": [
        {"type": "Engine.RectTransform", "fields": {"sizeDelta": [80, 80], "anchoredPosition": [150, -100]}},
        {"type": "Engine.Image"},
        {"type": "InputMng.SelectButtonController", "fields": {"buttonImage": "InputManager/Canvas/Select",
          "buttonText": "InputManager/Canvas/Select/Label"}}],
      "children": [{"name": "Label", "components": [{"type": "Engine.RectTransform"},
        {"type": "Engine.Text", "fields": {"text": "placeholder"}}]}]},
     {"name": "Attack", "components": [
        {"type": "Engine.RectTransform", "fields": {"sizeDelta": [80, 80], "anchoredPosition": [260, 40]}},
        {"type": "Engine.Image"},
        {"type": "InputMng.AttackButtonController", "fields": {"buttonImage": "InputManager/Canvas/Attack",
          "masking": false}}]},
     {"name": "Option", "components": [{"type": "Engine.RectTransform"}, {"type": "Engine.Image"},
        {"type": "Engine.Button"}]},
     {"name": "Log", "components": [{"type": "Engine.RectTransform"}, {"type": "Engine.Image"},
        {"type": "Engine.Button", "fields": {"onClick": [{"target": "InputManager", "method": "OnClickLog"}]}}]},
     {"name": "Panel", "components": [{"type": "Engine.RectTransform"}, {"type": "InputMng.GamePanelController"}]},
     {"name": "Sprite", "components": [{"type": "Engine.RectTransform"}, {"type": "Engine.Image"},
        {"type": "InputMng.ButtonSpriteChanger"}]},
     {"name": "Key", "components": [{"type": "Engine.RectTransform"}, {"type": "Engine.Text"},
        {"type": "InputMng.KeyTextController", "fields": {"keyText": "InputManager/Canvas/Key",
          "Key_PC": "Z", "Key_Switch": "A"}}]}
   ]}]}
]})";

// Supplies just the services and managers that the scene's components rely on. The controls
// themselves come from the scene text, so a field or type name that stops loading shows up here
// and not in the hand-wired fixture.
class ControlsScene : public render_test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // Registered before the game manager is created, which reads its settings from the store at
    // once.
    store_ = std::make_unique<engine::PreferenceStore>(assetDir.path() / "data");
    world().setService<engine::PreferenceStore>(store_.get());
    world().setService<engine::Input>(&input_);
    Game::GameManager::GetInstance();
    Audio::AudioManager::GetInstance();
    // An open dialog blocks the option and back-log requests, so the clicks at the end of the test
    // would make no sound.
    Dialog::DialogManager::GetInstance()->isOpen = false;
  }
  void TearDown() override {
    // The world goes first because it still points at the store.
    UiFixture::TearDown();
    store_.reset();
  }
  engine::Input input_;
  std::unique_ptr<engine::PreferenceStore> store_;
};

TEST_F(ControlsScene, EveryControlLoadsFromSceneDataAndIsWiredUp) {
  auto file = assetDir.write("Scenes/Controls.json", kScene);
  auto loaded = world().loadSceneFile(file);
  ASSERT_TRUE(loaded.ok()) << loaded.message();
  // An empty input frame is opened and closed before the step, so the controls run with no touch,
  // key or click.
  input_.beginFrame();
  input_.endEvents();
  step();

  auto* manager = InputMng::InputManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  // Read back from the scene's padRadius, which shows that a plain number reaches the component.
  EXPECT_FLOAT_EQ(manager->padRadius, 60);
  ASSERT_NE(manager->selectButton.get(), nullptr);
  EXPECT_EQ(manager->selectButton->buttonText->text, "");  // cleared before the first frame
  // No touch has been fed, so the manager has hidden the pad. Its references can still be followed
  // while it is inactive.
  EXPECT_FALSE(manager->arrowKeyRoot->gameObject()->activeSelf());
  EXPECT_NE(manager->arrowKeyRoot->arrowKeyL.get(), nullptr);
  auto* key = world().findObjectOfType<InputMng::KeyTextController>();
  ASSERT_NE(key, nullptr);
  // The scene gives this Text no text of its own, so the Z can only have come from the
  // controller's Key_PC field, and not from Key_Switch, which holds A.
  EXPECT_EQ(key->keyText->text, "Z");

  // Drops what loading and the first step logged, so that the count below covers the two clicks
  // alone.
  log().clear();
  manager->optionButton->click();  // the manager's own listener
  manager->logButton->click();     // the listener and the scene's call
  // One sound from Option plus two from Log makes 3. A total of 2 would mean that either a
  // listener or the scene's own call was lost.
  EXPECT_EQ(log().count("SePlay:1 0"), 3u);
}

}  // namespace
