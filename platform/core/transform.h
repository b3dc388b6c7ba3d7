#pragma once
// Placement of a scene object: local position, rotation and scale relative to its parent.
// The hierarchy itself (parent, children, order) lives on GameObject; Transform reads it there.
//
// Change stamps: every write of the local values counts a change of this transform, and so does
// a change of its parent. A stamp sums the counts from here up to the root, so it grows whenever
// the world placement may have changed and stays put while nothing above or here was written:
// a system that keeps what it derived from a placement compares stamps instead of placements.
// Writing a value equal to the old one still counts.

#include <cstdint>

#include <glm/mat4x4.hpp>

#include "platform/core/math.h"

namespace ink {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;

  // Local placement.
  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    ++changes_;
  }
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    ++changes_;
  }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    ++changes_;
    ++scaleChanges_;
  }
  Vector3 localEulerAngles() const { return QuaternionToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vector3& degrees) {
    localRotation_ = EulerToQuaternion(degrees);
    ++changes_;
  }

  // World placement.
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  // Both at once, the same as each on its own, with one walk up the hierarchy for a root.
  void GetPositionAndRotation(Vector3& position, Quaternion& rotation) const;
  void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
  Vector3 eulerAngles() const { return QuaternionToEuler(rotation()); }
  void SetEulerAngles(const Vector3& degrees) { SetRotation(EulerToQuaternion(degrees)); }
  // World scale, exact while no parent is both rotated and non-uniformly scaled.
  Vector3 lossyScale() const;

  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

  // Conversions between this transform's space and world space.
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }  // no scale
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;  // with scale, without position
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, bool worldSpace = false);
  void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
  void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3(0, 1, 0));

  // ---- change stamps ----
  static constexpr uint64_t kNoStamp = ~uint64_t(0);  // a stamp no transform reaches
  struct Stamps {
    uint64_t placement = 0;  // position, rotation or scale, here or above
    uint64_t scale = 0;      // the world scale alone
    bool operator==(const Stamps&) const = default;
  };
  Stamps stamps() const;
  // The changes of this transform alone (its own writes and parent changes); the placement
  // stamp of a chain of transforms is the sum of theirs.
  uint64_t localChanges() const { return changes_; }
  // The counts of this transform alone: a root's stamps, without the walk up.
  Stamps localStamps() const { return {changes_, scaleChanges_}; }
  // Called by the hierarchy once this transform has a new parent, with the stamps it had before:
  // counts the move so both stamps end above the old ones, here and below.
  void ParentChanged(const Stamps& before);

 private:
  GameObject& owner_;
  uint64_t changes_ = 0;
  uint64_t scaleChanges_ = 0;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
};

}  // namespace ink
