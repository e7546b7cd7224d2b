#pragma once
// Collision: what OnCollisionEnter / OnCollisionExit receive, seen from the
// object the hook runs on. The references read as empty once their target is
// destroyed (an exit caused by a destruction has an empty side).
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

struct ContactPoint {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};   // unit, from the other collider towards this one
  float separation = 0.0f;  // negative while the shapes overlap
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

struct Collision {
  Ref<Collider> collider;              // the other collider
  Ref<GameObject> gameObject;          // the other collider's object
  Ref<Rigidbody> rigidbody;            // the other collider's body; empty when it is static
  Ref<Collider> thisCollider;          // this side's collider (a child one on a compound body)
  std::vector<ContactPoint> contacts;  // empty on exit
  // This side's velocity minus the other's, at the start of the step in which
  // the contact began (at the exit: at its end).
  glm::vec3 relativeVelocity{0.0f};
  // The impulse the solver applied to this side in the step, newton-seconds.
  glm::vec3 impulse{0.0f};
};

}  // namespace engine
