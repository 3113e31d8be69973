/*
 * Lets scene data call component methods by name, and lets code attach listeners to an event.
 * Registration fills one shared table from method name to the classes that offer it; find() then
 * picks the entry whose type test accepts the component. The call's argument is kept in the form
 * the JSON gave it and converted only when the method's parameter type asks for it. Listeners are
 * separate from the table and belong to their own event.
 */
#include "engine/render/ui/methods.hpp"

#include <charconv>
#include <map>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {

struct Entry {
  MethodRegistry::Matches matches;
  std::string typeName;
  MethodRegistry::Invoke invoke;
};

// Held inside a function so that it exists on first use: registrations run while static objects in
// other source files are being initialized, in no fixed order. std::less<> lets find() look up a
// string_view without making a string.
std::map<std::string, std::vector<Entry>, std::less<>>& table() {
  static std::map<std::string, std::vector<Entry>, std::less<>> t;
  return t;
}

}  // namespace

// Text is true only when it is exactly "true" or "1", so "True" and "yes" read as false. Any
// number but zero is true.
bool MethodArgument::asBool() const {
  return std::visit(
      [](const auto& v) -> bool {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>)
          return false;
        else if constexpr (std::is_same_v<V, std::string>)
          return v == "true" || v == "1";
        else
          return v != 0;
      },
      value_);
}

// Text is read up to the first character that does not fit: "42px" gives 42, while "abc", " 7" and
// a number too large for the type leave 0. A fraction is cut towards zero, so 2.9 gives 2.
long long MethodArgument::asInteger() const {
  return std::visit(
      [](const auto& v) -> long long {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>)
          return 0;
        else if constexpr (std::is_same_v<V, std::string>) {
          long long out = 0;
          std::from_chars(v.data(), v.data() + v.size(), out);
          return out;
        } else if constexpr (std::is_same_v<V, double>)
          return static_cast<long long>(v);
        else
          return static_cast<long long>(v);
      },
      value_);
}

double MethodArgument::asNumber() const {
  return std::visit(
      [](const auto& v) -> double {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>)
          return 0;
        else if constexpr (std::is_same_v<V, std::string>)
          return std::strtod(v.c_str(), nullptr);
        else
          return static_cast<double>(v);
      },
      value_);
}

// Numbers are written as JSON, so a double keeps its point: 3.0 becomes "3.0", and the integer 3
// becomes "3".
std::string MethodArgument::asString() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>)
          return {};
        else if constexpr (std::is_same_v<V, std::string>)
          return v;
        else if constexpr (std::is_same_v<V, bool>)
          return v ? "true" : "false";
        else
          return Json(v).dump();
      },
      value_);
}

// Different classes may share a method name, each with its own entry. A second entry for the same
// class and name is refused and the first stays.
bool MethodRegistry::add(std::string name, Matches matches, const char* typeName, Invoke invoke) {
  auto& list = table()[name];
  for (const Entry& e : list)
    if (e.typeName == typeName) {
      Log::error("method \"" + name + "\" is registered twice for the same class");
      return false;
    }
  list.push_back({matches, typeName, std::move(invoke)});
  return true;
}

// Entries are tried in the order they were registered and the first match wins. The pointer leads
// into the table's list, so a later add() under the same name can invalidate it.
const MethodRegistry::Invoke* MethodRegistry::find(const Component& component,
                                                   std::string_view name) {
  auto it = table().find(name);
  if (it == table().end()) return nullptr;
  for (const Entry& e : it->second)
    if (e.matches(component)) return &e.invoke;
  return nullptr;
}

// Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
// listener.
int UiEvent::addListener(Listener listener) {
  int id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void UiEvent::removeListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void UiEvent::invoke() {
  // Looping over a copy keeps the iteration valid when a listener adds or removes others. One
  // removed during the call still runs this time; one added waits for the next.
  auto copy = listeners_;
  for (auto& [id, fn] : copy)
    if (fn) fn();
}

// The JSON type decides what is stored: 1 is kept as an integer, 1.0 as a double. An array or
// object reports an error and leaves v unchanged.
void FieldIO<MethodArgument, void>::read(const nlohmann::json& j, MethodArgument& v,
                                         FieldReadContext& c) {
  if (j.is_null())
    v = MethodArgument();
  else if (j.is_boolean())
    v = MethodArgument(j.get<bool>());
  else if (j.is_number_integer())
    v = MethodArgument(j.get<long long>());
  else if (j.is_number_unsigned())
    v = MethodArgument(static_cast<long long>(j.get<unsigned long long>()));
  else if (j.is_number_float())
    v = MethodArgument(j.get<double>());
  else if (j.is_string())
    v = MethodArgument(j.get<std::string>());
  else
    c.error("expected null, true/false, a number or a string, found " + detail::jsonTypeName(j));
}

nlohmann::json FieldIO<MethodArgument, void>::write(const MethodArgument& v) {
  return std::visit(
      [](const auto& x) -> nlohmann::json {
        using V = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<V, std::monostate>)
          return nullptr;
        else
          return x;
      },
      v.value());
}

}  // namespace engine
