#pragma once
// The steps that stage a scene without a message of their own. For now: moving the player (and
// the line) to a point or back to the last save point, which also ends a hit's freeze.

#include "events/event_step.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/enum_names.hpp"

namespace Events {

enum class moveTypes { targetPos, lastSavePos };

class PlayerMoveEventController : public engine::Component {
 public:
  moveTypes moveType = moveTypes::targetPos;
  engine::Ref<engine::Transform> targetPos;
  float moveTime = 0;      // seconds of a walk there; 0 is an instant move
  bool animalMove = true;  // on an instant move, the followers jump along
  Successor eventCtrl;

  template <class V>
  void fields(V& v) {
    v("moveType", moveType);
    v("targetPos", targetPos);
    v("moveTime", moveTime);
    v("animalMove", animalMove);
    v("eventCtrl", eventCtrl);
  }
  void onEnable() override;

 private:
  engine::Routine Move();
};

}  // namespace Events

template <>
struct engine::EnumNames<Events::moveTypes> {
  static constexpr std::array<const char*, 2> names{"targetPos", "lastSavePos"};
};
