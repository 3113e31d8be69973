#pragma once
// A scene object: a name, a tag, an active flag, a transform, components and children. Parents
// own their children and objects own their components; everything else refers through Ref.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Scene;
class World;

class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  [[nodiscard]] World& world() const { return *world_; }
  [[nodiscard]] Scene* scene() const { return scene_; }

  [[nodiscard]] const std::string& name() const { return name_; }
  void setName(std::string name) {
    name_ = std::move(name);
    ++structureVersion_;
  }
  [[nodiscard]] const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  [[nodiscard]] bool compareTag(std::string_view tag) const { return tag_ == tag; }
  // Collision layer, 0 … 31 (the physics module decides which layers meet).
  [[nodiscard]] int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  [[nodiscard]] bool activeSelf() const { return activeSelf_; }
  [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activating runs awake and onEnable down the subtree; deactivating runs onDisable and ends the
  // subtree's waiting routines.
  void setActive(bool active);
  // True once destroy was asked for this object or an ancestor; it goes at the end of the frame.
  [[nodiscard]] bool destroyRequested() const { return destroyRequested_; }

  [[nodiscard]] Transform& transform() { return transform_; }
  [[nodiscard]] const Transform& transform() const { return transform_; }

  // Hierarchy. A null parent makes the object a root of its scene. With worldPositionStays the
  // world position, rotation and scale are kept; otherwise the local values are.
  [[nodiscard]] GameObject* parent() const { return parent_; }
  void setParent(GameObject* parent, bool worldPositionStays = true);
  [[nodiscard]] std::size_t childCount() const { return children_.size(); }
  [[nodiscard]] GameObject* child(std::size_t index) const { return children_[index].get(); }
  [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  // A descendant by a path of names, "Panel/Text"; the first match at each level.
  [[nodiscard]] GameObject* find(std::string_view path) const;
  // "Root/Panel/Text" up to the scene root.
  [[nodiscard]] std::string path() const;
  [[nodiscard]] bool isDescendantOf(const GameObject& ancestor) const;

  // Components.
  template <class T, class... Args>
  T* addComponent(Args&&... args);
  Component* addComponent(std::unique_ptr<Component> component);
  template <class T>
  [[nodiscard]] T* getComponent() const;
  template <class T>
  [[nodiscard]] std::vector<T*> getComponents() const;
  template <class T>
  [[nodiscard]] T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  [[nodiscard]] std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  [[nodiscard]] T* getComponentInParent() const;
  [[nodiscard]] std::size_t componentCount() const { return components_.size(); }
  [[nodiscard]] Component* component(std::size_t index) const { return components_[index].get(); }

  // Changes whenever a look-up by path (find) or by component type could give another answer for
  // any object: a component added, an object renamed or moved in the hierarchy. Destruction is not
  // counted; it shows on the object or component found (destroyRequested, or a null Ref). Code that
  // keeps what it looked up checks this to know when to look again.
  [[nodiscard]] static std::uint64_t structureVersion() { return structureVersion_; }

 private:
  friend class World;
  friend class Scene;
  friend class SceneBuilder;

  Component* attach(std::unique_ptr<Component> c, bool hasUpdate, bool hasLateUpdate);
  void collectActivation(bool parentActive, std::vector<GameObject*>& changed);
  void notifyActivation();
  // Takes this object out of its parent's or scene's list; null if neither owns it.
  std::unique_ptr<GameObject> releaseFromOwner();
  void setSceneRecursive(Scene* scene);
  void adoptChild(std::unique_ptr<GameObject> child);
  static void adoptAsRoot(std::unique_ptr<GameObject> object, Scene& scene);

  static inline std::uint64_t structureVersion_ = 0;

  World* world_;
  Scene* scene_ = nullptr;  // null for template trees and objects being built
  GameObject* parent_ = nullptr;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyRequested_ = false;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
};

// Whether T overrides a hook; used so the frame loop skips empty update calls.
template <class T>
constexpr bool overridesUpdate() {
  return !std::is_same_v<decltype(&T::update), void (Component::*)()>;
}
template <class T>
constexpr bool overridesLateUpdate() {
  return !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
}

}  // namespace engine

#include "engine/core/game_object.inl"
