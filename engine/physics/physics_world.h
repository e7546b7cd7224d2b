#pragma once
// PhysicsWorld: the engine module that runs Bullet behind Rigidbody,
// the colliders and the joints.
//
//   engine::PhysicsWorld& physics = engine::InstallPhysics(engine, LoadPhysicsDef(assets));
//
// InstallPhysics names the layers in engine.Layers(), registers the physics
// component types and adds the step to FrameStage::Physics: each fixed step
// runs exactly one Bullet step of time.fixedDeltaTime, then delivers contact
// and trigger events. The same scene built in the same order gives
// bit-identical results run after run.
//
// One step, in order:
//   1. bring Bullet up to date: colliders, bodies and joints enabled since the
//      last step are added, disabled or destroyed ones removed (their exits
//      are delivered at once), changed sizes, layers and hierarchies rebuilt;
//   2. bodies read their Transforms (kinematic and static ones follow them; a
//      dynamic body whose Transform code moved is teleported), then velocities,
//      impulses and forces are applied;
//   3. one Bullet step;
//   4. dynamic bodies write their Transforms;
//   5. contact pairs are read from Bullet's manifolds and compared with the
//      previous step's: exits, then enters, each ordered by when the colliders
//      were enabled (the earlier collider's side first), go to every
//      component of both objects (also disabled ones, and also the Rigidbody's
//      object when the collider sits on a child).
//
// Removing a collider (disabling it or its object, or destroying it) ends its
// contacts at once with exits; no event ever refers to a collider that has
// gone. Removing only a Rigidbody leaves its colliders static: their contacts
// end (or go on) by the usual rules at the next step. Destroyed components hear nothing (they read
// as destroyed at once), so an object destroyed inside a callback gets no new enters, and the other
// side hears the exit when the object is removed at the end of the frame. If a callback removes a
// collider while its enter is still being delivered, those who heard the enter hear the exit; the
// rest hear neither.
//
// Without InstallPhysics the physics components are inert.
//
// Queries (ray casts, overlaps) first bring Bullet up to date with the scene,
// Transforms included, so they see objects made or moved this frame.
//
// Not offered: shape casts, contact "stay" events, sub-stepping, threads,
// per-child layer filtering inside one body (a body's pairs use the union of
// its colliders' layers; events still follow each collider's own layer).
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/physics/physics_def.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Engine;
class ComponentRegistry;
class Collider;
class Rigidbody;
class Joint;

namespace physics_detail {
class WorldImpl;
}

struct RaycastHit {
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // empty for a static collider
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

class PhysicsWorld {
 public:
  PhysicsWorld(Engine& engine, const PhysicsDef& def);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // One step of `seconds` (the Physics stage calls it with the fixed step).
  void Step(float seconds);

  // Applies from the next step; wakes every sleeping body.
  void SetGravity(const glm::vec3& gravity);
  glm::vec3 Gravity() const;

  // The collision matrix. Changes apply from the next step.
  bool LayersCollide(int a, int b) const;
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  // The mask of named layers; an unknown name is logged and adds nothing.
  LayerMask MaskOf(std::initializer_list<std::string_view> layerNames) const;

  // Closest hit along the ray within maxDistance (an infinite one reads as
  // 1e6). A zero direction or a negative distance hits nothing.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
               LayerMask layerMask, RaycastHit& hit,
               QueryTriggers triggers = QueryTriggers::Ignore);
  // Every collider the ray crosses, nearest first.
  std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                     float maxDistance, LayerMask layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::Ignore);
  // Colliders touching or inside the sphere, in the order they were enabled.
  std::vector<Ref<Collider>> OverlapSphere(const glm::vec3& center, float radius,
                                           LayerMask layerMask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::Ignore);

  // Brings Bullet up to date now (queries and Step do it themselves).
  void SyncTransforms();

  // For tests and benchmarks.
  int BodyCount() const;
  int AwakeBodyCount() const;
  // The pairs in touch that someone hears of: a trigger, or a component
  // handling contact events on either side's object or its body's.
  int ContactPairCount() const;

  // Called by the components.
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  void Add(Joint& joint);
  void Remove(Joint& joint);
  bool IsSleeping(const Rigidbody& body) const;
  glm::vec3 WorldCenterOfMass(const Rigidbody& body) const;

 private:
  std::unique_ptr<physics_detail::WorldImpl> impl_;
};

// Registers Rigidbody, BoxCollider, SphereCollider, CapsuleCollider,
// MeshCollider, FixedJoint, HingeJoint and CharacterJoint by those names.
void RegisterPhysicsComponents(ComponentRegistry& registry);

// Makes the world the engine's physics module (see the top of this file).
PhysicsWorld& InstallPhysics(Engine& engine, const PhysicsDef& def = {});

}  // namespace engine
