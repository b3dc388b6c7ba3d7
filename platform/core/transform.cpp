/*
 * Derives world placement on demand by walking from a transform up to its root; only local values
 * are stored, so moving a parent needs no update of its children. World setters convert into the
 * parent's space and then store local values. Each write raises this transform's counters, which
 * stamps() sums along the same walk.
 */
#include "platform/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"

namespace ink {

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

glm::mat4 Transform::localMatrix() const {
  // The product is translate * rotate * scale, so a point is scaled first and moved last. With
  // position (5, 0, 0), scale 2 and no rotation, (1, 0, 0) lands at (7, 0, 0).
  glm::mat4 m = glm::translate(glm::mat4(1), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorldMatrix() const {
  glm::mat4 m = localMatrix();
  for (const Transform* p = parent(); p; p = p->parent()) m = p->localMatrix() * m;
  return m;
}

Vector3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& pos) {
  const Transform* p = parent();
  // Goes through the inverse of the parent's world matrix, so no ancestor may have a zero scale on
  // an axis.
  localPosition_ = p ? p->InverseTransformPoint(pos) : pos;
  ++changes_;
}

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (const Transform* p = parent(); p; p = p->parent()) q = p->localRotation_ * q;
  return q;
}

void Transform::SetRotation(const Quaternion& q) {
  const Transform* p = parent();
  // World rotation is parent * local, so the inverse goes on the left. Normalizing keeps rounding
  // errors from building up over repeated writes.
  localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * q : q);
  ++changes_;
}

void Transform::GetPositionAndRotation(Vector3& position, Quaternion& rotation) const {
  if (parent()) {
    position = this->position();
    rotation = this->rotation();
    return;
  }
  position = localPosition_;
  rotation = localRotation_;
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  if (parent()) {
    SetPosition(position);
    SetRotation(rotation);
    return;
  }
  localPosition_ = position;
  localRotation_ = glm::normalize(rotation);
  ++changes_;
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return Vector3(localToWorldMatrix() * glm::vec4(p, 1));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * glm::vec4(p, 1));
}

Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
  return glm::inverse(rotation()) * d;
}

Vector3 Transform::TransformVector(const Vector3& v) const {
  // A w of 0 drops the translation; the point versions use 1 to keep it.
  return Vector3(localToWorldMatrix() * glm::vec4(v, 0));
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return Vector3(worldToLocalMatrix() * glm::vec4(v, 0));
}

Transform::Stamps Transform::stamps() const {
  Stamps s;
  for (const Transform* t = this; t; t = t->parent()) {
    s.placement += t->changes_;
    s.scale += t->scaleChanges_;
  }
  return s;
}

void Transform::ParentChanged(const Stamps& before) {
  // The sums now run over other ancestors, which may count less than the old ones: raise this
  // transform's own counts past the old sums.
  const Stamps now = stamps();
  // Comparing first keeps the unsigned subtraction from wrapping. An old sum of 10 and a new one
  // of 4 add 6 + 1, giving 11; an old 3 and a new 8 add just 1, giving 9.
  changes_ += (before.placement >= now.placement ? before.placement - now.placement : 0) + 1;
  scaleChanges_ += (before.scale >= now.scale ? before.scale - now.scale : 0) + 1;
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
  Quaternion r = EulerToQuaternion(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the transform's own
  // axes.
  if (worldSpace) {
    SetRotation(r * rotation());
  } else {
    SetLocalRotation(localRotation_ * r);
  }
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
  SetRotation(LookRotation(worldPoint - position(), worldUp));
}

}  // namespace ink
