#pragma once
// A 3D body (Engine.Rigidbody3D), made for the dice: moves its object in three dimensions, with
// a full rotation, so that markers on its faces have world positions. Positions are world units,
// velocities units per second, spin radians per second (the dice's numbers are written in those),
// forces mass × units / s². Its shape is made of the 3D colliders on its object and below it.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

namespace detail {
struct Body3D;
struct World3D;
}  // namespace detail

// Force: applied over the next step. Impulse: changes the velocity at once.
enum class ForceMode3D { Force, Impulse };

class Rigidbody3D : public Component {
 public:
  float mass = 1;                  // above 0
  float drag = 0;                  // fraction of the velocity lost per second, 0 … 1
  float angularDrag = 0.05f;       // fraction of the spin lost per second, 0 … 1
  bool useGravity = true;
  bool isKinematic = false;        // moved by its transform only
  float maxAngularVelocity = 7;    // radians per second; faster spin is cut back to this

  template <class V>
  void fields(V& v) {
    v("mass", mass);
    v("drag", drag);
    v("angularDrag", angularDrag);
    v("useGravity", useGravity);
    v("isKinematic", isKinematic);
    v("maxAngularVelocity", maxAngularVelocity);
  }

  ~Rigidbody3D() override;

  [[nodiscard]] Vector3 velocity() const;
  void setVelocity(Vector3 unitsPerSecond);
  [[nodiscard]] Vector3 angularVelocity() const;  // radians per second, about the world axes
  void setAngularVelocity(Vector3 radiansPerSecond);
  void addForce(Vector3 force, ForceMode3D mode = ForceMode3D::Force);
  void setUseGravity(bool on);

  [[nodiscard]] Vector3 position() const;
  [[nodiscard]] Quaternion rotation() const;
  [[nodiscard]] bool isSleeping() const;
  void wakeUp();
  [[nodiscard]] bool inWorld() const { return state_ != nullptr; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend struct detail::World3D;
  bool checkFinite(Vector3 v, const char* what) const;

  detail::Body3D* state_ = nullptr;
  detail::World3D* world3d_ = nullptr;
  // Held until the body is made at the next step.
  Vector3 velocity_{};
  Vector3 angularVelocity_{};
  Vector3 pendingForce_{};
  Vector3 pendingImpulse_{};
};

}  // namespace engine
