#pragma once
// A 2D body (Engine.Rigidbody2D): moves its object by Box2D. Positions are world units, angles
// degrees (counter-clockwise), velocities units (degrees) per second, mass whatever the content
// picks (forces are mass × units / s²). The settings are plain fields: a change made by game code
// takes effect at the next physics step; the set… functions apply it at once.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class PhysicsWorld2D;
namespace detail {
struct Body2D;
struct World2D;
}  // namespace detail

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
// Force: applied over the next step. Impulse: changes the velocity at once (mass × units/s).
enum class ForceMode2D { Force, Impulse };

class Rigidbody2D : public Component {
 public:
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float mass = 1;            // above 0
  float linearDrag = 0;      // velocity lost per second, as a fraction (Box2D's damping)
  float angularDrag = 0.05f;
  float gravityScale = 1;    // 0 for the top-down field
  bool fixedRotation = false;
  bool continuous = false;   // swept collision against static and other bodies, for fast small ones

  template <class V>
  void fields(V& v) {
    v("bodyType", bodyType);
    v("mass", mass);
    v("linearDrag", linearDrag);
    v("angularDrag", angularDrag);
    v("gravityScale", gravityScale);
    v("fixedRotation", fixedRotation);
    v("continuous", continuous);
  }

  ~Rigidbody2D() override;

  [[nodiscard]] Vector2 velocity() const;
  void setVelocity(Vector2 unitsPerSecond);
  [[nodiscard]] float angularVelocity() const;  // degrees per second
  void setAngularVelocity(float degreesPerSecond);
  // Ignored by kinematic and static bodies.
  void addForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
  void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  [[nodiscard]] bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
  // The kinematic switch: true makes the body kinematic, false dynamic.
  void setKinematic(bool kinematic);
  void setBodyType(RigidbodyType2D type);
  void setGravityScale(float scale);
  void setFixedRotation(bool fixed);
  void setMass(float newMass);

  // Where the body is: the simulated pose once it is in the world, the transform's before.
  [[nodiscard]] Vector2 position() const;
  [[nodiscard]] float rotation() const;  // degrees
  // Moves body and transform at once (a teleport; the velocity stays).
  void setPosition(Vector2 position);
  void setRotation(float degrees);
  // Turns the body by `degrees` about the world point `point` (position and angle, as
  // Transform::rotateAround does for a 2D turn).
  void rotateAround(Vector2 point, float degrees);

  [[nodiscard]] bool isAwake() const;
  void wakeUp();
  // True while the body is in the physics world (its object active, the component enabled).
  [[nodiscard]] bool inWorld() const { return state_ != nullptr; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend struct detail::World2D;

  bool checkFinite(float x, float y, const char* what) const;

  detail::Body2D* state_ = nullptr;
  detail::World2D* world2d_ = nullptr;
  // Held until the body is made at the next step (set in awake or before the first step).
  Vector2 velocity_{};
  float angularVelocity_ = 0;
  Vector2 pendingForce_{};
  Vector2 pendingImpulse_{};
  float pendingTorque_ = 0;
  float pendingAngularImpulse_ = 0;
  bool warnedSpeed_ = false;
};

}  // namespace engine
