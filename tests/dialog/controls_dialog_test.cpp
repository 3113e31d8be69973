// The controls page on the shipped templates in the game scene: taken away while the on-screen
// controls are being moved, it gives the option dialog and the controls back (no dialog left
// hidden with the game waiting on it).

#include <gtest/gtest.h>

#include "dialog/controls_dialog.hpp"
#include "dialog/dialog_manager.hpp"
#include "dialog/option_dialog.hpp"
#include "engine/device/headless/recording_device.hpp"
#include "engine/input/input.hpp"
#include "engine/input/player_bindings.hpp"
#include "engine/store/preference_store.hpp"
#include "input/input_manager.hpp"
#include "world_fixture.hpp"

namespace {

class ControlsDialog : public testing_support::WorldFixture {
 protected:
  ControlsDialog() : WorldFixture(PAWPARADE_ASSET_DIR) {}
  testing_support::TempDir dir;
  engine::Input input;
  engine::PlayerBindings player{input, {}};
};

TEST_F(ControlsDialog, TakenAwayWhileMovingTheButtonsItGivesTheDialogsBack) {
  engine::PreferenceStore store(dir.path());
  engine::RecordingDevice device(dir.path());
  player.load(engine::InputBindings::defaults());
  world().setService<engine::PreferenceStore>(&store);
  world().setService<engine::Input>(&input);
  world().setService<engine::Device>(&device);
  world().setService<engine::PlayerBindings>(&player);
  ASSERT_TRUE(world().loadScene("GameScene"));
  step(2);
  auto* manager = Dialog::DialogManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  manager->optionDialogSet(false);
  step();
  auto* option = world().findObjectOfType<Dialog::OptionDialogController>();
  ASSERT_NE(option, nullptr);
  option->OnClickControls();
  step();
  auto* page = world().findObjectOfType<Dialog::ControlsDialogController>();
  ASSERT_NE(page, nullptr);
  page->OnClickLayout();
  step();
  ASSERT_TRUE(page->arranging());
  EXPECT_FALSE(option->gameObject()->activeSelf()) << "hidden while the buttons are moved";
  auto* input = InputMng::InputManager::GetInstance();
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(input->arranging());

  world().destroy(page->gameObject());
  step();
  EXPECT_TRUE(option->gameObject()->activeSelf());
  EXPECT_FALSE(input->arranging());
}

}  // namespace
