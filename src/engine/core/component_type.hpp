#pragma once
// The registry of component classes. Each class is registered once, in its own source file, with
// its qualified name ("Message.MessageEventController") and its field list:
//
//   class Mover : public engine::Component {
//    public:
//     float speed = 1;
//     engine::Ref<engine::GameObject> target;
//     template <class V> void fields(V& v) { v("speed", speed); v("target", target); }
//   };
//   PAWPARADE_REGISTER_COMPONENT(Demo::Mover, "Demo.Mover")   // in mover.cpp, see fields.hpp
//
// That one list serves the scene loader, template copies and the runner's dump.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;
class FieldReader;
class FieldWriter;
struct RefRemap;

struct ComponentType {
  std::string name;
  const std::type_info* cppType = nullptr;
  std::unique_ptr<Component> (*create)() = nullptr;
  void (*read)(Component&, FieldReader&) = nullptr;
  void (*write)(const Component&, FieldWriter&) = nullptr;
  // Copies every field value from one instance to another of the same class.
  void (*copy)(const Component& from, Component& to) = nullptr;
  // Points references that lead into a copied subtree at the copies.
  void (*remap)(Component&, const RefRemap&) = nullptr;
  bool hasUpdate = true;
  bool hasLateUpdate = true;
  // Whether this class is a T, by T's kind slot (-1 not yet known): filled in by componentCast.
  mutable std::vector<std::int8_t> isA;
};

namespace detail {
// A new number for a class that components are tested against (once per class; see componentCast).
std::size_t nextKindSlot();
template <class T>
std::size_t kindSlot() {
  static const std::size_t slot = nextKindSlot();
  return slot;
}
}  // namespace detail

class ComponentRegistry {
 public:
  // Registers a type; a second type under the same name is refused (and reported) at start-up.
  static bool add(ComponentType type);
  [[nodiscard]] static const ComponentType* find(std::string_view name);
  [[nodiscard]] static const ComponentType* find(const std::type_info& type);
  [[nodiscard]] static std::vector<std::string> names();
};

}  // namespace engine
