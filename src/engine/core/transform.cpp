/*
 * Converts between local and world placement through the parent chain. The local values are what
 * is stored for good; under a parent, the world setters turn their argument into local values with
 * the parent's inverse. The matrix, rotation and scale in world space are filled in on reading,
 * each guarded by its own stale bit, and a changed local value marks the whole subtree.
 */
#include "engine/core/transform.hpp"

#include <cstring>

#include "engine/core/game_object.hpp"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

bool Transform::sameBits(const Vector3& a, const Vector3& b) {
  // memcmp compares whole objects, so padding bytes could give false differences; the assert rules
  // them out.
  static_assert(sizeof(Vector3) == 3 * sizeof(float));
  return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}

bool Transform::sameBits(const Quaternion& a, const Quaternion& b) {
  static_assert(sizeof(Quaternion) == 4 * sizeof(float));
  return std::memcmp(&a, &b, sizeof(Quaternion)) == 0;
}

void Transform::markStale() {
  if (stale_ == kAll) return;
  stale_ = kAll;
  ++version_;
  for (const auto& child : owner_->children()) child->transform().markStale();
}

// The same products in the same order as without the cache, so the values are exactly those of
// a fresh computation.
const Matrix4& Transform::worldMatrix() const {
  if (stale_ & kMatrix) {
    Matrix4 local = Matrix4::trs(localPosition_, localRotation_, localScale_);
    if (Transform* p = parent()) world_ = p->worldMatrix() * local;
    else world_ = local;
    // The parent is read first, so its bit clears before this one; markStale's early return relies
    // on that order.
    stale_ &= ~kMatrix;
  }
  return world_;
}

Vector3 Transform::position() const {
  if (Transform* p = parent()) return p->worldMatrix().transformPoint(localPosition_);
  return localPosition_;
}

void Transform::setPosition(Vector3 world) {
  if (Transform* p = parent()) assign(localPosition_, p->worldToLocalMatrix().transformPoint(world));
  else assign(localPosition_, world);
}

Quaternion Transform::rotation() const {
  if (stale_ & kRotation) {
    if (Transform* p = parent()) worldRotation_ = (p->rotation() * localRotation_).normalized();
    else worldRotation_ = localRotation_;
    stale_ &= ~kRotation;
  }
  return worldRotation_;
}

void Transform::setRotation(const Quaternion& world) {
  // The world rotation is parent times local, so the local one is the parent's inverse times
  // world.
  if (Transform* p = parent()) assign(localRotation_, (p->rotation().inverse() * world).normalized());
  else assign(localRotation_, world.normalized());
}

Vector3 Transform::lossyScale() const {
  if (stale_ & kScale) {
    if (Transform* p = parent()) worldScale_ = Vector3::scale(p->lossyScale(), localScale_);
    else worldScale_ = localScale_;
    stale_ &= ~kScale;
  }
  return worldScale_;
}

void Transform::rotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion q = Quaternion::angleAxis(degrees, axis);
  // The offset from the point is turned, not the position: (3,0,0) about (1,0,0) by 90 degrees
  // around z lands at (1,2,0).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::rotateZ(float degrees) {
  assign(localRotation_, (localRotation_ * Quaternion::angleAxis(degrees, {0, 0, 1})).normalized());
}

}  // namespace engine
