/*
 * Enters joints into the engine's PhysicsWorld when they are enabled and takes them out when they
 * are disabled or destroyed. If the engine has no such module, both steps do nothing. Derived
 * joints visit the shared fields first, then add their own.
 */
#include "engine/physics/joint.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {
PhysicsWorld* WorldOf(const Component& c) {
  return c.GetEngine().GetModule<PhysicsWorld>();
}
}  // namespace

void Joint::Fields(FieldVisitor& v) {
  v("connectedBody", connectedBody);
  v("anchor", anchor);
  v("axis", axis);
  v("enableCollision", enableCollision);
}

void Joint::OnEnable() {
  if (PhysicsWorld* world = WorldOf(*this)) world->Add(*this);
}

void Joint::OnDisable() {
  if (PhysicsWorld* world = WorldOf(*this)) world->Remove(*this);
}

void Joint::OnDestroy() {
  // Destruction leaves the world by the same path as disabling.
  OnDisable();
}

void HingeJoint::Fields(FieldVisitor& v) {
  Joint::Fields(v);
  v("useLimits", useLimits);
  v("minAngle", minAngle);
  v("maxAngle", maxAngle);
}

void CharacterJoint::Fields(FieldVisitor& v) {
  Joint::Fields(v);
  v("swingAxis", swingAxis);
  v("twistLimit", twistLimit);
  v("swing1Limit", swing1Limit);
  v("swing2Limit", swing2Limit);
}

}  // namespace engine
