/*
 * Keeps a screen-space root canvas at a fixed size and places it either in canvas pixels or
 * centred on its camera, scaled to the camera's pixels. World-space and nested canvases that are
 * not roots are left as they are.
 */
#include "engine/render/ui/canvas.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/ui/rect_transform.hpp"
#include "engine/render/viewport.hpp"

namespace engine {

void Canvas::awake() {
  if (!getComponent<RectTransform>()) gameObject()->addComponent<RectTransform>();
  fitToCamera();
}

void Canvas::onEnable() {
  fitToCamera();
}

Camera* Canvas::targetCamera() const {
  if (renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  if (Camera* c = worldCamera.get()) return c;
  return Camera::main();
}

bool Canvas::isRootCanvas() const {
  if (overrideSorting) return true;
  // Disabled canvases on the way up do not count, so a canvas below only disabled ones is a root.
  for (GameObject* p = gameObject()->parent(); p; p = p->parent())
    if (auto* c = p->getComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

void Canvas::fitToCamera() {
  if (renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
  auto* rt = getComponent<RectTransform>();
  if (rt) {
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = {static_cast<float>(kCanvasWidth), static_cast<float>(kCanvasHeight)};
  }
  Transform& t = transform();
  Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? targetCamera() : nullptr;
  if (!cam) {
    // An overlay (or a camera canvas with no camera to stand in front of): canvas pixels with
    // y up, the bottom-left of the screen at the origin.
    t.setPosition({kCanvasWidth * 0.5f, kCanvasHeight * 0.5f, 0});
    t.setRotation(Quaternion::identity());
    t.setLocalScale({1, 1, 1});
    return;
  }
  float s = 1.0f / cam->pixelsPerUnit();
  Vector3 p = cam->transform().position();
  // Only x and y follow the camera; z keeps its present value.
  t.setPosition({p.x, p.y, t.position().z});
  t.setRotation(Quaternion::identity());
  Vector3 parentScale =
      gameObject()->parent() ? gameObject()->parent()->transform().lossyScale() : Vector3{1, 1, 1};
  // Cancels the parent's scale: 0.01 under a parent scaled by 2 becomes 0.005. A zero scale leaves
  // the value undivided, avoiding an infinite one.
  auto div = [](float a, float b) { return b == 0 ? a : a / b; };
  t.setLocalScale({div(s, parentScale.x), div(s, parentScale.y), 1});
}

PAWPARADE_REGISTER_COMPONENT(engine::Canvas, "Engine.Canvas");

}  // namespace engine
