#pragma once
// Transform: where a GameObject is. Local position, rotation and scale relative
// to the parent; world values are computed through the parents.
//
// World values are cached: a change to an object's local values (or its
// parent) marks its subtree stale, and the next world read recomputes the
// chain once. So reads cost nothing while nothing moves, and a write costs the
// size of the subtree the first time only. Write local values through the
// setters, which is what keeps the cache honest.
//
// Axes: +X right, +Y up, +Z forward; a camera looking along +Z has +X on its
// right. Rotations are unit quaternions.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  glm::vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& position);
  glm::quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& rotation);
  glm::vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& scale);

  GameObject& Owner() const { return *owner_; }
  Transform* Parent() const;

  glm::vec3 Position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat Rotation() const;
  void SetRotation(const glm::quat& world);
  glm::vec3 LossyScale() const;
  void SetLocalEuler(const glm::vec3& degrees);
  glm::vec3 EulerAngles() const;  // world, degrees

  glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

  glm::mat4 LocalMatrix() const;
  glm::mat4 LocalToWorld() const;
  glm::mat4 WorldToLocal() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const { return Rotation() * local; }
  glm::vec3 InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(Rotation()) * world;
  }

  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    SetPosition(p);
    SetRotation(r);
  }
  // A new world pose from whatever owns the object's motion (the physics step):
  // the same as SetPosition then SetRotation, but an object at the root takes
  // it straight into its cached world values, with no recomputation behind
  // the next read; its world matrix is built when first asked for.
  void SetWorldPose(const glm::vec3& position, const glm::quat& rotation);
  void Translate(const glm::vec3& world) { SetPosition(Position() + world); }
  void LookAt(const glm::vec3& worldTarget, const glm::vec3& up = {0, 1, 0});

  // Changes each time the world values are recomputed, i.e. after the object
  // or any parent moved, or the object was reparented: equal versions mean
  // equal world values, so a module can skip objects that did not move.
  std::uint64_t WorldVersion() const {
    Refresh();
    return worldVersion_;
  }

  // The parent changed: world values below here are stale (GameObject calls it).
  void ParentChanged();

 private:
  void Changed();
  void MarkStale();
  void Refresh() const;
  void RefreshMatrix() const;

  GameObject* owner_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};

  // The cache. Stale here means stale in the whole subtree below.
  mutable glm::mat4 localToWorld_{1.0f};
  mutable glm::mat4 worldToLocal_{1.0f};
  mutable glm::vec3 position_{0.0f};
  mutable glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable glm::vec3 lossyScale_{1.0f};
  mutable std::uint64_t worldVersion_ = 0;
  mutable bool stale_ = true;
  mutable bool inverseStale_ = true;
  mutable bool matrixStale_ = false;  // world values fresh, the matrix not yet built
};

// A rotation whose forward (+Z) points along `forward`.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
// Euler degrees (applied Z, then X, then Y, like most level editors) to a quaternion.
glm::quat EulerDegrees(const glm::vec3& degrees);
glm::vec3 ToEulerDegrees(const glm::quat& q);

}  // namespace engine
