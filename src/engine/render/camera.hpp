#pragma once
// An orthographic camera. It looks along +z at its position; orthographicSize is the half-height
// of the view in world units (187.5 shows 375 units: the art at 1×). Cameras draw in the order
// of their depth (lowest first), each clearing to its background first if it says so.

#include <cstdint>
#include "engine/render/enum_names.hpp"

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/viewport.hpp"

namespace engine {

enum class CameraClear { SolidColor, Nothing };

class Camera : public Component {
 public:
  float orthographicSize = 187.5f;
  float depth = 0;
  CameraClear clearFlags = CameraClear::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // Layers (1 << GameObject::layer()) whose sprites this camera draws.
  std::uint32_t cullingMask = 0xFFFFFFFFu;

  template <class V>
  void fields(V& v) {
    v("orthographicSize", orthographicSize);
    v("depth", depth);
    v("clearFlags", clearFlags);
    v("backgroundColor", backgroundColor);
    v("cullingMask", cullingMask);
  }

  // The enabled camera on an object tagged "MainCamera", else the first enabled camera; null if
  // the running world has none.
  [[nodiscard]] static Camera* main();

  // Screen positions are the window's drawable pixels, origin bottom-left (as Input reports);
  // z is the distance in front of the camera.
  [[nodiscard]] Vector3 worldToScreenPoint(Vector3 world) const;
  [[nodiscard]] Vector3 screenToWorldPoint(Vector3 screen) const;
  // 0 … 1 across the canvas, origin bottom-left.
  [[nodiscard]] Vector3 worldToViewportPoint(Vector3 world) const;
  // The canvas's pixels (origin top-left, y down), as the renderer draws.
  [[nodiscard]] Vector2 worldToLogical(Vector3 world) const;
  [[nodiscard]] Vector3 logicalToWorld(Vector2 logical, float z = 0) const;
  // Logical pixels per world unit at the current size.
  [[nodiscard]] float pixelsPerUnit() const;

 private:
  [[nodiscard]] Viewport viewport() const;
};

template <>
struct EnumNames<CameraClear> {
  static constexpr std::array<const char*, 2> names{"SolidColor", "Nothing"};
};

}  // namespace engine
