#include "engine/core/object.hpp"

#include <vector>

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

// Slot 0 stays empty so that index 0 means null. Everything runs on the main thread.
struct HandleTable {
  std::vector<Slot> slots{1};
  std::vector<std::uint32_t> freeList;

  ObjectId add(Object* o) {
    std::uint32_t index;
    if (!freeList.empty()) {
      index = freeList.back();
      freeList.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots.size());
      slots.push_back({});
    }
    slots[index].object = o;
    return {index, slots[index].generation};
  }

  void remove(ObjectId id) {
    Slot& s = slots[id.index];
    s.object = nullptr;
    ++s.generation;  // every outstanding Ref to this slot now misses
    if (s.generation == 0) s.generation = 1;
    freeList.push_back(id.index);
  }
};

HandleTable& table() {
  static HandleTable t;
  return t;
}

}  // namespace

Object::Object() : id_(table().add(this)) {}

Object::~Object() { table().remove(id_); }

Object* Object::find(ObjectId id) {
  HandleTable& t = table();
  if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

}  // namespace engine
