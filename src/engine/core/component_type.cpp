/*
 * Keeps one program-wide table of component types, owned by name and also indexed by C++ class,
 * and hands out pointers into it.
 */
#include "engine/core/component_type.hpp"

#include <map>
#include <typeindex>

#include "engine/core/log.hpp"

namespace engine {
namespace {

struct Registry {
  // Map nodes never move, so pointers held in byType or returned by find stay valid as types are
  // added. std::less<> allows look-up by string_view.
  std::map<std::string, ComponentType, std::less<>> byName;
  std::map<std::type_index, const ComponentType*> byType;
};

Registry& registry() {
  // Built on first use, so registrations run by static initialisers in other source files find it
  // ready in whatever order they run.
  static Registry r;
  return r;
}

}  // namespace

bool ComponentRegistry::add(ComponentType type) {
  Registry& r = registry();
  if (r.byName.count(type.name)) {
    Log::error("component type \"" + type.name + "\" is registered twice");
    return false;
  }
  std::string name = type.name;
  const std::type_info* cpp = type.cppType;
  auto [it, _] = r.byName.emplace(name, std::move(type));
  // A class added under a second name is found by type under the later one.
  r.byType[std::type_index(*cpp)] = &it->second;
  return true;
}

const ComponentType* ComponentRegistry::find(std::string_view name) {
  Registry& r = registry();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::find(const std::type_info& type) {
  Registry& r = registry();
  auto it = r.byType.find(std::type_index(type));
  return it == r.byType.end() ? nullptr : it->second;
}

std::size_t detail::nextKindSlot() {
  static std::size_t next = 0;
  return next++;
}

std::vector<std::string> ComponentRegistry::names() {
  std::vector<std::string> out;
  for (auto& [name, _] : registry().byName) out.push_back(name);
  return out;
}

}  // namespace engine
