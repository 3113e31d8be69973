#pragma once
// Builds object trees from scene and template files (docs/scene-format.md) and copies trees for
// instantiate. Everything is built detached and inactive; nothing wakes until the tree is whole.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.hpp"

namespace engine {

struct PreparedScene {
  std::string name;
  std::vector<std::unique_ptr<GameObject>> roots;
  LoadResult result;
};

class SceneBuilder {
 public:
  // Reads and builds a scene file; on any error the result holds every problem and no objects.
  [[nodiscard]] static std::shared_ptr<PreparedScene> prepareScene(World& world,
                                                                   const std::filesystem::path& file,
                                                                   std::string name);
  // Builds objects from JSON text (a scene or template file's content) as detached roots.
  [[nodiscard]] static LoadResult buildFromText(World& world, const std::string& text, const std::string& file,
                                                std::vector<std::unique_ptr<GameObject>>& roots);
  [[nodiscard]] static std::unique_ptr<Template> loadTemplate(World& world, const std::string& assetPath,
                                                              std::string& why);
  // A detached, inactive copy of a subtree with its inner references pointing at the copies.
  [[nodiscard]] static std::unique_ptr<GameObject> cloneSubtree(World& world, const GameObject& original);
  // Makes a detached object a child of another detached object (no callbacks run).
  static void adoptDetached(GameObject& parent, std::unique_ptr<GameObject> child);
};

}  // namespace engine
