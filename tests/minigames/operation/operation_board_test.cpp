// The operation board on the shipped template, opened through the message manager and stepped at
// 1/60 s with real keys and clicks: the certification screen by the board's kind, the password
// screen (the known wrong words, refusals, the fifth key, cancelling), the colour-memory screens
// (showing, answering, a wrong answer's fresh attempt, the balls) and broken content.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialog/dialog_manager.hpp"
#include "engine/render/ui/rect_transform.hpp"
#include "engine/render/ui/text.hpp"
#include "engine/input/input.hpp"
#include "game/game_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/operation/operation_board.hpp"
#include "window_keys.hpp"
#include "world_fixture.hpp"

using Message::MessageWindowManager;
using MiniGame::OperationBallController;
using MiniGame::OperationBoardController;

namespace {

using testing_support::Keys;

// Turns capital letters into key numbers counted from A as 0, so "PAWS" becomes 15, 0, 22, 18.
// Other characters are not checked and would give numbers outside 0 to 25.
std::vector<int> word(const std::string& letters) {
  std::vector<int> keys;
  for (char c : letters) keys.push_back(c - 'A');
  return keys;
}

// A fixture that walks a board through its screens. typeId is the board's kind and stays with it,
// while nowTypeId is the screen now shown: 0 certification, 3 password, 1 flash memory, 2 balls.
// The helpers build on one another: open(), then toPassword(), then toMemory(), then showAll(),
// after which the board takes answers.
class OperationBoard : public testing_support::WorldFixture {
 protected:
  OperationBoard() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    Game::GameManager::GetInstance()->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    manager = MessageWindowManager::GetInstance();
    manager->operationBoard = world().loadTemplate("Templates/Windows/OperationBoard");
    tick();
    log().clear();
  }

  void tick(Keys k = {}) {
    testing_support::holdKeys(input_, k);
    step();
  }
  void seconds(float s) {
    // Adding a half rounds to the nearest frame, so a float product that lands just under a whole
    // number does not lose one: 0.55 s is 33 frames and 2.6 s is 156. No keys are held in these
    // frames.
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) tick();
  }

  OperationBoardController* open(int id) {
    EXPECT_TRUE(manager->SetOperationBoard(id));
    tick();
    return board();
  }
  OperationBoardController* board() {
    // Returns the first board not yet on its way out, so a test that opens several has to destroy
    // the earlier one first.
    for (auto* b : world().findObjectsOfType<OperationBoardController>())
      if (!b->gameObject()->destroyRequested()) return b;
    return nullptr;
  }
  // Through the hand check to the password screen of a kind-1 to 3 board.
  OperationBoardController* toPassword(int id) {
    OperationBoardController* b = open(id);
    b->OnClickScreenButton();
    // The certification takes 2.5 s to move on; the extra tenth puts the test clearly past it.
    seconds(2.6f);
    EXPECT_EQ(b->nowTypeId, 3);
    return b;
  }
  void type(OperationBoardController* b, const std::string& letters) {
    // Calls the key handler directly with no frames in between, so a whole word is entered within
    // one frame.
    for (int k : word(letters)) b->OnClickAlphabet(k);
  }
  // A password screen that took the password, on to its memory screen.
  OperationBoardController* toMemory(int id) {
    OperationBoardController* b = toPassword(id);
    type(b, "PAWS");
    // Stops on the very frame the memory screen appears, so the tests can read its timer before it
    // has run. It suits kinds 1 and 2 only: with kind 3 the condition already holds on the
    // password screen. The limit of 200 frames keeps a refused password from looping for ever.
    for (int f = 0; f < 200 && b->nowTypeId != id; ++f) tick();
    EXPECT_EQ(b->nowTypeId, id);
    return b;
  }
  void showAll(OperationBoardController* b) {
    while (board() == b && b->timer > 0) tick();
    // The timer reaching zero ends the showing, but answering begins one frame later; a button
    // pressed before that would only move the frame.
    tick();  // the first frame of answering
  }
  std::string screen(OperationBoardController* b) { return b->screenText->text; }
  std::string text(const char* key) { return MasterData::GetText(key); }

  engine::Input input_;
  MessageWindowManager* manager = nullptr;
};

// ---- the kind and the certification screen

TEST_F(OperationBoard, AnIdAboveZeroSetsTheKindAndAnyOtherLeavesKindOne) {
  for (auto [id, kind] : std::vector<std::pair<int, int>>{{0, 1}, {-4, 1}, {1, 1}, {2, 2}, {6, 6}}) {
    SCOPED_TRACE(id);
    OperationBoardController* b = open(id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->typeId, kind);
    EXPECT_EQ(b->nowTypeId, 0) << "every board opens on the certification screen";
    EXPECT_EQ(screen(b), text("message1495"));
    // Destroyed and stepped once so that board() finds the new board in the next round, not this
    // one.
    world().destroy(b->gameObject());
    tick();
  }
}

// One kind of board and what a press on its certification screen leads to. An empty textKey stands
// for a blank screen.
struct CertCase {
  const char* name;
  int kind;
  int report;          // 0: none, it goes on to the password screen
  const char* textKey;  // on the screen after the first half second
  int colour;           // palette entry on the screen then
};
void PrintTo(const CertCase& c, std::ostream* os) { *os << c.name; }
class OperationCertification : public OperationBoard, public testing::WithParamInterface<CertCase> {};

TEST_P(OperationCertification, ThePressIsJudgedByTheKindAfterHalfASecond) {
  const CertCase& c = GetParam();
  OperationBoardController* b = open(c.kind);
  tick({.attack = true});  // the certification screen has no cancel: attack presses the screen too
  EXPECT_TRUE(b->certification);
  EXPECT_EQ(screen(b), "");
  // The stamp depends on the kind: the hand for 1 to 3, the shell from 5 up, and neither for 4.
  EXPECT_EQ(b->handStamp->enabled(), c.kind <= 3);
  EXPECT_EQ(b->shellStamp->enabled(), c.kind >= 5);
  seconds(0.55f);
  EXPECT_EQ(screen(b), c.textKey[0] ? text(c.textKey) : "");
  EXPECT_EQ(b->screenImage->color, b->color[static_cast<std::size_t>(c.colour)]);
  b->OnClickScreenButton();  // a second press does nothing
  tick({.select = true});
  EXPECT_EQ(manager->returnValue, 0) << "nothing is reported before the 2.5 s are up";
  // Counted from the press this makes 1 + 33 + 1 + 120 = 155 frames, just past the 150 that 2.5 s
  // take. At the check before it only 35 had gone.
  seconds(2.0f);
  EXPECT_EQ(manager->returnValue, c.report);
  if (c.report) {
    EXPECT_EQ(board(), nullptr);
  } else {
    ASSERT_EQ(board(), b);
    EXPECT_EQ(b->nowTypeId, 3);
    EXPECT_FALSE(b->handStamp->enabled());
    EXPECT_EQ(screen(b), text("message1500") + "\n____");
    EXPECT_TRUE(b->buttonRoot[1]->activeSelf());
    EXPECT_FALSE(b->buttonRoot[0]->activeSelf());
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OperationCertification,
                         testing::Values(CertCase{"HandRefusedThenPassword", 1, 0, "message1494", 0},
                                         CertCase{"KindThreeToo", 3, 0, "message1494", 0},
                                         CertCase{"KindFourIsAnError", 4, 1, "message1468", 0},
                                         CertCase{"ShellAccepted", 5, 2, "", 1},
                                         CertCase{"HigherKindsAcceptToo", 9, 2, "", 1}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- the password screen

TEST_F(OperationBoard, TheEntryIsMaskedAndTheRightWordLeadsToTheKindsScreen) {
  OperationBoardController* b = toPassword(1);
  type(b, "PA");
  // Stars replace the underscores from the left, one per key, so the screen gives away the number
  // of letters but not which they are.
  EXPECT_EQ(screen(b), text("message1500") + "\n**__");
  type(b, "WS");
  EXPECT_EQ(screen(b), text("message1500") + "\n****");
  // The word is judged half a second after the fourth key, and the screen changes a second after
  // that, so the two waits end just past 0.5 s and 1.5 s.
  seconds(0.55f);
  EXPECT_EQ(b->screenImage->color, b->color[1]) << "accepted";
  EXPECT_EQ(b->nowTypeId, 3);
  seconds(1.0f);
  EXPECT_EQ(b->nowTypeId, 1) << "kind 1: the flash memory";
  EXPECT_EQ(screen(b), text("message1497"));
  EXPECT_EQ(manager->returnValue, 0);
}

TEST_F(OperationBoard, AKindThreeBoardAsksForThePasswordAgainAndIsLeftOnlyByCancelling) {
  OperationBoardController* b = toPassword(3);
  type(b, "PAWS");
  // The kind's number is also the number of the screen that follows a right password. For kind 3
  // that is the password screen itself, so the right word only clears the entry.
  seconds(1.6f);
  EXPECT_EQ(b->nowTypeId, 3);
  EXPECT_EQ(b->passwordId, 0);
  EXPECT_EQ(screen(b), text("message1500") + "\n____");
  tick({.attack = true});
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(board(), nullptr);
}

// The words the board knows besides the password, and what the screen says to each for a second.
TEST_F(OperationBoard, KnownWrongWordsShowTheirReplyForASecondThenAFreshEntry) {
  // An empty key means that the board has no reply and keeps the masked entry on screen. SWAP
  // holds the password's letters in another order, so it shows that the order counts.
  const std::vector<std::pair<const char*, const char*>> table = {
      {"CATS", "message1125"}, {"PASS", "message1126"}, {"ABCD", "message1127"}, {"AAAA", "message1127"},
      {"QWER", "message1127"}, {"PAWN", "message1128"}, {"TOFU", "message1129"}, {"CAKE", "message1165"},
      {"WASP", "message1166"}, {"BEEP", "message1167"}, {"JOKE", "message1168"}, {"OPEN", "message1169"},
      {"HELP", "message1169"}, {"LOVE", "message1326"}, {"PAST", "message1327"}, {"PALS", "message1327"},
      {"HMMM", "message1328"}, {"HAHA", "message1329"}, {"ZZZZ", ""}, {"SWAP", ""}};
  OperationBoardController* b = toPassword(1);
  for (const auto& [letters, key] : table) {
    SCOPED_TRACE(letters);
    type(b, letters);
    seconds(0.55f);
    const std::string masked = text("message1500") + "\n****";
    EXPECT_EQ(screen(b), key[0] ? text(key) : masked);
    EXPECT_EQ(b->screenImage->color, b->color[0]) << "refused";
    // The reply stays until 1.5 s after the last key, which is 90 frames: 33 + 54 = 87 is still
    // before it and the 6 below make 93. The entry is then empty again, so the next word can be
    // typed on the same board.
    seconds(0.9f);
    EXPECT_EQ(screen(b), key[0] ? text(key) : masked) << "still shown just before the second is up";
    seconds(0.1f);
    EXPECT_EQ(b->passwordId, 0);
    EXPECT_EQ(screen(b), text("message1500") + "\n____");
    EXPECT_EQ(b->nowTypeId, 3);
  }
  EXPECT_EQ(manager->returnValue, 0);
}

TEST_F(OperationBoard, TheShippedWordsAreEighteenDistinctWordsWithTheirRepliesCounted) {
  OperationBoardController* b = open(1);
  ASSERT_TRUE(b->passwordValid());
  std::map<std::string, int> perKey;
  std::vector<std::vector<int>> seen;
  for (const auto& w : b->wrongWords) {
    ++perKey[w.textKey];
    // A wrong word equal to the password, or listed twice, would leave it unclear which answer it
    // should get.
    EXPECT_NE(w.keys, b->passwords);
    EXPECT_THAT(seen, testing::Not(testing::Contains(w.keys))) << w.textKey;
    seen.push_back(w.keys);
  }
  EXPECT_EQ(b->wrongWords.size(), 18u);
  // The counts add up to 18, the size checked above, so a word moved from one reply to another is
  // noticed even when the total stays the same.
  const std::map<std::string, int> expected = {
      {"message1125", 1}, {"message1126", 1}, {"message1127", 3}, {"message1128", 1}, {"message1129", 1},
      {"message1165", 1}, {"message1166", 1}, {"message1167", 1}, {"message1168", 1}, {"message1169", 2},
      {"message1326", 1}, {"message1327", 2}, {"message1328", 1}, {"message1329", 1}};
  EXPECT_EQ(perKey, expected);
  // Errors from other objects in the world are let through; only lines that mention the board fail
  // the test.
  for (const auto& e : log().entries())
    if (e.level == engine::LogLevel::Error) EXPECT_THAT(e.text, testing::Not(testing::HasSubstr("OperationBoard")));
}

TEST_F(OperationBoard, KeysAfterTheFourthAreIgnoredButAttackStillCancels) {
  OperationBoardController* b = toPassword(1);
  type(b, "PAWS");
  b->OnClickAlphabet(2);
  b->OnClickAlphabet(3);
  EXPECT_EQ(b->passwordId, 4);
  EXPECT_EQ(b->enterPasswords, word("PAWS"));
  b->OnClickScreenButton();  // the screen does nothing here
  tick({.attack = true});
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(board(), nullptr);
  // The check started by the fourth key would have finished 1.5 s after it. Running past that
  // point shows that the cancelled board does not report a second time.
  seconds(2);
  EXPECT_EQ(manager->returnValue, 1) << "the pending check ended with the board";
}

TEST_F(OperationBoard, ATouchOnTheScreenTheKeysAndTheLampsPressesThem) {
  OperationBoardController* b = open(1);
  b->screenBuutton->click();
  EXPECT_TRUE(b->certification);
  seconds(2.6f);
  for (char c : std::string("PAWS")) b->alphabetKey[static_cast<std::size_t>(c - 'A')]->click();
  EXPECT_EQ(b->enterPasswords, word("PAWS"));
  for (int f = 0; f < 200 && b->nowTypeId != 1; ++f) tick();
  showAll(b);
  // Colours are stored from position N down to 1 and asked for in that order; index 0 is not used.
  // The clicks go through the button components, so their wiring to the handlers is tested as
  // well.
  for (int id = b->questions; id >= 1; --id) b->button[static_cast<std::size_t>(b->displays[static_cast<std::size_t>(id)])]->click();
  EXPECT_TRUE(b->correct);
  seconds(1.6f);
  EXPECT_EQ(manager->returnValue, 2);
}

TEST_F(OperationBoard, TheStickWalksTheFrameOverTheKeysAndSelectTypesTheOneUnderIt) {
  OperationBoardController* b = toPassword(1);
  // P is row 2, column 1 of the seven-key rows; A the first key; W row 3, column 1; S row 2, column 4
  const std::vector<Keys> path = {{.down = true}, {.down = true}, {.right = true}, {.select = true},  // P
                                  {.up = true},   {.up = true},   {.left = true},  {.select = true},  // A
                                  {.down = true}, {.down = true}, {.down = true},  {.right = true},
                                  {.select = true},                                                    // W
                                  {.up = true},   {.right = true}, {.right = true}, {.right = true},
                                  {.select = true}};                                                   // S
  for (const Keys& k : path) {
    // Every press is followed by an idle frame, so that two equal directions in a row count as two
    // moves.
    tick(k);
    tick();  // the stick back to the middle
  }
  EXPECT_EQ(b->enterPasswords, word("PAWS"));
  seconds(1.6f);
  EXPECT_EQ(b->nowTypeId, 1);
}

// ---- the memory screens

TEST_F(OperationBoard, TheFlashScreenShowsOneColourASecondFromPositionNDown) {
  OperationBoardController* b = toMemory(1);
  const int n = b->questions;
  EXPECT_GE(n, 4);
  EXPECT_LE(n, 6);
  // One second for each of the N colours and one more before the answers are taken.
  EXPECT_FLOAT_EQ(b->timer, static_cast<float>(n + 1));
  EXPECT_EQ(b->screenImage->color, b->color[3]);
  for (int shown = 0; shown < n; ++shown) {
    seconds(0.9f);
    EXPECT_EQ(b->displayId, n - shown) << "nothing new before the second";
    seconds(0.1f);
    EXPECT_EQ(b->displayId, n - shown - 1);
    // displayId has already gone down by one, so the colour now on screen is at the position it
    // held before: with five questions the first is displays[5] and the last displays[1].
    const int colour = b->displays[static_cast<std::size_t>(n - shown)];
    EXPECT_EQ(b->screenImage->color, b->color[static_cast<std::size_t>(colour)]);
    // Picks a button other than the colour shown, so that the frame's new position can be told
    // apart from it. No answer may be stored yet.
    b->OnClickButton((colour + 1) % 3);  // while showing: only the frame moves
    EXPECT_EQ(b->buttonNum, (colour + 1) % 3);
    EXPECT_THAT(b->answer, testing::Each(0));
  }
  seconds(1.0f);
  tick();
  EXPECT_TRUE(b->standBy);
  EXPECT_EQ(screen(b), text("message1498"));
  EXPECT_TRUE(b->selector[0]->gameObject()->activeSelf());
  EXPECT_EQ(b->displays[0], 0);
  for (int i = n + 1; i < OperationBoardController::kSequence; ++i) EXPECT_EQ(b->displays[static_cast<std::size_t>(i)], 0);
}

TEST_F(OperationBoard, TheRightOrderPassesAndTheBoardReportsTwo) {
  OperationBoardController* b = toMemory(1);
  showAll(b);
  const int n = b->questions;
  // The answers go in the order of the showing, from N down to 1, and each one lights the lamp of
  // its own position at once.
  for (int id = n; id >= 1; --id) {
    b->OnClickButton(b->displays[static_cast<std::size_t>(id)]);
    EXPECT_EQ(b->answerDisplay[static_cast<std::size_t>(id)]->color,
              b->color[static_cast<std::size_t>(b->displays[static_cast<std::size_t>(id)])]);
  }
  EXPECT_TRUE(b->correct);
  const std::vector<int> answered = b->answer;
  b->OnClickButton(0);  // ignored after the N-th
  EXPECT_EQ(b->answer, answered);
  // There are six lamps but only four to six questions; the lamps above N stay transparent.
  for (int id = n + 1; id <= 6; ++id) EXPECT_EQ(b->answerDisplay[static_cast<std::size_t>(id)]->color.a, 0) << id;
  seconds(0.55f);
  EXPECT_EQ(b->OKImage->color, engine::Color(1, 1, 1, 1));
  EXPECT_EQ(manager->returnValue, 0);
  seconds(1.0f);
  EXPECT_EQ(manager->returnValue, 2);
  EXPECT_EQ(board(), nullptr);
}

TEST_F(OperationBoard, AWrongOrderStartsAFreshAttemptWithEverythingCleared) {
  OperationBoardController* b = toMemory(2);
  showAll(b);
  const int n = b->questions;
  // Shifting every colour by one within the three makes each answer wrong, whatever was drawn.
  for (int id = n; id >= 1; --id) b->OnClickButton((b->displays[static_cast<std::size_t>(id)] + 1) % 3);
  seconds(0.55f);
  EXPECT_EQ(b->NGImage->color, engine::Color(1, 1, 1, 1));
  seconds(1.0f);
  ASSERT_EQ(board(), b);
  EXPECT_EQ(b->nowTypeId, 2);
  EXPECT_FALSE(b->standBy);
  EXPECT_FALSE(b->correct);
  EXPECT_THAT(b->displays, testing::Each(0));
  EXPECT_THAT(b->answer, testing::Each(0));
  EXPECT_EQ(b->NGImage->color.a, 0);
  for (int id = 1; id <= 6; ++id) EXPECT_EQ(b->answerDisplay[static_cast<std::size_t>(id)]->color.a, 0);
  // Compared with the board's present number of questions, not with n, which belongs to the
  // attempt before.
  EXPECT_EQ(b->displayId, b->questions);
  EXPECT_EQ(manager->returnValue, 0);
}

TEST_F(OperationBoard, SelectAnswersWithTheColourUnderTheFrameAndAttackCancels) {
  OperationBoardController* b = toMemory(1);
  showAll(b);
  const int first = b->displays[static_cast<std::size_t>(b->questions)];
  // The frame starts on button 0, so it takes as many steps to the right as the colour's number,
  // and none at all for colour 0.
  for (int i = 0; i < first; ++i) {
    tick({.right = true});
    tick();
  }
  EXPECT_EQ(b->buttonNum, first);
  tick({.select = true});
  EXPECT_EQ(b->answer[static_cast<std::size_t>(b->questions)], first);
  EXPECT_EQ(b->displayId, b->questions - 1);
  tick({.attack = true});
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(board(), nullptr);
}

TEST_F(OperationBoard, TheBallScreenThrowsABallPerColourThatGoesAfterTwoSeconds) {
  OperationBoardController* b = toMemory(2);
  engine::GameObject* screenObject = b->screenImage->gameObject();
  auto balls = [&] {
    std::vector<OperationBallController*> out;
    for (auto* ball : world().findObjectsOfType<OperationBallController>())
      if (ball->gameObject()->parent() == screenObject && ball->gameObject()->activeSelf() &&
          !ball->gameObject()->destroyRequested())
        out.push_back(ball);
    return out;
  };
  seconds(1.0f);
  auto first = balls();
  ASSERT_EQ(first.size(), 1u);
  const int colour = b->displays[static_cast<std::size_t>(b->questions)];
  EXPECT_EQ(first[0]->ballImage->color, b->color[static_cast<std::size_t>(colour)]);
  EXPECT_EQ(b->screenImage->color, b->color[3]) << "the screen itself does not flash";
  const engine::Vector3 at = first[0]->transform().localPosition();
  tick();
  const engine::Vector3 moved = first[0]->transform().localPosition() - at;
  // The velocity is a distance per frame, not per second: one step moves the ball by the whole of
  // it.
  EXPECT_NEAR(moved.x, first[0]->moveVelocity.x, 1e-4);
  EXPECT_NEAR(moved.y, first[0]->moveVelocity.y, 1e-4);
  seconds(1.0f);
  EXPECT_EQ(balls().size(), 2u);
  // The first ball is now about 2.1 s old, past its two seconds. Its pointer is only compared from
  // here on, as the object may already be gone.
  seconds(1.1f);
  EXPECT_THAT(balls(), testing::Not(testing::Contains(first[0]))) << "gone after its two seconds";
}

TEST_F(OperationBoard, ABallsAngleRunsClockwiseFromStraightUp) {
  OperationBoardController* b = open(1);
  auto* ball = b->ballImage[0].get();
  struct Case {
    float angle, speed;
    engine::Vector3 velocity;
  };
  // The sideways part follows the sine of the angle and the upward part the cosine, both times the
  // speed. At 90 degrees and -2 this gives (-2, 0); at 180 degrees and -1 the two minus signs give
  // (0, 1). Speeds of zero or below are used as given.
  for (const Case c : {Case{0, -3, {0, -3, 0}}, Case{90, -2, {-2, 0, 0}}, Case{180, -1, {0, 1, 0}}, Case{45, 0, {0, 0, 0}}}) {
    ball->SetAngle(c.angle, c.speed);
    EXPECT_NEAR(ball->moveVelocity.x, c.velocity.x, 1e-5) << c.angle;
    EXPECT_NEAR(ball->moveVelocity.y, c.velocity.y, 1e-5) << c.angle;
  }
  // The speed is drawn at random, so one call could meet the limits by luck; twenty make that less
  // likely.
  for (int i = 0; i < 20; ++i) {
    ball->SetAngle(90, 5);  // a positive speed becomes a random one below 5, the direction kept
    EXPECT_GE(ball->moveVelocity.x, 0);
    EXPECT_LT(ball->moveVelocity.x, 5);
    EXPECT_NEAR(ball->moveVelocity.y, 0, 1e-5);
  }
}

// Every text the screen shows, in each language, fits the screen's label: nothing cut off.
TEST_F(OperationBoard, EveryScreenTextFitsTheScreenInEveryLanguage) {
  OperationBoardController* b = open(1);
  const engine::Text& label = *b->screenText;
  const engine::Vector2 box = b->screenText->getComponent<engine::RectTransform>()->sizeDelta;
  engine::TextStyle style;
  // Size, alignment and spacing come from the label itself, so the measured layout breaks its
  // lines under the label's own settings.
  style.fontSize = label.fontSize;
  style.alignment = label.alignment;
  style.lineSpacing = label.lineSpacing;
  std::vector<std::string> keys = {"message1468", "message1494", "message1495", "message1497", "message1498"};
  for (const auto& w : b->wrongWords) keys.push_back(w.textKey);
  engine::TextMeasurer measurer;
  for (int language : {1, 2, 3}) {
    Game::GameManager::GetInstance()->language = language;
    std::vector<std::string> texts = {MasterData::GetText("message1500") + "\n____"};
    for (const auto& k : keys) texts.push_back(MasterData::GetText(k));
    for (const auto& t : texts) {
      SCOPED_TRACE(t);
      // An empty text would fit any box, so a missing translation has to fail here.
      EXPECT_FALSE(t.empty());
      auto laid = measurer.layout(t, style, static_cast<int>(box.x), static_cast<int>(box.y));
      ASSERT_TRUE(laid.has_value()) << "the game's font";
      // Fewer lines shown than laid out means the text is too tall for the box; the widths below
      // catch a line that is too wide.
      EXPECT_EQ(laid->linesShown, laid->lines.size());
      for (int width : laid->widths) EXPECT_LE(width, static_cast<int>(box.x));
      auto missing = measurer.missingGlyphs(t, "");
      ASSERT_TRUE(missing.has_value());
      EXPECT_TRUE(missing->empty());
    }
  }
}

// ---- broken content

TEST_F(OperationBoard, ABrokenPasswordIsLoggedWithTheBoardAndNothingPasses) {
  auto tmpl = world().loadTemplate("Templates/Windows/OperationBoard");
  // Created inactive so that the fields can be changed before activation, when the board checks
  // them.
  engine::GameObject* copy = world().instantiateInactive(*tmpl, nullptr);
  auto* b = copy->getComponent<OperationBoardController>();
  // Broken in two ways: three keys where four are typed, and 99, which is not a key of the board.
  b->passwords = {15, 0, 99};
  // The shipped list has 18 words, so this one lands at index 18, the number the log line has to
  // name. Its fault is the empty reply key.
  b->wrongWords.push_back({{1, 2, 3, 4}, ""});
  copy->setActive(true);
  tick();
  EXPECT_FALSE(b->passwordValid());
  std::vector<std::string> lines;
  for (const auto& e : log().entries())
    if (e.level == engine::LogLevel::Error) lines.push_back(e.text);
  EXPECT_THAT(lines, testing::Contains(testing::AllOf(testing::HasSubstr("OperationBoard"), testing::HasSubstr("passwords"))));
  EXPECT_THAT(lines, testing::Contains(testing::HasSubstr("wrongWords[18].textKey")));
  // The keys run from 0 to 25, so 26 is the first number past the end. Both bad calls have to be
  // logged and otherwise ignored, since the test goes on with the same board.
  b->OnClickAlphabet(26);  // a key the board does not have, from a broken button call
  b->OnClickButton(-1);
  std::vector<std::string> calls;
  for (const auto& e : log().entries())
    if (e.level == engine::LogLevel::Error) calls.push_back(e.text);
  EXPECT_THAT(calls, testing::Contains(testing::HasSubstr("OnClickAlphabet: no key 26")));
  EXPECT_THAT(calls, testing::Contains(testing::HasSubstr("OnClickButton: no colour button -1")));
  b->OnClickScreenButton();
  seconds(2.6f);
  // The word that opens a shipped board is refused here, because a password that fails its check
  // matches nothing. The board clears the entry and stays on the password screen.
  type(b, "PAWS");
  seconds(1.6f);
  EXPECT_EQ(b->nowTypeId, 3) << "refused: a fresh password screen";
  EXPECT_EQ(manager->returnValue, 0);
}

TEST_F(OperationBoard, ABoardThatCannotOpenReportsOne) {
  // With no template at all the manager reports 1 itself, the same value as a cancelled board, so
  // a caller waiting for the result is not left hanging.
  manager->operationBoard = {};
  EXPECT_FALSE(manager->SetOperationBoard(1));
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(board(), nullptr);
}

}  // namespace
