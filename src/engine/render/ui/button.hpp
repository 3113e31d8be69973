#pragma once
// Buttons. A button is clicked by a pointer press and release on it (a touch counts as the
// pointer), or by Submit while it has the focus if clickOnSubmit is set. It shows its state on
// its target graphic (the Image on its own object unless set): a colour tint or a sprite swap
// for highlighted (pointer over it), pressed, selected (it has the focus) and disabled.
//
// Focus: select() gives the button the focus ("takes the focus"); one element has it at a time.
// With a navigation mode other than None, the Navigate action moves the focus to the nearest
// interactable button in that direction (or the explicit neighbours). Many screens move the
// focus and read Submit themselves, which is why navigation and clickOnSubmit are off by default.
//
// Clicks call, in order, the calls listed in the scene data (`onClick`: target object, component
// type, method name and argument, resolved through the method registry in methods.hpp) and then
// the listeners added in code (onClick.addListener).

#include <string>
#include <vector>
#include "engine/render/enum_names.hpp"

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/graphic.hpp"
#include "engine/render/ui/methods.hpp"

namespace engine {

enum class Transition { None, ColorTint, SpriteSwap };
enum class NavigationMode { None, Horizontal, Vertical, Automatic, Explicit };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  template <class V>
  void fields(V& v) {
    v("normalColor", normalColor);
    v("highlightedColor", highlightedColor);
    v("pressedColor", pressedColor);
    v("selectedColor", selectedColor);
    v("disabledColor", disabledColor);
    v("colorMultiplier", colorMultiplier);
  }
};

struct SpriteState {
  Ref<Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
  template <class V>
  void fields(V& v) {
    v("highlightedSprite", highlightedSprite);
    v("pressedSprite", pressedSprite);
    v("selectedSprite", selectedSprite);
    v("disabledSprite", disabledSprite);
  }
};

class Selectable;

struct Navigation {
  NavigationMode mode = NavigationMode::None;
  Ref<GameObject> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;  // Explicit only
  template <class V>
  void fields(V& v) {
    v("mode", mode);
    v("selectOnUp", selectOnUp);
    v("selectOnDown", selectOnDown);
    v("selectOnLeft", selectOnLeft);
    v("selectOnRight", selectOnRight);
  }
};

class Selectable : public Component {
 public:
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  SpriteState spriteState;
  Ref<Graphic> targetGraphic;  // null: the Image (or other graphic) on this object
  Navigation navigation;

  void onDisable() override;

  // Takes the focus (nothing happens while no renderer runs the UI).
  void select();
  [[nodiscard]] bool isSelected() const;
  [[nodiscard]] SelectionState state() const { return state_; }
  [[nodiscard]] bool isInteractable() const { return interactable && isActiveAndEnabled(); }
  [[nodiscard]] Graphic* graphic() const;

  // The interactable selectable the focus goes to from here in a direction (x right, y up).
  [[nodiscard]] Selectable* findSelectable(Vector2 direction) const;

  // The UI sets these each frame; they decide the state shown.
  void setPointerState(bool inside, bool down) {
    pointerInside_ = inside;
    pointerDown_ = down;
  }
  void applyState(bool selected);

 private:
  SelectionState state_ = SelectionState::Normal;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
};

// One call made by a click: `method` of the `component` (a registered type name; empty: the
// first component that has the method) on `target`, with `argument`.
struct ButtonCall {
  Ref<GameObject> target;
  std::string component;
  std::string method;
  MethodArgument argument;
  template <class V>
  void fields(V& v) {
    v("target", target);
    v("component", component);
    v("method", method);
    v("argument", argument);
  }
};

class Button : public Selectable {
 public:
  std::vector<ButtonCall> onClickCalls;
  bool clickOnSubmit = false;
  UiEvent onClick;

  template <class V>
  void fields(V& v) {
    v("interactable", interactable);
    v("transition", transition);
    v("colors", colors);
    v("spriteState", spriteState);
    v("targetGraphic", targetGraphic);
    v("navigation", navigation);
    v("onClick", onClickCalls);
    v("clickOnSubmit", clickOnSubmit);
  }

  void start() override;
  // Runs the click (the UI calls it; code may too). Nothing while not interactable.
  void click();

 private:
  // Finds what a call names; logs and returns false if it leads nowhere.
  bool resolve(std::size_t index, const ButtonCall& call, Component*& component,
               const MethodRegistry::Invoke*& invoke) const;
};

template <>
struct EnumNames<Transition> {
  static constexpr std::array<const char*, 3> names{"None", "ColorTint", "SpriteSwap"};
};

template <>
struct EnumNames<NavigationMode> {
  static constexpr std::array<const char*, 5> names{"None", "Horizontal", "Vertical", "Automatic",
                                                    "Explicit"};
};

}  // namespace engine
