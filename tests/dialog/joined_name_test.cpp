// The name plate of a new animal on its shipped template, opened through the dialog manager and
// stepped at 1/60 s: its text, its time, and that it leaves the manager's open state alone.

#include <gtest/gtest.h>

#include <string>

#include "dialog/dialog_manager.hpp"
#include "dialog/joined_name_dialog.hpp"
#include "game/game_manager.hpp"
#include "world_fixture.hpp"

using Dialog::DialogManager;
using Dialog::JoinedNameDialog;

namespace {

class NamePlate : public testing_support::WorldFixture {
 protected:
  NamePlate() : WorldFixture(PAWPARADE_ASSET_DIR) {
    Game::GameManager::GetInstance()->language = 2;
    dialogs = DialogManager::GetInstance();
    dialogs->isOpen = false;
    dialogs->joinedName = world().loadTemplate("Templates/Dialogs/JoinedName");
    step();
  }
  JoinedNameDialog* plate() {
    for (auto* p : world().findObjectsOfType<JoinedNameDialog>())
      if (!p->gameObject()->destroyRequested()) return p;
    return nullptr;
  }
  DialogManager* dialogs = nullptr;
};

TEST_F(NamePlate, APlateOpenedForThreeSecondsIsGoneThreeSecondsLater) {
  dialogs->joinedNameSet(2, 3);
  ASSERT_NE(plate(), nullptr);
  EXPECT_FALSE(dialogs->isOpen);  // the scene goes on under it
  step(179);
  ASSERT_NE(plate(), nullptr);
  EXPECT_EQ(plate()->JoinedText->text, "Clover joined the parade!");
  step();
  EXPECT_EQ(plate(), nullptr);
  EXPECT_FALSE(dialogs->isOpen);
}

TEST_F(NamePlate, TheTextNamesTheAnimalOfTheId) {
  struct Case {
    int id;
    int language;
    std::string text;
    bool unknown;  // no such animal: the name is what the table gives for a missing key
  } cases[] = {
      {1, 2, "Biscuit joined the parade!", false},
      {2, 3, "¡Trébol se une al desfile!", false},
      {2, 1, "クローバーが　なかまに　なった！", false},
      {999, 2, " joined the parade!", true},
      {-5, 2, " joined the parade!", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Game::GameManager::GetInstance()->language = c.language;
    std::size_t missing = log().count("animal" + std::to_string(c.id) + "はマスターデータにありません");
    dialogs->joinedNameSet(c.id, 1);
    ASSERT_NE(plate(), nullptr);
    EXPECT_EQ(plate()->JoinedText->text, c.text);
    EXPECT_EQ(log().count("animal" + std::to_string(c.id) + "はマスターデータにありません"), missing + (c.unknown ? 1 : 0));
    step(60);
    EXPECT_EQ(plate(), nullptr);
  }
}

TEST_F(NamePlate, ATemplateWithoutThePlateIsRefused) {
  dialogs->joinedName = world().loadTemplate("Templates/Windows/Shuchusen");
  std::size_t children = dialogs->gameObject()->childCount();
  dialogs->joinedNameSet(2, 3);
  EXPECT_TRUE(log().contains(dialogs->gameObject()->path() + ": DialogManager.joinedName has no Dialog.JoinedNameDialog"));
  step();
  EXPECT_EQ(dialogs->gameObject()->childCount(), children);
}

}  // namespace
