/*
 * Works out which state a focusable element shows, finds the neighbour its focus can move to, and
 * turns a click into the method calls listed in its data. The pointer flags come from
 * setPointerState() and the focus flag is handed to applyState(), so both must be current when
 * applyState() picks the state and passes a tint or sprite to the graphic. The focus itself is
 * held by the UiEvents service, not by the element.
 */
#include "engine/render/ui/button.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/ui_events.hpp"

namespace engine {

namespace {

// Alpha is multiplied too: the default disabled colour (0.78, 0.78, 0.78, 0.5) with a multiplier
// of 2 clamps to opaque white.
Color scaled(Color c, float m) {
  return {clamp01(c.r * m), clamp01(c.g * m), clamp01(c.b * m), clamp01(c.a * m)};
}

// Takes corners 0 and 2 as opposite ends of a diagonal, so their midpoint is the centre even of a
// turned rectangle.
Vector2 centreOf(const Selectable& s) {
  if (auto* rt = s.getComponent<RectTransform>()) {
    Vector3 c[4];
    rt->worldCorners(c);
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
  }
  return s.transform().position().xy();
}

}  // namespace

// ---- Selectable -------------------------------------------------------------------------------

void Selectable::onDisable() {
  // Cleared before applyState(), which would otherwise go on showing Pressed or Highlighted.
  pointerInside_ = pointerDown_ = false;
  applyState(false);
}

void Selectable::select() {
  if (auto* ui = world().service<UiEvents>()) ui->setSelected(this);
}

bool Selectable::isSelected() const {
  auto* ui = world().service<UiEvents>();
  return ui && ui->selected() == this;
}

Graphic* Selectable::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return getComponent<Graphic>();
}

void Selectable::applyState(bool selected) {
  // The order of the tests is the priority: a focused element under the pointer shows Selected,
  // not Highlighted. The bare field is tested, so a disabled component that is still interactable
  // falls to Normal, not Disabled.
  if (!interactable)
    state_ = SelectionState::Disabled;
  else if (pointerDown_)
    state_ = SelectionState::Pressed;
  else if (selected)
    state_ = SelectionState::Selected;
  else if (pointerInside_)
    state_ = SelectionState::Highlighted;
  else
    state_ = SelectionState::Normal;

  Graphic* g = graphic();
  if (!g) return;
  if (transition == Transition::ColorTint) {
    const Color* c = &colors.normalColor;
    switch (state_) {
      case SelectionState::Normal:
        break;
      case SelectionState::Highlighted:
        c = &colors.highlightedColor;
        break;
      case SelectionState::Pressed:
        c = &colors.pressedColor;
        break;
      case SelectionState::Selected:
        c = &colors.selectedColor;
        break;
      case SelectionState::Disabled:
        c = &colors.disabledColor;
        break;
    }
    g->setStateTint(scaled(*c, colors.colorMultiplier));
  } else if (transition == Transition::SpriteSwap) {
    if (auto* image = dynamic_cast<Image*>(g)) {
      // Stays null for Normal, which replaces the sprite an earlier state had set.
      Sprite* s = nullptr;
      switch (state_) {
        case SelectionState::Normal:
          break;
        case SelectionState::Highlighted:
          s = spriteState.highlightedSprite.get();
          break;
        case SelectionState::Pressed:
          s = spriteState.pressedSprite.get();
          break;
        case SelectionState::Selected:
          s = spriteState.selectedSprite.get();
          break;
        case SelectionState::Disabled:
          s = spriteState.disabledSprite.get();
          break;
      }
      image->setOverrideSprite(s);
    }
  }
}

Selectable* Selectable::findSelectable(Vector2 dir) const {
  NavigationMode mode = navigation.mode;
  if (mode == NavigationMode::None) return nullptr;
  if (mode == NavigationMode::Explicit) {
    // The vertical axis is tested first, so (1, 1) goes up. A neighbour that is not interactable
    // ends the search; nothing beyond it is tried.
    const Ref<GameObject>* next = dir.y > 0   ? &navigation.selectOnUp
                                  : dir.y < 0 ? &navigation.selectOnDown
                                  : dir.x < 0 ? &navigation.selectOnLeft
                                              : &navigation.selectOnRight;
    GameObject* o = next->get();
    if (!o) return nullptr;
    auto* s = o->getComponent<Selectable>();
    return s && s->isInteractable() ? s : nullptr;
  }
  if (mode == NavigationMode::Horizontal && dir.x == 0) return nullptr;
  if (mode == NavigationMode::Vertical && dir.y == 0) return nullptr;
  // The nearest one in that direction, favouring those straight ahead.
  Vector2 from = centreOf(*this);
  Selectable* best = nullptr;
  float bestScore = 0;
  for (Selectable* s : world().findObjectsOfType<Selectable>()) {
    if (s == this || !s->isInteractable()) continue;
    Vector2 d = centreOf(*s) - from;
    float along = Vector2::dot(dir, d);
    // Drops what lies behind or exactly sideways, and also a centre equal to this one, which would
    // make the division below 0 / 0.
    if (along <= 0) continue;
    // For a unit direction this is the cosine of the angle over the distance. Going right, an
    // offset of (100, 0) scores 100 / 10000 = 0.01 and beats the nearer (60, 60) with 60 / 7200 =
    // 0.0083.
    float score = along / d.sqrLength();
    if (score > bestScore) {
      bestScore = score;
      best = s;
    }
  }
  return best;
}

// ---- Button -----------------------------------------------------------------------------------

bool Button::resolve(std::size_t index, const ButtonCall& call, Component*& component,
                     const MethodRegistry::Invoke*& invoke) const {
  // A lambda, so the path text is built only when there is an error to log.
  auto where = [&] {
    return gameObject()->path() + ": Engine.Button.onClick[" + std::to_string(index) + "]: ";
  };
  GameObject* target = call.target.get();
  if (!target) {
    Log::error(where() + "the click's target object is missing or gone");
    return false;
  }
  for (std::size_t i = 0; i < target->componentCount(); ++i) {
    Component* c = target->component(i);
    if (c->destroyRequested()) continue;
    if (!call.component.empty() && c->typeName() != call.component) continue;
    if (const auto* fn = MethodRegistry::find(*c, call.method)) {
      component = c;
      invoke = fn;
      return true;
    }
    // With a type named, its first live component settles the matter; with none named, the loop
    // goes on to the next component.
    if (!call.component.empty()) {
      Log::error(where() + "\"" + call.component + "\" has no operation \"" + call.method +
                 "\" that scene data may call");
      return false;
    }
  }
  Log::error(where() + "\"" + target->path() + "\" has " +
             (call.component.empty()
                  ? std::string("no component with the operation \"") + call.method + "\""
                  : "no component \"" + call.component + "\""));
  return false;
}

// The results are dropped because click() looks everything up again, when the targets may have
// changed.
void Button::start() {
  Component* c = nullptr;
  const MethodRegistry::Invoke* fn = nullptr;
  for (std::size_t i = 0; i < onClickCalls.size(); ++i)
    (void)resolve(i, onClickCalls[i], c, fn);  // reports early
}

void Button::click() {
  if (!isInteractable()) return;
  // A call may destroy this button; work on a copy of the list.
  std::vector<ButtonCall> calls = onClickCalls;
  // Resolving right before each call takes in what earlier calls changed. One that leads nowhere
  // is logged and skipped, and the rest still run.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    Component* c = nullptr;
    const MethodRegistry::Invoke* fn = nullptr;
    if (resolve(i, calls[i], c, fn)) (*fn)(*c, calls[i].argument);
  }
  onClick.invoke();
}

PAWPARADE_REGISTER_COMPONENT(engine::Button, "Engine.Button");

}  // namespace engine
