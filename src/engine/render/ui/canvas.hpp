#pragma once
// A UI canvas: the root of a tree of UI elements (RectTransform, Image, Text, Button …).
//
//   ScreenSpaceCamera  (the default) the canvas stands in front of its camera (or the main
//                      camera) and covers its view: 667×375 canvas units, one unit a pixel at
//                      the camera's 1× size. Its elements are scene objects with world
//                      transforms, so 2D bodies on them move in world space.
//   ScreenSpaceOverlay drawn over everything after all cameras, in canvas pixels.
//   WorldSpace         an ordinary object of the field, sized by its RectTransform.
//
// A canvas sorts among the sprites of its camera at sortingOrder (after the sprites of the same
// order); its own elements draw in hierarchy order, later siblings on top. A nested canvas
// with overrideSorting sorts by itself; without it, it is part of its parent canvas.

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/enum_names.hpp"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceCamera;
  Ref<Camera> worldCamera;  // null: the main camera
  int sortingOrder = 0;
  bool overrideSorting = false;

  template <class V>
  void fields(V& v) {
    v("renderMode", renderMode);
    v("worldCamera", worldCamera);
    v("sortingOrder", sortingOrder);
    v("overrideSorting", overrideSorting);
  }

  void awake() override;
  void onEnable() override;

  // The camera this canvas is drawn through (null for an overlay, or when there is none).
  [[nodiscard]] Camera* targetCamera() const;
  // True for a canvas that draws as its own unit.
  [[nodiscard]] bool isRootCanvas() const;
  // Puts a screen-space canvas in front of its camera at the camera's scale (the renderer does
  // this every frame before drawing; call it to read UI world positions right after a move).
  void fitToCamera();
};

template <>
struct EnumNames<RenderMode> {
  static constexpr std::array<const char*, 3> names{"ScreenSpaceOverlay", "ScreenSpaceCamera",
                                                    "WorldSpace"};
};

}  // namespace engine
