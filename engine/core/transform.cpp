/*
 * Computes an object's world pose on demand from its local values and its parents'. A setter that
 * changes a local value flags the object and its descendants stale and tells the engine; a getter
 * climbs to the nearest fresh ancestor and fills the caches on the way back down. The inverse
 * matrix, and a root's matrix after SetWorldPose, wait until something needs them. The free
 * functions at the end build rotations and take them apart.
 */
#include "engine/core/transform.h"

#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

Transform* Transform::Parent() const {
  GameObject* p = owner_->Parent();
  return p ? &p->GetTransform() : nullptr;
}

namespace {

// Bit for bit: a write of the same value (the UI layout's every frame) keeps
// the cache, and -0 against 0 still counts as a change.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void Transform::SetLocalPosition(const glm::vec3& position) {
  if (SameBits(position, localPosition_)) return;
  localPosition_ = position;
  Changed();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
  if (SameBits(rotation, localRotation_)) return;
  localRotation_ = rotation;
  Changed();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
  if (SameBits(scale, localScale_)) return;
  localScale_ = scale;
  Changed();
}

void Transform::ParentChanged() {
  Changed();
}

void Transform::Changed() {
  MarkStale();
  owner_->GetEngine().CountSceneChange();
}

// The early return relies on Refresh freshening a node only after its parents, so a fresh node
// never sits below a stale one.
void Transform::MarkStale() {
  // A stale node has a stale subtree already.
  if (stale_) return;
  stale_ = true;
  for (GameObject* child : owner_->Children()) child->GetTransform().MarkStale();
}

void Transform::Refresh() const {
  if (!stale_) return;
  const Transform* p = Parent();
  if (p) {
    p->Refresh();
    // The parent may be a root whose pose is fresh but whose matrix SetWorldPose left unbuilt; the
    // product below needs it.
    p->RefreshMatrix();
    localToWorld_ = p->localToWorld_ * LocalMatrix();
    position_ = glm::vec3(p->localToWorld_ * glm::vec4(localPosition_, 1.0f));
    rotation_ = p->rotation_ * localRotation_;
    // Multiplied per axis, whatever the rotations: parent (2, 1, 1) and child (1, 3, 1) give (2,
    // 3, 1).
    lossyScale_ = p->lossyScale_ * localScale_;
  } else {
    localToWorld_ = LocalMatrix();
    position_ = localPosition_;
    rotation_ = localRotation_;
    lossyScale_ = localScale_;
  }
  stale_ = false;
  matrixStale_ = false;
  inverseStale_ = true;
  ++worldVersion_;
}

void Transform::RefreshMatrix() const {
  if (!matrixStale_) return;
  // Only an object at the root is left with its matrix to build (SetWorldPose).
  localToWorld_ = LocalMatrix();
  matrixStale_ = false;
}

void Transform::SetWorldPose(const glm::vec3& position, const glm::quat& rotation) {
  if (Parent()) {
    SetPosition(position);
    SetRotation(rotation);
    return;
  }
  const glm::quat normalized = glm::normalize(rotation);
  if (SameBits(position, localPosition_) && SameBits(normalized, localRotation_)) return;
  localPosition_ = position;
  localRotation_ = normalized;
  // Must run before the cache is filled: it marks this object and its children stale, and only
  // this object's flag is cleared again below.
  Changed();
  // At the root the world values are the local ones: what Refresh would give.
  position_ = localPosition_;
  rotation_ = localRotation_;
  lossyScale_ = localScale_;
  stale_ = false;
  matrixStale_ = true;
  inverseStale_ = true;
  ++worldVersion_;
}

// Scales first, then rotates, then translates. With scale 2, a 90 degree turn about Y and position
// (0, 0, 5), the point (1, 0, 0) goes to (2, 0, 0), (0, 0, -2) and ends at (0, 0, 3).
glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

glm::mat4 Transform::LocalToWorld() const {
  Refresh();
  RefreshMatrix();
  return localToWorld_;
}

glm::mat4 Transform::WorldToLocal() const {
  Refresh();
  RefreshMatrix();
  if (inverseStale_) {
    worldToLocal_ = glm::inverse(localToWorld_);
    inverseStale_ = false;
  }
  return worldToLocal_;
}

glm::vec3 Transform::Position() const {
  Refresh();
  return position_;
}

void Transform::SetPosition(const glm::vec3& world) {
  const Transform* p = Parent();
  SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

glm::quat Transform::Rotation() const {
  Refresh();
  return rotation_;
}

void Transform::SetRotation(const glm::quat& world) {
  const Transform* p = Parent();
  // World is parent times local, so the parent's inverse goes on the left.
  SetLocalRotation(glm::normalize(p ? glm::inverse(p->Rotation()) * world : world));
}

glm::vec3 Transform::LossyScale() const {
  Refresh();
  return lossyScale_;
}

void Transform::SetLocalEuler(const glm::vec3& degrees) {
  SetLocalRotation(EulerDegrees(degrees));
}

glm::vec3 Transform::EulerAngles() const {
  return ToEulerDegrees(Rotation());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& up) {
  glm::vec3 dir = worldTarget - Position();
  // The length is squared, so the limit is a distance of 1e-6; a closer target leaves the rotation
  // as it was.
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, up));
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  float len = glm::length(forward);
  if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
  glm::vec3 f = forward / len;
  glm::vec3 u = up;
  // Within about 0.8 degrees of parallel the cross product is too short to give a reliable right
  // axis, so another up steps in: forward (0, 1, 0) uses +Z.
  if (std::abs(glm::dot(glm::normalize(u), f)) > 0.9999f)
    u = std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
  glm::vec3 r = glm::normalize(glm::cross(u, f));
  glm::vec3 realUp = glm::cross(f, r);
  glm::mat3 basis(r, realUp, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(basis));
}

glm::quat EulerDegrees(const glm::vec3& d) {
  glm::vec3 r = glm::radians(d);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

glm::vec3 ToEulerDegrees(const glm::quat& q) {
  // Inverse of EulerDegrees (Y * X * Z).
  glm::mat3 m = glm::mat3_cast(q);
  float sx = -m[2][1];
  // Rounding can push the value just past 1, where asin gives NaN.
  sx = glm::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near x = 90 or -90, Y and Z turn about the same axis, so z becomes 0 and y takes the
    // combined turn: (90, 30, 10) comes back as (90, 20, 0).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return glm::degrees(glm::vec3(x, y, z));
}

}  // namespace engine
