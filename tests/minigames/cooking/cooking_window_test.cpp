// The cooking window on the shipped template, opened through the message manager and stepped at
// 1/60 s with real keys: every recipe of the table and failed choices cooked through the whole
// window, the press guard, the stick and its limits, backing out, an ingredient not in stock,
// input after cooking, and a broken recipe row.

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "game/game_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/cooking/cooking_window.hpp"
#include "window_keys.hpp"
#include "world_fixture.hpp"

using Message::MessageWindowManager;
using MiniGame::CookingWindowController;
using Phase = MiniGame::CookingWindowController::phases;

namespace {

using testing_support::Keys;
const Keys kNone{}, kUp{.up = true}, kDown{.down = true}, kSelect{.select = true}, kAttack{.attack = true};
constexpr int kGuardFrames = 7;  // just over the 0.1 s press guard

class Cooking : public testing_support::WorldFixture {
 protected:
  Cooking() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    game = Game::GameManager::GetInstance();
    game->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    manager = MessageWindowManager::GetInstance();
    manager->cookingWindow = world().loadTemplate("Templates/Windows/Cooking");
    tick();
    log().clear();
  }

  void tick(Keys k = {}) {
    testing_support::holdKeys(input_, k);
    step();
  }
  void ticks(int n, Keys k = {}) {
    for (int i = 0; i < n; ++i) tick(k);
  }
  // A press and its release, then long enough for the guard to let the next one through.
  void press(Keys k) {
    tick(k);
    ticks(kGuardFrames);
  }
  // Moves the current column's selection down `n` rows with the stick.
  void down(int n) {
    for (int i = 0; i < n; ++i) {
      tick(kDown);
      tick();
    }
  }

  CookingWindowController* open() {
    EXPECT_TRUE(manager->SetCookingWindow());
    tick();
    return window();
  }
  CookingWindowController* window() {
    for (auto* w : world().findObjectsOfType<CookingWindowController>())
      if (!w->gameObject()->destroyRequested()) return w;
    return nullptr;
  }
  int logged(const std::string& text) {
    int n = 0;
    for (const auto& e : log().entries()) n += e.text == text ? 1 : 0;
    return n;
  }
  int sounds() {
    int n = 0;
    for (const auto& e : log().entries()) n += e.text.rfind("SePlay:", 0) == 0 ? 1 : 0;
    return n;
  }
  void stock(int carrot, int fish, int potato, int egg) {
    game->itemID[12] = carrot;
    game->itemID[13] = fish;
    game->itemID[11] = potato;
    game->itemID[10] = egg;
  }
  // Through the whole window with keys: the rows picked with the stick, select at each step, the
  // start, the cooking, and select on the result. Returns the window's report.
  int cook(int use, int combi, int how) {
    CookingWindowController* w = open();
    EXPECT_NE(w, nullptr);
    if (!w) return 0;
    down(use);
    press(kSelect);
    down(combi);
    press(kSelect);
    down(how);
    press(kSelect);
    EXPECT_EQ(w->phase, Phase::Final);
    press(kSelect);
    EXPECT_TRUE(w->cooked);
    ticks(185);  // a second's wait and two of cooking
    EXPECT_TRUE(w->finishWindow->activeSelf());
    finishLine = w->finishText->text;
    tick(kSelect);
    ticks(35);
    EXPECT_EQ(window(), nullptr);
    const int report = manager->returnValue;
    manager->SetReturnValue(0);
    return report;
  }

  engine::Input input_;
  Game::GameManager* game = nullptr;
  MessageWindowManager* manager = nullptr;
  std::string finishLine;
};

// ---- the recipes

struct Dish {
  int use, how, combi;
  int dish;  // 14: the mystery dish
  int flag;  // 0: none
};

TEST_F(Cooking, EveryRecipeGivesItsDishAndFlagAndAnythingElseTheMysteryDish) {
  const std::vector<Dish> table{
      // carrot (use 0)
      {0, 0, 1, 23, 101}, {0, 2, 1, 23, 101}, {0, 1, 0, 24, 102}, {0, 1, 2, 25, 103}, {0, 3, 3, 26, 104},
      // fish (1)
      {1, 0, 2, 27, 105}, {1, 4, 3, 28, 106},
      // potato (2)
      {2, 0, 1, 19, 97}, {2, 2, 1, 19, 97}, {2, 0, 2, 20, 98}, {2, 1, 0, 24, 102}, {2, 1, 2, 21, 99},
      {2, 3, 0, 22, 100},
      // egg (3)
      {3, 0, 0, 15, 93}, {3, 1, 0, 15, 93}, {3, 0, 3, 16, 94}, {3, 1, 3, 16, 94}, {3, 2, 3, 17, 95},
      {3, 2, 1, 18, 96}, {3, 3, 1, 18, 96},
      // failed: smoking anything but fish with sugar, the default choice, a near miss
      {0, 4, 3, 14, 0}, {0, 0, 0, 14, 0}, {3, 3, 3, 14, 0}, {1, 4, 2, 14, 0}};
  const int ingredientItem[] = {12, 13, 11, 10};
  for (const Dish& d : table) {
    SCOPED_TRACE("use " + std::to_string(d.use) + " how " + std::to_string(d.how) + " combi " +
                 std::to_string(d.combi));
    stock(2, 2, 2, 2);
    game->itemID = {};
    stock(2, 2, 2, 2);
    game->flagID = {};
    EXPECT_EQ(cook(d.use, d.combi, d.how), 1);
    EXPECT_EQ(game->itemID[static_cast<std::size_t>(ingredientItem[d.use])], 1);  // one used up
    EXPECT_EQ(game->itemID[static_cast<std::size_t>(d.dish)], 1);
    for (int flag = 93; flag <= 106; ++flag) EXPECT_EQ(game->flagID[static_cast<std::size_t>(flag)], flag == d.flag) << flag;
    EXPECT_EQ(finishLine, "Your " + MasterData::GetText("item" + std::to_string(d.dish)) + " is ready!");
  }
}

TEST_F(Cooking, ARecipeCookedAgainGivesTheDishAgainAndKeepsItsFlag) {
  stock(0, 0, 0, 3);
  game->flagID[93] = true;
  EXPECT_EQ(cook(3, 0, 0), 1);
  EXPECT_EQ(cook(3, 0, 1), 1);
  EXPECT_EQ(game->itemID[15], 2);
  EXPECT_EQ(game->itemID[10], 1);
  EXPECT_TRUE(game->flagID[93]);
}

TEST_F(Cooking, TheButtonsChooseAndMoveOnLikeTheKeys) {
  stock(0, 0, 1, 0);
  CookingWindowController* w = open();
  w->useButton[2]->click();
  EXPECT_EQ(w->useId, 2);
  EXPECT_EQ(w->phase, Phase::combi);
  ticks(kGuardFrames);
  w->combiButton[2]->click();
  ticks(kGuardFrames);
  w->howButton[0]->click();
  EXPECT_EQ(w->phase, Phase::Final);
  EXPECT_TRUE(w->startWindow->activeSelf());
  ticks(kGuardFrames);
  w->startButton->click();
  EXPECT_TRUE(w->cooked);
  EXPECT_EQ(game->itemID[20], 1);  // mashed potatoes
  EXPECT_EQ(game->itemID[11], 0);
  EXPECT_TRUE(game->flagID[98]);
}

// ---- the steps and the press guard

TEST_F(Cooking, ASecondPressWithinATenthOfASecondIsRefused) {
  stock(1, 0, 0, 0);
  CookingWindowController* w = open();
  w->PhasePlus();
  w->PhasePlus();  // the same frame
  EXPECT_EQ(w->phase, Phase::combi);
  EXPECT_EQ(logged("double push"), 1);
  ticks(5);
  w->PhaseMinus();
  EXPECT_EQ(w->phase, Phase::combi);
  EXPECT_EQ(logged("double push"), 2);
  ticks(2);
  w->PhaseMinus();
  EXPECT_EQ(w->phase, Phase::use);
  EXPECT_FALSE(w->combiWindow->activeSelf());
  EXPECT_FALSE(w->useMask->activeSelf());
}

TEST_F(Cooking, EachStepShowsItsPanelAndAttackGoesBackOneStep) {
  stock(1, 0, 0, 0);
  CookingWindowController* w = open();
  press(kSelect);
  EXPECT_TRUE(w->combiWindow->activeSelf());
  EXPECT_TRUE(w->useMask->activeSelf());
  press(kSelect);
  EXPECT_TRUE(w->howWindow->activeSelf());
  EXPECT_TRUE(w->combiMask->activeSelf());
  press(kSelect);
  EXPECT_TRUE(w->startWindow->activeSelf());
  EXPECT_TRUE(w->howMask->activeSelf());
  for (Phase back : {Phase::how, Phase::combi, Phase::use}) {
    press(kAttack);
    EXPECT_EQ(w->phase, back);
  }
  EXPECT_FALSE(w->startWindow->activeSelf());
  EXPECT_FALSE(w->howWindow->activeSelf());
  EXPECT_FALSE(w->combiWindow->activeSelf());
  EXPECT_EQ(game->itemID[12], 1);  // nothing cooked
  EXPECT_NE(window(), nullptr);
}

TEST_F(Cooking, AttackOnTheFirstStepClosesTheWindowWithOneAndUsesNothing) {
  stock(1, 1, 1, 1);
  open();
  tick(kAttack);
  ticks(1);
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(game->itemID[12], 1);
  EXPECT_EQ(game->itemID[14], 0);
}

TEST_F(Cooking, AnIngredientNotCarriedCannotBeChosen) {
  stock(0, 2, 0, 0);
  CookingWindowController* w = open();
  EXPECT_EQ(w->valueText[0]->text, "x0");
  EXPECT_EQ(w->valueText[1]->text, "x2");
  press(kSelect);  // carrot, none carried
  EXPECT_EQ(w->phase, Phase::use);
  w->OnClickUseButton(3);  // egg, none either
  ticks(kGuardFrames);
  EXPECT_EQ(w->phase, Phase::use);
  EXPECT_EQ(w->useId, 0);
  down(1);
  press(kSelect);
  EXPECT_EQ(w->phase, Phase::combi);
  EXPECT_EQ(w->useId, 1);
}

TEST_F(Cooking, TheStickMovesTheArrowAndStopsSilentlyAtTheEnds) {
  stock(1, 0, 0, 0);
  CookingWindowController* w = open();
  const float firstRow = w->useButton[0]->transform().position().y;
  EXPECT_FLOAT_EQ(w->useArrow->transform().position().y, firstRow);
  log().clear();
  tick(kUp);  // already at the top
  tick();
  EXPECT_EQ(w->useId, 0);
  EXPECT_EQ(sounds(), 0);
  down(5);
  EXPECT_EQ(w->useId, 3);
  EXPECT_EQ(sounds(), 3);  // three moves, none past the last row
  EXPECT_FLOAT_EQ(w->useArrow->transform().position().y, w->useButton[3]->transform().position().y);
  // A held stick moves once.
  ticks(30, kUp);
  EXPECT_EQ(w->useId, 2);
}

TEST_F(Cooking, WhileTheStickIsHeldSelectAndAttackDoNothing) {
  stock(1, 1, 0, 0);
  CookingWindowController* w = open();
  tick(kDown);
  EXPECT_EQ(w->useId, 1);
  tick(Keys{.down = true, .select = true});
  ticks(kGuardFrames, kDown);
  EXPECT_EQ(w->phase, Phase::use);
  tick();
  press(kSelect);
  ASSERT_EQ(w->phase, Phase::combi);
  tick(kDown);
  EXPECT_EQ(w->combiId, 1);
  tick(Keys{.down = true, .attack = true});
  ticks(kGuardFrames, kDown);
  EXPECT_EQ(w->phase, Phase::combi);
}

TEST_F(Cooking, AfterCookingOnlySelectOnTheResultEndsTheWindow) {
  stock(0, 0, 0, 1);
  CookingWindowController* w = open();
  down(3);
  press(kSelect);
  press(kSelect);
  press(kSelect);
  press(kSelect);
  ASSERT_TRUE(w->cooked);
  EXPECT_EQ(game->itemID[10], 0);
  EXPECT_EQ(game->itemID[15], 1);
  // Nothing changes while it cooks: not the keys, the buttons or the stick.
  press(kAttack);
  press(kUp);
  w->OnClickHowButton(4);
  w->OnClickUseButton(0);
  w->PhaseMinus();
  EXPECT_EQ(w->howId, 0);
  EXPECT_EQ(w->phase, Phase::Final);
  ticks(60);
  EXPECT_FLOAT_EQ(w->allMask->color.a, 1);  // faded in over the first second
  ticks(120);
  ASSERT_TRUE(w->finishWindow->activeSelf());
  EXPECT_EQ(w->finishImage->sprite.get(), w->finishSprite[15].get());
  press(kAttack);
  EXPECT_NE(window(), nullptr);
  EXPECT_EQ(manager->returnValue, 0);
  tick(kSelect);
  ticks(29);
  EXPECT_EQ(manager->returnValue, 0);  // "Get" first, half a second
  ticks(2);
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(game->itemID[15], 1);  // one dish only
}

// ---- broken data

TEST_F(Cooking, ABrokenRecipeRowIsLoggedAndLeftOut) {
  engine::Template* t = manager->cookingWindow.get();
  auto* proto = t->root().getComponent<CookingWindowController>();
  ASSERT_NE(proto, nullptr);
  proto->recipes.push_back({.useId = 3, .howId = 4, .combiId = 0, .dish = 47, .flag = 93});
  proto->recipes.push_back({.useId = 0, .howId = 0, .combiId = 1, .dish = 28, .flag = 106});  // a repeat
  stock(1, 0, 0, 1);
  CookingWindowController* w = open();
  int errors = 0;
  for (const auto& e : log().entries())
    if (e.level == engine::LogLevel::Error && e.text.find("CookingWindowController.recipes[") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 2);
  EXPECT_FALSE(w->RecipeFor(3, 4, 0).has_value());
  EXPECT_EQ(w->RecipeFor(0, 0, 1)->dish, 23);  // the first row stands
}

TEST_F(Cooking, AMissingButtonIsLoggedAndTheWindowStillCooks) {
  auto* proto = manager->cookingWindow->root().getComponent<CookingWindowController>();
  proto->useButton[1] = {};
  stock(1, 0, 0, 0);
  EXPECT_EQ(cook(0, 0, 0), 1);
  // the window's path, whatever it sits under, then the field
  const std::string missing = "/CookingWindow: CookingWindowController.useButton[1] is not set";
  EXPECT_TRUE(std::any_of(log().entries().begin(), log().entries().end(), [&](const engine::LogEntry& e) {
    return e.level == engine::LogLevel::Error && e.text.size() > missing.size() &&
           e.text.compare(e.text.size() - missing.size(), missing.size(), missing) == 0;
  }));
  EXPECT_EQ(game->itemID[14], 1);  // carrot, salt, boil: no recipe
}

TEST_F(Cooking, AWindowThatCannotOpenReportsOne) {
  manager->cookingWindow = {};
  EXPECT_FALSE(manager->SetCookingWindow());
  EXPECT_EQ(manager->returnValue, 1);
}

}  // namespace
