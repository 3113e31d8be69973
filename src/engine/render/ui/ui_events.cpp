/*
 * Turns a frame's input into UI effects: process() finds the element under the pointer, handles
 * press, drag, release and wheel, then navigation and submit, and last pushes the resulting state
 * to the selectables. A press stores its targets in pressed_ and dragging_, which later frames
 * read while the button is held and the release clears. Mouse and navigation both write selected_,
 * and submit acts on whatever it holds by then.
 */
#include "engine/render/ui/ui_events.hpp"

#include <cmath>

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/canvas.hpp"
#include "engine/render/ui/scroll_rect.hpp"

namespace engine {
namespace {

float cross(Vector2 a, Vector2 b, Vector2 p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Walks from o itself towards the root and returns the nearest active T. A null o gives null, so a
// pointer over nothing needs no check by the caller.
template <class T>
T* inParents(GameObject* o) {
  for (; o; o = o->parent())
    if (auto* t = o->getComponent<T>(); t && t->isActiveAndEnabled()) return t;
  return nullptr;
}

}  // namespace

bool UiHit::contains(Vector2 p) const {
  if (clipped && (p.x < clipX0 || p.x > clipX1 || p.y < clipY0 || p.y > clipY1)) return false;
  // Inside a convex quad: on the same side of all four edges.
  bool anyPos = false, anyNeg = false;
  for (int i = 0; i < 4; ++i) {
    float c = cross(quad[i], quad[(i + 1) % 4], p);
    anyPos |= c > 0;
    anyNeg |= c < 0;
  }
  // Either winding works, and a point on an edge (product 0) is inside. For the quad (0,0) (10,0)
  // (10,10) (0,10), the point (5,5) gives 50 on each edge, while (15,5) gives 50 and then -50, so
  // it is outside.
  return !(anyPos && anyNeg);
}

// A disabled element reads as no focus, but selected_ still refers to it, so the focus returns if
// it is enabled again before something else is selected.
Selectable* UiEvents::selected() const {
  Selectable* s = selected_.get();
  return s && s->isActiveAndEnabled() ? s : nullptr;
}

void UiEvents::setSelected(Selectable* s) {
  selected_ = s;
}

GameObject* UiEvents::raycast(const std::vector<UiHit>& hits, Vector2 logical) {
  for (auto it = hits.rbegin(); it != hits.rend(); ++it)
    if (GameObject* o = it->object.get(); o && it->contains(logical)) return o;
  return nullptr;
}

void UiEvents::process(const std::vector<UiHit>& hits, const std::vector<Selectable*>& selectables,
                       const Viewport& viewport) {
  ran_ = false;
  const Input* input = world_.service<Input>();
  Selectable* hoverSel = nullptr;
  if (input) {
    Vector2 pointer = viewport.screenToLogical(input->mousePosition());
    GameObject* hover = raycast(hits, pointer);
    hover_ = hover;
    hoverSel = inParents<Selectable>(hover);
    if (hoverSel && !hoverSel->isInteractable()) hoverSel = nullptr;

    if (input->getMouseButtonDown(0)) {
      pressed_ = hoverSel;
      // A press away from any interactable element leaves the focus where it was.
      if (hoverSel) selected_ = hoverSel;
      ScrollRect* sr = inParents<ScrollRect>(hover);
      dragging_ = (sr && sr->dragEnabled) ? sr : nullptr;
      lastPointer_ = pointer;
    } else if (input->getMouseButton(0)) {
      if (ScrollRect* sr = dragging_.get(); sr && sr->isActiveAndEnabled()) {
        // Pointer motion on the canvas, as a world-space delta of the content's space.
        Vector2 d = pointer - lastPointer_;
        float unitsPerPixel = 1;
        // There is no break, so the outermost canvas on the way up decides the scale.
        for (GameObject* o = sr->gameObject(); o; o = o->parent())
          if (auto* canvas = o->getComponent<Canvas>())
            unitsPerPixel = canvas->transform().lossyScale().x;
        // Canvas y runs down and world y runs up, hence the minus.
        sr->scrollBy({d.x * unitsPerPixel, -d.y * unitsPerPixel});
      }
      lastPointer_ = pointer;
    }
    if (input->getMouseButtonUp(0)) {
      Selectable* was = pressed_.get();
      pressed_ = nullptr;
      dragging_ = nullptr;
      // Click only if the release is over the element that was pressed; sliding off first cancels
      // it.
      if (was && was == hoverSel) {
        if (auto* b = dynamic_cast<Button*>(was)) {
          b->click();
          ran_ = true;
        }
      }
    }
    if (float wheel = input->getAxis("Mouse ScrollWheel"); wheel != 0) {
      if (ScrollRect* sr = inParents<ScrollRect>(hover))
        sr->scrollBy({0, -wheel * sr->scrollSensitivity});
    }

    navigate(input->action("Navigate").value, world_.time().deltaTime);
    if (input->action("Submit").pressedThisFrame) {
      if (auto* b = dynamic_cast<Button*>(selected());
          b && b->clickOnSubmit && b->isInteractable()) {
        b->click();
        ran_ = true;
      }
    }
  }

  Selectable* sel = selected();
  Selectable* pressed = pressed_.get();
  // Runs after clicks and navigation, so the elements show the focus as this frame leaves it.
  for (Selectable* s : selectables) {
    s->setPointerState(s == hoverSel, s == pressed && input && input->getMouseButton(0));
    s->applyState(s == sel);
  }
}

void UiEvents::navigate(Vector2 move, float dt) {
  int dir = 0;
  if (std::fabs(move.x) >= 0.5f || std::fabs(move.y) >= 0.5f) {
    // A tie goes to the vertical: (0.7, 0.7) counts as up.
    if (std::fabs(move.y) >= std::fabs(move.x))
      dir = move.y > 0 ? 1 : 2;
    else
      dir = move.x < 0 ? 3 : 4;
  }
  bool step = false;
  if (dir == 0) {
    navDirection_ = 0;
  } else if (dir != navDirection_) {
    navDirection_ = dir;
    navTimer_ = repeatDelay;
    step = true;
  } else {
    navTimer_ -= dt;
    if (navTimer_ <= 0) {
      // Adding, not assigning, carries the overshoot over: with an interval of 0.1, a timer at
      // -0.02 restarts at 0.08. A long frame still makes just one step.
      navTimer_ += repeatInterval;
      step = true;
    }
  }
  if (!step) return;
  Selectable* from = selected();
  if (!from || from->navigation.mode == NavigationMode::None) return;
  static const Vector2 kDirections[5] = {{0, 0}, {0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  if (Selectable* to = from->findSelectable(kDirections[dir])) selected_ = to;
}

}  // namespace engine
