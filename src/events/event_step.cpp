/*
 * Implements the hand-over that ends a step: the successor is enabled, or its absence is logged,
 * and then the step's own object is disabled. HandOverTo picks that successor from a list by
 * outcome, and CheckFlag picks a branch index from the game manager's flags.
 */
#include "events/event_step.hpp"

#include "engine/core/log.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Events {

void EventStep::LogStart(const engine::Component& step) { engine::Log::debug(step.name() + "Eventstart"); }

void EventStep::LogEnd(const engine::Component& step, const char* suffix) {
  engine::Log::debug(step.name() + "isStart" + suffix);
}

float EventStep::CheckedTime(const engine::Component& step, const char* field, float seconds) {
  if (seconds >= 0) return seconds;
  engine::Log::error(step.gameObject()->path() + ": " + field + " " + std::to_string(seconds) +
                     " is negative; the step does not wait");
  return 0;
}

void EventStep::HandOver(engine::Component& step, engine::GameObject* next, bool closeMessage,
                         const std::string& detail) {
  if (next) {
    next->setActive(true);
  } else {
    engine::Log::error("引き継ぐイベントがnullです" + detail);
    if (closeMessage)
      if (auto* message = Message::MessageWindowManager::GetInstance()) message->CloseMessage();
  }
  step.gameObject()->setActive(false);
}

void EventStep::HandOverTo(engine::Component& step, const Successors& next, int outcome, bool closeMessage,
                           const std::string& detail) {
  engine::GameObject* target = nullptr;
  // Outcomes count from 1, so 2 takes next[1]; 0 or one past the end leaves target null, which
  // HandOver reports.
  if (outcome >= 1 && outcome <= static_cast<int>(next.size())) target = next[static_cast<std::size_t>(outcome - 1)].get();
  HandOver(step, target, closeMessage, detail);
}

int CheckFlag(const std::vector<int>& checkFlagNum) {
  auto* game = Game::GameManager::GetInstance();
  if (!game) return 0;
  // With {5, 12, 30} and only 5 and 12 set, the result is 1. A 0 can mean that entry 0 is set,
  // that none is, or that there is no game manager.
  int result = 0;
  for (std::size_t i = 0; i < checkFlagNum.size(); ++i) {
    int flag = checkFlagNum[i];
    if (flag >= 0 && flag < Game::GameManager::kFlagCount && game->flagID[static_cast<std::size_t>(flag)])
      result = static_cast<int>(i);
  }
  return result;
}

}  // namespace Events
