#pragma once
// The base of every behaviour the engine drives. A component lives on one scene object and gets a
// small fixed set of calls (see docs/engine-core.md for the frame order):
//   awake      once, when its object is first active in the hierarchy
//   onEnable   each time it becomes active and enabled;   onDisable when it stops being so
//   start      once, before its first update
//   update     every frame;   lateUpdate after every frame's waiting routines
//   onDestroy  when it is removed
// plus the physics and effect notices that the engine's modules deliver.

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/component_type.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class GameObject;
class Transform;
class World;
struct ComponentType;
class Collider2D;
struct Collision2D;
struct Collision3D;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  [[nodiscard]] GameObject* gameObject() const { return gameObject_; }
  [[nodiscard]] Transform& transform() const;
  [[nodiscard]] World& world() const { return *world_; }
  [[nodiscard]] const std::string& name() const;
  [[nodiscard]] const std::string& tag() const;
  [[nodiscard]] bool compareTag(std::string_view tag) const;

  [[nodiscard]] bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  [[nodiscard]] bool isActiveAndEnabled() const;
  // True once destroy() was asked for; the component still exists until the frame ends.
  [[nodiscard]] bool destroyRequested() const { return destroyRequested_; }

  template <class T>
  [[nodiscard]] T* getComponent() const;

  // Starts a waiting routine owned by this component and runs it up to its first wait. On an
  // inactive object nothing runs, an error is logged and the id is empty.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  // The registered type (name and fields), or nullptr for a class never registered.
  [[nodiscard]] const ComponentType* type() const { return type_; }
  [[nodiscard]] std::string_view typeName() const;

 public:
  // Hooks; override the ones a component needs (public so the loop's helpers can detect them).
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

  // Notices delivered by the physics module after a step (never from inside it).
  virtual void onTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void onTriggerStay2D(Collider2D& /*other*/) {}
  virtual void onTriggerExit2D(Collider2D& /*other*/) {}
  virtual void onCollisionEnter2D(Collision2D& /*collision*/) {}
  virtual void onCollisionStay2D(Collision2D& /*collision*/) {}
  virtual void onCollisionExit2D(Collision2D& /*collision*/) {}
  virtual void onCollisionEnter3D(Collision3D& /*collision*/) {}
  // A particle effect on this object has stopped and its last particle is gone.
  virtual void onParticleSystemStopped() {}
  // Just before and just after a camera on this object draws.
  virtual void onPreRender() {}
  virtual void onPostRender() {}

 private:
  friend class GameObject;
  friend class World;

  void runAwake();
  void runEnable();
  void runDisable();

  GameObject* gameObject_ = nullptr;
  World* world_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // onEnable ran and onDisable has not yet
  bool destroyRequested_ = false;
  bool hasUpdate_ = true;
  bool hasLateUpdate_ = true;
  bool startQueued_ = false;
  std::uint64_t firstUpdateFrame_ = 0;  // the first frame whose Update may include it
  std::size_t worldIndex_ = 0;
  int routineCount_ = 0;
};

// dynamic_cast<T*>(c), answered once per registered class and T and kept with the class: the
// frame's look-ups (getComponent, the renderer's and UI's passes) test thousands of components,
// and a dynamic_cast through a deep class tree costs more than the work it guards.
template <class T>
T* componentCast(Component* c) {
  if constexpr (std::is_base_of_v<Component, T> && !std::is_const_v<T>) {
    if (!c) return nullptr;
    const ComponentType* type = c->type();
    if (!type) return dynamic_cast<T*>(c);
    const std::size_t slot = detail::kindSlot<T>();
    if (slot >= type->isA.size()) type->isA.resize(slot + 1, -1);
    std::int8_t& known = type->isA[slot];
    if (known < 0) known = dynamic_cast<T*>(c) != nullptr ? 1 : 0;
    return known ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}

}  // namespace engine
