// The dial lock on the shipped template, opened through the message manager and stepped at 1/60 s
// with real keys: the wheels' wrap-around and their rolls, the cursor, the held direction's
// repeat, trying the number, giving up, and locks the content does not know.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/dial/dial_lock.hpp"
#include "window_keys.hpp"
#include "world_fixture.hpp"

using Message::MessageWindowManager;
using MiniGame::DialLockWindowController;

namespace {

using testing_support::Keys;

// Each test opens its own window through the manager. A test learns the outcome from the manager's
// returnValue, and from lock() giving null once the window is closing.
class DialLock : public testing_support::WorldFixture {
 protected:
  // The log is cleared last, after the first step, so a test that expects no errors sees only what
  // opening and using the lock wrote.
  DialLock() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    Game::GameManager::GetInstance()->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    manager = MessageWindowManager::GetInstance();
    manager->dialLockWindow = world().loadTemplate("Templates/Windows/DialLock");
    tick();
    log().clear();
  }

  // Keys last for this one step, so a press and its release take two calls, the second with no
  // keys. Calls in a row with the same key count as one long hold.
  void tick(Keys k = {}) {
    testing_support::holdKeys(input_, k);
    step();
  }
  void ticks(int n, Keys k = {}) {
    for (int i = 0; i < n; ++i) tick(k);
  }
  DialLockWindowController* open(int passId = 1) {
    EXPECT_TRUE(manager->SetDialLockWindow(passId));
    tick();
    return lock();
  }
  // A window already asked to be destroyed is skipped, so null means closed even while its object
  // can still be found.
  DialLockWindowController* lock() {
    for (auto* l : world().findObjectsOfType<DialLockWindowController>())
      if (!l->gameObject()->destroyRequested()) return l;
    return nullptr;
  }
  // Writes the digits straight into the wheels' values without turning them. No roll is started,
  // so use it for checks on the number and not on the pictures.
  void dial(DialLockWindowController* l, std::vector<int> digits) { l->placeValue = std::move(digits); }
  // Which digit a wheel shows: the frame of the digits' sheet on its picture.
  static bool shows(const engine::Image* wheel, const engine::Ref<engine::Sprite>& digit) {
    // Compares the sprites' rectangles rather than their pointers, so two sprite objects cut from
    // the same place count as equal. An unset picture or digit matches nothing.
    return wheel->sprite && digit && wheel->sprite->rect() == digit->rect();
  }
  std::vector<std::string> lines(engine::LogLevel level) {
    std::vector<std::string> out;
    for (const auto& e : log().entries())
      if (e.level == level) out.push_back(e.text);
    return out;
  }

  engine::Input input_;
  MessageWindowManager* manager = nullptr;
};

TEST_F(DialLock, TheLockTakesItsCombinationFromTheContentAndShowsItsStartingDigits) {
  DialLockWindowController* l = open(1);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->passId, 1);
  EXPECT_EQ(l->password, 3641);
  EXPECT_EQ(l->number(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(shows(l->Place[static_cast<std::size_t>(i)].get(), l->NumberSprite[0])) << i;
  EXPECT_THAT(lines(engine::LogLevel::Error), testing::IsEmpty());
}

// One turn of a wheel: the digit it starts on, the key, the digit it must reach, and the animation
// state expected to play, named old digit, dash, new digit.
struct TurnCase {
  const char* name;
  int from;
  Keys key;
  int to;
  const char* roll;
};
// GoogleTest finds this by its name and argument type and prints the case's name when a test
// fails, instead of the struct's raw bytes.
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
class DialLockTurn : public DialLock, public testing::WithParamInterface<TurnCase> {};

TEST_P(DialLockTurn, AWheelTurnsByOneWrappingRoundAndRollsFromTheOldDigit) {
  const TurnCase& c = GetParam();
  DialLockWindowController* l = open();
  ticks(2, {.right = true});  // the second wheel; the held stick does not move on at once
  // Letting go here makes the key under test a fresh press rather than part of the hold to the
  // right.
  tick();
  ASSERT_EQ(l->placeID, 1);
  // The other wheels stand at 5 so that a carry would show: 9 turned up must give 5, 0, 5, 5 and
  // leave the first wheel alone.
  dial(l, {5, c.from, 5, 5});
  tick(c.key);
  EXPECT_EQ(l->placeValue, (std::vector<int>{5, c.to, 5, 5}));
  EXPECT_EQ(l->NumberAnima[1]->currentState(), c.roll);
  ticks(10);
  EXPECT_TRUE(l->NumberAnima[1]->finished());
  EXPECT_TRUE(shows(l->Place[1].get(), l->NumberSprite[static_cast<std::size_t>(c.to)])) << "the roll ends on the new digit";
}

INSTANTIATE_TEST_SUITE_P(Wheels, DialLockTurn,
                         testing::Values(TurnCase{"NineUpIsZero", 9, {.up = true}, 0, "9-0"},
                                         TurnCase{"ZeroDownIsNine", 0, {.down = true}, 9, "0-9"},
                                         TurnCase{"ThreeUp", 3, {.up = true}, 4, "3-4"},
                                         TurnCase{"FiveDown", 5, {.down = true}, 4, "5-4"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DialLock, AWheelWithoutARollShowsItsNewDigitATenthOfASecondLater) {
  DialLockWindowController* l = open();
  l->NumberAnima[0]->setEnabled(false);
  l->NumberAnima[0] = {};
  l->OnClickDown();
  EXPECT_EQ(l->placeValue[0], 9);
  // Five frames are 0.083 s, still short of the tenth, so the old 0 must be showing. Two more make
  // 0.117 s, and the 9 must be there.
  ticks(5);
  EXPECT_TRUE(shows(l->Place[0].get(), l->NumberSprite[0]));
  ticks(2);
  EXPECT_TRUE(shows(l->Place[0].get(), l->NumberSprite[9]));
}

TEST_F(DialLock, TheCursorStopsAtTheEndsAndAWheelsButtonPutsItThere) {
  DialLockWindowController* l = open();
  tick({.left = true});
  tick();
  EXPECT_EQ(l->placeID, 0);
  // Three moves reach the last wheel from the first, so the other two push against the end.
  for (int i = 0; i < 5; ++i) {
    tick({.right = true});
    tick();
  }
  EXPECT_EQ(l->placeID, 3);
  EXPECT_EQ(l->cursorObject->transform().localPosition(), l->Place[3]->transform().localPosition());
  l->placeButton[1]->click();
  EXPECT_EQ(l->placeID, 1);
  EXPECT_EQ(l->cursorObject->transform().localPosition(), l->Place[1]->transform().localPosition());
  EXPECT_THAT(lines(engine::LogLevel::Info), testing::Contains("SetCursor1"));
  EXPECT_THAT(lines(engine::LogLevel::Info), testing::Contains("placeID3"));
  // The cursor stands on wheel 1 here, so ending on 3 shows that a number past the end goes to the
  // last wheel and does not leave the cursor where it was.
  l->SetCursor(9);  // from a broken button call
  EXPECT_EQ(l->placeID, 3);
  EXPECT_THAT(lines(engine::LogLevel::Error), testing::Contains(testing::HasSubstr("SetCursor: no wheel 9")));
}

// A held direction acts at once, again after 0.4 s and then every 0.2 s (a frame's rounding each).
TEST_F(DialLock, AHeldDirectionRepeatsAfterFourTenthsThenEveryTwoTenths) {
  struct Case {
    const char* name;
    bool arrow;
  };
  for (const Case c : {Case{"stick", false}, Case{"on-screen arrow", true}}) {
    SCOPED_TRACE(c.name);
    DialLockWindowController* l = open();
    l->DownArrow->setEnabled(false);  // held by the test rather than a pointer
    std::vector<int> turnedAt;
    int last = l->placeValue[0];
    // Ninety frames are 1.5 s. With turns near frames 0, 25, 38, 51, 64 and 77 there is room for
    // the five asked for below.
    for (int f = 0; f < 90; ++f) {
      l->DownArrow->touch = c.arrow;
      tick({.down = !c.arrow});
      if (l->placeValue[0] != last) turnedAt.push_back(f);
      last = l->placeValue[0];
    }
    ASSERT_GE(turnedAt.size(), 5u);
    EXPECT_EQ(turnedAt[0], 0);
    // 0.4 s is 24 frames and 0.2 s is 12. The timer passes each mark about a frame later, hence 25
    // and 13 with one frame of slack.
    EXPECT_NEAR(turnedAt[1] - turnedAt[0], 25, 1);
    for (std::size_t i = 2; i < turnedAt.size(); ++i) EXPECT_NEAR(turnedAt[i] - turnedAt[i - 1], 13, 1) << i;
    l->DownArrow->touch = false;
    tick();
    EXPECT_FALSE(l->hitPad);
    EXPECT_EQ(l->hitTimer, 0) << "letting go starts the repeat afresh";
    // Gives up this window and resets the report, so the second case opens its own lock from a
    // clean state.
    tick({.attack = true});
    manager->SetReturnValue(0);
  }
}

TEST_F(DialLock, WrongNumbersOnlyRefuseAndTheRightOneOpensHalfASecondLater) {
  DialLockWindowController* l = open();
  // The right digits with the last two swapped, 3614 for 3641, so a check that ignored order would
  // fail here.
  dial(l, {3, 6, 1, 4});
  for (int i = 0; i < 3; ++i) {
    tick({.select = true});
    tick();
  }
  EXPECT_FALSE(l->open);
  EXPECT_EQ(manager->returnValue, 0);
  dial(l, {3, 6, 4, 1});
  tick({.select = true});
  EXPECT_TRUE(l->open);
  tick({.up = true});
  tick({.attack = true});
  ticks(20, {.left = true});
  EXPECT_EQ(l->placeValue, (std::vector<int>{3, 6, 4, 1})) << "input is ignored once open";
  EXPECT_EQ(manager->returnValue, 0);
  // Since the select, 1 + 1 + 20 frames have gone by, about 0.37 s. These eight make 30, the full
  // half second, and the report turns to 2.
  ticks(8);
  EXPECT_EQ(manager->returnValue, 2);
  EXPECT_EQ(lock(), nullptr);
}

TEST_F(DialLock, TheWheelsButtonsAndTheHeldArrowsDialTheNumberByTouch) {
  DialLockWindowController* l = open();
  l->UpArrow->setEnabled(false);  // held by the test rather than a pointer
  const int digits[] = {3, 6, 4, 1};
  for (int i = 0; i < 4; ++i) {
    l->placeButton[static_cast<std::size_t>(i)]->click();
    tick();
    for (int n = 0; n < digits[i]; ++n) {
      // One frame of touch and one without make one turn each, too short for the repeat to start.
      // Three rounds take the first wheel from 0 to 3.
      l->UpArrow->touch = true;
      tick();
      l->UpArrow->touch = false;
      tick();
    }
  }
  EXPECT_EQ(l->number(), 3641);
  tick({.select = true});
  EXPECT_TRUE(l->open);
}

TEST_F(DialLock, AttackGivesUp) {
  open();
  tick({.attack = true});
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(lock(), nullptr);
}

TEST_F(DialLock, ACombinationBelowAThousandHasLeadingZerosOnTheWheels) {
  // Built inactive and without the manager, so the extra combination and the lock's id are in
  // place before the window wakes.
  engine::GameObject* copy = world().instantiateInactive(*world().loadTemplate("Templates/Windows/DialLock"), nullptr);
  auto* l = copy->getComponent<DialLockWindowController>();
  l->combinations.push_back({7, 42});
  l->SetPassID(7);
  copy->setActive(true);
  tick();
  // The wheels read 0, 0, 4, 2 as the number 42, which must equal the stored 42 although that has
  // only two digits.
  dial(l, {0, 0, 4, 2});
  tick({.select = true});
  EXPECT_TRUE(l->open);
}

TEST_F(DialLock, ALockTheContentDoesNotKnowIsLoggedAndCanOnlyBeGivenUp) {
  DialLockWindowController* l = open(5);
  EXPECT_THAT(lines(engine::LogLevel::Error),
              testing::Contains(testing::AllOf(testing::HasSubstr("DialLock"), testing::HasSubstr("lock 5"))));
  // 0 is what untouched wheels show and 9999 is the highest number, so neither end of the range
  // may open a lock that has no combination.
  for (int n : {0, 9999}) {
    dial(l, {n / 1000, n / 100 % 10, n / 10 % 10, n % 10});
    tick({.select = true});
    tick();
    EXPECT_FALSE(l->open) << n;
  }
  tick({.attack = true});
  EXPECT_EQ(manager->returnValue, 1);
}

TEST_F(DialLock, BadStartingDigitsAreLoggedAndStartAtZero) {
  engine::GameObject* copy = world().instantiateInactive(*world().loadTemplate("Templates/Windows/DialLock"), nullptr);
  auto* l = copy->getComponent<DialLockWindowController>();
  // Only the 1 is usable: 12 and -3 lie outside 0 to 9 and the fourth digit is absent, so those
  // three wheels must come out as 0.
  l->placeValue = {1, 12, -3};
  copy->setActive(true);
  tick();
  EXPECT_EQ(l->placeValue, (std::vector<int>{1, 0, 0, 0}));
  EXPECT_GE(lines(engine::LogLevel::Error).size(), 2u);
}

TEST_F(DialLock, ALockThatCannotOpenReportsGivingUp) {
  manager->dialLockWindow = {};
  EXPECT_FALSE(manager->SetDialLockWindow(1));
  // This is the same 1 that attack reports, so a script reading only returnValue takes a failed
  // opening as the player giving up.
  EXPECT_EQ(manager->returnValue, 1);
}

}  // namespace
