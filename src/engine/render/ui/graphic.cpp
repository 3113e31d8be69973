/*
 * Adds a RectTransform on awake when the object has none, so rectTransform() has one to find.
 */
#include "engine/render/ui/graphic.hpp"

#include "engine/core/game_object.hpp"

namespace engine {

void Graphic::awake() {
  if (!getComponent<RectTransform>()) gameObject()->addComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const {
  return getComponent<RectTransform>();
}

}  // namespace engine
