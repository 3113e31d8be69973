#pragma once
// The base that gives a manager class exactly one live instance, reachable from any component
// without a reference set in the scene.

#include <string>

#include "engine/core/component_type.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace Game {

template <class T>
class SceneSingleton : public engine::Component {
 public:
  // The one instance: the live one if there is one, else the first in the loaded scenes, else a
  // new object named after T's qualified name. Null only while the world is being taken down.
  static T* GetInstance() {
    if (T* live = instance.get(); live && !live->destroyRequested()) return live;
    engine::World* world = engine::World::currentOrNull();
    if (!world || world->tearingDown()) return nullptr;
    if (T* found = world->findObjectOfType<T>()) {
      instance = found;
      return found;
    }
    const engine::ComponentType* type = engine::ComponentRegistry::find(typeid(T));
    std::string name = type ? type->name : std::string(typeid(T).name());
    engine::GameObject* object = world->createObject(name);
    // The component's creation work runs inside addComponent; a GetInstance from there finds it.
    T* made = object->addComponent<T>();
    instance = made;
    engine::Log::info(name + " 自動生成");
    return made;
  }

 protected:
  // Run first thing when created. A duplicate removes itself (its object, or with
  // destroyObject false only the component) and answers false; the survivor is kept across
  // scene loads and answers true.
  bool DuplicateCheck(bool destroyObject = true) {
    T* one = GetInstance();
    if (one != static_cast<T*>(this)) {
      if (destroyObject) world().destroy(gameObject());
      else world().destroy(this);
      return false;
    }
    world().dontDestroyOnLoad(gameObject());
    return true;
  }

 private:
  static inline engine::Ref<T> instance;
};

}  // namespace Game
