/*
 * Turns raw touches and mouse state into press and release edges for one UI rectangle, and holds
 * the canvas and camera helpers that this needs. A poll first looks for the release of the pointer
 * it holds, then for a new press, which is tested by projecting the rectangle's corners to the
 * screen. The held pointer's id is the only state kept between polls.
 */
#include "input/pointer_area.hpp"

#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/ui/canvas.hpp"
#include "engine/render/ui/rect_transform.hpp"

namespace InputMng {

namespace {
// Starts at the object itself and climbs its parents. A nested canvas is passed over, since only a
// root canvas is fitted to a camera.
engine::Canvas* rootCanvasOf(const engine::GameObject* object) {
  for (const engine::GameObject* o = object; o; o = o->parent())
    if (auto* canvas = o->getComponent<engine::Canvas>(); canvas && canvas->isRootCanvas()) return canvas;
  return nullptr;
}
}  // namespace

void fitCanvasOf(const engine::GameObject* object) {
  if (engine::Canvas* canvas = rootCanvasOf(object)) canvas->fitToCamera();
}

engine::Camera* cameraFor(const engine::GameObject* object) {
  engine::Canvas* canvas = rootCanvasOf(object);
  if (!canvas) return engine::Camera::main();
  canvas->fitToCamera();
  if (canvas->renderMode == engine::RenderMode::ScreenSpaceCamera) return canvas->targetCamera();
  return engine::Camera::main();
}

engine::Vector3 toScreen(const engine::Camera* camera, engine::Vector3 world) {
  return camera ? camera->worldToScreenPoint(world) : world;
}

// cameraFor must run before worldCorners, because it refits the canvas and so moves the corners.
bool screenPointInside(const engine::RectTransform& area, engine::Vector2 p) {
  engine::Camera* camera = cameraFor(area.gameObject());
  engine::Vector3 corners[4];
  area.worldCorners(corners);
  engine::Vector2 q[4];
  for (int i = 0; i < 4; ++i) {
    engine::Vector3 s = toScreen(camera, corners[i]);
    q[i] = {s.x, s.y};
  }
  // Inside a convex quad: on the same side of all four edges.
  bool anyPos = false, anyNeg = false;
  for (int i = 0; i < 4; ++i) {
    engine::Vector2 a = q[i], b = q[(i + 1) % 4];
    // The sign tells the side of the edge. For a square from (0,0) to (10,10), the point (5,5)
    // gives 50 on each edge and is inside, while (15,5) gives 50 on the first edge and -50 on the
    // second, so it is outside. Zero sets neither flag, so a point on the border counts as inside,
    // and either winding of the corners works.
    float c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    anyPos |= c > 0;
    anyNeg |= c < 0;
  }
  return !(anyPos && anyNeg);
}

PointerEdges PointerArea::poll(const engine::Input& input, const engine::RectTransform* area) {
  PointerEdges e;
  int touches = input.touchCount();
  if (touches > 0) {
    // While fingers are down the mouse button only mirrors them.
    for (int i = 0; i < touches && pointer_ >= 0; ++i) {
      engine::Touch t = input.getTouch(i);
      if (t.fingerId == pointer_ &&
          (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled)) {
        e.released = true;
        pointer_ = kNobody;
      }
    }
    // Runs after the release pass, so a new finger can take the element in the same poll in which
    // the old one lifts. While a pointer is held this loop is skipped and other fingers are
    // ignored.
    for (int i = 0; i < touches && pointer_ == kNobody && area; ++i) {
      engine::Touch t = input.getTouch(i);
      if (t.phase == engine::TouchPhase::Began && screenPointInside(*area, t.position)) {
        e.pressed = true;
        pointer_ = t.fingerId;
      }
    }
    return e;
  }
  // A finger that vanished unseen (the element was off for its last frame) counts as lifted.
  if (pointer_ >= 0 || (pointer_ == kMouse && !input.getMouseButton(0))) {
    e.released = true;
    pointer_ = kNobody;
  }
  if (pointer_ == kNobody && area && input.getMouseButtonDown(0) && screenPointInside(*area, input.mousePosition())) {
    e.pressed = true;
    pointer_ = kMouse;
    // A click inside one frame is pressed and released at once.
    if (!input.getMouseButton(0)) {
      e.released = true;
      pointer_ = kNobody;
    }
  }
  return e;
}

}  // namespace InputMng
