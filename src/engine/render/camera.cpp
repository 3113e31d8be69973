/*
 * Finds the main camera and converts points between world units, canvas pixels and window pixels.
 * worldToLogical() and logicalToWorld() carry the camera's own mapping and undo each other; the
 * screen conversions add the viewport's step. The mapping uses the camera's position and
 * pixelsPerUnit() but not its rotation.
 */
#include "engine/render/camera.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "engine/core/world.hpp"
#include "engine/render/component_kind.hpp"
#include "engine/render/render_service.hpp"

namespace engine {

namespace {

// Takes the first tagged camera and otherwise the first usable one, so list order decides between
// equals. The converter lets one loop serve a list of cameras and a list of mixed components.
template <class List, class AsCamera>
Camera* pickMain(const List& list, AsCamera asCamera) {
  Camera* first = nullptr;
  for (auto* comp : list) {
    Camera* c = asCamera(comp);
    if (!c || !c->enabled() || c->destroyRequested() || !c->gameObject()->scene() ||
        !c->gameObject()->activeInHierarchy())
      continue;
    if (c->gameObject()->compareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

}  // namespace

Camera* Camera::main() {
  World* w = World::currentOrNull();
  if (!w) return nullptr;
  // The renderer keeps the cameras; a world without one is searched.
  if (auto* r = w->service<RenderService>())
    return pickMain(r->cameras(), [](Camera* c) { return c; });
  return pickMain(w->components(), [](Component* c) { return detail::as<Camera>(c); });
}

Viewport Camera::viewport() const {
  if (auto* r = world().service<RenderService>()) return r->viewport();
  return Viewport::fit(kCanvasWidth, kCanvasHeight);
}

float Camera::pixelsPerUnit() const {
  // Bounded (and NaN taken as the smallest): a camera closer than a unit would blow 16-pixel
  // art up to millions of pixels a side, and one beyond a million units shows nothing usable.
  float size = orthographicSize > 1.0f ? std::min(orthographicSize, 1e6f) : 1.0f;
  // At size 100 the canvas height covers 200 units. The bounds above keep the result above zero,
  // which logicalToWorld() needs to divide by it.
  return static_cast<float>(kCanvasHeight) / (2 * size);
}

Vector2 Camera::worldToLogical(Vector3 world) const {
  Vector3 cam = transform().position();
  float k = pixelsPerUnit();
  // The camera sits at the canvas centre; y is subtracted because the canvas counts downwards.
  return {(world.x - cam.x) * k + kCanvasWidth * 0.5f,
          kCanvasHeight * 0.5f - (world.y - cam.y) * k};
}

Vector3 Camera::logicalToWorld(Vector2 logical, float z) const {
  Vector3 cam = transform().position();
  float k = pixelsPerUnit();
  return {cam.x + (logical.x - kCanvasWidth * 0.5f) / k,
          cam.y + (kCanvasHeight * 0.5f - logical.y) / k, z};
}

Vector3 Camera::worldToScreenPoint(Vector3 world) const {
  Vector2 s = viewport().logicalToScreen(worldToLogical(world));
  return {s.x, s.y, world.z - transform().position().z};
}

Vector3 Camera::screenToWorldPoint(Vector3 screen) const {
  Vector2 logical = viewport().screenToLogical({screen.x, screen.y});
  return logicalToWorld(logical, transform().position().z + screen.z);
}

Vector3 Camera::worldToViewportPoint(Vector3 world) const {
  Vector2 l = worldToLogical(world);
  // The camera's own position gives (0.5, 0.5, 0).
  return {l.x / kCanvasWidth, 1 - l.y / kCanvasHeight, world.z - transform().position().z};
}

PAWPARADE_REGISTER_COMPONENT(engine::Camera, "Engine.Camera");

}  // namespace engine
