/*
 * Resolves a path such as "Canvas/Window" by taking the first live root named "Canvas" and letting
 * it find "Window"; later namesakes go untried.
 */
#include "engine/core/scene.hpp"

namespace engine {

GameObject* Scene::find(std::string_view path) const {
  std::string_view rootName = path.substr(0, path.find('/'));
  std::string_view rest = rootName.size() < path.size() ? path.substr(rootName.size() + 1) : std::string_view{};
  for (auto& r : roots_)
    if (r->name() == rootName && !r->destroyRequested()) return rest.empty() ? r.get() : r->find(rest);
  return nullptr;
}

Template::~Template() = default;

}  // namespace engine
