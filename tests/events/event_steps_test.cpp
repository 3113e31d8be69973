// The steps of scripted scenes that act on the game state: judgments, items and water, saving,
// and the ends of a scene — each run the way a chain runs it, by enabling its object.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialog/dialog_manager.hpp"
#include "engine/store/preference_store.hpp"
#include "events/flag_judgment_controller.hpp"
#include "events/message_events.hpp"
#include "events/state_events.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

using Events::FlagJudgmentController;
using Events::JudgeTypes;
using Game::GameManager;

namespace {

// Holds what the step tests share: a temporary asset folder, a preference store inside it, and
// short access to the game and message singletons. A test fills in a disabled step's fields, then
// enables its object to run it; some steps finish inside that call, others need one step() more.
class Steps : public testing_support::WorldFixture {
 protected:
  Steps() {
    dir.write("MasterData/Localization.csv", "key,jp,en,es\nitem7,どんぐり,acorn,bellota\nitem0,みず,water,agua\n");
    world().assets().setRoot(dir.path());
    store = std::make_unique<engine::PreferenceStore>(dir.path() / "data");
    world().setService<engine::PreferenceStore>(store.get());
    Dialog::DialogManager::GetInstance()->isOpen = false;
  }
  // The base teardown comes first because the world was given only a raw pointer to the store; the
  // store has to outlive anything there that might still use it.
  void TearDown() override {
    WorldFixture::TearDown();
    store.reset();
  }
  // A disabled step object with a true and a false successor.
  template <class T>
  T* stepObject(const std::string& name) {
    engine::GameObject* o = world().createObject(name);
    // Switched off before the component is added, so the step cannot start with unset fields; it
    // runs when the test enables the object.
    o->setActive(false);
    return o->addComponent<T>();
  }
  // A bare inactive object: finding it active afterwards is the proof that a step handed over to
  // it.
  engine::GameObject* successor(const std::string& name) {
    engine::GameObject* o = world().createObject(name);
    o->setActive(false);
    return o;
  }
  GameManager& game() { return *GameManager::GetInstance(); }
  Message::MessageWindowManager& message() { return *Message::MessageWindowManager::GetInstance(); }

  testing_support::TempDir dir;
  std::unique_ptr<engine::PreferenceStore> store;
};

TEST_F(Steps, JudgmentsTestTheGameState) {
  auto* j = stepObject<FlagJudgmentController>("Judge");
  j->trueEventCtrl = successor("Yes");
  j->falseEventCtrl = successor("No");
  // Runs one judgment and tells whether it took the true branch. Both successors are switched off
  // first, since an earlier run leaves its choice active, and the result is read from the true
  // successor alone. No frame is stepped in between.
  auto run = [&](JudgeTypes type, int checkId, int countNum, std::vector<int> ids = {0}) {
    j->JudgeType = type;
    j->checkId = checkId;
    j->countNum = countNum;
    j->checkIds = std::move(ids);
    j->trueEventCtrl->setActive(false);
    j->falseEventCtrl->setActive(false);
    j->gameObject()->setActive(true);
    EXPECT_FALSE(j->gameObject()->activeSelf());  // a judgment ends in its enable notification
    return j->trueEventCtrl->activeSelf();
  };
  game().FragSet(4, true);
  game().GetItem(3, 2);
  // Joined twice on purpose: the AnimalID case below needs a count of 2 for animal 9.
  game().JoinAnimal(9);
  game().JoinAnimal(9);
  game().platformId = 2;
  EXPECT_TRUE(run(JudgeTypes::FlagID, 4, 0));
  EXPECT_FALSE(run(JudgeTypes::FlagID, 5, 0));
  EXPECT_TRUE(run(JudgeTypes::ItemID, 3, 2));
  EXPECT_FALSE(run(JudgeTypes::ItemID, 3, 0));  // a threshold of 0 is always false
  EXPECT_TRUE(run(JudgeTypes::AnimalID, 9, 2));
  // Only animal 9 has joined, twice, so a threshold of 3 is out of reach.
  EXPECT_FALSE(run(JudgeTypes::AnimalCount, 0, 3));
  EXPECT_TRUE(run(JudgeTypes::Platform, 2, 0));
  // Thresholds 100 and 0 make the random judgment certain either way, so the test needs no seed.
  EXPECT_TRUE(run(JudgeTypes::Random, 0, 100));
  EXPECT_FALSE(run(JudgeTypes::Random, 0, 0));
  // An empty list passes here, while the empty Items_or list further down fails: "all of none"
  // holds, "one of none" does not.
  EXPECT_TRUE(run(JudgeTypes::Flags, 0, 0, {}));
  // Flag 4 is set and 6 is not, so the log names 6 as the one that failed.
  EXPECT_FALSE(run(JudgeTypes::Flags, 0, 0, {4, 6}));
  EXPECT_TRUE(log().contains("!game.flagID 6"));
  EXPECT_TRUE(run(JudgeTypes::ItemCount, 0, 2));
  EXPECT_FALSE(run(JudgeTypes::Items_and, 0, 0, {3, 5}));
  EXPECT_TRUE(log().contains("game.itemID 5 <= 0"));
  // Item 5 is missing but two of item 3 are held, so a miss on the first id must not end the
  // search.
  EXPECT_TRUE(run(JudgeTypes::Items_or, 0, 0, {5, 3}));
  EXPECT_FALSE(run(JudgeTypes::Items_or, 0, 0, {}));
  EXPECT_TRUE(log().contains("Judge Judge:True"));
  EXPECT_TRUE(log().contains("JudgeEventstart"));
}

TEST_F(Steps, AJudgmentWithoutItsSuccessorLeavesMessageModeOn) {
  // Opened by hand, so that finding it still open at the end shows the judgment left it alone.
  message().OpenMessage();
  auto* j = stepObject<FlagJudgmentController>("Lonely");
  // The checked id keeps its default: with neither successor set, either outcome meets a null one.
  j->JudgeType = JudgeTypes::FlagID;
  j->gameObject()->setActive(true);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "引き継ぐイベントがnullです"));
  EXPECT_TRUE(message().isOpen);
  EXPECT_FALSE(j->gameObject()->activeSelf());
}

TEST_F(Steps, ACountJudgmentGoesTrueForItsFirstRunsOnly) {
  auto* j = stepObject<FlagJudgmentController>("Count");
  j->countNum = 2;
  j->trueEventCtrl = successor("Yes");
  j->falseEventCtrl = successor("No");
  std::vector<bool> results;
  for (int i = 0; i < 4; ++i) {
    // Without this reset the third run would still see the successor active from the second and
    // read as true. The judgment object itself is reused, because its run count has to carry over:
    // with countNum 2, runs 1 and 2 go true, 3 and 4 false.
    j->trueEventCtrl->setActive(false);
    j->gameObject()->setActive(true);
    results.push_back(j->trueEventCtrl->activeSelf());
  }
  EXPECT_THAT(results, testing::ElementsAre(true, true, false, false));
}

TEST_F(Steps, ItemNamesCarryTheirCountInEachLanguage) {
  game().language = 2;
  EXPECT_EQ(Events::ItemNameWithCount(7, 3, 2), "3 acorn");
  game().language = 1;
  EXPECT_EQ(Events::ItemNameWithCount(7, 3, 1), "どんぐり\u30003こ\u3000");
  EXPECT_EQ(Events::ItemNameWithCount(7, 1, 1), "どんぐり");
}

TEST_F(Steps, AnItemStepWithNothingToGiveGoesOnInItsNextFrame) {
  const std::pair<int, int> cases[] = {{0, 2}, {-1, 1}};  // getValue, items left of 2
  for (auto [value, left] : cases) {
    game().itemID[7] = 2;
    auto* s = stepObject<Events::ItemGetEventController>("Give");
    s->itemID = 7;
    s->getValue = value;
    s->eventCtrl = successor("After");
    s->gameObject()->setActive(true);
    // The item count has already changed when the enable call returns; the handover to the
    // successor is checked only after the next frame. A value of -1 takes one away, 2 to 1.
    EXPECT_EQ(game().itemID[7], left);
    step();
    EXPECT_TRUE(s->eventCtrl->activeSelf());
    EXPECT_FALSE(s->gameObject()->activeSelf());
    EXPECT_FALSE(s->isStart);
  }
}

TEST_F(Steps, TheSaveStepSavesAboveItsSavePointAndGoesOn) {
  engine::GameObject* point = world().createObject("SavePoint");
  // The saved position differs from the point: x 100.5 is stored as 100, and y 40 as 72, which is
  // 32 higher.
  point->transform().setPosition({100.5f, 40, 0});
  auto* s = stepObject<Events::DataSaveEventController>("Save");
  s->savePos = &point->transform();
  s->eventCtrl = successor("After");
  game().FragSet(3, true);
  s->gameObject()->setActive(true);
  step();
  EXPECT_EQ(game().saveNumber, 1);
  EXPECT_EQ(store->getFloat("PSPX", -1), 100);
  EXPECT_EQ(store->getFloat("PSPY", -1), 72);
  EXPECT_EQ(store->getInt("F3", -1), 1);
  EXPECT_TRUE(s->eventCtrl->activeSelf());

  message().OpenMessage();
  // Neither savePos nor eventCtrl is set: the first brings the warning, the second the error, and
  // saveNumber stays at 1 because nothing was saved.
  auto* without = stepObject<Events::DataSaveEventController>("NoPoint");
  without->gameObject()->setActive(true);
  step();
  EXPECT_FALSE(message().isOpen);  // a save step without its successor ends the scene
  EXPECT_TRUE(log().contains(engine::LogLevel::Warning, "SavePosがアタッチされていません"));
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "引き継ぐイベントがnullです"));
  EXPECT_EQ(game().saveNumber, 1);
}

TEST_F(Steps, TheEndStepClosesTheSceneAndSetsItsFlag) {
  message().OpenMessage();
  auto* end = stepObject<Events::EndEventController>("End");
  end->onFrag = 12;
  end->gameObject()->setActive(true);
  step();
  EXPECT_FALSE(message().isOpen);
  EXPECT_TRUE(game().flagID[12]);
  EXPECT_FALSE(end->gameObject()->activeSelf());
  // onFrag 0: closes and never opens the credits, whatever the animals.
  for (int i = 0; i < 100; ++i) game().JoinAnimal(i == 0 ? 100 : i);
  // Animals 1 to 99 and 100 have all joined by now, so only onFrag 0 keeps the credits away.
  // Clearing the log limits the check to this second run.
  log().clear();
  message().OpenMessage();
  end->onFrag = 0;
  end->gameObject()->setActive(true);
  step();
  EXPECT_FALSE(message().isOpen);
  const std::string credits = Dialog::DialogManager::GetInstance()->gameObject()->path() +
                              ": DialogManager.creditDialog (the template) is not set";
  EXPECT_FALSE(log().contains(engine::LogLevel::Error, credits));
}

// Every animal — the 99 counted and the special one — rolls the true ending at the next flag;
// 98 and the special one, or all 99 without it, do not.
TEST_F(Steps, TheEndStepRollsTheTrueEndingOnceEveryAnimalHasJoined) {
  // No credit template is set in this fixture, so a request for the credits shows up as this
  // error; the test uses it as its evidence.
  const std::string credits = Dialog::DialogManager::GetInstance()->gameObject()->path() +
                              ": DialogManager.creditDialog (the template) is not set";
  struct Case {
    int counted;
    bool special;
    bool credits;
  } cases[] = {{98, true, false}, {99, false, false}, {99, true, true}};
  // Each case sets a flag of its own (20, 21, 22), so none meets one that an earlier case already
  // set.
  int flag = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.counted) + (c.special ? " and the special one" : ""));
    // Joined animals carry over between cases, so the counts are emptied before each one.
    game().animalID.fill(0);
    for (int i = 1; i <= c.counted; ++i) game().JoinAnimal(i);
    if (c.special) game().JoinAnimal(100);
    EXPECT_EQ(game().allAnimalsJoined(), c.credits);
    log().clear();
    message().OpenMessage();
    auto* end = stepObject<Events::EndEventController>("End" + std::to_string(flag));
    end->onFrag = flag++;
    end->gameObject()->setActive(true);
    step();
    EXPECT_EQ(log().contains(engine::LogLevel::Error, credits), c.credits);  // asked for (no template here)
  }
}

TEST_F(Steps, TheFortuneNeverNamesAFlagAlreadySet) {
  // Fills exactly the range the fortune draws from, 1 to 190, leaving it nothing to name. The step
  // must then report this and still hand over, or the scene would stall.
  for (int n = 1; n <= 190; ++n) game().flagID[static_cast<std::size_t>(n)] = true;
  auto* f = stepObject<Events::FortuneMessageEventController>("Fortune");
  f->eventCtrl = successor("After");
  f->gameObject()->setActive(true);
  step();
  EXPECT_TRUE(log().contains("Fortune: every flag from 1 to 190 is set; there is no fortune left to tell"));
  EXPECT_TRUE(f->eventCtrl->activeSelf());
}

}  // namespace
