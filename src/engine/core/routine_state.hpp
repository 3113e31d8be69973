#pragma once
// Book-keeping of one running waiting routine (internal to the core).

#include <functional>

#include "engine/core/routine.hpp"

namespace engine {

class Component;
class World;

struct RoutineState {
  enum class Wait { None, Frame, Seconds, Until, While };

  RoutineId id;
  Component* owner = nullptr;
  World* world = nullptr;
  Routine::Handle root;  // null once finished or stopped
  Routine::Handle leaf;  // the innermost routine, which is the one to resume
  Wait wait = Wait::None;
  double until = 0;
  std::function<bool()> condition;
  std::uint64_t issuedFrame = 0;
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
};

}  // namespace engine
