// The logic puzzle on the shipped template, opened through the message manager and stepped at
// 1/60 s with real keys: the two line-ups by id, the finger and the stick's ends, the report of a
// choice by select or by a press on an animal, and a missing portrait.

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "game/game_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/logic/logic_puzzle.hpp"
#include "world_fixture.hpp"

using Message::MessageWindowManager;
using MiniGame::LogicPuzzleWindowController;

namespace {

struct Keys {
  bool up = false, down = false, select = false;
};
const Keys kNone{}, kUp{.up = true}, kDown{.down = true}, kSelect{.select = true};

// Fixture that hands the puzzle template to the message manager and drives its windows with three
// keys. Tests may alter the template before opening, since windows are made from it.
class LogicPuzzle : public testing_support::WorldFixture {
 protected:
  LogicPuzzle() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    Game::GameManager::GetInstance()->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    manager = MessageWindowManager::GetInstance();
    manager->logicPuzzle = world().loadTemplate("Templates/Windows/LogicPuzzle");
    tick();
    log().clear();
  }

  // Writes the state of all three keys in every frame, so a key not named in the argument is
  // released.
  void tick(Keys k = {}) {
    input_.beginFrame();
    input_.setKey(engine::Key::UpArrow, k.up);
    input_.setKey(engine::Key::DownArrow, k.down);
    input_.setKey(engine::Key::Z, k.select);
    input_.endEvents();
    step();
  }
  // A key held for one frame and then let go. The empty frame matters: the finger moves once per
  // push of the stick, so two pushes without a release would count as one.
  void press(Keys k) {
    tick(k);
    tick();
  }
  // Opens the puzzle and runs one frame before handing the window back. Null is possible, since
  // the expectation does not stop the test.
  LogicPuzzleWindowController* open(int id) {
    EXPECT_TRUE(manager->SetLogicPuzzle(id));
    tick();
    return window();
  }
  // Passes over a window that has been asked to go, so a closed puzzle reads as null at once.
  LogicPuzzleWindowController* window() {
    for (auto* w : world().findObjectsOfType<LogicPuzzleWindowController>())
      if (!w->gameObject()->destroyRequested()) return w;
    return nullptr;
  }
  // Counts sounds through the log. No sound-effect template is set up here, so a request for a
  // sound shows up as this message. The whole log is searched, so clear it first when only later
  // sounds matter.
  int sounds() {
    int n = 0;
    for (const auto& e : log().entries())
      n += e.text.find("AudioManager has no sound-effect template") != std::string::npos ? 1 : 0;
    return n;
  }
  // Needs an open window, as the lookup is not checked for null.
  float fingerY() { return window()->indexFinger->transform().position().y; }
  float faceY(int i) { return window()->faceImage[static_cast<std::size_t>(i)]->transform().position().y; }
  // Reads the reported choice and sets it back to zero, so the next window starts without an old
  // answer.
  int take() {
    const int r = manager->returnValue;
    manager->SetReturnValue(0);
    return r;
  }

  engine::Input input_;
  MessageWindowManager* manager = nullptr;
};

TEST_F(LogicPuzzle, TheIdPicksTheLineUp) {
  struct Case {
    int id;
    const char* names[4];
    int faces[4];
  };
  const Case first{0, {"Tangerine", "Pepper", "Apple", "Peach"}, {41, 9, 46, 45}};
  const Case second{1, {"Truffle", "Misty", "Mushroom", "Pinecone"}, {58, 26, 57, 51}};
  // Ids of zero or less give the first line-up and anything above gives the second, so -5 acts as
  // 0 and 40 as 1.
  for (int id : {-5, 0, 1, 2, 40}) {
    SCOPED_TRACE(id);
    const Case& c = id <= 0 ? first : second;
    LogicPuzzleWindowController* w = open(id);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(w->nameText[i]->text, c.names[i]);
      EXPECT_EQ(w->messageText[i]->text,
                MasterData::GetText(LogicPuzzleWindowController::kLineUps[id <= 0 ? 0 : 1][i].statement));
      // Without this the comparison above would also pass if both texts were empty.
      EXPECT_FALSE(w->messageText[i]->text.empty());
      const std::string face = "Animals/" + std::to_string(c.faces[i]) + "/face";
      EXPECT_EQ(w->faceImage[i]->sprite.get(), world().assets().load<engine::Sprite>(face)) << face;
    }
    // The finger starts on the first animal, so select reports 1. It also closes this window
    // before the loop opens the next.
    press(kSelect);
    EXPECT_EQ(take(), 1);
  }
}

TEST_F(LogicPuzzle, TheStickMovesTheFingerAndStopsSilentlyAtTheEnds) {
  LogicPuzzleWindowController* w = open(0);
  EXPECT_FLOAT_EQ(fingerY(), faceY(0));
  log().clear();
  press(kUp);
  // Already at the top: the finger stays and no sound is asked for.
  EXPECT_EQ(w->selectId, 0);
  EXPECT_EQ(sounds(), 0);
  for (int i = 1; i <= 3; ++i) {
    press(kDown);
    EXPECT_EQ(w->selectId, i);
    EXPECT_FLOAT_EQ(fingerY(), faceY(i));
  }
  // The log was cleared before the push upwards, so these three sounds are the three moves down.
  EXPECT_EQ(sounds(), 3);
  press(kDown);
  EXPECT_EQ(w->selectId, 3);
  EXPECT_EQ(sounds(), 3);
  // A held stick moves once.
  for (int i = 0; i < 60; ++i) tick(kUp);
  // Sixty frames of a held stick take the finger from 3 to 2 only, not on to 0.
  EXPECT_EQ(w->selectId, 2);
  EXPECT_EQ(manager->returnValue, 0);
}

TEST_F(LogicPuzzle, SelectChoosesThePointedAnimalAndTheWindowGoes) {
  open(1);
  press(kDown);
  press(kDown);
  tick(kSelect);
  // Two moves down point at index 2, and the report counts from one, so it is 3.
  EXPECT_EQ(manager->returnValue, 3);
  tick();
  EXPECT_EQ(window(), nullptr);
}

TEST_F(LogicPuzzle, APressOnAnAnimalChoosesItAtOnce) {
  for (int i = 0; i < 4; ++i) {
    LogicPuzzleWindowController* w = open(0);
    // With the finger on the second animal, a report of 1, 3 or 4 can only come from the button
    // that was pressed.
    press(kDown);  // pointing at the second
    // The click takes effect within the call: the result is read below without stepping a frame.
    w->button[static_cast<std::size_t>(i)]->click();
    EXPECT_TRUE(w->selected);
    EXPECT_EQ(take(), i + 1);
    w->OnClickButton(0, true);  // a second choice is not taken
    EXPECT_EQ(manager->returnValue, 0);
    tick();
    EXPECT_EQ(window(), nullptr);
  }
}

TEST_F(LogicPuzzle, AMissingButtonIsLoggedAndSelectStillChooses) {
  // Changes the template, not a window, so the next window opened is made without its fourth
  // button.
  auto* proto = manager->logicPuzzle->root().getComponent<LogicPuzzleWindowController>();
  proto->button[3] = {};
  open(0);
  // the window's path, whatever it sits under, then the field
  const std::string missing = "/LogicPuzzleWindow: LogicPuzzleWindowController.button[3] is not set";
  // Looks for an error that ends with this text. The size test comes first because the subtraction
  // would wrap around on a shorter entry, and it also asks for some path in front.
  EXPECT_TRUE(std::any_of(log().entries().begin(), log().entries().end(), [&](const engine::LogEntry& e) {
    return e.level == engine::LogLevel::Error && e.text.size() > missing.size() &&
           e.text.compare(e.text.size() - missing.size(), missing.size(), missing) == 0;
  }));
  press(kDown);
  press(kDown);
  press(kDown);
  // The finger reaches the fourth animal and select reports 4, so choosing by key does not depend
  // on the button.
  press(kSelect);
  EXPECT_EQ(take(), 4);
}

TEST_F(LogicPuzzle, AMissingPortraitIsLoggedAndKeepsThePictureItHad) {
  auto* proto = manager->logicPuzzle->root().getComponent<LogicPuzzleWindowController>();
  // The {0} is replaced by the animal's number, so the first animal, 41, asks for
  // Animals/41/nothing, which does not exist.
  proto->faceResourcePath = "Animals/{0}/nothing";
  LogicPuzzleWindowController* w = open(0);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "Resourceがありません IDAnimals/41/nothing"));
  // The picture from the template stays in place after the failed load.
  EXPECT_EQ(w->faceImage[0]->sprite.get(), world().assets().load<engine::Sprite>("Animals/101/face"));
  press(kDown);
  press(kSelect);
  EXPECT_EQ(take(), 2);
}

}  // namespace
