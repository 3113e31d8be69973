#pragma once
// Position, rotation and scale of a scene object, local to its parent. World values come from the
// parent chain and are cached: every change of a local value, and every change of parent, marks
// the transform and its whole subtree stale, and a read rebuilds only what is stale (the chain up
// to the first transform that is still current). Only the setters below and GameObject's
// re-parenting change what the world values depend on, so the cache cannot miss a change.

#include <cstdint>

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
  void setLocalPosition(Vector3 p) { assign(localPosition_, p); }
  [[nodiscard]] Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(const Quaternion& q) { assign(localRotation_, q.normalized()); }
  [[nodiscard]] Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vector3 degrees) { assign(localRotation_, Quaternion::euler(degrees)); }
  [[nodiscard]] Vector3 localScale() const { return localScale_; }
  void setLocalScale(Vector3 s) { assign(localScale_, s); }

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

  [[nodiscard]] Matrix4 localToWorldMatrix() const { return worldMatrix(); }
  [[nodiscard]] Matrix4 worldToLocalMatrix() const { return worldMatrix().inverseAffine(); }
  [[nodiscard]] Vector3 transformPoint(Vector3 p) const { return worldMatrix().transformPoint(p); }
  [[nodiscard]] Vector3 inverseTransformPoint(Vector3 p) const {
    return worldToLocalMatrix().transformPoint(p);
  }

  // Up, right and forward of this object in world space.
  [[nodiscard]] Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }
  [[nodiscard]] Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
  [[nodiscard]] Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }

  // Copies local values (instantiate and the loaders use it).
  void copyLocalFrom(const Transform& o) {
    assign(localPosition_, o.localPosition_);
    assign(localRotation_, o.localRotation_);
    assign(localScale_, o.localScale_);
  }

  // Changes whenever the world values change (a local value of this transform or of an ancestor,
  // or the parent): two reads that give the same number saw the same world values. The physics
  // worlds use it to leave alone the bodies that nothing moved.
  [[nodiscard]] std::uint64_t version() const {
    // What changes after this read must reach this transform, and marking stops at a transform
    // that is stale in everything: so it is brought up to date first.
    if (stale_ == kAll) (void)worldMatrix();
    return version_;
  }

 private:
  friend class GameObject;

  // What the cache holds, one bit each.
  enum Stale : std::uint8_t { kMatrix = 1, kRotation = 2, kScale = 4, kAll = 7 };

  // Writing the same bits again changes nothing and leaves the cache alone (a -0 for a 0 is a
  // change: it can show in what is computed from it).
  template <class T>
  void assign(T& field, const T& value) {
    if (sameBits(field, value)) return;
    field = value;
    markStale();
  }
  static bool sameBits(const Vector3& a, const Vector3& b);
  static bool sameBits(const Quaternion& a, const Quaternion& b);

  // Marks this transform and its subtree stale. A transform that is already stale in everything
  // has a subtree that is too (a read clears an ancestor before a descendant), so it stops there.
  void markStale();
  [[nodiscard]] const Matrix4& worldMatrix() const;

  GameObject* owner_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  std::uint64_t version_ = 0;
  mutable std::uint8_t stale_ = kAll;
  mutable Matrix4 world_;
  mutable Quaternion worldRotation_;
  mutable Vector3 worldScale_{1, 1, 1};
};

}  // namespace engine
