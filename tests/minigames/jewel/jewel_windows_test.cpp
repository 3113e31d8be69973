// The jewel viewer and the jewel lock on the shipped windows, opened through the message manager
// and stepped at 1/60 s with real keys and a real pointer: the upright window at its edges on each
// axis, the idle spin and the stick, a drag that turns only its own jewel, the easing once set,
// the lock opening two seconds after the last jewel and no giving up after that, a jewel not
// owned that keeps the lock shut, and the viewer's choice of jewel.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/jewel/jewel_windows.hpp"
#include "window_keys.hpp"
#include "world_fixture.hpp"

using Message::MessageWindowManager;
using MiniGame::JewelObjectRotationController;
using MiniGame::JewelPanelWindowController;
using MiniGame::JewelWindowController;

namespace {

using testing_support::Keys;
// Each constant holds one key and leaves the others at their default, so a frame stepped with it
// releases whatever was held before.
const Keys kRight{.right = true}, kUp{.up = true}, kAttack{.attack = true};

// Fixture that puts both window templates into the message manager and marks the jewel items as
// owned, so a lock opened by a test shows three jewels unless the test clears an item first. The
// log is cleared after a first frame, so set-up messages do not reach the tests.
class Jewels : public testing_support::WorldFixture {
 protected:
  Jewels() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    game = Game::GameManager::GetInstance();
    game->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    audio = Audio::AudioManager::GetInstance();
    audio->seSource = world().createObject("Se")->addComponent<engine::AudioSource>();
    audio->pingpongSe = world().assets().load<engine::AudioClip>("Sounds/Se/Pingpong");
    manager = MessageWindowManager::GetInstance();
    manager->jewelWindow = world().loadTemplate("Templates/Windows/JewelWindow");
    manager->jewelPanelWindow = world().loadTemplate("Templates/Windows/JewelPanel");
    for (int item : JewelPanelWindowController::kJewelItems) game->itemID[static_cast<std::size_t>(item)] = 1;
    tick();
    log().clear();
  }

  // Steps one frame with exactly these keys held. Called without keys it releases them, which is
  // how a test lets go of the stick.
  void tick(Keys k = {}) {
    testing_support::holdKeys(input_, k);
    step();
  }
  void ticks(int n, Keys k = {}) {
    for (int i = 0; i < n; ++i) tick(k);
  }

  // Opens the lock and runs one frame before looking it up. The result can be null, as the
  // expectation here does not stop the test.
  JewelPanelWindowController* openLock() {
    EXPECT_TRUE(manager->SetJewelPanelWindow());
    tick();
    return lock();
  }
  // Finds the live lock. A window already asked to go is passed over, so a lock that closed during
  // the last frame reads as null even while the world can still find it.
  JewelPanelWindowController* lock() {
    for (auto* w : world().findObjectsOfType<JewelPanelWindowController>())
      if (!w->gameObject()->destroyRequested()) return w;
    return nullptr;
  }
  // Every jewel of the lock held still (no idle spin), far from upright.
  void holdStill(JewelPanelWindowController* w) {
    // At 80 degrees about x a jewel is outside the 45 degree limit, so none sets until a test
    // tilts it. With the velocity left at 2 the y angle would drift by two degrees a frame and
    // spoil the angle checks.
    for (auto& j : w->jewelObj) {
      j->moveVelecity = 0;
      j->setAngles({80, 0, 0});
    }
  }
  // Tells whether the chime was put on the source since the last call, then empties the clip so
  // the next call starts afresh. It answers 0 or 1, so several chimes between two calls count as
  // one.
  int pingpongs() {
    engine::AudioClip* c = audio->seSource->clip.get();
    audio->seSource->clip = nullptr;
    return c == audio->pingpongSe.get() ? 1 : 0;
  }

  engine::Input input_;
  Game::GameManager* game = nullptr;
  Audio::AudioManager* audio = nullptr;
  MessageWindowManager* manager = nullptr;
};

// ---- the upright window

struct PoseCase {
  const char* name;
  engine::Vector3 angles;
  // Whether a jewel in this pose is expected to set within one frame.
  bool sets;
};
// Lets the test library print the case's name in a failure rather than its raw bytes.
void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }
class JewelUpright : public Jewels, public testing::WithParamInterface<PoseCase> {};

// Only the middle jewel is moved into the pose. The outer two stay at 80 degrees and must go on
// turning, which shows that jewels are judged one by one.
TEST_P(JewelUpright, AJewelSetsOnlyStrictlyWithinFortyFiveDegreesOnEveryAxis) {
  const PoseCase& c = GetParam();
  JewelPanelWindowController* w = openLock();
  ASSERT_NE(w, nullptr);
  holdStill(w);
  w->jewelObj[1]->setAngles(c.angles);
  // Throws away a chime left from opening, so the count below belongs to the next frame alone.
  pingpongs();
  tick();
  // A jewel that has set has its rotate flag off.
  EXPECT_EQ(!w->jewelObj[1]->rotate, c.sets);
  EXPECT_EQ(pingpongs(), c.sets ? 1 : 0);
  EXPECT_TRUE(w->jewelObj[0]->rotate);
  EXPECT_TRUE(w->jewelObj[2]->rotate);
}

// The poses stand 0.1 degree to either side of the limit. Angles past 180 are taken as signed:
// 315.1 - 360 is -44.9 and sets, 314.9 - 360 is -45.1 and does not.
INSTANTIATE_TEST_SUITE_P(
    Edges, JewelUpright,
    testing::Values(PoseCase{"x 44.9", {44.9f, 0, 0}, true}, PoseCase{"x 45.1", {45.1f, 0, 0}, false},
                    PoseCase{"x -44.9", {-44.9f, 0, 0}, true}, PoseCase{"x -45.1", {-45.1f, 0, 0}, false},
                    PoseCase{"y 44.9", {0, 44.9f, 0}, true}, PoseCase{"y 45.1", {0, 45.1f, 0}, false},
                    PoseCase{"y 315.1 reads -44.9", {0, 315.1f, 0}, true},
                    PoseCase{"y 314.9 reads -45.1", {0, 314.9f, 0}, false},
                    PoseCase{"z 44.9", {0, 0, 44.9f}, true}, PoseCase{"z -45.1", {0, 0, -45.1f}, false},
                    PoseCase{"z -44.9", {0, 0, -44.9f}, true}, PoseCase{"z 45.1", {0, 0, 45.1f}, false},
                    PoseCase{"all three at 44", {44, -44, 44}, true},
                    PoseCase{"two in, one out", {10, -10, 46}, false}),
    [](const testing::TestParamInfo<PoseCase>& info) {
      // Test names may hold only letters, digits and underscores, so "x 44.9" at index 0 becomes
      // "x_44_9_0". The index keeps names apart even if two cases differ only in punctuation.
      std::string n;
      for (char ch : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n + "_" + std::to_string(info.index);
    });

TEST_F(Jewels, ASetJewelEasesToUprightAndNoLongerTurns) {
  JewelPanelWindowController* w = openLock();
  holdStill(w);
  w->jewelObj[0]->setAngles({30, -20, 10});
  tick();
  ASSERT_FALSE(w->jewelObj[0]->rotate);
  // A fifteenth of the way a frame at 1/60 s (twice the time step), whatever the stick does.
  const float x = w->jewelObj[0]->angles().x;
  tick(kRight);
  // The factor is 1 - 2/60, so a jewel at 30 degrees would stand at 29 a frame later.
  EXPECT_NEAR(w->jewelObj[0]->angles().x, x * (1 - 2.0f / 60), 0.05f);
  // At that rate 300 frames leave about 0.00004 of the tilt, roughly 0.001 degrees of 30, well
  // inside the tolerance below.
  ticks(300, kRight);  // the others turn about the vertical and stay tilted: the lock stays shut
  const engine::Vector3 a = w->jewelObj[0]->angles();
  EXPECT_NEAR(a.x, 0, 0.01f);
  EXPECT_NEAR(a.y, 0, 0.01f);
  EXPECT_NEAR(a.z, 0, 0.01f);
}

// ---- turning

TEST_F(Jewels, IdleSpinUntilTheStickGoesSidewaysThenTheStickTurnsThemAll) {
  JewelPanelWindowController* w = openLock();
  ASSERT_NE(w, nullptr);
  // Only the pose is reset here, not the velocity, because the idle spin is what the next ten
  // frames measure.
  for (auto& j : w->jewelObj) j->setAngles({80, 0, 0});
  ticks(10);
  for (auto& j : w->jewelObj) {
    EXPECT_NEAR(j->angles().y, 2 * 10, 0.3f) << "two degrees a frame about the vertical";
    EXPECT_FLOAT_EQ(j->moveVelecity, 2);
  }
  ticks(3, kUp);  // up keeps the spin: only sideways stops it
  for (auto& j : w->jewelObj) EXPECT_FLOAT_EQ(j->moveVelecity, 2);
  tick(kRight);
  for (auto& j : w->jewelObj) EXPECT_FLOAT_EQ(j->moveVelecity, 0);
  // The frame that stopped the spin also had the stick held, so the pose is put back before
  // checking that nothing moves.
  for (auto& j : w->jewelObj) j->setAngles({80, 0, 0});
  ticks(30);
  for (auto& j : w->jewelObj) EXPECT_NEAR(j->angles().y, 0, 0.01f) << "stopped for good";
  ticks(4, kRight);
  for (auto& j : w->jewelObj) EXPECT_NEAR(j->angles().y, 20, 0.3f) << "five degrees a frame";
  // Straight up from (80, 20, 0) the x angle falls by five a frame, past upright: they set.
  ticks(10, {.down = true});
  // By the eighth frame x is at 80 - 8 * 5 = 40, inside the limit along with y at 20 and z at 0,
  // so ten frames are enough.
  for (auto& j : w->jewelObj) EXPECT_FALSE(j->rotate);
}

TEST_F(Jewels, ADragTurnsOnlyTheJewelUnderThePointer) {
  JewelPanelWindowController* w = openLock();
  holdStill(w);
  // The jewel's world x and y serve directly as the pointer position.
  const engine::Vector3 at = w->jewelObj[2]->transform().position();
  input_.beginFrame();
  input_.setMousePosition({at.x, at.y});
  // The button goes down on the jewel in a frame of its own, before any movement. It is not
  // released in the loop, so the ten moves of 4 form one drag of 40.
  input_.setMouseButton(0, true);
  input_.endEvents();
  step();
  for (int i = 1; i <= 10; ++i) {
    input_.beginFrame();
    input_.setMousePosition({at.x + 4.0f * i, at.y});
    input_.endEvents();
    step();
  }
  EXPECT_NEAR(w->jewelObj[2]->angles().y, 40 * JewelObjectRotationController::kDragDegrees, 0.3f);
  EXPECT_NEAR(w->jewelObj[0]->angles().y, 0, 0.01f);
  EXPECT_NEAR(w->jewelObj[1]->angles().y, 0, 0.01f);
}

// ---- opening, giving up

TEST_F(Jewels, TheLockOpensTwoSecondsAfterTheLastJewelAndAttackNoLongerGivesUp) {
  JewelPanelWindowController* w = openLock();
  holdStill(w);
  for (std::size_t i = 0; i < 3; ++i) {
    w->jewelObj[i]->setAngles({10, 10, 10});
    tick();
    EXPECT_FALSE(w->jewelObj[i]->rotate);
    EXPECT_TRUE(w->setParticle[i]->isPlaying());
    // The lock counts as opened in the same frame as the third jewel sets, not before.
    EXPECT_EQ(w->opened, i == 2);
  }
  tick(kAttack);
  // With the attack frame this makes 118 frames after opening, just short of the 120 in two
  // seconds, so nothing is reported yet. The next three pass that mark.
  ticks(117);
  EXPECT_EQ(manager->returnValue, 0);
  ticks(3);
  EXPECT_EQ(manager->returnValue, JewelPanelWindowController::kOpened);
  EXPECT_EQ(lock(), nullptr);
}

TEST_F(Jewels, AJewelNotOwnedStaysHiddenAndKeepsTheLockShutUntilGivenUp) {
  // Cleared before the lock opens. Item 35 belongs to the third jewel, as the checks below show.
  game->itemID[35] = 0;
  JewelPanelWindowController* w = openLock();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->jewelObj[0]->gameObject()->activeSelf());
  EXPECT_TRUE(w->jewelObj[1]->gameObject()->activeSelf());
  ASSERT_FALSE(w->jewelObj[2]->gameObject()->activeSelf());
  const engine::Vector3 hidden = w->jewelObj[2]->angles();
  EXPECT_FALSE(JewelPanelWindowController::upright(hidden)) << "its resting pose does not count";
  for (std::size_t i = 0; i < 2; ++i) {
    w->jewelObj[i]->moveVelecity = 0;
    w->jewelObj[i]->setAngles({5, 5, 5});
  }
  // 200 frames is over three seconds, longer than the opening delay, so a lock that wrongly
  // ignored the hidden jewel would have reported by now.
  ticks(200, kRight);
  EXPECT_FALSE(w->opened);
  EXPECT_TRUE(w->jewelObj[2]->rotate);
  EXPECT_NEAR(w->jewelObj[2]->angles().y, hidden.y, 0.01f) << "a hidden jewel does not turn";
  tick(kAttack);
  EXPECT_EQ(manager->returnValue, JewelPanelWindowController::kGiveUp);
  EXPECT_EQ(lock(), nullptr);
}

TEST_F(Jewels, AWindowThatCannotOpenReportsOne) {
  // Two ways to fail: no template at all for the lock, and a template without the viewer's
  // component for the viewer.
  manager->jewelPanelWindow = {};
  manager->jewelWindow = world().loadTemplate("Templates/Windows/FruitFallsItem");  // no viewer in it
  EXPECT_FALSE(manager->SetJewelPanelWindow());
  EXPECT_EQ(manager->returnValue, 1);
  // Back to zero, so the second 1 can only come from the viewer's own failure.
  manager->SetReturnValue(0);
  EXPECT_FALSE(manager->SetJewelWindow(0));
  EXPECT_EQ(manager->returnValue, 1);
}

// ---- the viewer

TEST_F(Jewels, TheViewerShowsTheJewelAskedForWithinRangeAndLeavesOnAttack) {
  struct Case {
    int id, shown;
  };
  // Ids out of range are clamped: -1 shows jewel 0 and 5 shows jewel 2.
  for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{5, 2}}) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(manager->SetJewelWindow(c.id));
    tick();
    auto viewers = world().findObjectsOfType<JewelWindowController>();
    ASSERT_EQ(viewers.size(), 1u);
    JewelWindowController* v = viewers[0];
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(v->jewelObject[static_cast<std::size_t>(i)]->gameObject()->activeSelf(), i == c.shown);
    ticks(5, kRight);
    EXPECT_EQ(manager->returnValue, 0);
    tick(kAttack);
    EXPECT_EQ(manager->returnValue, JewelWindowController::kLeave);
    // This lookup does not filter out windows that are on their way out, so one more frame is
    // needed for the viewer to be gone.
    tick();
    EXPECT_TRUE(world().findObjectsOfType<JewelWindowController>().empty());
    // The next round expects 0 while its viewer is open, so the leave value must not linger.
    manager->SetReturnValue(0);
  }
}

}  // namespace
