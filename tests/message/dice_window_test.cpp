// The dice window and its bowl on the shipped template, opened through the manager and stepped at
// 1/60 s with a real select key and the world's seeded random generator: the text line, the
// panel's second, the throw (player's and automatic), the landing, the still sum, the six-sided
// dice and the report a second after the throw is over.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "engine/render/sprite.hpp"
#include "game/game_manager.hpp"
#include "message/dice_window.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/dice/dice_display_controller.hpp"
#include "world_fixture.hpp"

using Message::DiceWindowController;
using Message::MessageWindowManager;
using MiniGame::DiceDisplayController;

namespace {

class DiceWindow : public testing_support::WorldFixture {
 protected:
  DiceWindow() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    Game::GameManager::GetInstance()->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    // A sound-effect source, so the landing's clip can be seen.
    engine::GameObject* se = world().createObject("Se");
    se->setActive(false);
    seSource = se->addComponent<engine::AudioSource>();
    seSource->playOnAwake = false;
    Audio::AudioManager::GetInstance()->seSource = seSource;
    manager = MessageWindowManager::GetInstance();
    manager->diceDisplay = world().loadTemplate("Templates/Windows/DiceWindow");
    tick();
    log().clear();  // the start-up lines (a test world has no preference store)
  }

  void tick(bool select = false) {
    input_.beginFrame();
    input_.setKey(engine::Key::Z, select);
    input_.endEvents();
    step();
  }
  void ticks(int n, bool select = false) {
    for (int i = 0; i < n; ++i) tick(select);
  }

  DiceWindowController* window() {
    for (auto* w : world().findObjectsOfType<DiceWindowController>())
      if (!w->gameObject()->destroyRequested()) return w;
    return nullptr;
  }
  DiceDisplayController* bowl() {
    auto* w = window();
    return w ? w->diceDisplay.get() : nullptr;
  }
  // Opens a throw with a fresh seed and steps until the window has gone; what it saw.
  struct Run {
    int animationEnd = -1, thrown = -1, landed = -1, clip = -1, subside = -1, end = -1, report = -1;
    std::array<int, 3> faces{};
    int sum = 0, reported = 0;
    bool sumShown = false;  // the digits were on when subside turned true
  };
  // A player's throw holds select from frame 70 and lets go in frame 100.
  Run throwAndWatch(bool autoThrow, std::uint64_t seed) {
    world().random().setSeed(seed);
    manager->SetReturnValue(0);
    seSource->clip = {};
    Run r;
    EXPECT_TRUE(manager->OpenDiceDisplay(2, {"dice1"}, 10, autoThrow));
    for (int f = 1; f <= 600 && window(); ++f) {
      tick(!autoThrow && f >= 70 && f < 100);
      DiceDisplayController* b = bowl();
      if (r.report < 0 && manager->returnValue > 0) {
        r.report = f;
        r.reported = manager->returnValue;
      }
      if (!b) continue;
      auto first = [f](int& at, bool now) {
        if (at < 0 && now) at = f;
      };
      first(r.animationEnd, b->animationEnd);
      first(r.thrown, b->thrown);
      first(r.landed, b->diceThrowStart);
      first(r.clip, seSource->clip && seSource->clip.get() == b->chinchiroClip.get());
      if (r.subside < 0 && b->subside) r.sumShown = b->numberSet && b->numberSet->gameObject()->activeSelf();
      first(r.subside, b->subside);
      first(r.end, b->end);
      EXPECT_FALSE(r.subside > 0 && !b->subside) << "subside went back, frame " << f;
      EXPECT_FALSE(r.end > 0 && !b->end) << "end went back, frame " << f;
      EXPECT_EQ(b->diceValue, b->faces[0] + b->faces[1] + b->faces[2]) << "frame " << f;
      r.faces = b->faces;
      r.sum = b->diceValue;
    }
    return r;
  }
  std::size_t errors(std::string_view part) {
    std::size_t n = 0;
    for (const auto& e : log().entries())
      n += e.level == engine::LogLevel::Error && e.text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  engine::Input input_;
  engine::AudioSource* seSource = nullptr;
  MessageWindowManager* manager = nullptr;
};

TEST_F(DiceWindow, TheTextLineIsTheFirstKeyWithTheScoreToBeat) {
  struct Case {
    std::vector<std::string> keys;
    int quota;
    std::string line;
  } cases[] = {
      {{"dice1"}, 12, "Throw the dice! 12 or more wins."},
      {{"dice1", "dice2"}, 7, "Throw the dice! 7 or more wins."},  // later keys are not shown
      {{"dice2"}, 7, "Hold the button to shake and let go to throw!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(manager->OpenDiceDisplay(2, c.keys, c.quota, true));
    EXPECT_EQ(window()->messageText->text, c.line);
    world().destroy(window()->gameObject());
    tick();
  }
  // No key at all: an error naming the window, an empty line, and the throw still reports.
  ASSERT_TRUE(manager->OpenDiceDisplay(2, {}, 5, true));
  EXPECT_EQ(window()->messageText->text, "");
  EXPECT_EQ(errors(window()->gameObject()->path() + ": DiceWindowController.SetText: no message key"), 1u);
  ticks(400);
  EXPECT_GE(manager->returnValue, 3);
  EXPECT_EQ(errors("Dice"), 1u);
}

TEST_F(DiceWindow, TheTextPanelShowsOneSecondAfterOpening) {
  ASSERT_TRUE(manager->OpenDiceDisplay(2, {"dice1"}, 10, false));
  engine::GameObject* panel = window()->messageRoot.get();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeSelf());
  ticks(59);
  EXPECT_FALSE(panel->activeSelf());
  tick();
  EXPECT_TRUE(panel->activeSelf());
}

// Automatic throws with several seeds: the bowl's second, a tumble of 0.6 to 0.9 s, the clip on
// landing, the sum shown after half a second of stillness and the end after one and a half, and
// the window's report of that sum exactly a second of its own counting later.
TEST_F(DiceWindow, AnAutomaticThrowLandsSettlesEndsAndIsReportedASecondLater) {
  std::set<int> sums;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Run r = throwAndWatch(true, seed);
    EXPECT_EQ(r.animationEnd, 60);
    EXPECT_EQ(r.thrown, 61);  // at once after the bowl's turn
    EXPECT_GE(r.landed - r.thrown, 36);
    EXPECT_LE(r.landed - r.thrown, 55);
    EXPECT_EQ(r.clip, r.landed);
    EXPECT_EQ(r.subside, r.landed + 31);  // past half a second
    EXPECT_TRUE(r.sumShown);
    EXPECT_EQ(r.end, r.landed + 90);
    // The window updates before its bowl: it counts from the frame after the end, 60 frames.
    EXPECT_EQ(r.report, r.end + 61);
    EXPECT_EQ(r.reported, r.sum);
    for (int face : r.faces) {
      EXPECT_GE(face, 1);
      EXPECT_LE(face, 6);
    }
    EXPECT_EQ(window(), nullptr);
    sums.insert(r.sum);
  }
  EXPECT_GE(sums.size(), 4u);  // the generator decides, not a fixed roll
  EXPECT_EQ(errors(""), 0u);
}

TEST_F(DiceWindow, TheDigitsShowTheSumOnceTheDiceLieStill) {
  ASSERT_TRUE(manager->OpenDiceDisplay(2, {"dice1"}, 10, true));
  DiceDisplayController* b = bowl();
  engine::GameObject* digits = b->numberSet->gameObject();
  while (!b->subside) {
    EXPECT_FALSE(digits->activeSelf());
    tick();
  }
  tick();  // the digits of the sum are in place at the end of the frame
  std::string shown;
  for (std::size_t i = 0; i < digits->childCount(); ++i) {
    auto* image = digits->child(i)->getComponent<engine::Image>();
    std::string path = image && image->sprite ? image->sprite->path() : "";
    shown += path.substr(path.find('_') + 1);
  }
  EXPECT_EQ(shown, std::to_string(b->diceValue));
}

TEST_F(DiceWindow, APlayerThrowWaitsForTheSelectReleaseAndSpinsFasterWhileItIsHeld) {
  ASSERT_TRUE(manager->OpenDiceDisplay(2, {"dice1"}, 10, false));
  DiceDisplayController* b = bowl();
  auto changesOver = [&](int frames, bool held) {
    int changes = 0;
    for (int i = 0; i < frames; ++i) {
      std::array<int, 3> before = b->faces;
      tick(held);
      changes += before != b->faces ? 1 : 0;
    }
    return changes;
  };
  ticks(60);
  ASSERT_TRUE(b->animationEnd);
  int idle = changesOver(60, false);
  EXPECT_FALSE(b->thrown);
  int held = changesOver(60, true);
  EXPECT_FALSE(b->thrown) << "held is not a throw";
  EXPECT_NEAR(idle, 7, 1);  // a face every 0.15 s
  EXPECT_EQ(held, 20);      // every 0.04 s, that is every third frame
  tick(false);
  EXPECT_TRUE(b->thrown) << "the release throws";
  // Until the throw is over, and not a frame more: the bowl goes with the window a second later.
  for (int i = 0; i < 200 && !b->end; ++i) tick(false);
  ASSERT_TRUE(b->end);
  const int sum = b->diceValue;
  ticks(61);
  EXPECT_EQ(manager->returnValue, sum);
  EXPECT_EQ(window(), nullptr);
}

// Item 4, the six-sided dice, makes the player's own throw all sixes; a throw the scene makes
// by itself comes out as it would without the item.
TEST_F(DiceWindow, TheSixSidedDiceMakeThePlayersThrowEighteenButNotAnAutomaticOne) {
  auto& items = Game::GameManager::GetInstance()->itemID;
  items[4] = 0;
  Run without = throwAndWatch(true, 3);
  ASSERT_NE(without.sum, 18);
  items[4] = 1;
  Run with = throwAndWatch(true, 3);
  EXPECT_EQ(with.faces, without.faces);
  EXPECT_EQ(with.reported, without.reported);

  Run player = throwAndWatch(false, 3);
  EXPECT_EQ(player.thrown, 100);  // the release
  EXPECT_EQ(player.faces, (std::array<int, 3>{6, 6, 6}));
  EXPECT_EQ(player.reported, 18);
  items[4] = 0;
  Run plain = throwAndWatch(false, 3);
  EXPECT_NE(plain.reported, 18);
}

TEST_F(DiceWindow, AMissingPortraitIsLoggedAndTheTemplatesFaceStays) {
  struct Case {
    int face;
    std::string sprite;
    bool missing;
  } cases[] = {{2, "Animals/2/face", false}, {103, "Animals/103/face", false}, {9999, "Animals/101/face", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    std::string line = "Resourceがありません IDAnimals/" + std::to_string(c.face) + "/face";
    manager->SetReturnValue(0);
    ASSERT_TRUE(manager->OpenDiceDisplay(c.face, {"dice1"}, 10, true));
    EXPECT_EQ(log().count(line), c.missing ? 1u : 0u);
    ASSERT_TRUE(window()->faceImage->sprite);
    EXPECT_EQ(window()->faceImage->sprite->path(), c.sprite);
    ticks(400);
    EXPECT_GE(manager->returnValue, 3);  // works on
    EXPECT_EQ(window(), nullptr);
  }
}

// A chain waits on the report: a window that cannot throw reports 1 and goes.
TEST_F(DiceWindow, AWindowThatCannotThrowReportsOneAtOnce) {
  ASSERT_TRUE(manager->OpenDiceDisplay(2, {"dice1"}, 10, true));
  std::string at = window()->gameObject()->path();
  window()->diceDisplay = {};
  tick();
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(errors(at + ": DiceWindowController.diceDisplay is not set"), 1u);

  manager->SetReturnValue(0);
  manager->diceDisplay = world().loadTemplate("Templates/Windows/Shuchusen");
  EXPECT_FALSE(manager->OpenDiceDisplay(2, {"dice1"}, 10, true));
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(errors("MessageWindowManager.diceDisplay has no Message.DiceWindowController"), 1u);
}

}  // namespace
