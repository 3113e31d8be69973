/*
 * Gives the focus to the configured object once, at start; an unset reference is passed over
 * silently, while an object without a Selectable is logged as a warning.
 */
#include "engine/render/ui/event_system.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/render/ui/button.hpp"

namespace engine {

void EventSystem::start() {
  GameObject* o = firstSelected.get();
  if (!o) return;
  if (auto* s = o->getComponent<Selectable>())
    s->select();
  else
    Log::warning(gameObject()->path() + ": firstSelected \"" + o->path() +
                 "\" has no button to focus");
}

PAWPARADE_REGISTER_COMPONENT(engine::EventSystem, "Engine.EventSystem");

}  // namespace engine
