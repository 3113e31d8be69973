// The save data: what each operation reads and writes under which key, with a real store.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "engine/store/preference_store.hpp"
#include "game/game_manager.hpp"
#include "kill_midway.hpp"
#include "world_fixture.hpp"

using Game::GameManager;
using testing::Each;
using testing::ElementsAre;

namespace {

constexpr engine::DateTime kNow{2026, 12, 24, 9, 30, 15};

class SaveData : public testing_support::WorldFixture {
 protected:
  SaveData() : store_(std::make_unique<engine::PreferenceStore>(dir_.path())) {
    world().setService<engine::PreferenceStore>(store_.get());
    world().setClock([this] { return now_; });
  }
  // A new run of the program over the same store file.
  void restart() {
    store_->flush();
    TearDown();
    store_ = std::make_unique<engine::PreferenceStore>(dir_.path());
    rebuildWorld();
    world().setService<engine::PreferenceStore>(store_.get());
    world().setClock([this] { return now_; });
  }
  GameManager& game() { return *GameManager::GetInstance(); }
  engine::PreferenceStore& store() { return *store_; }

  testing_support::TempDir dir_;
  std::unique_ptr<engine::PreferenceStore> store_;
  engine::DateTime now_ = kNow;
};

TEST_F(SaveData, AFreshStoreGivesTheDefaults) {
  GameManager& g = game();
  EXPECT_EQ(g.seVolume, 0.5f);
  EXPECT_EQ(g.bgmVolume, 0.5f);
  EXPECT_TRUE(g.vibrationOn);
  EXPECT_EQ(g.language, 0);
  EXPECT_EQ(g.saveNumber, 0);
  EXPECT_THAT(g.startupDate, ElementsAre(2026, 12, 24, 9, 30, 15));
  EXPECT_EQ(g.firstStartupDate, g.startupDate);
  EXPECT_EQ(g.lastDate, g.startupDate);
  g.DataLoad();
  EXPECT_THAT(g.flagID, Each(false));
  EXPECT_THAT(g.backLogFaceID, Each(101));
  EXPECT_THAT(g.backLog, Each(""));
}

TEST_F(SaveData, SavingRoundsThePositionHalfToEvenAndCountsSaves) {
  GameManager& g = game();
  g.DataSave({10.5f, 31.5f, 0}, true);
  EXPECT_EQ(store().getFloat("PSPX", -1), 10);
  EXPECT_EQ(store().getFloat("PSPY", -1), 32);
  EXPECT_EQ(g.playerSavePos.x, 10.5f);  // memory keeps the fraction
  EXPECT_EQ(g.saveNumber, 1);
  EXPECT_EQ(store().getInt("ST", -1), 1);
  g.DataSave({-2.5f, 0, 0}, false);
  EXPECT_EQ(store().getFloat("PSPX", -1), -2);
  EXPECT_EQ(g.saveNumber, 1);
  EXPECT_EQ(store().getInt("ST", -1), 1);
  EXPECT_EQ(store().pendingChanges(), 0u);  // saving flushes
}

TEST_F(SaveData, ProgressRoundTripsAcrossARestart) {
  GameManager& g = game();
  g.FragSet(5, true);
  g.GetItem(3, 12);
  g.GetAcorn(100, true);
  g.JoinAnimal(42);
  g.SetBacklog("message7", 4);
  g.GetWater(9);
  g.SetStart(true);
  step(120);
  g.SetGameOver();
  now_ = {2027, 1, 2, 3, 4, 5};
  g.DataSave({64, -32, 0}, true);
  store().setInt("F6", 2);  // a stored boolean other than 1 reads as false
  store().flush();

  restart();
  GameManager& h = game();
  EXPECT_NEAR(h.playTime, 2.0f, 1e-3);
  EXPECT_EQ(h.saveNumber, 1);
  EXPECT_EQ(h.gameOverNumber, 1);
  EXPECT_THAT(h.lastDate, ElementsAre(2027, 1, 2, 3, 4, 5));
  EXPECT_EQ(h.playerSavePos, (engine::Vector3{64, -32, 0}));
  EXPECT_EQ(h.humanPos, h.playerSavePos);
  EXPECT_FALSE(h.flagID[5]);  // progress is read only on continue
  h.DataLoad();
  EXPECT_TRUE(h.flagID[5]);
  EXPECT_FALSE(h.flagID[6]);
  EXPECT_EQ(h.itemID[3], 12);
  EXPECT_TRUE(h.acornID[100]);
  EXPECT_EQ(h.animalID[1], 42);
  EXPECT_EQ(h.backLog[0], "message7");
  EXPECT_EQ(h.backLogFaceID[0], 4);
  EXPECT_EQ(h.waterValue, 9);
}

TEST_F(SaveData, ANewGameClearsMemoryButNotTheStoreUntilSaved) {
  GameManager& g = game();
  g.FragSet(1, true);
  g.SetOneWeekScore(10);
  g.DataSave({0, 0, 0}, true);
  now_ = {2027, 3, 4, 5, 6, 7};
  restart();
  // The title's new game: reset, then the first start date of the new game.
  game().DataReset();
  game().SetFirstStartupDate();
  EXPECT_FALSE(game().flagID[1]);
  EXPECT_EQ(game().saveNumber, 0);
  // the one-week ranking is the player's record, kept through a new game (and written when won)
  EXPECT_THAT(game().oneWeekScore, ElementsAre(10, 50, 50, 50, 50, 50, 50, 50, 50, 50));
  EXPECT_THAT(game().firstStartupDate, ElementsAre(2027, 3, 4, 5, 6, 7));
  restart();  // quit before any save of the new game: the old save is whole, its date too
  GameManager& h = game();
  EXPECT_EQ(h.saveNumber, 1);
  EXPECT_THAT(h.oneWeekScore, ElementsAre(10, 50, 50, 50, 50, 50, 50, 50, 50, 50));
  EXPECT_THAT(h.firstStartupDate, ElementsAre(2026, 12, 24, 9, 30, 15));
  h.DataLoad();
  EXPECT_TRUE(h.flagID[1]);

  h.DataReset();  // a new game again, saved this time: its date goes with the save
  h.SetFirstStartupDate();
  h.DataSave({0, 0, 0}, true);
  restart();
  EXPECT_THAT(game().firstStartupDate, ElementsAre(2027, 3, 4, 5, 6, 7));
}

TEST_F(SaveData, OptionsLanguageAndFirstStartupDateAreStoredAtOnce) {
  GameManager& g = game();
  g.VolumeSet(true, 0.25f);
  g.VibrationSet(false);
  EXPECT_FALSE(store().hasKey("sev"));  // not stored until the dialog closes
  g.OptionSave();
  g.SetLanguage(3);
  now_ = {2030, 5, 6, 7, 8, 9};
  g.SetFirstStartupDate();
  restart();
  GameManager& h = game();
  EXPECT_EQ(h.seVolume, 0.25f);
  EXPECT_FALSE(h.vibrationOn);
  EXPECT_EQ(h.language, 3);
  EXPECT_THAT(h.firstStartupDate, ElementsAre(2026, 12, 24, 9, 30, 15));  // the run's start time
}

TEST_F(SaveData, ASaveKilledMidwayLeavesTheOldOrTheNewSaveWhole) {
  std::mt19937 random(7);
  testing_support::TempDir folder;
  int last = 0, keptOld = 0, keptNew = 0;
  for (int run = 0; run < 60; ++run) {
    int underWay = testing_support::killMidway(PAWPARADE_GAME_SAVE_HELPER, folder.path(), 1 + static_cast<int>(random() % 3),
                                                static_cast<int>(random() % 3000000));
    ASSERT_GT(underWay, last) << "run " << run << ": the game did not start saving";
    engine::PreferenceStore reopened(folder.path());
    ASSERT_FALSE(reopened.movedAside()) << "run " << run;
    world().setService<engine::PreferenceStore>(&reopened);
    GameManager& g = game();
    g.DataLoadAwake();
    g.DataLoad();
    int saved = g.saveNumber;
    ASSERT_TRUE(saved == underWay || saved == underWay - 1) << "run " << run << ": saved " << saved;
    // Every table holds the same generation: no mix of two saves.
    for (int count : g.itemID) ASSERT_EQ(count, saved % 1000) << "run " << run;
    for (std::size_t i = 0; i < g.flagID.size(); ++i) ASSERT_EQ(g.flagID[i], (saved + i) % 2 == 0) << "run " << run;
    ASSERT_EQ(g.backLog[0], "message" + std::to_string(saved)) << "run " << run;
    ASSERT_EQ(g.playerSavePos.x, static_cast<float>(saved)) << "run " << run;
    world().setService<engine::PreferenceStore>(store_.get());
    (saved == underWay ? keptNew : keptOld)++;
    last = saved;
  }
  std::printf("a save killed midway, 60 runs: %d kept the old save, %d the new one\n", keptOld, keptNew);
}

}  // namespace
