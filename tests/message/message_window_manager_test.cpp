// The message window manager: message mode, the mailbox and its refusals, and the openers that
// create windows from templates (with the picture-window index clamped).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "input/input_manager.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

using Message::MessageWindowManager;

namespace {

class MessageManager : public testing_support::WorldFixture {
 protected:
  MessageManager() {
    for (int i = 0; i < 3; ++i)
      dir.write("Windows/Picture" + std::to_string(i) + ".json",
                R"({"objects": [{"name": "Picture)" + std::to_string(i) + R"(", "active": false}]})");
    world().assets().setRoot(dir.path());
    manager = MessageWindowManager::GetInstance();
  }
  std::vector<std::string> openWindows() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < manager->gameObject()->childCount(); ++i)
      if (manager->gameObject()->child(i)->activeSelf()) names.push_back(manager->gameObject()->child(i)->name());
    return names;
  }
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
  manager->SetGetItemValue(10);
  manager->SetReturnValue(3);
  manager->OpenMessage();
  manager->CloseMessage();
  EXPECT_FALSE(manager->isOpen);
  EXPECT_EQ(manager->returnValue, 0);
  EXPECT_EQ(manager->getItemValue, 10);  // closing leaves the item amount alone
}

TEST_F(MessageManager, PictureWindowIndexIsClampedToTheList) {
  manager->specialWindow.clear();
  for (int i = 0; i < 3; ++i) manager->specialWindow.push_back(world().loadTemplate("Windows/Picture" + std::to_string(i)));
  manager->SetSpecialWindow(7);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "windowID >= specialWindow.Length"));
  manager->SetSpecialWindow(-1);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "windowID < 0"));
  manager->SetSpecialWindow(1);
  EXPECT_THAT(openWindows(), testing::ElementsAre("Picture2", "Picture0", "Picture1"));
  EXPECT_FALSE(manager->isOpen);  // openers do not touch message mode
}

TEST_F(MessageManager, TheLastBossHidesTheButtonsUntilMessageModeEnds) {
  auto* input = InputMng::InputManager::GetInstance();
  manager->SetLastBossWindow();
  EXPECT_TRUE(manager->isButtonOff);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error,
                             manager->gameObject()->path() + ": MessageWindowManager.lastBoss (the template) is not set"));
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
  manager->choiceCtrl = world().loadTemplate("Windows/Picture0");
  manager->OpenChoiceWindow({"Yes", "No"});
  EXPECT_TRUE(log().contains(engine::LogLevel::Error,
                             manager->gameObject()->path() + ": MessageWindowManager.choiceCtrl has no Message.ChoiceWindowController"));
  step();  // the refused copy goes at the end of the frame
  EXPECT_TRUE(openWindows().empty());
}

}  // namespace
