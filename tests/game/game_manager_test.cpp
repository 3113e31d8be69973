// GameManager: the singleton's finding and duplicates, the table operations and the per-frame work.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.hpp"
#include "game/game_manager.hpp"
#include "world_fixture.hpp"

using Game::GameManager;
using testing::ElementsAre;

namespace {

// Checks the one manager the game shares: how it is found or created, how its tables clamp, shift
// and refuse, and what it does each frame. Tests on the fixture reach it through game(), which
// creates it on first use, then call methods or write its public fields and read the results back,
// stepping the world where frames matter. The play clock is tested without a world, over some 200
// million frames.
class GameState : public testing_support::WorldFixture {
 protected:
  GameManager& game() { return *GameManager::GetInstance(); }
};

TEST_F(GameState, GetInstanceFindsOrCreatesOneAndDuplicatesRemoveThemselves) {
  GameManager* made = GameManager::GetInstance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject()->name(), "Game.GameManager");
  EXPECT_TRUE(log().contains("Game.GameManager 自動生成"));
  EXPECT_EQ(GameManager::GetInstance(), made);
  EXPECT_EQ(made->gameObject()->scene(), &world().persistentScene());

  engine::GameObject* second = world().createObject("Second");
  second->addComponent<GameManager>();
  // The duplicate goes during the step, object included, so the raw pointer would dangle; the Ref
  // turns false instead.
  engine::Ref<engine::GameObject> secondRef = second;
  step();
  EXPECT_FALSE(secondRef);  // the whole object went
  EXPECT_EQ(GameManager::GetInstance(), made);
  EXPECT_EQ(log().count("Game.GameManager 自動生成"), 1u);
}

TEST_F(GameState, ItemsClampAndFlagsWarnWhenUnchanged) {
  // Amounts are added and the total is held to 0 … 999: 2000 more stops at 999, and 2 - 3 ends at
  // 0.
  game().GetItem(5, 2000);
  EXPECT_EQ(game().itemID[5], 999);
  game().itemID[5] = 2;
  game().GetItem(5, -3);
  EXPECT_EQ(game().itemID[5], 0);
  // Emptied so the next check sees only what the first FragSet logs. Turning 12 on is a change and
  // stays silent; 13 and acorn 3 are already false, so they warn.
  log().clear();
  game().FragSet(12, true);
  EXPECT_TRUE(log().entries().empty());
  game().FragSet(12, true);
  EXPECT_TRUE(log().contains(engine::LogLevel::Warning, "flag12 is true"));
  game().FragSet(13, false);
  EXPECT_TRUE(log().contains(engine::LogLevel::Warning, "flag13 is false"));
  game().GetAcorn(3, false);
  EXPECT_TRUE(log().contains(engine::LogLevel::Warning, "acorn3 is false"));
  // An id outside its table is refused, not written past the end.
  game().FragSet(200, true);
  game().GetItem(-1, 5);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "flag 200 is outside 0 … 199; ignored"));
}

TEST_F(GameState, JoiningAnimalsShiftsTheLine) {
  game().JoinAnimal(7);
  EXPECT_THAT(std::vector<int>(game().animalID.begin(), game().animalID.begin() + 3), ElementsAre(0, 7, 0));
  game().JoinAnimal(3);
  EXPECT_THAT(std::vector<int>(game().animalID.begin(), game().animalID.begin() + 4), ElementsAre(0, 3, 7, 0));
  EXPECT_EQ(game().animalCount(), 2);
  game().JoinAnimal(100);
  EXPECT_EQ(game().animalCount(), 2);  // the special animal is outside the count
  EXPECT_EQ(game().animalJoined(100), 1);
  // Repeats are not merged: each 50 takes a slot of its own behind slot 0, so 109 joins push out
  // the earlier 7.
  for (int i = 0; i < 109; ++i) game().JoinAnimal(50);
  EXPECT_EQ(game().animalID[0], 0);
  EXPECT_EQ(game().animalJoined(7), 0);  // fell off the end of the line
  EXPECT_EQ(game().animalCount(), 109);
}

TEST_F(GameState, RankingBackLogWaterWeightAndGameOvers) {
  // Lower scores rank higher: 40 enters ahead of the ten 50s and the last 50 drops out, while 60
  // is worse than every entry and changes nothing.
  game().SetOneWeekScore(40);
  EXPECT_THAT(game().oneWeekScore, ElementsAre(40, 50, 50, 50, 50, 50, 50, 50, 50, 50));
  game().SetOneWeekScore(60);
  EXPECT_THAT(game().oneWeekScore, ElementsAre(40, 50, 50, 50, 50, 50, 50, 50, 50, 50));
  game().SetOneWeekScore(40);  // an equal score goes in front
  EXPECT_THAT(game().oneWeekScore, ElementsAre(40, 40, 50, 50, 50, 50, 50, 50, 50, 50));

  // Newest first: after messages 0 to 20, entry i holds message 20 - i.
  for (int i = 0; i < 21; ++i) game().SetBacklog("message" + std::to_string(i), i);
  EXPECT_EQ(game().backLog[0], "message20");
  EXPECT_EQ(game().backLogFaceID[0], 20);
  EXPECT_EQ(game().backLog[19], "message1");

  game().GetWater(120);
  EXPECT_EQ(game().waterValue, 99);
  game().GetWeight(2.5f);
  game().GetWeight(-4);
  EXPECT_EQ(game().weightValue, 0);
  game().gameOverNumber = GameManager::kMaxGameOvers;
  game().SetGameOver();
  EXPECT_EQ(game().gameOverNumber, GameManager::kMaxGameOvers);
}

// 999 hours at 60 frames a second, frame by frame. A float sum drifted by percents and stopped
// growing near 146 hours, so the cap was never reached.
TEST(PlayClock, CountsEveryFrameOfA999HourGameAndStopsAtTheCap) {
  // In a plain float sum, adding 1/60 does nothing from 524288 s on, where neighbouring floats are
  // 1/16 apart and the result rounds back.
  Game::PlayClock clock;
  float seconds = 0;
  const float dt = 1.0f / 60;
  const double step = dt;  // what each frame adds; frames × step is exact in a double here
  const auto capFrames = static_cast<std::int64_t>(std::ceil(GameManager::kMaxPlayTime / step));
  for (std::int64_t frame = 1; frame <= capFrames; ++frame) {
    clock.advance(seconds, dt, GameManager::kMaxPlayTime);
    if (frame % (60 * 3600 * 50) == 0 || frame == capFrames - 1) {
      ASSERT_EQ(seconds, static_cast<float>(frame * step)) << "after " << frame << " frames";
    }
  }
  // This frame may land slightly past the cap, hence GE; the next call must bring the value to the
  // cap exactly.
  EXPECT_GE(seconds, GameManager::kMaxPlayTime);
  clock.advance(seconds, dt, GameManager::kMaxPlayTime);
  EXPECT_EQ(seconds, GameManager::kMaxPlayTime);
  clock.advance(seconds, dt, GameManager::kMaxPlayTime);
  EXPECT_EQ(seconds, GameManager::kMaxPlayTime);
}

TEST_F(GameState, PlayTimeRunsOnlyAfterStartAndVibrationCountsDown) {
  GameManager& g = game();
  step(10);
  EXPECT_EQ(g.playTime, 0);
  g.SetStart(true);
  step(60);
  EXPECT_NEAR(g.playTime, 1.0f, 1e-4);
  g.playTime = GameManager::kMaxPlayTime - 0.001f;
  step(2);
  EXPECT_EQ(g.playTime, GameManager::kMaxPlayTime);
  g.playTime = 7200.5f;  // a loaded save: the count goes on from it
  step(60);
  EXPECT_NEAR(g.playTime, 7201.5f, 1e-3);

  g.Vibrate(0.5f, 0, 0);
  EXPECT_TRUE(g.vibrationStart);
  // Half a second is 30 frames; the 31st allows for rounding, and the flag is checked one step
  // after the time has run out.
  step(31);
  EXPECT_LE(g.vibrationTime, 0);
  step(1);
  EXPECT_FALSE(g.vibrationStart);
  g.VibrationSet(false);
  g.Vibrate(1, 0, 0);
  EXPECT_FALSE(g.vibrationStart);
  g.SetShaking(2, false);
  EXPECT_EQ(g.cameraShaking, 2);
}

TEST_F(GameState, PlatformFollowsTheDeviceHeld) {
  engine::Input input;
  world().setService<engine::Input>(&input);
  GameManager& g = game();
  step();
  EXPECT_EQ(g.platformId, 1);  // set before the first frame
  struct Case {
    int from;
    bool key, pad, mouse;
    int to;
  };
  // Key (0) wins over pad (2), and pad over mouse (1): with key and pad both held, 1 becomes 0.
  // The id 5 is none of these and stays, whatever is held.
  const Case cases[] = {
      {1, false, true, false, 2}, {1, true, true, false, 0}, {1, false, false, true, 1},
      {0, false, true, true, 2},  {0, false, false, true, 1}, {2, true, false, true, 0},
      {2, false, false, true, 1}, {2, false, true, false, 2}, {5, true, true, true, 5},
  };
  for (const Case& c : cases) {
    // Set for each row because PlatformCheck overwrites it; the devices are all set again too, so
    // nothing held carries over.
    g.platformId = c.from;
    input.beginFrame();
    input.setKey(engine::Key::Z, c.key);
    input.setPadConnected(0, true);
    input.setPadButton(0, 9, c.pad);
    input.setMouseButton(0, c.mouse);
    input.endEvents();
    g.PlatformCheck();
    EXPECT_EQ(g.platformId, c.to) << c.from << " key " << c.key << " pad " << c.pad << " mouse " << c.mouse;
  }
}

}  // namespace
