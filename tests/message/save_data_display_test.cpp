// The save-data screen on its shipped template, opened through the manager and stepped at 1/60 s
// with a fixed clock: the fixed lines, the play-time form, the live lines and its end with message
// mode.

#include <gtest/gtest.h>

#include <string>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/core/time.hpp"
#include "game/game_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "message/message_window_manager.hpp"
#include "message/save_data_display.hpp"
#include "world_fixture.hpp"

using Message::MessageWindowManager;
using Message::SaveDataDisplayController;

namespace {

class SaveDataDisplay : public testing_support::WorldFixture {
 protected:
  SaveDataDisplay() : WorldFixture(PAWPARADE_ASSET_DIR) {
    Dialog::DialogManager::GetInstance()->isOpen = false;
    audio = Audio::AudioManager::GetInstance();
    game = Game::GameManager::GetInstance();
    game->language = 2;
    manager = MessageWindowManager::GetInstance();
    manager->dataDisplay = world().loadTemplate("Templates/Windows/SaveData");
    world().setClock([this] { return now; });
    step();  // a first frame, so the time step is 1/60 from here on
  }

  SaveDataDisplayController* live() {
    for (auto* c : world().findObjectsOfType<SaveDataDisplayController>())
      if (!c->gameObject()->destroyRequested()) return c;
    return nullptr;
  }
  // Opens the screen in message mode and lets it run its first frame.
  SaveDataDisplayController& open() {
    manager->OpenMessage();
    manager->OpenDataWindow();
    step();
    auto* screen = live();
    EXPECT_NE(screen, nullptr);
    return *screen;
  }

  engine::DateTime now{2026, 3, 9, 8, 4, 30};
  Audio::AudioManager* audio = nullptr;
  Game::GameManager* game = nullptr;
  MessageWindowManager* manager = nullptr;
};

TEST_F(SaveDataDisplay, FillsTheSavedLinesPaddedAndTheSaveCountWithItsWord) {
  for (int i = 0; i < 37; ++i) game->animalID[static_cast<std::size_t>(i)] = i + 1;
  game->firstStartupDate = {2026, 1, 5, 7, 3, 9};
  game->lastDate = {812, 11, 30, 23, 0, 0};
  game->saveNumber = 12;

  auto& screen = open();
  EXPECT_EQ(screen.valueText1->text, "37/100");
  EXPECT_EQ(screen.valueText3->text, "2026/01/05 07:03");
  EXPECT_EQ(screen.valueText4->text, "0812/11/30 23:00");
  EXPECT_EQ(screen.valueText6->text, "12 " + MasterData::GetText("dialog28"));
  EXPECT_EQ(screen.valueText6->text, "12 times");
}

TEST_F(SaveDataDisplay, PlayTimeReadsWholeMinutesAndSecondsWithTwoDecimals) {
  struct Case {
    float seconds;
    const char* shown;
  };
  const Case cases[] = {
      {3725.5f, "62:05.50"}, {0.0f, "0:00.00"},  {59.999f, "0:59.99"},  // cut, never 0:60.00
      {60.0f, "1:00.00"},    {9.25f, "0:09.25"}, {36000.0f, "600:00.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(SaveDataDisplayController::FormatPlayTime(c.seconds), c.shown) << c.seconds;

  game->playTime = 3725.5f;
  EXPECT_EQ(open().valueText2->text, "62:05.50");
}

TEST_F(SaveDataDisplay, FollowsThePlayTimeAndTheClockWhileOpen) {
  auto& screen = open();
  EXPECT_EQ(screen.valueText5->text, "2026/03/09 08:04");

  now = {2026, 3, 9, 8, 5, 0};
  game->playTime = 61.0f;
  step();
  EXPECT_EQ(screen.valueText5->text, "2026/03/09 08:05");
  EXPECT_EQ(screen.valueText2->text, "1:01.00");

  // A new day turns every field of the line.
  now = {2027, 1, 1, 0, 0, 0};
  step();
  EXPECT_EQ(screen.valueText5->text, "2027/01/01 00:00");
}

TEST_F(SaveDataDisplay, GoesWithTheMusicFadingOnceMessageModeEnds) {
  open();
  audio->bgmStop = false;
  step(30);
  ASSERT_NE(live(), nullptr);
  EXPECT_FALSE(audio->bgmStop);

  manager->isOpen = false;
  step();
  EXPECT_EQ(live(), nullptr);
  EXPECT_TRUE(audio->bgmStop);
  EXPECT_GT(audio->bgmStopTimer, 0.9f);  // a one-second fade
}

}  // namespace
