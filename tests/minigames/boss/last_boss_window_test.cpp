// The last battle on the shipped window, opened through the message manager and stepped at 1/60 s
// with real keys, the pad's stick and the world's seeded generator: the life gauge's fill, the
// boss's rules (its first action, the charge rule, the off-guard and life rules' draws), what each
// meeting of commands costs, the attack that cannot be chosen without a charge, the stick's one
// step per push, the animals' turn with their pictures, the hints, defeat and victory.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/boss/last_boss_window.hpp"
#include "world_fixture.hpp"

using Boss::LastBossMessageController;
using Boss::LastBossWindowController;
using Message::MessageWindowManager;
using Phase = LastBossWindowController::phases;

namespace {

constexpr int kAttack = 0, kCharge = 1, kGuard = 2, kIdle = 3;

struct Keys {
  bool select = false;
  engine::Vector2 stick{};
};

class LastBoss : public testing_support::WorldFixture {
 protected:
  LastBoss() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    input_.setPadConnected(0, true);
    game = Game::GameManager::GetInstance();
    game->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    audio = Audio::AudioManager::GetInstance();
    audio->seSource = world().createObject("Se")->addComponent<engine::AudioSource>();
    audio->booSe = world().assets().load<engine::AudioClip>("Sounds/Se/Boo");
    audio->selectSe = world().assets().load<engine::AudioClip>("Sounds/Se/Select");
    audio->choiceSe = world().assets().load<engine::AudioClip>("Sounds/Se/Choice");
    manager = MessageWindowManager::GetInstance();
    manager->lastBoss = world().loadTemplate("Templates/Windows/LastBoss");
    tick();
    log().clear();
  }

  void tick(Keys k = {}) {
    input_.beginFrame();
    input_.setKey(engine::Key::Z, k.select);
    input_.setPadStick(0, 0, k.stick);
    input_.endEvents();
    step();
  }
  void ticks(int n, Keys k = {}) {
    for (int i = 0; i < n; ++i) tick(k);
  }
  void seconds(float s) { ticks(static_cast<int>(s * 60 + 0.5f)); }

  LastBossWindowController* open() {
    const bool opened = manager->SetLastBossWindow();
    if (!opened)
      for (const auto& e : log().entries()) ADD_FAILURE() << e.text;
    EXPECT_TRUE(opened);
    tick();
    return battle();
  }
  LastBossWindowController* battle() {
    for (auto* b : world().findObjectsOfType<LastBossWindowController>())
      if (!b->gameObject()->destroyRequested()) return b;
    return nullptr;
  }
  // Opened and past the filling gauge, at the first command.
  LastBossWindowController* ready() {
    LastBossWindowController* b = open();
    for (int i = 0; i < 60 * 10 && b->phase != Phase::command; ++i) tick();
    EXPECT_EQ(b->phase, Phase::command);
    return b;
  }
  // Chooses `command` (set directly, as the buttons would), confirms it with select and steps
  // through the player's and the boss's lines until the next command (or the window's end).
  void play(LastBossWindowController* b, int command) {
    b->selectId = command;
    tick({.select = true});
    ASSERT_EQ(b->phase, Phase::myTurn);
    for (int i = 0; i < 60 * 5 && battle() && b->phase != Phase::command; ++i) tick();
  }
  // The texts of the lines on show, oldest first.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (auto* l : world().findObjectsOfType<LastBossMessageController>())
      if (!l->gameObject()->destroyRequested()) out.push_back(l->message);
    return out;
  }
  bool showing(const std::string& text) {
    for (const auto& l : lines())
      if (l == text) return true;
    return false;
  }
  // The sound played since the last call: "" for none.
  std::string sound() {
    engine::AudioClip* c = audio->seSource->clip.get();
    audio->seSource->clip = nullptr;
    if (!c) return "";
    if (c == audio->booSe.get()) return "Boo";
    if (c == audio->selectSe.get()) return "Select";
    if (c == audio->choiceSe.get()) return "Choice";
    return "other";
  }
  bool buttonsShown(LastBossWindowController* b) { return b->buttonRoot->activeSelf(); }

  engine::Input input_;
  Game::GameManager* game = nullptr;
  Audio::AudioManager* audio = nullptr;
  MessageWindowManager* manager = nullptr;
};

// ---- the opening

TEST_F(LastBoss, TheLifeGaugeFillsInFortySixTicksOfAboutSixSecondsBehindTheOpeningLine) {
  LastBossWindowController* b = open();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->playerLife, 3);
  EXPECT_FALSE(buttonsShown(b));
  EXPECT_TRUE(showing("The final battle begins! Come on, everyone!"));
  std::vector<int> lifeAt;  // the boss's life at each tick
  int frames = 0;
  while (b->phase == Phase::preparation && frames < 60 * 10) {
    const int before = b->bossLife;
    tick();
    ++frames;
    if (b->bossLife != before) lifeAt.push_back(b->bossLife);
  }
  ASSERT_EQ(b->phase, Phase::command);
  EXPECT_EQ(lifeAt.size(), 46u);
  EXPECT_EQ(std::vector<int>(lifeAt.begin(), lifeAt.begin() + 5), (std::vector<int>{1, 2, 3, 6, 10}));
  EXPECT_EQ(lifeAt.back(), 1000);
  EXPECT_NEAR(frames / 60.0f, 6, 1);
  EXPECT_TRUE(buttonsShown(b));
  EXPECT_EQ(b->selectId, kCharge);
  // The opening line waits for the player's press.
  EXPECT_TRUE(showing("The final battle begins! Come on, everyone!"));
  ticks(10);
  EXPECT_EQ(manager->returnValue, 0);
}

// ---- the boss's rules

TEST_F(LastBoss, TheFirstBossActionIsAChargeWhateverTheState) {
  LastBossWindowController* b = ready();
  for (int command : {kCharge, kGuard, kIdle}) {
    b->turnValue = 1;
    b->selectId = command;
    b->bossCharge = 5;
    b->playerCharge = 0;
    EXPECT_EQ(b->ChooseBossAction(), kCharge) << command;
    EXPECT_EQ(b->turnValue, 2);
  }
}

struct RuleCase {
  const char* name;
  int command, playerCharge, bossCharge;
  bool careless;
  std::set<int> actions;  // what the rule may answer
  bool carelessAfter;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
class BossRule : public LastBoss, public testing::WithParamInterface<RuleCase> {};

TEST_P(BossRule, LaterTurnsFollowTheRule) {
  const RuleCase& c = GetParam();
  LastBossWindowController* b = ready();
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    b->turnValue = 2;
    b->selectId = c.command;
    b->playerCharge = c.playerCharge;
    b->bossCharge = c.bossCharge;
    b->bossCarelessness = c.careless;
    seen.insert(b->ChooseBossAction());
    EXPECT_EQ(b->bossCarelessness, c.carelessAfter);
  }
  EXPECT_EQ(seen, c.actions);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, BossRule,
    testing::Values(RuleCase{"NoPlayerChargeAndAChargeAttacks", kGuard, 0, 1, false, {kAttack}, false},
                    RuleCase{"NoChargeOnEitherSideCharges", kCharge, 0, 0, false, {kCharge}, false},
                    RuleCase{"TheSillyFaceWithAChargeAttacks", kIdle, 3, 2, false, {kAttack}, true},
                    RuleCase{"TheSillyFaceWithoutIdlesOrCharges", kIdle, 3, 0, false, {kIdle, kCharge}, true},
                    RuleCase{"OffGuardEndsWhenThePlayerIsLow", kGuard, 1, 1, true, {kAttack}, false},
                    RuleCase{"OffGuardStaysWhileThePlayerHoldsTwo", kGuard, 2, 0, true, {kIdle, kCharge}, true},
                    RuleCase{"PlentyOfLifeWithACharge", kCharge, 2, 1, false, {kGuard, kCharge, kAttack}, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(LastBoss, NearItsEndTheBossNeverIdlesAndWithoutAChargeMostlyGuards) {
  game->JoinAnimal(4);
  game->JoinAnimal(5);
  LastBossWindowController* b = ready();
  ASSERT_EQ(b->animalCount, 2);
  std::map<int, int> count;
  for (int i = 0; i < 400; ++i) {
    b->turnValue = 2;
    b->selectId = kCharge;
    b->playerCharge = 2;
    b->bossCharge = 0;
    b->bossLife = 3;  // the player and two animals could finish it
    ++count[b->ChooseBossAction()];
  }
  EXPECT_EQ(count.count(kIdle), 0u);
  EXPECT_EQ(count.count(kAttack), 0u);
  EXPECT_NEAR(count[kCharge] / 400.0, 0.25, 0.07);
  EXPECT_NEAR(count[kGuard] / 400.0, 0.75, 0.07);
}

TEST_F(LastBoss, ARunRepeatsWithTheSameSeed) {
  auto draws = [this] {
    rebuildWorld();
    world().setService<engine::Input>(&input_);
    game = Game::GameManager::GetInstance();
    Dialog::DialogManager::GetInstance()->isOpen = false;
    manager = MessageWindowManager::GetInstance();
    manager->lastBoss = world().loadTemplate("Templates/Windows/LastBoss");
    LastBossWindowController* b = ready();
    std::vector<int> out;
    for (int i = 0; i < 30; ++i) {
      b->turnValue = 2;
      b->selectId = kCharge;
      b->playerCharge = 2;
      b->bossCharge = i % 2;
      out.push_back(b->ChooseBossAction());
    }
    return out;
  };
  EXPECT_EQ(draws(), draws());
}

// ---- what a turn costs

struct MeetingCase {
  const char* name;
  int turn;
  int command, playerCharge, bossCharge;
  bool careless;
  int bossAction;  // what the state makes the boss do
  int playerLife, bossLife, playerChargeAfter, bossChargeAfter;
  const char* after;  // the line half a second after the boss's, "" for none
};
void PrintTo(const MeetingCase& c, std::ostream* os) { *os << c.name; }
class Meeting : public LastBoss, public testing::WithParamInterface<MeetingCase> {};

TEST_P(Meeting, EachMeetingOfCommandsCostsWhatItShould) {
  const MeetingCase& c = GetParam();
  LastBossWindowController* b = ready();
  b->turnValue = c.turn;
  b->playerCharge = c.playerCharge;
  b->bossCharge = c.bossCharge;
  b->bossCarelessness = c.careless;
  b->selectId = c.command;
  tick({.select = true});
  ASSERT_EQ(b->phase, Phase::myTurn);
  seconds(1.1f);  // the player's line, then the boss's turn
  EXPECT_EQ(b->enemySelectId, c.bossAction);
  EXPECT_EQ(b->playerLife, c.playerLife);
  EXPECT_EQ(b->bossLife, c.bossLife);
  EXPECT_EQ(b->playerCharge, c.playerChargeAfter);
  EXPECT_EQ(b->bossCharge, c.bossChargeAfter);
  seconds(0.55f);
  if (*c.after) EXPECT_TRUE(showing(c.after)) << c.after;
  // A hit's shake and flash last half a second.
  EXPECT_FALSE(b->ObjectRoot->shaking);
  EXPECT_EQ(b->backGround->color, b->nomalColor);
  for (int i = 0; i < 60 && b->phase != Phase::command; ++i) tick();
  EXPECT_EQ(b->phase, Phase::command);
  EXPECT_TRUE(buttonsShown(b));
}
INSTANTIATE_TEST_SUITE_P(
    Cases, Meeting,
    testing::Values(
        MeetingCase{"ChargeMetByAnAttack", 2, kCharge, 0, 1, false, kAttack, 2, 1000, 1, 0, ""},
        MeetingCase{"SillyFaceMetByAnAttack", 2, kIdle, 0, 1, false, kAttack, 2, 1000, 0, 0, ""},
        MeetingCase{"GuardMetByAnAttack", 2, kGuard, 0, 1, false, kAttack, 3, 1000, 0, 0, "You blocked the attack!"},
        MeetingCase{"AttacksMeet", 2, kAttack, 1, 1, true, kAttack, 3, 1000, 0, 0, "The attacks clash and cancel out!"},
        MeetingCase{"AttackIntoTheFirstCharge", 1, kAttack, 1, 0, false, kCharge, 3, 999, 0, 1, ""},
        MeetingCase{"ChargesMeet", 2, kCharge, 0, 0, false, kCharge, 3, 1000, 1, 1, ""}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(LastBoss, AHitFlashesTheSkyShakesTheWindowAndBeamsTwice) {
  LastBossWindowController* b = ready();
  b->turnValue = 2;
  b->bossCharge = 1;  // the charge is met by the boss's attack
  b->playerCharge = 0;
  b->selectId = kCharge;
  tick({.select = true});
  seconds(1.05f);
  EXPECT_EQ(b->backGround->color, b->flashColor);
  EXPECT_TRUE(b->ObjectRoot->shaking);
  EXPECT_EQ(world().findObjectsOfType<Boss::BeamController>().size(), 1u);
  EXPECT_EQ(b->playerLife, 2);
  seconds(0.5f);
  EXPECT_EQ(b->backGround->color, b->nomalColor);
  EXPECT_EQ(world().findObjectsOfType<Boss::BeamController>().size(), 2u);
}

// ---- choosing a command

TEST_F(LastBoss, WithoutAChargeTheAttackCannotBeChosenByAnyPath) {
  LastBossWindowController* b = ready();
  sound();
  // The up button: refused, and since the charge is selected already, it confirms the charge.
  b->OnClickUp();
  EXPECT_EQ(b->selectId, kCharge);
  EXPECT_EQ(b->phase, Phase::myTurn);
  for (int i = 0; i < 200 && b->phase != Phase::command; ++i) tick();
  b->playerCharge = 0;  // the charge just gained is spent again for the test
  // The stick up: refused with "Boo" and the selection stays on the charge, not confirmed.
  b->selectId = kGuard;
  tick({.stick = {0, 1}});
  EXPECT_EQ(b->selectId, kCharge);
  EXPECT_EQ(b->phase, Phase::command);
  ticks(1);
  b->selectId = kCharge;
  tick();
  tick({.stick = {0, 1}});
  EXPECT_EQ(sound(), "Boo");
  EXPECT_EQ(b->selectId, kCharge);
  EXPECT_EQ(b->phase, Phase::command);
  // Left selected on attack (as after spending the last charge): the selection moves by itself.
  tick();
  b->selectId = kAttack;
  tick();
  EXPECT_EQ(b->selectId, kCharge);
  EXPECT_EQ(b->phase, Phase::command);
}

TEST_F(LastBoss, TheStickMovesTheSelectionOncePerPush) {
  LastBossWindowController* b = ready();
  sound();
  tick({.stick = {0, -1}});
  EXPECT_EQ(b->selectId, kGuard);
  EXPECT_EQ(sound(), "Choice");
  ticks(20, {.stick = {1, -1}});  // held (and leaning right): no more steps
  EXPECT_EQ(b->selectId, kGuard);
  tick({.stick = {0.05f, 0}});  // back within 0.1 of rest
  tick({.stick = {1, 0}});
  EXPECT_EQ(b->selectId, kIdle);
  tick();
  tick({.stick = {-1, 0}});
  EXPECT_EQ(b->selectId, kCharge);
  EXPECT_EQ(b->phase, Phase::command);
}

TEST_F(LastBoss, AButtonSelectsAndASecondPressConfirms) {
  LastBossWindowController* b = ready();
  b->OnClickDown();
  EXPECT_EQ(b->selectId, kGuard);
  EXPECT_EQ(b->phase, Phase::command);
  b->OnClickDown();
  EXPECT_EQ(b->phase, Phase::myTurn);
  EXPECT_FALSE(buttonsShown(b));
  // Outside the command phase a press changes nothing.
  b->OnClickRight();
  EXPECT_EQ(b->selectId, kGuard);
  tick();
  EXPECT_TRUE(showing("You brace yourself!"));
}

// ---- the animals' turn and the hints

TEST_F(LastBoss, AnOpeningSendsEveryAnimalInSlotOrderEachWithItsPicture) {
  game->JoinAnimal(7);
  game->JoinAnimal(1);
  game->JoinAnimal(4);  // slots: 4, 1, 7
  LastBossWindowController* b = ready();
  b->playerCharge = 1;  // the first boss turn is a charge: the attack opens the chance
  b->selectId = kAttack;
  tick({.select = true});
  for (int i = 0; i < 60 * 3 && b->phase != Phase::animalTurn; ++i) tick();
  ASSERT_EQ(b->phase, Phase::animalTurn);
  // The boss's line names the boss, not the special animal 100 whose name is another.
  EXPECT_TRUE(showing("Nox is gathering power..."));
  std::vector<std::string> said;
  std::vector<float> xs;
  for (int i = 0; i < 60 && b->phase != Phase::command; ++i) {
    const bool turn = b->phase == Phase::animalTurn;
    tick();
    EXPECT_LE(lines().size(), LastBossWindowController::kLogLines) << "the log keeps its newest lines";
    if (turn) {
      said.push_back(lines().back());
      auto bodies = world().findObjectsOfType<Boss::BodyImageController>();
      ASSERT_FALSE(bodies.empty());
      engine::GameObject* newest = bodies.back()->gameObject();
      xs.push_back(newest->transform().position().x - b->bodyImagePos->position().x);
      EXPECT_EQ(newest->transform().localScale(), (engine::Vector3{2, 2, 1}));
      auto* picture = newest->getComponent<engine::Image>();
      ASSERT_NE(picture, nullptr);
      EXPECT_NE(picture->sprite.get(), nullptr);
    }
  }
  EXPECT_EQ(said, (std::vector<std::string>{"Pebble rolls in hard!", "Biscuit crunches into the fight!",
                                             "Button pops out right at the boss!"}));
  for (float x : xs) {
    EXPECT_GE(x, -128);
    EXPECT_LE(x, 127);
  }
  EXPECT_EQ(b->bossLife, 1000 - 1 - 3);
  EXPECT_EQ(b->actionAnimalId, 1);
  EXPECT_TRUE(buttonsShown(b));
  EXPECT_EQ(log().count("no body picture for animal 4"), 0u);
}

TEST_F(LastBoss, WithoutAnimalsTheBossLosesLifeOnlyToAnAttackIntoItsCharge) {
  LastBossWindowController* b = ready();
  b->playerCharge = 1;
  play(b, kAttack);  // into the first charge
  EXPECT_EQ(b->bossLife, 999);
  EXPECT_TRUE(b->phase == Phase::command);
  b->playerCharge = 1;
  b->bossCharge = 0;
  b->bossCarelessness = false;
  play(b, kGuard);
  play(b, kCharge);
  EXPECT_EQ(b->bossLife, 999);
}

struct HintCase {
  const char* name;
  int bossCharge;  // before the boss's attack, which spends one
  const char* hint;
};
void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }
class Hint : public LastBoss, public testing::WithParamInterface<HintCase> {};

TEST_P(Hint, TheSillyFaceLeavesTheBossOffGuardAndTheHintSaysSoUnlessACharge) {
  const HintCase& c = GetParam();
  LastBossWindowController* b = ready();
  b->turnValue = 2;
  b->playerCharge = 2;
  b->bossCharge = c.bossCharge;
  play(b, kIdle);  // the boss attacks and hits; then the hint
  EXPECT_TRUE(b->bossCarelessness);
  EXPECT_TRUE(showing(c.hint));
  const int hints = showing("It's off guard! Gather your strength!") + showing("Your strength is ready. Time to attack!") +
                    showing("It has power stored up. Better guard!");
  EXPECT_EQ(hints, 1);
}
INSTANTIATE_TEST_SUITE_P(Cases, Hint,
                         testing::Values(HintCase{"BothCharged", 2, "It's off guard! Gather your strength!"},
                                         HintCase{"OnlyThePlayerCharged", 1, "Your strength is ready. Time to attack!"}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- the end

TEST_F(LastBoss, ADefeatReportsOneTwoSecondsLaterAndThePressesAreIgnored) {
  LastBossWindowController* b = ready();
  b->turnValue = 2;
  b->playerLife = 1;
  b->bossCharge = 1;
  play(b, kCharge);
  ASSERT_EQ(b->playerLife, 0);
  tick();
  EXPECT_TRUE(b->gameOver);
  b->OnClickDown();
  b->OnClickLeft();
  EXPECT_NE(b->phase, Phase::myTurn);
  seconds(1.9f);
  EXPECT_EQ(manager->returnValue, 0);
  seconds(0.2f);
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(battle(), nullptr);
}

TEST_F(LastBoss, AVictoryWipesTheBossAwayAndReportsTwoFiveSecondsLater) {
  LastBossWindowController* b = ready();
  b->bossLife = 1;
  b->playerCharge = 1;
  play(b, kAttack);  // into the first charge: the last life
  ASSERT_EQ(b->bossLife, 0);
  tick();
  EXPECT_TRUE(b->gameClear);
  seconds(2.05f);
  EXPECT_TRUE(b->bossImage->dead);
  seconds(2.9f);
  EXPECT_EQ(manager->returnValue, 0);
  seconds(0.2f);
  EXPECT_EQ(manager->returnValue, 2);
  EXPECT_EQ(battle(), nullptr);
}

TEST_F(LastBoss, AWindowThatCannotOpenReportsADefeatAndSaysWhy) {
  manager->lastBoss = world().loadTemplate("Templates/Windows/GameOver");
  EXPECT_FALSE(manager->SetLastBossWindow());
  EXPECT_EQ(manager->returnValue, 1);
  bool said = false;
  for (const auto& e : log().entries())
    said = said || (e.level == engine::LogLevel::Error &&
                    e.text.find("MessageWindowManager.lastBoss has no Boss.LastBossWindowController") != std::string::npos);
  EXPECT_TRUE(said);
}

}  // namespace
