#pragma once
// A hinge (Engine.HingeJoint2D): pins the Rigidbody2D on its object to another body, or to the
// world, at an anchor, with an optional motor and angle limits. Angles are degrees with
// counter-clockwise positive, measured as this body's turn relative to the connected one (or the
// world) since the joint was made; a positive motor speed turns this body counter-clockwise.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Rigidbody2D;
namespace detail {
struct Joint2D;
struct World2D;
}  // namespace detail

struct JointMotor2D {
  float motorSpeed = 0;          // degrees per second
  float maxMotorTorque = 10000;  // mass × units² / s²

  template <class V>
  void fields(V& v) {
    v("motorSpeed", motorSpeed);
    v("maxMotorTorque", maxMotorTorque);
  }
  bool operator==(const JointMotor2D&) const = default;
};

struct JointAngleLimits2D {
  float min = 0;    // degrees
  float max = 359;  // degrees, at least min

  template <class V>
  void fields(V& v) {
    v("min", min);
    v("max", max);
  }
  bool operator==(const JointAngleLimits2D&) const = default;
};

class HingeJoint2D : public Component {
 public:
  Ref<Rigidbody2D> connectedBody;            // null: pinned to the world
  Vector2 anchor{};                          // on this object, local units
  // On the connected body (its local units), or a world point when pinned to the world. With
  // autoConfigureConnectedAnchor it is worked out when the joint is made, so that both anchors
  // start at the same place.
  Vector2 connectedAnchor{};
  bool autoConfigureConnectedAnchor = true;
  bool enableCollision = false;              // whether the two bodies may still collide
  bool useMotor = false;
  JointMotor2D motor;
  bool useLimits = false;
  JointAngleLimits2D limits;

  template <class V>
  void fields(V& v) {
    v("connectedBody", connectedBody);
    v("anchor", anchor);
    v("connectedAnchor", connectedAnchor);
    v("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor);
    v("enableCollision", enableCollision);
    v("useMotor", useMotor);
    v("motor", motor);
    v("useLimits", useLimits);
    v("limits", limits);
  }

  ~HingeJoint2D() override;

  // 0 until the joint is made at the first physics step after it is enabled.
  [[nodiscard]] float jointAngle() const;  // degrees
  [[nodiscard]] float jointSpeed() const;  // degrees per second
  [[nodiscard]] bool isConnected() const { return joined_; }

  void setMotor(JointMotor2D m);
  void setMotorSpeed(float degreesPerSecond);
  void setUseMotor(bool on);

  void onEnable() override;
  void onDisable() override;

 private:
  friend struct detail::World2D;
  detail::Joint2D* state_ = nullptr;
  detail::World2D* world2d_ = nullptr;
  bool joined_ = false;
};

}  // namespace engine
