#pragma once
// Joints between the Rigidbody on this object and `connectedBody` (or the
// world, when it is empty) - enough for a ragdoll.
//
// The joint takes hold where both bodies are at the moment it enters the
// world: `anchor` and `axis` are in this object's local space, and the
// connected body's side is worked out from the current poses, so an authored
// ragdoll starts at rest in its bind pose. Angles are in degrees.
//
// Not offered: motors, springs, breaking forces, limits on a FixedJoint.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Rigidbody;

namespace physics_detail {
struct JointState;
class WorldImpl;
}  // namespace physics_detail

class Joint : public Component {
 public:
  Ref<Rigidbody> connectedBody;      // empty: held to the world
  glm::vec3 anchor{0.0f};            // local to this object
  glm::vec3 axis{1.0f, 0.0f, 0.0f};  // local: the hinge axis, the twist axis
  bool enableCollision = false;      // may the two bodies collide with each other

  void Fields(FieldVisitor& v) override;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  enum class Kind { Fixed, Hinge, ConeTwist };
  virtual Kind JointKind() const = 0;

 private:
  friend class physics_detail::WorldImpl;
  physics_detail::JointState* state_ = nullptr;
};

// Welds the two bodies together.
class FixedJoint : public Joint {
 public:
  Kind JointKind() const override { return Kind::Fixed; }
};

// Turns about `axis` only, within [minAngle, maxAngle] when `useLimits`.
class HingeJoint : public Joint {
 public:
  bool useLimits = false;
  float minAngle = -90.0f;
  float maxAngle = 90.0f;
  void Fields(FieldVisitor& v) override;
  Kind JointKind() const override { return Kind::Hinge; }
};

// A shoulder or hip: twists about `axis` by up to +-twistLimit and swings it
// within an elliptic cone of swing1Limit (about `swingAxis`) and swing2Limit
// (about the third axis).
class CharacterJoint : public Joint {
 public:
  glm::vec3 swingAxis{0.0f, 1.0f, 0.0f};  // local, made perpendicular to `axis`
  float twistLimit = 20.0f;
  float swing1Limit = 45.0f;
  float swing2Limit = 45.0f;
  void Fields(FieldVisitor& v) override;
  Kind JointKind() const override { return Kind::ConeTwist; }
};

}  // namespace engine
