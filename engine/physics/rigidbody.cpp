/*
 * Collects what game code asks of a body between two physics steps, and adds the body to the
 * PhysicsWorld module when it is enabled. Forces, impulses and velocity changes are summed into
 * pending members, set velocities are stored with a dirty flag, and kinematic moves and sleep
 * requests wait for the step. No Bullet call is made here. Without a PhysicsWorld the setters
 * still store their values, and the centre of mass reads as the object's position.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {

bool Finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Null when no physics module is installed, so callers test it before use.
PhysicsWorld* WorldOf(const Component& c) {
  return c.GetEngine().GetModule<PhysicsWorld>();
}

}  // namespace

// Non-finite input would poison the whole simulation, so it is refused.
bool Rigidbody::Refused(const glm::vec3& value, const char* what) const {
  if (Finite(value)) return false;
  GetEngine().GetLog().Warningf("physics: {} on \"{}\" is not finite; ignored", what,
                                Owner().Name());
  return true;
}

void Rigidbody::Fields(FieldVisitor& v) {
  v("mass", mass);
  v("drag", drag);
  v("angularDrag", angularDrag);
  v("useGravity", useGravity);
  v("isKinematic", isKinematic);
  v("interpolation", interpolation);
  v("collisionDetection", collisionDetection);
  v("constraints", constraints);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* world = WorldOf(*this)) world->Add(*this);
  // Both poses start at the present one, so interpolated drawing does not blend from where the
  // body was when it was last enabled.
  currentPose_ = {GetTransform().Position(), GetTransform().Rotation()};
  previousPose_ = currentPose_;
}

void Rigidbody::OnDisable() {
  if (PhysicsWorld* world = WorldOf(*this)) world->Remove(*this);
}

void Rigidbody::OnDestroy() {
  OnDisable();
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
  if (Refused(velocity, "velocity")) return;
  velocity_ = velocity;
  velocityDirty_ = true;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
  if (Refused(velocity, "angular velocity")) return;
  angularVelocity_ = velocity;
  angularVelocityDirty_ = true;
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (Refused(force, "force")) return;
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += force;
      break;
    case ForceMode::Acceleration:
      // An acceleration becomes the velocity it gives over one fixed step, whatever the mass: 10
      // m/s² at a step of 0.02 s adds 0.2 m/s. That lets it share a sum with VelocityChange.
      pendingVelocityChange_ += force * GetEngine().GetTime().fixedDeltaTime;
      break;
    case ForceMode::Impulse:
      pendingImpulse_ += force;
      break;
    case ForceMode::VelocityChange:
      pendingVelocityChange_ += force;
      break;
  }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (Refused(torque, "torque")) return;
  switch (mode) {
    case ForceMode::Force:
      pendingTorque_ += torque;
      break;
    // Mass-free modes change the angular velocity directly, whatever the inertia.
    case ForceMode::Acceleration:
      pendingAngularVelocityChange_ += torque * GetEngine().GetTime().fixedDeltaTime;
      break;
    case ForceMode::Impulse:
      pendingAngularImpulse_ += torque;
      break;
    case ForceMode::VelocityChange:
      pendingAngularVelocityChange_ += torque;
      break;
  }
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& position, float radius,
                                  float upwardsModifier, ForceMode mode) {
  if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier)) return;
  if (Refused(position, "explosion position")) return;
  glm::vec3 center = WorldCenterOfMass();
  float distance = glm::length(center - position);
  if (radius > 0.0f && distance > radius) return;
  // The falloff uses the distance to the real position, not the lowered one: force 100, radius 10
  // and distance 4 give 100 * (1 - 0.4) = 60. A radius of 0 or less skips both the falloff and the
  // division.
  float strength = radius > 0.0f ? force * (1.0f - distance / radius) : force;
  glm::vec3 from = position - glm::vec3(0.0f, upwardsModifier, 0.0f);
  glm::vec3 away = center - from;
  float length = glm::length(away);
  // A body right at the centre is thrown straight up.
  glm::vec3 direction = length > 1e-6f ? away / length : glm::vec3(0.0f, 1.0f, 0.0f);
  AddForce(direction * strength, mode);
}

void Rigidbody::MovePosition(const glm::vec3& position) {
  if (!Finite(position)) return;
  if (!isKinematic) {
    GetTransform().SetPosition(position);
    return;
  }
  // Kept until the step; a later call before then replaces the target.
  movePosition_ = position;
  hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
  // A quaternion shorter than about 1e-6 cannot be normalised reliably, and a zero one would give
  // NaN, so it is dropped with the non-finite ones. Other lengths are accepted, since both paths
  // below normalise.
  if (!std::isfinite(rotation.w) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) ||
      !std::isfinite(rotation.z) || glm::dot(rotation, rotation) < 1e-12f)
    return;
  if (!isKinematic) {
    GetTransform().SetRotation(glm::normalize(rotation));
    return;
  }
  moveRotation_ = glm::normalize(rotation);
  hasMoveRotation_ = true;
}

void Rigidbody::Sleep() {
  sleepRequest_ = SleepRequest::Sleep;
}

void Rigidbody::WakeUp() {
  sleepRequest_ = SleepRequest::Wake;
}

bool Rigidbody::IsSleeping() const {
  // A request still waiting answers first, so the result agrees with the latest Sleep or WakeUp
  // call before the world has acted on it.
  if (sleepRequest_ == SleepRequest::Sleep) return true;
  if (sleepRequest_ == SleepRequest::Wake) return false;
  const PhysicsWorld* world = WorldOf(*this);
  return world && world->IsSleeping(*this);
}

glm::vec3 Rigidbody::Position() const {
  return GetTransform().Position();
}

glm::quat Rigidbody::Rotation() const {
  return GetTransform().Rotation();
}

glm::vec3 Rigidbody::WorldCenterOfMass() const {
  const PhysicsWorld* world = WorldOf(*this);
  return world ? world->WorldCenterOfMass(*this) : Position();
}

}  // namespace engine
