#pragma once
// Everything a reference can point at (scene objects, components, assets) is an Object. Objects
// are owned elsewhere (scenes own scene objects, objects own components, the asset cache owns
// assets); everybody else holds a Ref, a small generational handle that reads as null once its
// target is gone.

#include <cstdint>
#include <functional>
#include <type_traits>

namespace engine {

// Index into the handle table plus the generation of that slot; {0, 0} is null.
struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  constexpr bool operator==(const ObjectId&) const = default;
  [[nodiscard]] constexpr bool isNull() const { return index == 0; }
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  [[nodiscard]] ObjectId objectId() const { return id_; }

  // The live object behind an id, or nullptr when it has been destroyed.
  [[nodiscard]] static Object* find(ObjectId id);

 private:
  ObjectId id_;
};

template <class T>
class Ref {
 public:
  using element_type = T;

  constexpr Ref() = default;
  constexpr Ref(std::nullptr_t) {}  // NOLINT: null converts implicitly, as for pointers
  Ref(T* target) : id_(target ? static_cast<const Object*>(target)->objectId() : ObjectId{}) {}  // NOLINT
  template <class U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT: upcasts are implicit

  [[nodiscard]] T* get() const {
    if (id_.isNull()) return nullptr;
    return static_cast<T*>(Object::find(id_));
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  [[nodiscard]] ObjectId id() const { return id_; }
  // Points at the object behind the id, whatever type it claims (used by the loaders, which check).
  [[nodiscard]] static Ref fromId(ObjectId id) {
    Ref r;
    r.id_ = id;
    return r;
  }

  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  ObjectId id_;
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
  std::size_t operator()(const engine::Ref<T>& r) const noexcept {
    return std::hash<std::uint64_t>()((std::uint64_t(r.id().index) << 32) | r.id().generation);
  }
};
