#pragma once
// A faster dynamic_cast for the renderer's scans over every component of a frame: the answer
// "is this dynamic type a T" is worked out once per class and kept (dynamic_cast compares type
// names and costs more than the drawing itself across thousands of objects).

#include <typeinfo>
#include <unordered_map>

#include "engine/core/component.hpp"

namespace engine::detail {

template <class T>
T* as(Component* c) {
  if (!c) return nullptr;
  if (c->type()) return componentCast<T>(c);
  // Classes outside the registry (tests' own): keyed by the type's info object; a class seen
  // through two libraries just has two entries.
  static thread_local std::unordered_map<const std::type_info*, bool> known;
  const std::type_info* type = &typeid(*c);
  auto it = known.find(type);
  if (it == known.end()) it = known.emplace(type, dynamic_cast<T*>(c) != nullptr).first;
  return it->second ? static_cast<T*>(c) : nullptr;
}

}  // namespace engine::detail
