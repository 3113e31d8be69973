#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/game_object.hpp"

namespace engine {

class World;

// A loaded scene: its root objects, which it owns.
class Scene {
 public:
  Scene(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] World& world() const { return *world_; }
  [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  // The first root with this name, then the path below it ("Canvas/Window").
  [[nodiscard]] GameObject* find(std::string_view path) const;

 private:
  friend class World;
  friend class GameObject;
  World* world_;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

// A template file: one object subtree that is never active itself and is copied by instantiate.
class Template : public Asset {
 public:
  explicit Template(std::unique_ptr<GameObject> root) : root_(std::move(root)) {}
  ~Template() override;
  [[nodiscard]] GameObject& root() const { return *root_; }

 private:
  std::unique_ptr<GameObject> root_;
};

}  // namespace engine
