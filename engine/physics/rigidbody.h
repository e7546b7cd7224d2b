#pragma once
// Rigidbody: makes its object move under physics. Colliders on the object and
// on its children (down to the next Rigidbody) form the body's shape.
//
// The authored fields (mass, drag, isKinematic, constraints...) may be changed
// at any time; they take effect at the next physics step. Velocities and
// forces set between two steps are applied at the start of the next one, in
// the order: velocity set, velocity changes and impulses, then forces over
// the step. Velocity() reads back what was set until the step has run.
//
// A dynamic body writes its Transform after each step; moving that Transform
// from code teleports the body (its velocity is kept). A kinematic body
// follows its Transform (a teleport, no velocity) or MovePosition /
// MoveRotation (a move over one step that pushes what it meets).
//
// Not offered: per-body solver iterations, centre-of-mass or inertia
// overrides, forces at a point (explosions push through the centre of mass).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld;

namespace physics_detail {
struct BodyState;
class WorldImpl;
}  // namespace physics_detail

class Rigidbody : public Component {
 public:
  float mass = 1.0f;          // kilograms; below 1e-4 reads as 1e-4
  float drag = 0.0f;          // each step the velocity is scaled by 1 / (1 + drag * step)
  float angularDrag = 0.05f;  // the same for the angular velocity
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
  CollisionDetectionMode collisionDetection = CollisionDetectionMode::Discrete;
  RigidbodyConstraints constraints;

  void Fields(FieldVisitor& v) override;

  // Metres per second, world axes.
  glm::vec3 Velocity() const { return velocity_; }
  void SetVelocity(const glm::vec3& velocity);
  // Radians per second, world axes.
  glm::vec3 AngularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(const glm::vec3& velocity);

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  // Pushes the body away from `position` through its centre of mass, with a
  // strength falling linearly from `force` at the centre to 0 at `radius`
  // (radius 0: full strength at any distance; nothing beyond the radius).
  // `upwardsModifier` lowers the apparent centre for the direction only, so
  // bodies are lifted as well as pushed.
  void AddExplosionForce(float force, const glm::vec3& position, float radius,
                         float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

  // For kinematic bodies: reach this pose at the end of the next step, pushing
  // dynamic bodies on the way. On a dynamic body it is a teleport.
  void MovePosition(const glm::vec3& position);
  void MoveRotation(const glm::quat& rotation);

  // A sleeping body costs nothing until something touches or wakes it.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // The object's world pose, and where the body's mass is centred.
  glm::vec3 Position() const;
  glm::quat Rotation() const;
  glm::vec3 WorldCenterOfMass() const;
  // The pose before and after the last step, for interpolated drawing.
  const Pose& PreviousPose() const { return previousPose_; }
  const Pose& CurrentPose() const { return currentPose_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class physics_detail::WorldImpl;
  friend class PhysicsWorld;
  bool Refused(const glm::vec3& value, const char* what) const;

  physics_detail::BodyState* state_ = nullptr;
  glm::vec3 velocity_{0.0f};
  glm::vec3 angularVelocity_{0.0f};
  bool velocityDirty_ = false;
  bool angularVelocityDirty_ = false;
  glm::vec3 pendingForce_{0.0f};    // newtons, this step
  glm::vec3 pendingTorque_{0.0f};   // newton-metres, this step
  glm::vec3 pendingImpulse_{0.0f};  // newton-seconds
  glm::vec3 pendingAngularImpulse_{0.0f};
  glm::vec3 pendingVelocityChange_{0.0f};
  glm::vec3 pendingAngularVelocityChange_{0.0f};
  bool hasMovePosition_ = false;
  bool hasMoveRotation_ = false;
  glm::vec3 movePosition_{0.0f};
  glm::quat moveRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  enum class SleepRequest { None, Sleep, Wake };
  SleepRequest sleepRequest_ = SleepRequest::None;
  Pose previousPose_;
  Pose currentPose_;
};

}  // namespace engine
