#pragma once
// Operations that scene data may call by name, such as a button's click ("OnClickStart" on the
// title screen). A component class exposes its operations once, in its own source file:
//
//   PAWPARADE_REGISTER_METHOD(Dialog::GameTitleController, "OnClickStart",
//                             &Dialog::GameTitleController::OnClickStart);
//   PAWPARADE_REGISTER_METHOD(MasterData::LanguageButton, "OnclicklanguageButton",
//                             &MasterData::LanguageButton::OnclicklanguageButton);   // takes an
//                             int
//
// A method takes no argument or one bool, int, float or string; the scene file gives the
// argument with the call (docs/rendering.md, "Button clicks"). A method registered for a base
// class is found on every class derived from it.

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {

// The argument of a call from scene data: nothing, true/false, a whole number, a number or text.
class MethodArgument {
 public:
  using Value = std::variant<std::monostate, bool, long long, double, std::string>;
  MethodArgument() = default;
  explicit MethodArgument(Value v) : value_(std::move(v)) {}

  [[nodiscard]] bool empty() const { return value_.index() == 0; }
  [[nodiscard]] const Value& value() const { return value_; }
  // Conversions for the method's parameter; a missing argument reads as 0, false or "".
  [[nodiscard]] bool asBool() const;
  [[nodiscard]] long long asInteger() const;
  [[nodiscard]] double asNumber() const;
  [[nodiscard]] std::string asString() const;
  bool operator==(const MethodArgument&) const = default;

 private:
  Value value_;
};

class MethodRegistry {
 public:
  using Invoke = std::function<void(Component&, const MethodArgument&)>;
  using Matches = bool (*)(const Component&);

  static bool add(std::string name, Matches matches, const char* typeName, Invoke invoke);
  // The method `name` of this component's class (or a base), or null.
  [[nodiscard]] static const Invoke* find(const Component& component, std::string_view name);

  template <class T, class R, class... A>
  static bool add(std::string name, R (T::*method)(A...)) {
    static_assert(sizeof...(A) <= 1, "a method called from scene data takes at most one argument");
    Matches matches = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    return add(std::move(name), matches, typeid(T).name(),
               [method](Component& c, const MethodArgument& arg) {
                 T& self = dynamic_cast<T&>(c);
                 if constexpr (sizeof...(A) == 0) {
                   (void)arg;
                   (self.*method)();
                 } else {
                   (self.*method)(convert<std::decay_t<A>...>(arg));
                 }
               });
  }

 private:
  template <class P>
  static P convert(const MethodArgument& a) {
    if constexpr (std::is_same_v<P, bool>)
      return a.asBool();
    else if constexpr (std::is_integral_v<P>)
      return static_cast<P>(a.asInteger());
    else if constexpr (std::is_floating_point_v<P>)
      return static_cast<P>(a.asNumber());
    else if constexpr (std::is_same_v<P, std::string>)
      return a.asString();
    else
      static_assert(sizeof(P) == 0, "unsupported parameter type");
  }
};

// Listeners added in code (the game binds most clicks this way before the first frame).
class UiEvent {
 public:
  using Listener = std::function<void()>;
  // Returns an id for removeListener.
  int addListener(Listener listener);
  void removeListener(int id);
  void removeAllListeners() { listeners_.clear(); }
  [[nodiscard]] std::size_t listenerCount() const { return listeners_.size(); }
  // Calls every listener, in the order they were added; listeners may add or remove others.
  void invoke();

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

struct FieldReadContext;
struct RefRemap;
template <class T, class>
struct FieldIO;

template <>
struct FieldIO<MethodArgument, void> {
  static void read(const nlohmann::json& j, MethodArgument& v, FieldReadContext& c);
  static nlohmann::json write(const MethodArgument& v);
  static void remap(MethodArgument&, const RefRemap&) {}
};

}  // namespace engine

#define PAWPARADE_METHOD_CONCAT_INNER(a, b) a##b
#define PAWPARADE_METHOD_CONCAT(a, b) PAWPARADE_METHOD_CONCAT_INNER(a, b)
// Lets scene data call a component's operation by name (see the top of this file).
#define PAWPARADE_REGISTER_METHOD(Type, Name, Member)                                         \
  [[maybe_unused]] static const bool PAWPARADE_METHOD_CONCAT(pawparadeMethod_, __COUNTER__) = \
      ::engine::MethodRegistry::add<Type>(Name, Member)
