// The dice of the bowl on the 3D world, stepped at 1/60 s with a real select key: the top face
// read from its markers, the spin and the throw waiting for the bowl's second, the automatic
// throw, the landing; the bowl waiting for three landed dice and for them to lie still (a rolling
// die or a turned face starts the wait again), the six-sided dice, and dice with missing parts.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "audio/audio_manager.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider3d.hpp"
#include "engine/physics/rigidbody3d.hpp"
#include "game/game_manager.hpp"
#include "minigames/dice/dice_display_controller.hpp"
#include "minigames/dice/dice_throw.hpp"
#include "world_fixture.hpp"

using engine::Quaternion;
using engine::Vector3;
using MiniGame::diceThrow;

namespace {

// Marker k stands for k + 1 pips; face 1 looks at the viewer (−z) when the die is not turned.
constexpr std::array<Vector3, 6> kMarkers = {
    Vector3{0, 0, -16}, Vector3{16, 0, 0}, Vector3{0, 16, 0}, Vector3{0, -16, 0}, Vector3{-16, 0, 0}, Vector3{0, 0, 16}};

class DiceThrowTest : public testing_support::WorldFixture {
 protected:
  DiceThrowTest() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    auto* bowl = world().createObject("Bowl");
    bowl->addComponent<engine::BowlCollider3D>()->radius = 80;
    display = world().createObject("Display")->addComponent<MiniGame::DiceDisplayController>();
  }

  // Made inactive so that its parts are in place before it wakes.
  diceThrow* makeDie(const std::string& name, Vector3 at, bool withMarkers = true) {
    auto* die = world().createObject(name);
    die->setActive(false);
    die->transform().setPosition(at);
    auto* body = die->addComponent<engine::Rigidbody3D>();
    body->mass = 4;  // the throw's force flings a lighter die out of the bowl
    die->addComponent<engine::BoxCollider3D>();
    auto* d = die->addComponent<diceThrow>();
    d->diceRigid = body;
    if (withMarkers) d->diceDisplay = display;
    d->maximumObj = world().createObject(name + "Max", die);
    d->maximumObj->setActive(false);
    for (int k = 0; withMarkers && k < 6; ++k) {
      auto* spot = world().createObject("Spot" + std::to_string(k + 1), die);
      spot->transform().setLocalPosition(kMarkers[k]);
      d->_diceSpots[k] = spot;
    }
    die->setActive(true);
    return d;
  }

  void tick(bool select = false) {
    input_.beginFrame();
    input_.setKey(engine::Key::Z, select);
    input_.endEvents();
    step();
  }

  MiniGame::DiceDisplayController* display = nullptr;

 private:
  engine::Input input_;
};

TEST(DiceTopFace, SmallestDepthWinsAndALaterMarkerWinsATie) {
  struct Case {
    const char* what;
    std::array<float, 6> z;
    std::array<bool, 6> present;
    int face;
  };
  constexpr std::array<bool, 6> all{true, true, true, true, true, true};
  const Case cases[] = {
      {"one nearest", {-16, 0, 0, 0, 0, 16}, all, 1},
      {"six nearest", {16, 0, 0, 0, 0, -16}, all, 6},
      {"tie of two and three", {0, -11, -11, 0, 0, 11}, all, 3},
      {"all level", {0, 0, 0, 0, 0, 0}, all, 6},
      {"nearest marker missing", {-16, 0, -3, 0, 0, 16}, {false, true, true, true, true, true}, 3},
      {"NaN never wins", {NAN, 2, 1, 3, 4, 5}, all, 3},
      {"no markers", {0, 0, 0, 0, 0, 0}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<Vector3, 6> at{};
    for (int k = 0; k < 6; ++k) at[k] = {1, 2, c.z[k]};
    EXPECT_EQ(diceThrow::topFace(at, c.present), c.face);
  }
}

TEST_F(DiceThrowTest, ReadFaceFollowsTheDiesOrientation) {
  diceThrow* d = makeDie("Die", {0, 0, -100});
  struct Case {
    Quaternion turn;
    int face;
  };
  const Case cases[] = {
      {Quaternion::identity(), 1},         {Quaternion::euler(0, 90, 0), 2},
      {Quaternion::euler(-90, 0, 0), 3},   {Quaternion::euler(90, 0, 0), 4},
      {Quaternion::euler(0, -90, 0), 5},   {Quaternion::euler(180, 0, 0), 6},
  };
  for (const Case& c : cases) {
    // A turn about the view axis or a slight tilt leaves the same face on top.
    for (float roll : {0.0f, 37.0f, -120.0f}) {
      SCOPED_TRACE("face " + std::to_string(c.face) + ", roll " + std::to_string(roll));
      d->gameObject()->transform().setRotation(Quaternion::euler(8, -6, roll) * c.turn);
      d->readTopFace();
      EXPECT_EQ(d->numberDisp, c.face);
    }
  }
  d->ChangeMaterial();
  d->readTopFace();
  EXPECT_EQ(d->numberDisp, 6);
}

TEST_F(DiceThrowTest, SpinsFasterWhileHeldAndIsThrownOnAReleaseAfterTheBowlHasTurned) {
  diceThrow* d = makeDie("Die", {0, 0, -100});
  const Vector3 own = d->diceRotate;
  for (float v : {own.x, own.y, own.z}) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 2.0f);
  }
  // Held and let go while the bowl still turns: nothing.
  for (int f = 1; f <= 30; ++f) tick(f < 30);
  ASSERT_FALSE(display->animationEnd);
  EXPECT_FALSE(d->isThrow);
  while (!display->animationEnd) tick();
  tick();
  EXPECT_FALSE(d->isThrow) << "the early release must not count";
  const float z0 = d->gameObject()->transform().position().z;
  EXPECT_NEAR(z0, -100, 0.5f) << "floating";

  for (int f = 0; f < 10; ++f) tick(true);
  EXPECT_FALSE(d->isThrow);
  // Fifty times its own spin, cut back to the body's most (7 rad/s) along the same axis.
  const Vector3 held = d->diceRigid->angularVelocity();
  const float fast = std::min(own.length() * 50, d->diceRigid->maxAngularVelocity);
  EXPECT_NEAR(held.length(), fast, 0.05f);
  EXPECT_NEAR((held - own * (fast / own.length())).length(), 0, 0.05f);
  EXPECT_GT(fast, own.length() * 2);
  tick(false);
  EXPECT_TRUE(d->isThrow);
  for (int f = 0; f < 20; ++f) tick();
  EXPECT_GT(d->gameObject()->transform().position().z, z0 + 5) << "falls into the bowl";
}

TEST_F(DiceThrowTest, AutomaticDiceAreThrownOnTheFirstFrameAfterTheBowlAndLand) {
  std::array<diceThrow*, 3> dice{makeDie("Die0", {-30, 0, -110}), makeDie("Die1", {30, 10, -140}),
                                 makeDie("Die2", {0, -30, -170})};
  for (auto* d : dice) d->AutoStartSet(true);
  for (auto* d : dice) EXPECT_TRUE(d->maximumObj->activeSelf());
  int bowlDone = -1;
  std::array<int, 3> thrownAt{-1, -1, -1};
  for (int f = 1; f <= 60 * 6; ++f) {
    tick(f % 7 == 0);  // the player's key changes nothing
    if (bowlDone < 0 && display->animationEnd) bowlDone = f;
    for (int i = 0; i < 3; ++i)
      if (thrownAt[i] < 0 && dice[i]->isThrow) thrownAt[i] = f;
  }
  ASSERT_GT(bowlDone, 0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(thrownAt[i], bowlDone);
    EXPECT_LE(thrownAt[i], bowlDone + 1);
    EXPECT_TRUE(dice[i]->isShine) << "never touched the bowl";
    EXPECT_GE(dice[i]->numberDisp, 1);
    EXPECT_LE(dice[i]->numberDisp, 6);
  }

  // A player's die hides the badge again and waits for the key.
  diceThrow* mine = makeDie("Mine", {0, 0, -200});
  mine->AutoStartSet(false);
  EXPECT_FALSE(mine->maximumObj->activeSelf());
  for (int f = 0; f < 10; ++f) tick();
  EXPECT_FALSE(mine->isThrow);
}

TEST_F(DiceThrowTest, FloatingDiceThatBrushEachOtherHaveNotLanded) {
  diceThrow* a = makeDie("A", {0, 0, -100});
  diceThrow* b = makeDie("B", {20, 0, -100});  // overlapping, spinning
  for (int f = 0; f < 30; ++f) tick(true);
  EXPECT_FALSE(a->isShine);
  EXPECT_FALSE(b->isShine);
}

TEST_F(DiceThrowTest, ADieWithoutItsPartsIsReportedAndStaysPut) {
  diceThrow* d = makeDie("Bare", {0, 0, -100}, false);
  for (int f = 0; f < 90; ++f) tick(f == 80);
  EXPECT_FALSE(d->isThrow);
  EXPECT_EQ(d->numberDisp, 0);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "Bare: diceThrow._diceSpots[0] is not set; face 1 can never be read"));
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "Bare: diceThrow.diceDisplay is not set; the die is never thrown"));
}

// The badge is only the sign of an automatic throw: an opponent's die without one is logged and
// still goes at once, rather than waiting for a key the player was never asked to press.
TEST_F(DiceThrowTest, AnAutomaticDieWithoutItsBadgeStillGoesAtOnce) {
  diceThrow* d = makeDie("NoBadge", {0, 0, -100});
  d->maximumObj = {};
  d->AutoStartSet(true);
  while (!display->animationEnd) tick();
  tick();
  EXPECT_TRUE(d->isThrow);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "NoBadge: diceThrow.shineParticle is not set; the die lands without a shine"));
}

}  // namespace

namespace {

class DiceBowlTest : public DiceThrowTest {
 protected:
  DiceBowlTest() {
    engine::GameObject* se = world().createObject("Se");
    se->setActive(false);
    seSource = se->addComponent<engine::AudioSource>();
    seSource->playOnAwake = false;
    Audio::AudioManager::GetInstance()->seSource = seSource;
    clip = world().assets().load<engine::AudioClip>("Sounds/Se/Chinchiro");
    display->chinchiroClip = clip;
    for (int i = 0; i < 3; ++i) {
      dice[static_cast<std::size_t>(i)] = makeDie("Die" + std::to_string(i), {-45.0f + 45 * i, 10.0f * i - 10, -110.0f - 30 * i});
      display->diceThrows[static_cast<std::size_t>(i)] = dice[static_cast<std::size_t>(i)];
    }
  }

  int sum() const { return dice[0]->numberDisp + dice[1]->numberDisp + dice[2]->numberDisp; }

  // Steps until all three have landed; the frame it happened in, or -1.
  int untilLanded(int most = 60 * 5) {
    for (int f = 1; f <= most; ++f) {
      tick();
      if (display->diceThrowStart) return f;
    }
    return -1;
  }

  engine::AudioSource* seSource = nullptr;
  engine::AudioClip* clip = nullptr;
  std::array<diceThrow*, 3> dice{};
};

TEST_F(DiceBowlTest, ThreeLandedDiceSoundShowTheirStillSumAndEnd) {
  display->AutoStartSet(true);
  bool soundBeforeLanding = false;
  while (!display->animationEnd) tick();
  for (int f = 0; f < 60 * 4 && !display->diceThrowStart; ++f) {
    tick();
    soundBeforeLanding = soundBeforeLanding || (!display->diceThrowStart && seSource->clip.get() == clip);
    if (!display->diceThrowStart) EXPECT_EQ(display->subsideTime, 0.0f);
  }
  ASSERT_TRUE(display->diceThrowStart);
  EXPECT_FALSE(soundBeforeLanding);
  for (auto* d : dice) EXPECT_TRUE(d->isShine);
  EXPECT_EQ(seSource->clip.get(), clip) << "the landing";

  int subsideAfter = -1, endAfter = -1, stillFrom = 0;
  for (int f = 1; f <= 60 * 8 && endAfter < 0; ++f) {
    tick();
    EXPECT_EQ(display->diceValue, sum()) << "frame " << f;
    if (display->subsideTime == 0) stillFrom = f;
    if (subsideAfter < 0 && display->subside) subsideAfter = f - stillFrom;
    if (display->end) endAfter = f - stillFrom;
  }
  ASSERT_GT(endAfter, 0) << "never settled";
  // 0.5 s of stillness shows the sum, 1.5 s ends the throw (one frame either way for the float
  // steps).
  EXPECT_NEAR(subsideAfter, 31, 1);
  EXPECT_NEAR(endAfter, 90, 1);
  EXPECT_GE(display->diceValue, 3);
  EXPECT_LE(display->diceValue, 18);
  tick();
  EXPECT_TRUE(display->subside);
  EXPECT_TRUE(display->end);
}

TEST_F(DiceBowlTest, ARollingDieOrATurnedFaceStartsTheWaitAgain) {
  display->AutoStartSet(true);
  ASSERT_GT(untilLanded(), 0);
  // One die kept rolling for three seconds: never still.
  for (int f = 0; f < 180; ++f) {
    dice[1]->diceRigid->setAngularVelocity({4, 0, 2});
    tick();
    EXPECT_FALSE(display->end) << "frame " << f;
    EXPECT_LT(display->subsideTime, 0.05f) << "frame " << f;
  }
  // Left alone it settles; then it is turned over onto another face just before the end.
  int f = 0;
  while (display->subsideTime < 1.2f && f++ < 60 * 6) tick();
  ASSERT_GE(display->subsideTime, 1.2f);
  auto& t = dice[0]->gameObject()->transform();
  const int before = dice[0]->numberDisp;
  t.setRotation(engine::Quaternion::euler(90, 0, 0) * t.rotation());
  t.setPosition(t.position() + Vector3{0, 0, -2});  // off the floor, so the turn does not dig in
  tick();
  tick();
  EXPECT_NE(dice[0]->numberDisp, before);
  EXPECT_LT(display->subsideTime, 0.05f);
  EXPECT_FALSE(display->end);
}

TEST_F(DiceBowlTest, TwoDiceSpinningAgainstEachOtherCountAsStill) {
  display->AutoStartSet(true);
  ASSERT_GT(untilLanded(), 0);
  for (int f = 0; f < 60 * 6 && display->subsideTime < 0.2f; ++f) tick();
  ASSERT_GE(display->subsideTime, 0.2f) << "never lay still";
  struct Case {
    const char* what;
    float spin0, spin1;
    bool still;
  };
  // About the view axis, so the top faces stay.
  const Case cases[] = {{"against each other", 3, -3, true}, {"one alone", 3, 0, false}, {"both the same way", 2, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int f = 0; f < 20; ++f) {
      dice[0]->diceRigid->setAngularVelocity({0, 0, c.spin0});
      dice[1]->diceRigid->setAngularVelocity({0, 0, c.spin1});
      const float before = display->subsideTime;
      tick();
      if (f < 2) continue;  // the spin reaches the bowl a frame later
      if (c.still)
        EXPECT_GT(display->subsideTime, std::min(before, 1.49f)) << "frame " << f;
      else
        EXPECT_EQ(display->subsideTime, 0.0f) << "frame " << f;
    }
  }
}

TEST_F(DiceBowlTest, SixSidedDiceShowEighteenOnlyInThePlayersThrow) {
  Game::GameManager::GetInstance()->itemID[4] = 1;
  struct Case {
    bool autoThrow;
    bool allSixes;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.autoThrow ? "automatic" : "player's");
    for (auto* d : dice) d->sixDice = false;
    display->AutoStartSet(c.autoThrow);
    for (auto* d : dice) EXPECT_EQ(d->sixDice, c.allSixes);
    for (auto* d : dice) EXPECT_EQ(d->maximumObj->activeSelf(), c.autoThrow);
  }
  // The player's throw: held, let go after the bowl, lands as three sixes.
  display->AutoStartSet(false);
  while (!display->animationEnd) tick(true);
  tick(true);
  tick(false);
  for (auto* d : dice) EXPECT_TRUE(d->isThrow);
  for (int f = 0; f < 60 * 8 && !display->end; ++f) tick();
  EXPECT_TRUE(display->end);
  EXPECT_EQ(display->diceValue, 18);
}

TEST_F(DiceThrowTest, ABowlShortOfAUsableDieLogsItAndCountsWithoutIt) {
  diceThrow* only = makeDie("Only", {0, 0, -100});
  display->diceThrows[1] = only;
  display->diceThrows[2] = makeDie("Bare", {40, 0, -100}, false);  // can never be thrown
  display->AutoStartSet(true);
  for (int f = 0; f < 60 * 6 && !display->end; ++f) tick();
  EXPECT_TRUE(display->diceThrowStart);
  EXPECT_TRUE(display->end);
  EXPECT_EQ(display->diceValue, only->numberDisp);
  EXPECT_EQ(log().count("Display: DiceDisplayController.diceThrows[0] is not set; the throw counts without it"), 1u);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "Bare: diceThrow.diceDisplay is not set; the die is never thrown"));
}

}  // namespace
