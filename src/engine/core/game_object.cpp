/*
 * Keeps the tree of owned objects and turns changes of activity or parent into component
 * callbacks. An activity change takes two passes: collectActivation settles activeInHierarchy_
 * over the subtree and lists the objects that flipped, then notifyActivation runs their callbacks,
 * which thus see finished flags. A move goes through releaseFromOwner and then adoptChild or
 * adoptAsRoot, which relink the object, spread the scene and start the same two passes.
 */
#include "engine/core/game_object.hpp"

#include <algorithm>

#include "engine/core/component_type.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

// The world drops its registrations here, while the components still exist; the members are
// destroyed after this body.
GameObject::~GameObject() {
  for (auto& c : components_) world_->unregisterComponent(*c);
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  std::vector<GameObject*> changed;
  collectActivation(parent_ ? parent_->activeInHierarchy_ : true, changed);
  for (GameObject* o : changed) o->notifyActivation();
}

void GameObject::collectActivation(bool parentActive, std::vector<GameObject*>& changed) {
  // Without a scene an object stays inactive whatever its own flag says, so the components of a
  // template do not wake.
  bool now = parentActive && activeSelf_ && scene_ != nullptr && !destroyRequested_;
  if (now == activeInHierarchy_) return;  // nothing below changes either
  activeInHierarchy_ = now;
  // Parents are listed before their children, so their callbacks run first.
  changed.push_back(this);
  for (auto& child : children_) child->collectActivation(now, changed);
}

void GameObject::notifyActivation() {
  // Callbacks may add components or flip this object again; re-read the state at each step.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // The raw pointer survives a callback that adds a component: growing the vector moves the
    // owning pointers, not the components.
    Component* c = components_[i].get();
    if (activeInHierarchy_) {
      if (!c->awoken_) c->runAwake();
      // Awake may have switched the object off, or already led to the enable call; enableNotified_
      // prevents a second one.
      if (activeInHierarchy_ && c->enabled_ && !c->enableNotified_ && !c->destroyRequested_) c->runEnable();
    } else {
      if (c->enableNotified_) c->runDisable();
      world_->stopRoutinesOf(*c);
    }
  }
}

Component* GameObject::addComponent(std::unique_ptr<Component> component) {
  const ComponentType* type = ComponentRegistry::find(typeid(*component));
  // An unregistered type counts as having both update hooks, so neither is skipped.
  bool upd = type ? type->hasUpdate : true;
  bool late = type ? type->hasLateUpdate : true;
  return attach(std::move(component), upd, late);
}

Component* GameObject::attach(std::unique_ptr<Component> c, bool hasUpdate, bool hasLateUpdate) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->world_ = world_;
  raw->type_ = ComponentRegistry::find(typeid(*raw));
  raw->hasUpdate_ = hasUpdate;
  raw->hasLateUpdate_ = hasLateUpdate;
  // Stored and registered before awake runs, so a look-up from inside awake already finds the
  // component.
  components_.push_back(std::move(c));
  ++structureVersion_;
  world_->registerComponent(*raw);
  // On an active object the component wakes at once: its creation-time work runs while it is added.
  if (activeInHierarchy_) {
    raw->runAwake();
    if (activeInHierarchy_ && raw->enabled_ && !raw->enableNotified_) raw->runEnable();
  }
  return raw;
}

std::unique_ptr<GameObject> GameObject::releaseFromOwner() {
  // From the back: scenes and parents are emptied last first, which keeps that linear.
  auto take = [this](std::vector<std::unique_ptr<GameObject>>& list) -> std::unique_ptr<GameObject> {
    auto it = std::find_if(list.rbegin(), list.rend(), [this](auto& p) { return p.get() == this; });
    if (it == list.rend()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    // next(it).base() is the forward iterator to the same element. Ownership has already moved
    // out, so erasing the emptied pointer does not delete this object.
    list.erase(std::next(it).base());
    return owned;
  };
  ++structureVersion_;
  if (parent_) {
    auto owned = take(parent_->children_);
    parent_ = nullptr;
    transform_.markStale();  // its world values no longer include the parent's
    return owned;
  }
  if (scene_) return take(scene_->roots_);
  return nullptr;
}

void GameObject::setSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& child : children_) child->setSceneRecursive(scene);
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // A cycle of owning pointers would cut the subtree off from its scene. isDescendantOf starts at
  // the parent, so the object itself is tested separately.
  if (newParent && (newParent == this || newParent->isDescendantOf(*this))) {
    Log::error("cannot make \"" + path() + "\" a child of its own descendant \"" + newParent->path() + "\"");
    return;
  }
  Scene* targetScene = newParent ? newParent->scene_ : (scene_ ? scene_ : world_->activeScene());
  if (!targetScene) {
    Log::error("cannot move \"" + path() + "\" into a template or an object being built");
    return;
  }
  // Read before the release, which cuts the link to the old parent that these values depend on.
  Vector3 pos = transform_.position();
  Quaternion rot = transform_.rotation();
  Vector3 scale = transform_.lossyScale();
  std::unique_ptr<GameObject> owned = releaseFromOwner();
  if (!owned) {
    Log::error("\"" + name_ + "\" belongs to no scene and cannot be moved");
    return;
  }
  if (newParent) newParent->adoptChild(std::move(owned));
  else adoptAsRoot(std::move(owned), *targetScene);
  if (worldPositionStays) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
    Vector3 parentScale = newParent ? newParent->transform_.lossyScale() : Vector3{1, 1, 1};
    // World scale 6 under a parent scale of 3 gives local 2; where the parent's scale is 0, the
    // world figure is kept.
    auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
    transform_.setLocalScale({safeDiv(scale.x, parentScale.x), safeDiv(scale.y, parentScale.y),
                              safeDiv(scale.z, parentScale.z)});
  }
}

void GameObject::adoptChild(std::unique_ptr<GameObject> child) {
  GameObject* raw = child.get();
  raw->parent_ = this;
  raw->transform_.markStale();
  ++structureVersion_;
  children_.push_back(std::move(child));
  // Must come before collectActivation, which treats an object without a scene as inactive.
  raw->setSceneRecursive(scene_);
  std::vector<GameObject*> changed;
  raw->collectActivation(activeInHierarchy_, changed);
  for (GameObject* o : changed) o->notifyActivation();
}

void GameObject::adoptAsRoot(std::unique_ptr<GameObject> object, Scene& scene) {
  GameObject* raw = object.get();
  raw->parent_ = nullptr;
  raw->transform_.markStale();
  ++structureVersion_;
  scene.roots_.push_back(std::move(object));
  raw->setSceneRecursive(&scene);
  std::vector<GameObject*> changed;
  raw->collectActivation(true, changed);
  for (GameObject* o : changed) o->notifyActivation();
}

// Descends one level per segment. Empty segments are skipped, so "A//B" equals "A/B" and an empty
// path returns this object. The first live match is final: if it lacks the next name, a later
// sibling with the same name is not tried.
GameObject* GameObject::find(std::string_view path) const {
  const GameObject* at = this;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view name = path.substr(start, end - start);
    if (!name.empty()) {
      const GameObject* next = nullptr;
      for (auto& ch : at->children_)
        if (ch->name_ == name && !ch->destroyRequested_) {
          next = ch.get();
          break;
        }
      if (!next) return nullptr;
      at = next;
    }
    start = end + 1;
  }
  return const_cast<GameObject*>(at);
}

std::string GameObject::path() const {
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

bool GameObject::isDescendantOf(const GameObject& ancestor) const {
  for (const GameObject* p = parent_; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

}  // namespace engine
