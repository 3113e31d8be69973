// The dice window and its bowl on the shipped template, opened through the manager and stepped at
// 1/60 s with a real select key and the world's seeded random generator: the text line, the
// panel's second, the throw (player's and automatic) of the three dice on the 3D world, the
// landing, the still sum, the faces drawn against the faces counted, the six-sided dice and the
// report a second after the throw is over.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/render/ui/image.hpp"
#include "game/game_manager.hpp"
#include "message/dice_window.hpp"
#include "message/message_window_manager.hpp"
#include "engine/render/mesh3d.hpp"
#include "minigames/dice/dice_display_controller.hpp"
#include "minigames/dice/dice_drawer.hpp"
#include "minigames/dice/dice_throw.hpp"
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
  for (int i = 0; i < 600 && window(); ++i) tick();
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

// Automatic throws with several seeds: the bowl's second, the dice flung into the bowl at once,
// the clip when the last of them lands, the sum shown after half a second of stillness and the end
// after one and a half, and the window's report of that sum exactly a second of its own counting
// later.
TEST_F(DiceWindow, AnAutomaticThrowLandsSettlesEndsAndIsReportedASecondLater) {
  std::set<int> sums;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Run r = throwAndWatch(true, seed);
    EXPECT_EQ(r.animationEnd, 60);
    EXPECT_EQ(r.thrown, 61);  // at once after the bowl's turn
    EXPECT_GT(r.landed, r.thrown);
    EXPECT_LE(r.landed - r.thrown, 90);  // they fall 66 to 80 units into the bowl
    EXPECT_EQ(r.clip, r.landed);
    EXPECT_GE(r.subside, r.landed + 31);  // past half a second still
    EXPECT_TRUE(r.sumShown);
    EXPECT_GE(r.end, r.subside + 59);     // a second more still
    EXPECT_LE(r.end, r.thrown + 420) << "settled within seven seconds";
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
  EXPECT_GE(sums.size(), 4u);  // the bodies and the generator decide, not a fixed roll
  EXPECT_EQ(errors(""), 0u);
}

// The die the player sees is the die that is counted: the face the drawing turns to the viewer
// (the layout's direction nearest −z after the body's turn) is the face its markers read, and
// the settled dice lie in the bowl, drawn within its picture.
TEST_F(DiceWindow, TheSettledDiceShowTheFacesTheyCountInsideTheBowl) {
  const auto layout = engine::defaultDieLayout();
  for (std::uint64_t seed : {2u, 5u, 9u}) {
    SCOPED_TRACE(seed);
    world().random().setSeed(seed);
    manager->SetReturnValue(0);
    ASSERT_TRUE(manager->OpenDiceDisplay(2, {"dice1"}, 10, true));
    DiceDisplayController* b = bowl();
    auto* drawer = window()->gameObject()->find("Bowl/Dice")->getComponent<MiniGame::DiceBowlDrawer>();
    ASSERT_NE(drawer, nullptr);
    while (!b->end) tick();
    engine::Matrix4 toLocal = drawer->gameObject()->transform().worldToLocalMatrix();
    for (std::size_t i = 0; i < 3; ++i) {
      const MiniGame::diceThrow* die = b->diceThrows[i].get();
      engine::Quaternion turn = die->gameObject()->transform().rotation();
      int shown = 0;
      float nearest = INFINITY;
      for (int n = 1; n <= 6; ++n) {
        float z = (turn * layout[static_cast<std::size_t>(n - 1)]).z;
        if (z < nearest) {
          nearest = z;
          shown = n;
        }
      }
      EXPECT_EQ(shown, die->numberDisp) << "die " << i;
      MiniGame::DiceBowlDrawer::Placement p;
      ASSERT_TRUE(drawer->placement(i, toLocal, p));
      // Drawn square to the viewer, however tilted it came to rest, and still showing that face.
      engine::Vector3 drawnTop = (p.turn * layout[static_cast<std::size_t>(shown - 1)]).normalized();
      EXPECT_LT(drawnTop.z, -0.9995f) << "die " << i << " is drawn tilted";
      EXPECT_LT(p.centre.length() + p.halfSide, 80.0f) << "die " << i << " lies in the bowl's picture";
      // On the floor, against a wall, or on another die: never gone through or over the bowl.
      EXPECT_LT(p.height, 45.0f) << "die " << i;
    }
    while (window()) tick();
  }
}

// Squaring a die's drawing: the face nearest the viewer turns to face it fully, by the share
// asked, without a roll about the view axis; the other faces keep their places around it.
TEST(DiceSquaring, TheFaceOnTopTurnsToTheViewerByTheShareAsked) {
  const auto layout = engine::defaultDieLayout();
  struct Case {
    const char* what;
    engine::Quaternion turn;
  } cases[] = {
      {"flat", engine::Quaternion::identity()},
      {"leaning on a die", engine::Quaternion::euler(24, -9, 40)},
      {"another face, tilted", engine::Quaternion::euler(-90 + 31, 12, -70)},
      {"near an edge", engine::Quaternion::euler(0, 44, 0)},
  };
  auto faceZ = [&](const engine::Quaternion& q, int n) { return (q * layout[static_cast<std::size_t>(n - 1)]).normalized().z; };
  auto topOf = [&](const engine::Quaternion& q) {
    int top = 1;
    for (int n = 2; n <= 6; ++n)
      if (faceZ(q, n) < faceZ(q, top)) top = n;
    return top;
  };
  std::set<int> tops;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int top = topOf(c.turn);
    tops.insert(top);
    engine::Quaternion full = MiniGame::DiceBowlDrawer::squared(c.turn, 1);
    EXPECT_LT(faceZ(full, top), -0.9999f);
    engine::Quaternion none = MiniGame::DiceBowlDrawer::squared(c.turn, 0);
    EXPECT_NEAR(faceZ(none, top), faceZ(c.turn, top), 1e-5f);
    float half = faceZ(MiniGame::DiceBowlDrawer::squared(c.turn, 0.5f), top);
    EXPECT_LE(half, faceZ(c.turn, top) + 1e-5f);
    EXPECT_GE(half, faceZ(full, top) - 1e-5f);
    // The side faces lie in the screen's plane once squared.
    for (int n = 1; n <= 6; ++n)
      if (n != top && n != 7 - top) EXPECT_NEAR(faceZ(full, n), 0.0f, 1e-3f) << "face " << n;
    EXPECT_EQ(topOf(full), top);
  }
  EXPECT_GE(tops.size(), 2u);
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
  // Select let go during the bowl's turn does not throw.
  ticks(30, true);
  ticks(30);
  ASSERT_TRUE(b->animationEnd);
  tick();
  EXPECT_FALSE(b->thrown);
  auto spins = [&] {
    std::array<float, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) out[i] = b->diceThrows[i]->moving.length();
    return out;
  };
  // Shaken, the dice are drawn with soft pips (sharp ones flicker into ragged shapes); turning
  // slowly, and lying still at the end, with sharp ones.
  auto* drawer = window()->gameObject()->find("Bowl/Dice")->getComponent<MiniGame::DiceBowlDrawer>();
  ASSERT_NE(drawer, nullptr);
  auto blurred = [&](std::size_t i) {
    MiniGame::DiceBowlDrawer::Placement p;
    EXPECT_TRUE(drawer->placement(i, drawer->gameObject()->transform().worldToLocalMatrix(), p));
    return p.blurred;
  };
  ticks(30);
  std::array<float, 3> idle = spins();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(blurred(i)) << "die " << i << " turning slowly";
  EXPECT_FALSE(b->thrown);
  ticks(30, true);
  std::array<float, 3> held = spins();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(blurred(i), held[i] > MiniGame::DiceBowlDrawer::kBlurAboveSpin) << "die " << i;
  EXPECT_TRUE(blurred(0) || blurred(1) || blurred(2));
  EXPECT_FALSE(b->thrown) << "held is not a throw";
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    float own = b->diceThrows[i]->diceRotate.length();
    EXPECT_NEAR(idle[i], own, 0.05f);                       // its own slow turn
    EXPECT_NEAR(held[i], std::min(7.0f, own * 50), 0.05f);  // fifty times, up to the body's most
  }
  tick(false);
  EXPECT_TRUE(b->thrown) << "the release throws";
  // Until the throw is over, and not a frame more: the bowl goes with the window a second later.
  for (int i = 0; i < 480 && !b->end; ++i) tick(false);
  ASSERT_TRUE(b->end);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(blurred(i)) << "die " << i << " lying still";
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

// The badge on the rim says the dice go at once: shown for the opponent's throw from the start,
// never for the player's. Each die's glint starts once, in the frame the die first strikes
// something, where it struck (within the bowl, by the die), and is never started again however
// often the die knocks about afterwards.
TEST_F(DiceWindow, TheBadgeMarksAnAutomaticThrowAndEachDieShinesOnceWhereItFirstLands) {
  for (bool autoThrow : {true, false}) {
    for (std::uint64_t seed : {1u, 4u}) {
      SCOPED_TRACE(std::string(autoThrow ? "automatic" : "player") + ", seed " + std::to_string(seed));
      world().random().setSeed(seed);
      manager->SetReturnValue(0);
      ASSERT_TRUE(manager->OpenDiceDisplay(2, {"dice1"}, 10, autoThrow));
      DiceDisplayController* b = bowl();
      engine::GameObject* badge = window()->gameObject()->find("Bowl/Badge");
      ASSERT_NE(badge, nullptr);
      auto* badgeImage = badge->getComponent<engine::Image>();
      ASSERT_TRUE(badgeImage && badgeImage->sprite);
      EXPECT_EQ(badgeImage->sprite->path(), "Sprites/Windows/DiceAutoBadge");
      std::array<engine::ParticleSystem*, 3> shine{};
      std::array<int, 3> starts{}, landedAt{-1, -1, -1}, startedAt{-1, -1, -1};
      std::array<bool, 3> was{};
      for (std::size_t i = 0; i < 3; ++i) {
        shine[i] = b->diceThrows[i]->shineParticle.get();
        ASSERT_NE(shine[i], nullptr) << "die " << i;
        EXPECT_NE(shine[i]->gameObject()->parent(), b->diceThrows[i]->gameObject()) << "would tumble with its die";
      }
      for (int f = 1; f <= 600 && window(); ++f) {
        tick(!autoThrow && f >= 70 && f < 100);
        if (!window()) break;
        EXPECT_EQ(badge->activeInHierarchy(), autoThrow) << "frame " << f;
        for (std::size_t i = 0; i < 3; ++i) {
          const MiniGame::diceThrow* die = b->diceThrows[i].get();
          if (landedAt[i] < 0 && die->isShine) {
            landedAt[i] = f;
            // Where it struck: by the die, inside the bowl's picture.
            engine::Vector3 at = shine[i]->gameObject()->transform().localPosition();
            engine::Vector3 d = die->gameObject()->transform().localPosition();
            EXPECT_LT(std::hypot(at.x - d.x, at.y - d.y), 40.0f) << "die " << i;
            EXPECT_LT(std::hypot(at.x, at.y), 80.0f) << "die " << i;
          }
          bool now = shine[i]->isPlaying();
          if (now && !was[i]) {
            ++starts[i];
            if (startedAt[i] < 0) startedAt[i] = f;
          }
          was[i] = now;
        }
      }
      EXPECT_EQ(window(), nullptr);
      for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(starts[i], 1);
        EXPECT_GT(landedAt[i], 60) << "not before the throw";
        EXPECT_EQ(startedAt[i], landedAt[i]);
      }
    }
  }
  EXPECT_EQ(errors(""), 0u);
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

  // A bowl with no die to read: each gap is logged, the empty throw settles, and the window
  // reports 1 (0 would be no report, and the chain would wait for good).
  manager->SetReturnValue(0);
  ASSERT_TRUE(manager->OpenDiceDisplay(2, {"dice1"}, 10, true));
  at = window()->gameObject()->path();
  bowl()->diceThrows = {};
  for (int i = 0; i < 400 && window(); ++i) tick();
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(errors(at + ": DiceWindowController: the bowl read no die; 1 is reported"), 1u);
  EXPECT_EQ(errors("DiceDisplayController.diceThrows["), 3u);

  manager->SetReturnValue(0);
  manager->diceDisplay = world().loadTemplate("Templates/Windows/Shuchusen");
  EXPECT_FALSE(manager->OpenDiceDisplay(2, {"dice1"}, 10, true));
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(errors("MessageWindowManager.diceDisplay has no Message.DiceWindowController"), 1u);
}

}  // namespace
