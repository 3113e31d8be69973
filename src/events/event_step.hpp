#pragma once
// The convention every event step of a scripted scene follows: a disabled scene object whose one
// step component begins when the object is enabled, does its job, hands over to its successor
// (one object, or one of several by an outcome number) and disables its own object. The hand-over
// lives here, once, for every step.

#include <string>
#include <vector>

#include "engine/core/game_object.hpp"

namespace Events {

// The chain's successors as content writes them: `eventCtrl`, one object or one per outcome.
using Successor = engine::Ref<engine::GameObject>;
using Successors = std::vector<engine::Ref<engine::GameObject>>;

class EventStep {
 public:
  // "<object name>Eventstart", the plain debug line a step writes when it begins.
  static void LogStart(const engine::Component& step);
  // "<object name>isStart" (or with the suffix the step's report test adds) when it ends.
  static void LogEnd(const engine::Component& step, const char* suffix = "");

  // Enables `next` and disables the step's own object. Without a successor it logs
  // "引き継ぐイベントがnullです" (followed by `detail` when given) and, with closeMessage, ends
  // message mode.
  static void HandOver(engine::Component& step, engine::GameObject* next, bool closeMessage,
                       const std::string& detail = "");
  // A wait read from scene data: a negative one is a mistake, told with the object's path, and
  // taken as none.
  static float CheckedTime(const engine::Component& step, const char* field, float seconds);
  // The successor for a 1-based outcome; a missing or empty entry hands over to nothing.
  static void HandOverTo(engine::Component& step, const Successors& next, int outcome, bool closeMessage,
                         const std::string& detail = "");
};

// The branch of a list of flags: the last index whose flag is set, 0 when none is.
[[nodiscard]] int CheckFlag(const std::vector<int>& checkFlagNum);

}  // namespace Events
