#pragma once
// How component fields are read from scene files, written to dumps and remapped by template
// copies. Include this only where a component is registered (it pulls in the JSON library).
//
// Supported field types: bool, integers, float, double, std::string, Vector2, Vector3, Color,
// enums (numbers, or names where EnumNames<E> is specialised), std::optional, std::vector and
// std::array of these, structs with their own fields(V&), and references: Ref<GameObject>,
// Ref<Transform>, Ref<SomeComponent> (scene paths) and Ref<SomeAsset> (asset paths).

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/component_type.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/load_error.hpp"

namespace engine {

using Json = nlohmann::json;

// Names for an enum's values, in value order from 0; specialise to let files use the names.
template <class E>
struct EnumNames {
  static constexpr std::array<const char*, 0> names{};
};

// A reference read from a file, bound once every object of the file exists.
struct PendingReference {
  std::string path;
  LoadError where;  // file, object path and field, for the error if it leads nowhere
  // Binds to the object the path names; returns false (and sets why) if the object does not fit.
  std::function<bool(GameObject& target, std::string& why)> bind;
};

struct FieldReadContext {
  std::string file;
  std::string objectPath;
  std::string component;
  std::string fieldPath;
  std::vector<LoadError>* errors = nullptr;
  std::vector<PendingReference>* pending = nullptr;
  Assets* assets = nullptr;

  void error(std::string reason) const {
    errors->push_back({file, objectPath, qualifiedField(), std::move(reason)});
  }
  [[nodiscard]] std::string qualifiedField() const {
    return component.empty() ? fieldPath : component + "." + fieldPath;
  }
};

struct RefRemap {
  std::unordered_map<std::uint64_t, Object*> map;
  static std::uint64_t key(ObjectId id) { return (std::uint64_t(id.index) << 32) | id.generation; }
  void add(const Object& from, Object& to) { map[key(from.objectId())] = &to; }
  [[nodiscard]] Object* find(ObjectId id) const {
    auto it = map.find(key(id));
    return it == map.end() ? nullptr : it->second;
  }
};

template <class T, class = void>
struct FieldIO;  // specialised below for every supported type

// Reads the fields of one component (or nested struct) from a JSON object and reports keys that
// name no field.
class FieldReader {
 public:
  FieldReader(const Json& object, FieldReadContext& ctx) : object_(object), ctx_(ctx) {}

  template <class F>
  void operator()(const char* name, F& field) {
    auto it = object_.find(name);
    if (it == object_.end()) return;
    seen_.push_back(name);
    std::string saved = ctx_.fieldPath;
    ctx_.fieldPath = saved.empty() ? std::string(name) : saved + "." + name;
    FieldIO<F>::read(*it, field, ctx_);
    ctx_.fieldPath = std::move(saved);
  }

  // Reports every key of the object that no field took.
  void finish() {
    for (auto it = object_.begin(); it != object_.end(); ++it) {
      if (std::find(seen_.begin(), seen_.end(), it.key()) != seen_.end()) continue;
      std::string saved = ctx_.fieldPath;
      ctx_.fieldPath = saved.empty() ? it.key() : saved + "." + it.key();
      ctx_.error("unknown field");
      ctx_.fieldPath = std::move(saved);
    }
  }

 private:
  const Json& object_;
  FieldReadContext& ctx_;
  std::vector<std::string> seen_;
};

class FieldWriter {
 public:
  explicit FieldWriter(Json& out) : out_(out) {}
  template <class F>
  void operator()(const char* name, const F& field) {
    out_[name] = FieldIO<F>::write(field);
  }

 private:
  Json& out_;
};

class FieldRemapper {
 public:
  explicit FieldRemapper(const RefRemap& remap) : remap_(remap) {}
  template <class F>
  void operator()(const char*, F& field) {
    FieldIO<F>::remap(field, remap_);
  }

 private:
  const RefRemap& remap_;
};

// Gathers the addresses of one instance's fields, in declared order, to copy them to another.
class FieldCollector {
 public:
  template <class F>
  void operator()(const char*, const F& field) {
    addresses.push_back(&field);
  }
  std::vector<const void*> addresses;
};

class FieldAssigner {
 public:
  explicit FieldAssigner(const std::vector<const void*>& from) : from_(from) {}
  template <class F>
  void operator()(const char*, F& field) {
    field = *static_cast<const F*>(from_[next_++]);
  }

 private:
  const std::vector<const void*>& from_;
  std::size_t next_ = 0;
};

// Calls t.fields(v) on a const object too (the visitors above take what they need).
template <class T, class V>
void visitFields(const T& t, V& v) {
  const_cast<T&>(t).fields(v);
}

// ---- type support ----------------------------------------------------------------------------

namespace detail {
std::string jsonTypeName(const Json& j);
// A number that fits a float: 1e39 is a valid double but would turn into infinity.
bool readFloat(const Json& j, float& out);
bool readFloats(const Json& j, float* out, std::size_t minCount, std::size_t maxCount);
std::optional<Color> parseColor(const Json& j);
Json writeRefPath(const Object* target);
}  // namespace detail

template <>
struct FieldIO<bool> {
  static void read(const Json& j, bool& v, FieldReadContext& c) {
    if (!j.is_boolean()) return c.error("expected true or false, found " + detail::jsonTypeName(j));
    v = j.get<bool>();
  }
  static Json write(bool v) { return v; }
  static void remap(bool&, const RefRemap&) {}
};

template <class T>
struct FieldIO<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void read(const Json& j, T& v, FieldReadContext& c) {
    long double d;
    if (j.is_number_unsigned()) {
      d = static_cast<long double>(j.get<unsigned long long>());
    } else if (j.is_number_integer()) {
      d = static_cast<long double>(j.get<long long>());
    } else if (j.is_number_float()) {
      d = static_cast<long double>(j.get<double>());
      // Checked without converting: a float beyond long long's range would make that undefined.
      if (std::trunc(d) != d) return c.error("expected a whole number, found " + j.dump());
    } else {
      return c.error("expected a whole number, found " + detail::jsonTypeName(j));
    }
    if (d < static_cast<long double>(std::numeric_limits<T>::min()) ||
        d > static_cast<long double>(std::numeric_limits<T>::max()))
      return c.error("number out of range: " + j.dump());
    v = static_cast<T>(d);
  }
  static Json write(T v) { return v; }
  static void remap(T&, const RefRemap&) {}
};

template <class T>
struct FieldIO<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void read(const Json& j, T& v, FieldReadContext& c) {
    if (!j.is_number()) return c.error("expected a number, found " + detail::jsonTypeName(j));
    if constexpr (std::is_same_v<T, float>) {
      if (!detail::readFloat(j, v)) return c.error("number out of range: " + j.dump());
    } else {
      v = j.get<T>();
    }
  }
  static Json write(T v) { return v; }
  static void remap(T&, const RefRemap&) {}
};

template <>
struct FieldIO<std::string> {
  static void read(const Json& j, std::string& v, FieldReadContext& c) {
    if (!j.is_string()) return c.error("expected a string, found " + detail::jsonTypeName(j));
    v = j.get<std::string>();
  }
  static Json write(const std::string& v) { return v; }
  static void remap(std::string&, const RefRemap&) {}
};

template <>
struct FieldIO<Vector2> {
  static void read(const Json& j, Vector2& v, FieldReadContext& c) {
    float f[2];
    if (!detail::readFloats(j, f, 2, 2)) return c.error("expected [x, y], found " + j.dump());
    v = {f[0], f[1]};
  }
  static Json write(Vector2 v) { return Json::array({v.x, v.y}); }
  static void remap(Vector2&, const RefRemap&) {}
};

template <>
struct FieldIO<Vector3> {
  static void read(const Json& j, Vector3& v, FieldReadContext& c) {
    float f[3] = {0, 0, 0};
    if (!detail::readFloats(j, f, 2, 3)) return c.error("expected [x, y, z], found " + j.dump());
    v = {f[0], f[1], f[2]};
  }
  static Json write(Vector3 v) { return Json::array({v.x, v.y, v.z}); }
  static void remap(Vector3&, const RefRemap&) {}
};

template <>
struct FieldIO<Color> {
  static void read(const Json& j, Color& v, FieldReadContext& c) {
    auto col = detail::parseColor(j);
    if (!col) return c.error("expected [r, g, b, a] in 0…1 or \"#RRGGBB[AA]\", found " + j.dump());
    v = *col;
  }
  static Json write(Color v) { return Json::array({v.r, v.g, v.b, v.a}); }
  static void remap(Color&, const RefRemap&) {}
};

template <class E>
struct FieldIO<E, std::enable_if_t<std::is_enum_v<E>>> {
  using U = std::underlying_type_t<E>;
  static void read(const Json& j, E& v, FieldReadContext& c) {
    const auto& names = EnumNames<E>::names;
    if (j.is_string()) {
      for (std::size_t i = 0; i < names.size(); ++i)
        if (j.get<std::string>() == names[i]) {
          v = static_cast<E>(i);
          return;
        }
      return c.error("unknown value " + j.dump());
    }
    if (!j.is_number_integer()) return c.error("expected a name or a number, found " + detail::jsonTypeName(j));
    v = static_cast<E>(j.get<long long>());
  }
  static Json write(E v) {
    const auto& names = EnumNames<E>::names;
    auto i = static_cast<std::size_t>(v);
    if (i < names.size()) return names[i];
    return static_cast<long long>(static_cast<U>(v));
  }
  static void remap(E&, const RefRemap&) {}
};

template <class T>
struct FieldIO<std::optional<T>> {
  static void read(const Json& j, std::optional<T>& v, FieldReadContext& c) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    v.emplace();
    FieldIO<T>::read(j, *v, c);
  }
  static Json write(const std::optional<T>& v) { return v ? FieldIO<T>::write(*v) : Json(nullptr); }
  static void remap(std::optional<T>& v, const RefRemap& r) {
    if (v) FieldIO<T>::remap(*v, r);
  }
};

template <class T>
struct FieldIO<std::vector<T>> {
  static void read(const Json& j, std::vector<T>& v, FieldReadContext& c) {
    if (!j.is_array()) return c.error("expected a list, found " + detail::jsonTypeName(j));
    v.clear();
    v.resize(j.size());
    std::string saved = c.fieldPath;
    for (std::size_t i = 0; i < j.size(); ++i) {
      c.fieldPath = saved + "[" + std::to_string(i) + "]";
      if constexpr (std::is_same_v<T, bool>) {
        bool b = false;
        FieldIO<bool>::read(j[i], b, c);
        v[i] = b;
      } else {
        FieldIO<T>::read(j[i], v[i], c);
      }
    }
    c.fieldPath = std::move(saved);
  }
  static Json write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(FieldIO<T>::write(e));
    return a;
  }
  static void remap(std::vector<T>& v, const RefRemap& r) {
    if constexpr (!std::is_same_v<T, bool>)
      for (auto& e : v) FieldIO<T>::remap(e, r);
  }
};

template <class T, std::size_t N>
struct FieldIO<std::array<T, N>> {
  static void read(const Json& j, std::array<T, N>& v, FieldReadContext& c) {
    if (!j.is_array() || j.size() > N)
      return c.error("expected a list of at most " + std::to_string(N) + " values, found " +
                     (j.is_array() ? std::to_string(j.size()) + " values" : detail::jsonTypeName(j)));
    std::string saved = c.fieldPath;
    for (std::size_t i = 0; i < j.size(); ++i) {
      c.fieldPath = saved + "[" + std::to_string(i) + "]";
      FieldIO<T>::read(j[i], v[i], c);
    }
    c.fieldPath = std::move(saved);
  }
  static Json write(const std::array<T, N>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(FieldIO<T>::write(e));
    return a;
  }
  static void remap(std::array<T, N>& v, const RefRemap& r) {
    for (auto& e : v) FieldIO<T>::remap(e, r);
  }
};

// Nested plain structs with their own field list.
template <class T>
struct FieldIO<T, std::enable_if_t<std::is_class_v<T> && requires(T& t, FieldRemapper& v) { t.fields(v); } &&
                                   !std::is_base_of_v<Object, T>>> {
  static void read(const Json& j, T& v, FieldReadContext& c) {
    if (!j.is_object()) return c.error("expected an object, found " + detail::jsonTypeName(j));
    FieldReader reader(j, c);
    v.fields(reader);
    reader.finish();
  }
  static Json write(const T& v) {
    Json o = Json::object();
    FieldWriter w(o);
    visitFields(v, w);
    return o;
  }
  static void remap(T& v, const RefRemap& r) {
    FieldRemapper m(r);
    v.fields(m);
  }
};

// References to scene objects, transforms and components: written as paths from the file's top
// level ("Canvas/Window/Text"), with "#n" to pick the n-th component of that class on the object.
template <class T>
struct FieldIO<Ref<T>, std::enable_if_t<!std::is_base_of_v<Asset, T>>> {
  static void read(const Json& j, Ref<T>& v, FieldReadContext& c) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) return c.error("expected a path or null, found " + detail::jsonTypeName(j));
    std::string path = j.get<std::string>();
    std::size_t nth = 0;
    if (auto hash = path.rfind('#'); hash != std::string::npos) {
      try {
        nth = std::stoul(path.substr(hash + 1));
      } catch (...) {
        return c.error("bad component index in \"" + path + "\"");
      }
      path.resize(hash);
    }
    Ref<T>* target = &v;
    c.pending->push_back(
        {path, {c.file, c.objectPath, c.qualifiedField(), ""}, [target, nth](GameObject& o, std::string& why) {
           if constexpr (std::is_same_v<T, GameObject>) {
             *target = &o;
           } else if constexpr (std::is_same_v<T, Transform>) {
             *target = &o.transform();
           } else {
             auto all = o.getComponents<T>();
             if (nth >= all.size()) {
               why = "the object has no such component";
               return false;
             }
             *target = all[nth];
           }
           return true;
         }});
  }
  static Json write(const Ref<T>& v) { return detail::writeRefPath(v.get()); }
  static void remap(Ref<T>& v, const RefRemap& r) {
    if (Object* o = r.find(v.id())) v = Ref<T>(static_cast<T*>(o));
  }
};

// References to assets: written as asset paths ("Animals/3/face").
template <class T>
struct FieldIO<Ref<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static void read(const Json& j, Ref<T>& v, FieldReadContext& c) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) return c.error("expected an asset path or null, found " + detail::jsonTypeName(j));
    std::string why;
    T* asset = c.assets->template load<T>(j.get<std::string>(), &why);
    if (!asset) return c.error(why);
    v = asset;
  }
  static Json write(const Ref<T>& v) { return v ? Json(v->path()) : Json(nullptr); }
  static void remap(Ref<T>&, const RefRemap&) {}
};

// Every registered field of a component, by name (for dumps); an empty object for a class that
// was never registered.
[[nodiscard]] Json fieldsToJson(const Component& component);

// ---- registration ----------------------------------------------------------------------------

template <class T>
ComponentType makeComponentType(std::string name) {
  ComponentType t;
  t.name = std::move(name);
  t.cppType = &typeid(T);
  t.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
  t.hasUpdate = overridesUpdate<T>();
  t.hasLateUpdate = overridesLateUpdate<T>();
  if constexpr (requires(T& x, FieldReader& r) { x.fields(r); }) {
    t.read = [](Component& c, FieldReader& r) { static_cast<T&>(c).fields(r); };
    t.write = [](const Component& c, FieldWriter& w) { visitFields(static_cast<const T&>(c), w); };
    t.copy = [](const Component& from, Component& to) {
      FieldCollector collect;
      visitFields(static_cast<const T&>(from), collect);
      FieldAssigner assign(collect.addresses);
      static_cast<T&>(to).fields(assign);
    };
    t.remap = [](Component& c, const RefRemap& r) {
      FieldRemapper m(r);
      static_cast<T&>(c).fields(m);
    };
  } else {
    t.read = [](Component&, FieldReader&) {};
    t.write = [](const Component&, FieldWriter&) {};
    t.copy = [](const Component&, Component&) {};
    t.remap = [](Component&, const RefRemap&) {};
  }
  return t;
}

template <class T>
bool registerComponentType(std::string name) {
  return ComponentRegistry::add(makeComponentType<T>(std::move(name)));
}

}  // namespace engine

#define PAWPARADE_CONCAT_INNER(a, b) a##b
#define PAWPARADE_CONCAT(a, b) PAWPARADE_CONCAT_INNER(a, b)
// Registers a component class under its qualified name; put it in the class's source file.
#define PAWPARADE_REGISTER_COMPONENT(Type, Name)                                          \
  [[maybe_unused]] static const bool PAWPARADE_CONCAT(pawparadeRegistered_, __COUNTER__) = \
      ::engine::registerComponentType<Type>(Name)
