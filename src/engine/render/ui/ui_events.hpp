#pragma once
// The UI's share of the input: which element has the focus, what the pointer is over, presses,
// clicks, drags and wheel turns on scrolling containers, and focus navigation. The renderer runs
// it once a frame in the render phase, before drawing, with the frame's input as Input holds it
// (the edges of the frame are fixed for the whole frame, so this sees the same presses as every
// Update did).

#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/viewport.hpp"

namespace engine {

class World;
class GameObject;
class Selectable;
class ScrollRect;

// A pointer target found while the canvases were laid out: the four corners of a graphic on the
// canvas (logical pixels) and the clip it was drawn with. Later entries are drawn on top.
struct UiHit {
  Ref<GameObject> object;
  Vector2 quad[4];
  bool clipped = false;
  float clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;

  [[nodiscard]] bool contains(Vector2 logical) const;
};

class UiEvents {
 public:
  explicit UiEvents(World& world) : world_(world) {}

  [[nodiscard]] Selectable* selected() const;
  void setSelected(Selectable* s);

  // Navigation repeats while the direction is held: first after repeatDelay, then every
  // repeatInterval seconds.
  float repeatDelay = 0.5f;
  float repeatInterval = 0.1f;

  // One frame: pointer, clicks, scrolling, navigation, submit; then every selectable shows its
  // state. `hits` in drawing order.
  void process(const std::vector<UiHit>& hits, const std::vector<Selectable*>& selectables,
               const Viewport& viewport);

  // The topmost hit at a canvas point, or null.
  [[nodiscard]] static GameObject* raycast(const std::vector<UiHit>& hits, Vector2 logical);
  // True when a click ran in the last process() (the renderer then lays out again).
  [[nodiscard]] bool somethingRan() const { return ran_; }

 private:
  void navigate(Vector2 move, float dt);

  World& world_;
  Ref<Selectable> selected_;
  Ref<Selectable> pressed_;
  Ref<ScrollRect> dragging_;
  Ref<GameObject> hover_;
  Vector2 lastPointer_;
  int navDirection_ = 0;  // 0 none, 1 up, 2 down, 3 left, 4 right
  float navTimer_ = 0;
  bool ran_ = false;
};

}  // namespace engine
