#include "engine/core/transform.hpp"

#include "engine/core/game_object.hpp"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

Matrix4 Transform::localToWorldMatrix() const {
  Matrix4 local = Matrix4::trs(localPosition_, localRotation_, localScale_);
  if (Transform* p = parent()) return p->localToWorldMatrix() * local;
  return local;
}

Vector3 Transform::position() const {
  if (Transform* p = parent()) return p->localToWorldMatrix().transformPoint(localPosition_);
  return localPosition_;
}

void Transform::setPosition(Vector3 world) {
  if (Transform* p = parent()) localPosition_ = p->worldToLocalMatrix().transformPoint(world);
  else localPosition_ = world;
}

Quaternion Transform::rotation() const {
  if (Transform* p = parent()) return (p->rotation() * localRotation_).normalized();
  return localRotation_;
}

void Transform::setRotation(const Quaternion& world) {
  if (Transform* p = parent()) localRotation_ = (p->rotation().inverse() * world).normalized();
  else localRotation_ = world.normalized();
}

Vector3 Transform::lossyScale() const {
  if (Transform* p = parent()) return Vector3::scale(p->lossyScale(), localScale_);
  return localScale_;
}

void Transform::rotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion q = Quaternion::angleAxis(degrees, axis);
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::rotateZ(float degrees) {
  localRotation_ = (localRotation_ * Quaternion::angleAxis(degrees, {0, 0, 1})).normalized();
}

}  // namespace engine
