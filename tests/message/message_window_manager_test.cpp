// The message window manager: message mode, the mailbox and its refusals, and the openers that
// create windows from templates (with the picture-window index clamped).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "input/input_manager.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

using Message::MessageWindowManager;

namespace {

// Gives each test a world whose only assets are three small picture-window templates, plus the
// manager that opens them. Other template fields stay as the manager starts with them unless a
// test assigns one, and several tests rely on that to reach the "not set" errors.
class MessageManager : public testing_support::WorldFixture {
 protected:
  MessageManager() {
    // Writes Picture0 to Picture2 as inactive objects, each holding a
    // Message.SpecialWindowController. The number is spliced between two raw strings, so i = 1
    // gives the name "Picture1", which later tells which list entry was opened.
    for (int i = 0; i < 3; ++i)
      dir.write("Windows/Picture" + std::to_string(i) + ".json",
                R"({"objects": [{"name": "Picture)" + std::to_string(i) +
                    R"(", "active": false, "components": [{"type": "Message.SpecialWindowController"}]}]})");
    world().assets().setRoot(dir.path());
    manager = MessageWindowManager::GetInstance();
  }
  // Names the manager's active direct children in child order. The templates are inactive, so a
  // name appears here only once its copy has been switched on.
  std::vector<std::string> openWindows() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < manager->gameObject()->childCount(); ++i)
      if (manager->gameObject()->child(i)->activeSelf()) names.push_back(manager->gameObject()->child(i)->name());
    return names;
  }
  // Asset root for the whole test; a test can still add templates after construction, as
  // Empty.json is.
  testing_support::TempDir dir;
  MessageWindowManager* manager = nullptr;
};

TEST_F(MessageManager, NegativeReportsAreRefusedAndLogged) {
  manager->SetReturnValue(-5);
  EXPECT_EQ(manager->returnValue, 0);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "ReturnValue = -5"));
  manager->SetGetItemValue(-1);
  EXPECT_EQ(manager->getItemValue, 0);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "GetItemValue = -1"));
  // Both values are non-zero before the open and close, so the checks can tell a cleared report
  // from an untouched item amount.
  manager->SetGetItemValue(10);
  manager->SetReturnValue(3);
  manager->OpenMessage();
  manager->CloseMessage();
  EXPECT_FALSE(manager->isOpen);
  EXPECT_EQ(manager->returnValue, 0);
  EXPECT_EQ(manager->getItemValue, 10);  // closing leaves the item amount alone
}

TEST_F(MessageManager, PictureWindowIndexIsClampedToTheList) {
  // Replaces the list with exactly three entries, making 2 the last valid index.
  manager->specialWindow.clear();
  for (int i = 0; i < 3; ++i) manager->specialWindow.push_back(world().loadTemplate("Windows/Picture" + std::to_string(i)));
  // Past the end: 7 is logged and clamped to 2, so Picture2 opens first.
  manager->SetSpecialWindow(7);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "windowID >= specialWindow.Length"));
  // Below the start: -1 is logged and clamped to 0, opening Picture0 beside the first window.
  manager->SetSpecialWindow(-1);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "windowID < 0"));
  manager->SetSpecialWindow(1);
  EXPECT_THAT(openWindows(), testing::ElementsAre("Picture2", "Picture0", "Picture1"));
  EXPECT_FALSE(manager->isOpen);  // openers do not touch message mode
}

// The template is left unset here, so the button flag is raised even though no window can be
// created.
TEST_F(MessageManager, TheLastBossHidesTheButtonsUntilMessageModeEnds) {
  auto* input = InputMng::InputManager::GetInstance();
  manager->SetLastBossWindow();
  EXPECT_TRUE(manager->isButtonOff);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error,
                             manager->gameObject()->path() + ": MessageWindowManager.lastBoss (the template) is not set"));
  // Puts a button text up first, so that the close has something to take down.
  input->SetSelectButtonText("button36");
  manager->CloseMessage();
  EXPECT_FALSE(manager->isButtonOff);
  EXPECT_FALSE(input->selectButtonTextOn);
  manager->CloseMessage();  // a second close does not touch the buttons
  EXPECT_FALSE(manager->isButtonOff);
}

TEST_F(MessageManager, AWindowTemplateMustHoldItsWindow) {
  manager->OpenMessageWindow(1, {"message1"}, {}, "", true);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error,
                             manager->gameObject()->path() + ": MessageWindowManager.messageCtrl (the template) is not set"));
  // A valid template of the wrong kind: it carries the picture window's component, not the choice
  // window's, so the failure comes after the null check.
  manager->choiceCtrl = world().loadTemplate("Windows/Picture0");
  manager->OpenChoiceWindow({"Yes", "No"});
  EXPECT_TRUE(log().contains(engine::LogLevel::Error,
                             manager->gameObject()->path() + ": MessageWindowManager.choiceCtrl has no Message.ChoiceWindowController"));
  step();  // the refused copy goes at the end of the frame
  EXPECT_TRUE(openWindows().empty());
}

// A chain waits on a reporting window's report: one that cannot be shown reports 1 at once.
TEST_F(MessageManager, AWindowThatCannotOpenReportsOne) {
  // With no components at all, this one template fails every component lookup below.
  dir.write("Windows/Empty.json", R"({"objects": [{"name": "Empty", "active": false}]})");
  const auto empty = world().loadTemplate("Windows/Empty");
  // Each opener prepares the manager's fields itself when it is called, so the cases run in order
  // on one shared manager.
  struct Case {
    const char* what;
    std::function<bool()> open;
    std::string logged;  // the whole line
  };
  const std::string at = manager->gameObject()->path() + ": ";
  const std::vector<Case> cases = {
      {"no template", [&] { return manager->SetGameOver(); }, at + "MessageWindowManager.gameOver (the template) is not set"},
      {"no component", [&] { manager->specialWindow = {empty}; return manager->SetSpecialWindow(0); },
       at + "MessageWindowManager.specialWindow has no Message.SpecialWindowController"},
      {"no entries", [&] { manager->specialWindow.clear(); return manager->SetSpecialWindow(0); },
       at + "MessageWindowManager.specialWindow has no entries"},
      {"a mini-game without its component", [&] { manager->jewelWindow = empty; return manager->SetJewelWindow(1); },
       at + "MessageWindowManager.jewelWindow has no MiniGame.JewelWindowController"},
      {"count timer without its component", [&] { manager->countTimerDisplay = empty; return manager->OpenCountTimerDisplay(90); },
       at + "MessageWindowManager.countTimerDisplay has no Message.CountTimerDisplayController"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the 1 left by the previous case; otherwise a case that reported nothing would still
    // pass.
    manager->SetReturnValue(0);
    EXPECT_FALSE(c.open());
    EXPECT_EQ(manager->returnValue, 1);
    EXPECT_TRUE(log().contains(c.logged));
  }
  // Lets the refused copies go before checking that none stayed open.
  step();
  EXPECT_TRUE(openWindows().empty());
  // A window that opens leaves the mailbox alone.
  manager->SetReturnValue(0);
  // Picture1 sits at index 0 of a one-entry list, so the name checked below comes from the
  // template, not from the index.
  manager->specialWindow = {world().loadTemplate("Windows/Picture1")};
  EXPECT_TRUE(manager->SetSpecialWindow(0));
  EXPECT_EQ(manager->returnValue, 0);
  EXPECT_THAT(openWindows(), testing::ElementsAre("Picture1"));
}

}  // namespace
