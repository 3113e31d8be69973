#pragma once
// Branches a scripted scene on the game state: flags, items, animals, the input device, chance.

#include <array>
#include <vector>

#include "engine/core/fields.hpp"
#include "events/event_step.hpp"

namespace Events {

enum class JudgeTypes { Count, FlagID, ItemID, AnimalID, AnimalCount, Platform, Random, Flags, ItemCount, Items_and, Items_or };

class FlagJudgmentController : public engine::Component {
 public:
  JudgeTypes JudgeType = JudgeTypes::Count;
  int checkId = 0;
  int countNum = 0;
  std::vector<int> checkIds{0};
  int counter = 0;
  Successor trueEventCtrl;
  Successor falseEventCtrl;

  template <class V>
  void fields(V& v) {
    v("JudgeType", JudgeType);
    v("checkId", checkId);
    v("countNum", countNum);
    v("checkIds", checkIds);
    v("counter", counter);
    v("trueEventCtrl", trueEventCtrl);
    v("falseEventCtrl", falseEventCtrl);
  }

  // The test of JudgeType on the game state now (a Count judgment also counts the run).
  bool Judge();
  void onEnable() override;
};

}  // namespace Events

template <>
struct engine::EnumNames<Events::JudgeTypes> {
  static constexpr std::array<const char*, 11> names{"Count",     "FlagID", "ItemID", "AnimalID",  "AnimalCount", "Platform",
                                                     "Random",    "Flags",  "ItemCount", "Items_and", "Items_or"};
};
