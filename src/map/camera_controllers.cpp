/*
 * Moves and zooms the main camera after the game's target, and keeps other objects aligned with it
 * on whole units. The main controller works in update(), taking target, zoom and shake time from
 * the GameManager; the other two act in lateUpdate(), once the camera has its place for the frame.
 */
#include "map/camera_controllers.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "engine/render/render_service.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Map {
namespace {
float whole(float v) { return engine::roundHalfEven(v); }
}  // namespace

engine::Camera* MainCameraController::camera() {
  if (!mainCamera) mainCamera = getComponent<engine::Camera>();
  return mainCamera.get();
}

void MainCameraController::SetTargetPos() {
  auto* game = Game::GameManager::GetInstance();
  engine::Camera* cam = camera();
  if (!game || !cam) return;
  engine::Transform& t = cam->transform();
  t.setPosition({whole(game->humanPos.x), whole(game->humanPos.y), t.position().z});
}

// The zoom lag starts at the game's current zoom, so a scene entered while zoomed in does not
// glide there from 0. The camera's own size is kept as the base to which each frame's zoom is
// added.
void MainCameraController::awake() {
  SetTargetPos();
  if (engine::Camera* cam = camera()) orthographicSize = cam->orthographicSize;
  if (auto* game = Game::GameManager::GetInstance()) cameraZoomTimeLag = game->cameraZoom;
}

void MainCameraController::update() {
  auto* game = Game::GameManager::GetInstance();
  engine::Camera* cam = camera();
  if (!game || !cam) return;
  // Until the game has started, the camera sits right on humanPos, with no easing, zoom or shake.
  if (!game->isStart) {
    SetTargetPos();
    return;
  }
  const float dt = world().time().deltaTime;

  if (game->cameraShaking > 0) {
    shakingVector = {static_cast<float>(world().random().range(-4, 4)), static_cast<float>(world().random().range(-4, 4))};
    game->SetShaking(game->cameraShaking - dt, false);
  } else if (shakingVector != engine::Vector2{}) {
    shakingVector = {};
  }

  // Zooming in (negative) is gradual; any value of 0 or more applies at once.
  const float step = 4 * dt;
  if (game->cameraZoom < 0) {
    // Moves by at most one step and lands exactly on the goal once within it, so it cannot swing
    // around it. With dt 0.02 the step is 0.08: a goal of -0.5 is approached as -0.08, -0.16 and
    // so on, and -0.08 makes the view size 15 smaller.
    if (game->cameraZoom < cameraZoomTimeLag - step) cameraZoomTimeLag -= step;
    else if (game->cameraZoom > cameraZoomTimeLag + step) cameraZoomTimeLag += step;
    else cameraZoomTimeLag = game->cameraZoom;
  } else {
    cameraZoomTimeLag = game->cameraZoom;
  }
  cam->orthographicSize = orthographicSize + cameraZoomTimeLag * 187.5f;

  engine::Transform& t = cam->transform();
  engine::Vector3 at = t.position();
  engine::Vector2 target = game->cameraTargetPos.xy();
  // A shaking camera skips the easing and jumps around the target itself, or the offsets would be
  // smoothed away.
  if (game->cameraShaking > 0) {
    t.setPosition({whole(target.x + shakingVector.x), whole(target.y + shakingVector.y), at.z});
    return;
  }
  auto* message = Message::MessageWindowManager::GetInstance();
  bool messageOpen = message && message->isOpen;
  // An open message halves the follow speed. The clamp keeps a long frame from overshooting: at
  // rate 1 the camera lands on the target.
  float rate = std::clamp((messageOpen ? 1.0f : 2.0f) * lerpSpeed * dt, 0.0f, 1.0f);
  t.setPosition({whole(at.x + (target.x - at.x) * rate), whole(at.y + (target.y - at.y) * rate), at.z});
}

void CameraPositionSet::lateUpdate() {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  engine::Vector3 c = cam->transform().position();
  transform().setPosition({c.x + x, c.y + y, 0});
}

// Snaps the local position for drawing only; cashPosition holds the exact one, so rounding does
// not build up from frame to frame. A move made between this call and the end of drawing is
// overwritten by the restore.
void PixelObjectBase::lateUpdate() {
  engine::Transform& t = transform();
  cashPosition = t.localPosition();
  t.setLocalPosition({whole(cashPosition.x), whole(cashPosition.y), whole(cashPosition.z)});
  // Put the true position back once the cameras have drawn this frame.
  if (auto* render = world().service<engine::RenderService>()) {
    // The callback runs later, when the object may be gone, so it holds a Ref and checks it
    // instead of capturing this.
    engine::Ref<PixelObjectBase> self = this;
    render->afterDrawing([self] {
      if (PixelObjectBase* p = self.get()) p->transform().setLocalPosition(p->cashPosition);
    });
  } else {
    t.setLocalPosition(cashPosition);  // nothing draws: there is nothing to snap for
  }
}

}  // namespace Map

PAWPARADE_REGISTER_COMPONENT(Map::MainCameraController, "Map.MainCameraController");
PAWPARADE_REGISTER_COMPONENT(Map::CameraPositionSet, "Map.CameraPositionSet");
PAWPARADE_REGISTER_COMPONENT(Map::PixelObjectBase, "Map.PixelObjectBase");
