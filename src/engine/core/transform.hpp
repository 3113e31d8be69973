#pragma once
// Position, rotation and scale of a scene object, local to its parent. World values are computed
// from the parent chain on demand, so there is no cached state to go stale.

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class GameObject;

class Transform : public Object {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  [[nodiscard]] GameObject* gameObject() const { return owner_; }
  [[nodiscard]] Transform* parent() const;

  [[nodiscard]] Vector3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vector3 p) { localPosition_ = p; }
  [[nodiscard]] Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(const Quaternion& q) { localRotation_ = q.normalized(); }
  [[nodiscard]] Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::euler(degrees); }
  [[nodiscard]] Vector3 localScale() const { return localScale_; }
  void setLocalScale(Vector3 s) { localScale_ = s; }

  [[nodiscard]] Vector3 position() const;
  void setPosition(Vector3 p);
  [[nodiscard]] Quaternion rotation() const;
  void setRotation(const Quaternion& q);
  [[nodiscard]] Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::euler(degrees)); }
  // Product of the scales up the chain (exact while rotations are about z only).
  [[nodiscard]] Vector3 lossyScale() const;

  void translate(Vector3 delta) { setPosition(position() + delta); }
  // Turns by `degrees` about `axis` (in world space) through the world point `point`.
  void rotateAround(Vector3 point, Vector3 axis, float degrees);
  // Turns about its own z axis (a 2D turn); positive is counter-clockwise.
  void rotateZ(float degrees);

  [[nodiscard]] Matrix4 localToWorldMatrix() const;
  [[nodiscard]] Matrix4 worldToLocalMatrix() const { return localToWorldMatrix().inverseAffine(); }
  [[nodiscard]] Vector3 transformPoint(Vector3 p) const { return localToWorldMatrix().transformPoint(p); }
  [[nodiscard]] Vector3 inverseTransformPoint(Vector3 p) const {
    return worldToLocalMatrix().transformPoint(p);
  }

  // Up, right and forward of this object in world space.
  [[nodiscard]] Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }
  [[nodiscard]] Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
  [[nodiscard]] Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }

  // Copies local values (instantiate and the loaders use it).
  void copyLocalFrom(const Transform& o) {
    localPosition_ = o.localPosition_;
    localRotation_ = o.localRotation_;
    localScale_ = o.localScale_;
  }

 private:
  GameObject* owner_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
};

}  // namespace engine
