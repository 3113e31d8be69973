#pragma once
// The field camera and the pixel-exact look: the camera glides to the game's camera target on
// whole units, zooms and shakes; CameraPositionSet pins an object to the screen; PixelObjectBase
// draws an object on whole units while its true position keeps its fractions.

#include "engine/render/camera.hpp"

namespace Map {

class MainCameraController : public engine::Component {
 public:
  float orthographicSize = 187.5f;
  engine::Ref<engine::Camera> mainCamera;
  float cameraZoomTimeLag = 0;
  float lerpSpeed = 2;
  engine::Vector2 shakingVector;

  template <class V>
  void fields(V& v) {
    v("orthographicSize", orthographicSize);
    v("mainCamera", mainCamera);
    v("cameraZoomTimeLag", cameraZoomTimeLag);
    v("lerpSpeed", lerpSpeed);
    v("shakingVector", shakingVector);
  }

  // Puts the camera on the player, on whole units.
  void SetTargetPos();

  void awake() override;
  void update() override;

 private:
  [[nodiscard]] engine::Camera* camera();
};

class CameraPositionSet : public engine::Component {
 public:
  float x = 0;
  float y = 0;

  template <class V>
  void fields(V& v) {
    v("x", x);
    v("y", y);
  }
  void lateUpdate() override;
};

class PixelObjectBase : public engine::Component {
 public:
  engine::Vector3 cashPosition;

  template <class V>
  void fields(V& v) {
    v("cashPosition", cashPosition);
  }
  void lateUpdate() override;
};

}  // namespace Map
