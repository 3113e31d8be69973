/*
 * Forwards a component's calls to its scene object and its world, and turns changes of the enabled
 * flag into onEnable and onDisable. The enableNotified_ flag remembers which of the two was begun
 * last, so setEnabled never repeats one of them.
 */
#include "engine/core/component.hpp"

#include "engine/core/component_type.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::compareTag(std::string_view tag) const { return gameObject_->compareTag(tag); }

std::string_view Component::typeName() const {
  // With no registered type this falls back to the runtime class name, whose spelling depends on
  // the compiler.
  return type_ ? std::string_view(type_->name) : std::string_view(typeid(*this).name());
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroyRequested_;
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the early return, so a change made on an inactive object is kept although no
  // hook runs.
  enabled_ = enabled;
  if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyRequested_) return;
  if (enabled && !enableNotified_) runEnable();
  else if (!enabled && enableNotified_) runDisable();
}

void Component::runAwake() {
  awoken_ = true;
  awake();
}

void Component::runEnable() {
  // Set before the hook: if onEnable calls setEnabled(false), runDisable still follows.
  enableNotified_ = true;
  world_->componentBecameEnabled(*this);
  onEnable();
}

void Component::runDisable() {
  enableNotified_ = false;
  onDisable();
}

RoutineId Component::startRoutine(Routine routine) { return world_->startRoutine(*this, std::move(routine)); }
void Component::stopRoutine(RoutineId id) { world_->stopRoutine(*this, id); }
void Component::stopAllRoutines() { world_->stopRoutinesOf(*this); }

}  // namespace engine
