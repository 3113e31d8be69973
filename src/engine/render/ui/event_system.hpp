#pragma once
// Gives the focus to firstSelected when the scene starts, so a screen built in scene data opens
// with its first button focused (screens that choose the focus themselves call select()).

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {

class EventSystem : public Component {
 public:
  Ref<GameObject> firstSelected;

  template <class V>
  void fields(V& v) {
    v("firstSelected", firstSelected);
  }

  void start() override;
};

}  // namespace engine
