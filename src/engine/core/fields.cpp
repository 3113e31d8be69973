/*
 * Converts component fields and references to JSON, and parses numbers, vectors and colours for
 * the FieldIO readers. The parsers report bad input through false or an empty optional, and the
 * reader that called them adds the error with its field path.
 */
#include "engine/core/fields.hpp"

namespace engine {

Json fieldsToJson(const Component& component) {
  Json out = Json::object();
  if (const ComponentType* type = component.type()) {
    FieldWriter writer(out);
    type->write(component, writer);
  }
  return out;
}

}  // namespace engine

namespace engine::detail {

std::string jsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "true/false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "something else";
  }
}

bool readFloat(const Json& j, float& out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  // Written as a negated test so that NaN, which fails every comparison, is refused along with
  // values too large for a float.
  if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(d);
  return true;
}

// Accepts a list or an object with x, y and z keys. maxCount must not exceed 3, the number of key
// names. On failure some of out may already be written, so callers read into a local array first.
bool readFloats(const Json& j, float* out, std::size_t minCount, std::size_t maxCount) {
  if (j.is_array()) {
    if (j.size() < minCount || j.size() > maxCount) return false;
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!readFloat(j[i], out[i])) return false;
    }
    return true;
  }
  if (j.is_object()) {
    static const char* kNames[] = {"x", "y", "z"};
    std::size_t found = 0;
    for (std::size_t i = 0; i < maxCount; ++i) {
      auto it = j.find(kNames[i]);
      // A missing key leaves its slot untouched, which is why the Vector3 reader zeroes its array
      // beforehand.
      if (it == j.end()) continue;
      if (!readFloat(*it, out[i])) return false;
      ++found;
    }
    // Comparing with the object's size rejects stray keys: {"x":1,"y":2,"w":3} gives found 2 but
    // size 3, so it fails.
    return found >= minCount && found == j.size();
  }
  return false;
}

std::optional<Color> parseColor(const Json& j) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    float c[4] = {1, 1, 1, 1};
    // Each pass takes two hex digits. "#FF8000" has size 7, so i runs 0 to 2 and gives 255, 128
    // and 0, or 1, about 0.502 and 0; alpha keeps its default of 1.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      int v = 0;
      for (int k = 0; k < 2; ++k) {
        char ch = s[1 + i * 2 + k];
        int d = (ch >= '0' && ch <= '9') ? ch - '0'
                : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                           : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + d;
      }
      c[i] = static_cast<float>(v) / 255.0f;
    }
    return Color{c[0], c[1], c[2], c[3]};
  }
  if (!j.is_array() || j.size() < 3 || j.size() > 4) return std::nullopt;
  float c[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return std::nullopt;
    c[i] = j[i].get<float>();
    if (c[i] < 0 || c[i] > 1) return std::nullopt;
  }
  return Color{c[0], c[1], c[2], c[3]};
}

Json writeRefPath(const Object* target) {
  // Becomes JSON null, which the reference reader turns back into an empty reference.
  if (!target) return nullptr;
  if (auto* o = dynamic_cast<const GameObject*>(target)) return o->path();
  if (auto* t = dynamic_cast<const Transform*>(target)) return t->gameObject()->path();
  if (auto* c = dynamic_cast<const Component*>(target)) {
    // Written as the loader reads it: the object's path, "#n" for the n-th of its class there.
    const GameObject& o = *c->gameObject();
    std::size_t nth = 0;
    // Counts components of exactly the same class that come before this one: the first gets the
    // plain path, the third gets "#2".
    for (std::size_t i = 0; i < o.componentCount() && o.component(i) != c; ++i)
      if (typeid(*o.component(i)) == typeid(*c)) ++nth;
    return nth == 0 ? o.path() : o.path() + "#" + std::to_string(nth);
  }
  return "(object)";
}

}  // namespace engine::detail
