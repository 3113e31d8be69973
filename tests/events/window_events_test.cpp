// The steps that open a window and wait for its report: the labels each window type puts on the
// two buttons, the report's branch and the item amount it hands on, the dice quota and its
// chaining, the rock-paper-scissors bubbles, the last boss's encounter and the bee fight's
// message mode. The windows themselves are not here: most are absent and report 1 at once, and
// the tests write the report a window would give.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "events/window_events.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "input/on_screen_buttons.hpp"
#include "map/map_manager.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

using namespace Events;
using Game::GameManager;

namespace {

// Remembers whether message mode was on when its object was enabled.
class ModeProbe : public engine::Component {
 public:
  void onEnable() override { messageOpen = Message::MessageWindowManager::GetInstance()->isOpen; }
  bool messageOpen = false;
};

class WindowSteps : public testing_support::WorldFixture {
 protected:
  WindowSteps() {
    dir.write("MasterData/Localization.csv",
              "key,jp,en,es\n"
              "button20,もどる,Back,Volver\nbutton29,やめる,Quit,Salir\nbutton36,つぎへ,Next,Seguir\n"
              "button43,あける,Open,Abrir\nbutton44,ふる,Roll,Tirar\nbutton53,けってい,OK,Aceptar\n"
              "button54,みぎへ,Right,Derecha\nbutton57,なげる,Cast,Lanzar\nbutton62,スタート,Start,Empezar\n"
              "message300,グー！,Rock!,¡Piedra!\nmessage301,チョキ！,Scissors!,¡Tijera!\nmessage302,パー！,Paper!,¡Papel!\n");
    dir.write("Windows/CountTimer.json",
              R"({"objects": [{"name": "CountTimer", "active": false,
                  "components": [{"type": "Message.CountTimerDisplayController"}]}]})");
    world().assets().setRoot(dir.path());
    GameManager::GetInstance()->language = 2;

    auto* input = InputMng::InputManager::GetInstance();
    auto button = [&](auto* b, const char* name) {
      engine::GameObject* label = world().createObject(std::string(name) + "Text", b->gameObject());
      b->buttonText = label->addComponent<engine::Text>();
      return b;
    };
    input->selectButton = button(world().createObject("Select")->addComponent<InputMng::SelectButtonController>(), "Select");
    input->attackButton = button(world().createObject("Attack")->addComponent<InputMng::AttackButtonController>(), "Attack");
    map = world().createObject("Map")->addComponent<Map::MapManager>();
    step();
    log().clear();
  }

  template <class T>
  T* stepObject(const std::string& name) {
    engine::GameObject* o = world().createObject(name);
    o->setActive(false);
    return o->addComponent<T>();
  }
  engine::GameObject* successor(const std::string& name) {
    engine::GameObject* o = world().createObject(name);
    o->setActive(false);
    return o;
  }
  static void enable(engine::Component& s) { s.gameObject()->setActive(true); }
  // Frames until the step has disabled itself (-1: not within `limit`).
  int framesToEnd(engine::Component& s, int limit = 600) {
    for (int i = 1; i <= limit; ++i) {
      step();
      if (!s.gameObject()->activeSelf()) return i;
    }
    return -1;
  }
  bool logged(engine::LogLevel level, std::string_view text) {
    for (const engine::LogEntry& e : log().entries())
      if (e.level == level && e.text.find(text) != std::string::npos) return true;
    return false;
  }
  std::string selectLabel() { return InputMng::InputManager::GetInstance()->selectButton->buttonText->text; }
  std::string attackLabel() { return InputMng::InputManager::GetInstance()->attackButton->buttonText->text; }
  void setLabels(const std::string& text) {
    InputMng::InputManager::GetInstance()->SetSelectButtonText(text);
    InputMng::InputManager::GetInstance()->SetAttackButtonText(text);
  }
  GameManager& game() { return *GameManager::GetInstance(); }
  Message::MessageWindowManager& message() { return *Message::MessageWindowManager::GetInstance(); }

  testing_support::TempDir dir;
  Map::MapManager* map = nullptr;
};

TEST_F(WindowSteps, EachWindowTypeLabelsTheButtonsItsWay) {
  // "old" is what a step that leaves a label alone keeps.
  struct Row {
    int type;
    const char* select;
    const char* attack;
  };
  const Row table[] = {
      {0, "Next", ""},     {1, "Next", ""},      {2, "Next", ""},      {3, "Next", ""},    {4, "", "Quit"},
      {5, "Right", "Quit"}, {6, "OK", "Quit"},   {7, "", ""},          {8, "Cast", "Quit"}, {9, "Open", "Quit"},
      {10, "Next", ""},    {11, "", ""},         {12, "OK", ""},       {13, "old", "old"}, {14, "OK", "Back"},
      {15, "OK", "Back"},  {16, "Start", "Back"}, {17, "", "Back"},   {18, "", "Back"},   {19, "old", "old"},
      {-1, "old", "old"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.type);
    auto* s = stepObject<SpecialWindowEventController>("Window" + std::to_string(row.type));
    s->SpecialWindowType = static_cast<SpecialWindowTypes>(row.type);
    s->eventCtrl = {successor("After" + std::to_string(row.type))};
    // A mini-game that cannot open (the crane, the falling fruit) reports its quit (3): its 1
    // would be a win, with a prize.
    const bool miniGame = row.type == 4 || row.type == 5;
    // Fishing reports the fish caught; one that cannot open gives up (21).
    const bool fishing = row.type == 8;
    const std::size_t branch = miniGame ? 2 : fishing ? 20 : 0;
    if (miniGame) {
      const std::string n = std::to_string(row.type);
      s->eventCtrl = {successor("Won" + n), successor("Lost" + n), successor("After" + n)};
    }
    if (fishing) {
      engine::GameObject* after = s->eventCtrl[0].get();
      s->eventCtrl.assign(21, {});
      s->eventCtrl[0] = successor("Carp8");
      s->eventCtrl[20] = after;
    }
    message().OpenMessage();
    setLabels("old");
    enable(*s);
    EXPECT_EQ(selectLabel(), row.select);
    EXPECT_EQ(attackLabel(), row.attack);
    if (row.type == 11) message().SetReturnValue(1);  // the fade-out waits for a window already open
    // Absent windows and types outside the table report 1: the chain goes on, the labels go.
    EXPECT_GE(framesToEnd(*s, 5), 1);
    EXPECT_TRUE(s->eventCtrl[branch]->activeSelf());
    EXPECT_EQ(message().returnValue, 0);
    EXPECT_EQ(selectLabel(), "");
    EXPECT_EQ(attackLabel(), "");
  }
  EXPECT_TRUE(logged(engine::LogLevel::Error, "Window19: SpecialWindowType 19 opens no window; the step goes on"));
  EXPECT_TRUE(logged(engine::LogLevel::Error, "Window4: the CraneGame window did not open; the step goes on"));
  EXPECT_EQ(game().gameOverNumber, 1);  // the GameOver row counted one
}

TEST_F(WindowSteps, TheReportIsWatchedAfterTheBreakAndBranchesOnItsValue) {
  auto* s = stepObject<SpecialWindowEventController>("Map");
  s->SpecialWindowType = SpecialWindowTypes::FadeOut;
  s->breakTime = 0.5f;
  s->eventCtrl = {successor("First"), successor("Second")};
  message().OpenMessage();
  enable(*s);
  message().SetReturnValue(2);
  EXPECT_EQ(framesToEnd(*s), 31);  // half a second, then the frame that takes the report
  EXPECT_TRUE(s->eventCtrl[1]->activeSelf());
  EXPECT_FALSE(s->eventCtrl[0]->activeSelf());
  EXPECT_EQ(message().returnValue, 0);
  EXPECT_TRUE(message().isOpen);
  EXPECT_FALSE(s->isStart);  // ready to run again

  // A report without a successor ends message mode and says so; so does an empty list, silently.
  s->eventCtrl = {successor("Only")};
  enable(*s);
  message().SetReturnValue(3);
  EXPECT_GE(framesToEnd(*s), 1);
  EXPECT_TRUE(logged(engine::LogLevel::Error, "引き継ぐイベントがnullです Map"));
  EXPECT_FALSE(message().isOpen);
  log().clear();
  s->eventCtrl.clear();
  message().OpenMessage();
  enable(*s);
  message().SetReturnValue(1);
  EXPECT_GE(framesToEnd(*s), 1);
  EXPECT_FALSE(message().isOpen);
  EXPECT_EQ(log().logged(engine::LogLevel::Error), 0u);

  // A negative break is told and does not wait.
  s->eventCtrl = {successor("Again")};
  s->breakTime = -2;
  enable(*s);
  message().SetReturnValue(1);
  EXPECT_EQ(framesToEnd(*s), 2);  // as with no break at all
  EXPECT_TRUE(logged(engine::LogLevel::Error, "Map: breakTime -2.000000 is negative; the step does not wait"));
}

TEST_F(WindowSteps, AnAttachedItemStepGetsTheWindowsAmountAndAtLeastOne) {
  struct Case {
    int reported;
    int given;
  } cases[] = {{0, 1}, {1, 1}, {4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    auto* s = stepObject<SpecialWindowEventController>("Crane");
    s->SpecialWindowType = SpecialWindowTypes::CraneGame;
    auto* item = stepObject<ItemGetEventController>("Prize");
    item->itemID = 20;
    item->getValue = 9;
    s->itemGet = item;
    s->eventCtrl = {successor("Lost"), successor("Small"), item->gameObject()};
    const int before = game().itemID[20];
    enable(*s);
    // The crane game's report: the third outcome, with what it caught.
    message().SetReturnValue(3);
    message().SetGetItemValue(c.reported);
    EXPECT_GE(framesToEnd(*s, 5), 1);
    EXPECT_EQ(item->getValue, c.given);
    EXPECT_EQ(message().getItemValue, 0);
    EXPECT_EQ(game().itemID[20], before + c.given);  // the item step ran with it
    world().destroy(item->gameObject());
    world().destroy(s->gameObject());
    step();
  }
}

TEST_F(WindowSteps, ADiceRollIsJudgedAgainstItsQuota) {
  auto* roll = stepObject<DiceEventController>("Roll");
  roll->messagesKey = {"dice_line"};
  roll->eventCtrl = {successor("Below"), successor("Equal"), successor("Above")};
  struct Case {
    int total;
    int successor;
  } cases[] = {{17, 0}, {18, 1}, {19, 2}, {3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    for (auto& next : roll->eventCtrl) next->setActive(false);
    enable(*roll);
    EXPECT_EQ(selectLabel(), "Roll");
    message().SetReturnValue(c.total);  // the dice window's total
    EXPECT_EQ(framesToEnd(*roll), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(roll->eventCtrl[i]->activeSelf(), i == c.successor) << i;
    EXPECT_EQ(message().returnValue, 0);
  }
  // A quota it judged itself goes back to 18.
  roll->quotaValue = 5;
  enable(*roll);
  message().SetReturnValue(7);
  framesToEnd(*roll);
  EXPECT_TRUE(roll->eventCtrl[2]->activeSelf());
  EXPECT_EQ(roll->quotaValue, 18);

  // No successor for the outcome: told, and message mode ends.
  roll->eventCtrl.resize(2);
  message().OpenMessage();
  enable(*roll);
  message().SetReturnValue(21);
  framesToEnd(*roll);
  EXPECT_TRUE(logged(engine::LogLevel::Error, "引き継ぐイベントがnullです"));
  EXPECT_FALSE(message().isOpen);
}

TEST_F(WindowSteps, ARollCanSetTheQuotaOfTheNextRoll) {
  auto* keeper = stepObject<DiceEventController>("KeeperRoll");
  auto* player = stepObject<DiceEventController>("PlayerRoll");
  keeper->autoThrow = true;
  keeper->diceEvent = player;
  keeper->eventCtrl = {player->gameObject(), successor("Never1"), successor("Never2")};
  player->eventCtrl = {successor("Lose"), successor("Draw"), successor("Win")};

  enable(*keeper);
  message().SetReturnValue(11);  // the keeper's total only sets the player's quota
  EXPECT_EQ(framesToEnd(*keeper), 1);
  EXPECT_EQ(player->quotaValue, 11);
  EXPECT_EQ(keeper->quotaValue, 18);
  ASSERT_TRUE(player->gameObject()->activeSelf());  // the first successor, whatever the total
  message().SetReturnValue(12);
  EXPECT_EQ(framesToEnd(*player), 1);
  EXPECT_TRUE(player->eventCtrl[2]->activeSelf());
  EXPECT_EQ(player->quotaValue, 18);  // the set quota lasts for that one roll

  keeper->ValueSet(15);
  EXPECT_EQ(player->quotaValue, 15);

  // A roll step without message keys is told when it wakes.
  auto* bare = stepObject<DiceEventController>("Bare");
  bare->messagesKey.clear();
  enable(*bare);
  EXPECT_TRUE(logged(engine::LogLevel::Error, "Bare メッセージキーが設定されていません"));
}

TEST_F(WindowSteps, RockPaperScissorsShowsTheHandsForTwoSeconds) {
  engine::GameObject* bubble = world().createObject("Bubble");
  auto* canvas = bubble->addComponent<engine::Canvas>();
  auto* text = world().createObject("Text", bubble)->addComponent<engine::Text>();
  bubble->setActive(false);
  struct Case {
    int enemy;
    const char* shown;  // null: no bubble
  } cases[] = {{0, "Rock!"}, {1, "Paper!"}, {2, "Scissors!"}, {7, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enemy);
    auto* s = stepObject<JankenEventController>("Janken");
    s->enemyType = static_cast<jankenTypes>(c.enemy);
    s->playerType = jankenTypes::Paper;
    s->hukidashiText = text;
    s->hukidashiCanvas = canvas;
    s->eventCtrl = successor("Judge");
    text->text = "";
    message().OpenMessage();
    enable(*s);
    EXPECT_EQ(bubble->activeSelf(), c.shown != nullptr);
    EXPECT_EQ(text->text, c.shown ? c.shown : "");
    EXPECT_EQ(framesToEnd(*s, 200), 120);  // two seconds; a hand outside the three does not hang
    EXPECT_FALSE(bubble->activeSelf());
    EXPECT_TRUE(s->eventCtrl->activeSelf());
    world().destroy(s->gameObject());
    step();
  }
  EXPECT_TRUE(logged(engine::LogLevel::Error, "Janken: enemyType 7 is no hand; the step goes on without the bubble"));
  EXPECT_TRUE(message().isOpen);  // the scene that follows keeps message mode
}

TEST_F(WindowSteps, TheLastBossEncounterRaisesTheBossThenWaitsForTheBattle) {
  auto* s = stepObject<LastBossWindowEventController>("Boss");
  auto* sorting = world().createObject("BossSprite")->addComponent<engine::SortingGroup>();
  s->bossSorting = sorting;
  s->eventCtrl = {successor("Lost"), successor("Won")};
  message().OpenMessage();
  enable(*s);
  EXPECT_EQ(sorting->sortingOrder, 200);
  step(59);
  EXPECT_EQ(sorting->sortingOrder, 200);
  message().SetReturnValue(0);
  step(2);  // after a second the battle opens (absent here: it reports 1, a lost battle)
  EXPECT_EQ(sorting->sortingOrder, 0);
  EXPECT_TRUE(message().isButtonOff);
  framesToEnd(*s, 5);
  EXPECT_TRUE(s->eventCtrl[0]->activeSelf());
  EXPECT_TRUE(logged(engine::LogLevel::Error, "MessageWindowManager.lastBoss (the template) is not set"));
}

TEST_F(WindowSteps, TheBeeFightFreesThePlayerAndGivesMessageModeBackBeforeTheNextStep) {
  message().countTimerDisplay = world().loadTemplate("Windows/CountTimer");
  engine::GameObject* bear = world().createObject("Bear");
  auto* comb = world().createObject("Honeycomb")->addComponent<MiniGame::HoneycombController>();
  engine::GameObject* wasps = world().createObject("Wasps");
  comb->waspRoot = &wasps->transform();
  auto* s = stepObject<BeeFighterEventController>("BeeFight");
  s->bearObject = bear;
  s->honeycomb = comb;
  auto* held = successor("Held")->addComponent<ModeProbe>();
  auto* broke = successor("Broke")->addComponent<ModeProbe>();
  s->eventCtrl = {held->gameObject(), broke->gameObject()};

  // The honeycomb breaks mid-fight.
  message().OpenMessage();
  comb->hp = 3;
  enable(*s);
  EXPECT_FALSE(message().isOpen);
  EXPECT_FALSE(bear->activeSelf());
  EXPECT_EQ(comb->hp, 10);
  EXPECT_FLOAT_EQ(comb->waspStart, 60);
  world().createObject("Wasp", wasps);
  step(120);
  EXPECT_FALSE(message().isOpen);
  EXPECT_TRUE(s->gameObject()->activeSelf());
  message().SetReturnValue(2);
  EXPECT_EQ(framesToEnd(*s), 1);
  EXPECT_TRUE(broke->gameObject()->activeSelf());
  EXPECT_TRUE(broke->messageOpen);
  EXPECT_TRUE(bear->activeSelf());
  step();
  EXPECT_EQ(wasps->childCount(), 0u);

  // The honeycomb holds: the 90-second timer reports 1 (a second after it runs out).
  message().OpenMessage();
  enable(*s);
  const int frames = framesToEnd(*s, 6000);
  EXPECT_NEAR(frames, 91 * 60, 2);
  EXPECT_TRUE(held->gameObject()->activeSelf());
  EXPECT_TRUE(held->messageOpen);

  // Without a timer the fight cannot be timed: it ends at once rather than never, as lost, so
  // no prize follows a fight never fought.
  message().countTimerDisplay = {};
  held->gameObject()->setActive(false);
  broke->gameObject()->setActive(false);
  enable(*s);
  EXPECT_LE(framesToEnd(*s, 5), 2);
  EXPECT_TRUE(broke->gameObject()->activeSelf());
  EXPECT_FALSE(held->gameObject()->activeSelf());
  EXPECT_TRUE(logged(engine::LogLevel::Error, "the bee fight's count timer did not open"));
}

}  // namespace
