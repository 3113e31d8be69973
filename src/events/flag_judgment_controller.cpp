/*
 * Runs a judgment step: enabling the object tests the game state once, enables the successor for
 * true or false, and disables the object again, all within onEnable. Scene data chooses the kind
 * of test and its numbers.
 */
#include "events/flag_judgment_controller.hpp"

#include <numeric>

#include "game/game_manager.hpp"

namespace Events {
namespace {
bool flagSet(const Game::GameManager& g, int id) {
  return id >= 0 && id < Game::GameManager::kFlagCount && g.flagID[static_cast<std::size_t>(id)];
}
int itemCount(const Game::GameManager& g, int id) {
  return id >= 0 && id < Game::GameManager::kItemCount ? g.itemID[static_cast<std::size_t>(id)] : 0;
}
}  // namespace

bool FlagJudgmentController::Judge() {
  Game::GameManager& g = *Game::GameManager::GetInstance();
  switch (JudgeType) {
    case JudgeTypes::Count:
      // With countNum 2 and counter at 0, the first two runs are true and later ones false, as
      // counter is kept between runs.
      if (counter < countNum) {
        ++counter;
        return true;
      }
      return false;
    case JudgeTypes::FlagID: return flagSet(g, checkId);
    // A countNum of 0 or less is false here, where owning nothing would otherwise pass.
    case JudgeTypes::ItemID: return countNum > 0 && itemCount(g, checkId) >= countNum;
    case JudgeTypes::AnimalID: return countNum > 0 && g.animalJoined(checkId) >= countNum;
    case JudgeTypes::AnimalCount: return countNum > 0 && g.animalCount() >= countNum;
    case JudgeTypes::Platform: return g.platformId == checkId;
    // The upper bound is exclusive, so countNum 30 passes for 30 of the 100 values 0 to 99.
    case JudgeTypes::Random: return world().random().range(0, 100) < countNum;
    case JudgeTypes::Flags:
      // An empty list is true here and for Items_and, but false for Items_or.
      for (int id : checkIds)
        if (!flagSet(g, id)) {
          engine::Log::debug("!game.flagID " + std::to_string(id));
          return false;
        }
      return true;
    case JudgeTypes::ItemCount:
      // Starting from 0LL keeps the sum in long long.
      return std::accumulate(g.itemID.begin(), g.itemID.end(), 0LL) >= countNum;
    case JudgeTypes::Items_and:
      for (int id : checkIds)
        if (itemCount(g, id) <= 0) {
          engine::Log::debug("game.itemID " + std::to_string(id) + " <= 0");
          return false;
        }
      return true;
    case JudgeTypes::Items_or:
      for (int id : checkIds)
        if (itemCount(g, id) > 0) return true;
      return false;
  }
  return false;
}

void FlagJudgmentController::onEnable() {
  EventStep::LogStart(*this);
  bool r = Judge();
  engine::Log::debug(name() + " Judge:" + (r ? "True" : "False"));
  EventStep::HandOver(*this, (r ? trueEventCtrl : falseEventCtrl).get(), false);
}

}  // namespace Events

PAWPARADE_REGISTER_COMPONENT(Events::FlagJudgmentController, "Events.FlagJudgmentController");
