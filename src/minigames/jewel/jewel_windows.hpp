#pragma once
// The jewel windows. Each jewel is a low-poly cut gem drawn in 3D (engine::MeshImage) that the
// player turns with the stick, a few degrees a frame about the world's x and y axes, or by
// dragging it on a touch screen. The viewer (JewelWindowController) shows one of them to look at
// until attack; the lock (JewelPanelWindowController) sets the three the player owns (items 37,
// 34, 35) in a panel, and each locks once it is within 45 degrees of upright on every axis and
// eases the rest of the way. Three locked open it (report 2 two seconds later); attack before
// that gives up (1). Opened by MessageWindowManager::SetJewelWindow and SetJewelPanelWindow.

#include <array>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/render/ui/mesh_image.hpp"
#include "input/pointer_area.hpp"

namespace MiniGame {

// Angles taken from −180 to 180, so upright reads 0 from either side.
[[nodiscard]] float signedAngle(float degrees);

class JewelObjectRotationController : public engine::Component {
 public:
  static constexpr float kStickDegrees = 5;   // a frame at full stick
  static constexpr float kDragDegrees = 0.5f;  // a screen pixel of drag
  static constexpr float kStickDead = 0.1f;

  float moveVelecity = 2;  // idle spin about the vertical, degrees a frame
  bool rotate = true;      // false once locked
  engine::Ref<engine::MeshImage> gem;  // draws the jewel in its pose
  engine::Vector3 startAngles{};       // the pose it is shown in first (Euler degrees)

  template <class V>
  void fields(V& v) {
    v("moveVelecity", moveVelecity);
    v("rotate", rotate);
    v("gem", gem);
    v("startAngles", startAngles);
  }

  void SetRotate(bool newValue) { rotate = newValue; }
  // Takes up the starting pose if nothing has posed the jewel yet (a hidden one never wakes).
  void prepare();
  // The pose as Euler degrees, each from −180 to 180.
  [[nodiscard]] engine::Vector3 angles() const;
  [[nodiscard]] const engine::Quaternion& pose() const { return pose_; }
  void setPose(const engine::Quaternion& q);
  void setAngles(engine::Vector3 degrees) { setPose(engine::Quaternion::euler(degrees)); }
  // Turns about the world's axes: x first, then y, as one step.
  void turn(float aboutX, float aboutY);

  void awake() override;
  void update() override;

 private:
  void show();
  InputMng::PointerArea drag_;
  engine::Vector2 lastPointer_{};
  engine::Quaternion pose_;
  bool posed_ = false;
};

class JewelWindowController : public engine::Component {
 public:
  static constexpr int kLeave = 1;
  std::vector<engine::Ref<JewelObjectRotationController>> jewelObject =
      std::vector<engine::Ref<JewelObjectRotationController>>(3);

  template <class V>
  void fields(V& v) {
    v("jewelObject", jewelObject);
  }

  // Shows only jewel ID (limited to the ones there are; below 0 the first).
  void SetObject(int ID);
  void update() override;

 private:
  bool reported_ = false;
};

class JewelPanelWindowController : public engine::Component {
 public:
  static constexpr int kGiveUp = 1;
  static constexpr int kOpened = 2;
  static constexpr float kUpright = 45;      // degrees either side, on every axis
  static constexpr float kOpenSeconds = 2;
  static constexpr std::array<int, 3> kJewelItems{37, 34, 35};

  std::array<engine::Ref<JewelObjectRotationController>, 3> jewelObj{};
  std::array<engine::Ref<engine::ParticleSystem>, 3> setParticle{};
  bool opened = false;

  template <class V>
  void fields(V& v) {
    v("jewelObj", jewelObj);
    v("setParticle", setParticle);
    v("opened", opened);
  }

  // Whether a pose counts as upright: every Euler angle strictly within ±45 degrees.
  [[nodiscard]] static bool upright(engine::Vector3 signedAngles);

  void awake() override;
  void update() override;

 private:
  engine::Routine OpenWait();
  void report(int value);
  bool reported_ = false;
};

}  // namespace MiniGame
