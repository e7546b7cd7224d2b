#pragma once
// Inside the physics module only: the Bullet side of the components and the
// world's book-keeping. Nothing outside engine/physics includes this.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_def.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics_detail {

struct BodyState;
struct ColliderState;

inline btVector3 ToBt(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion ToBt(const glm::quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
  return {static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
          static_cast<float>(q.z())};
}
inline btTransform ToBt(const Pose& p) {
  return btTransform(ToBt(p.rotation), ToBt(p.position));
}
inline Pose ToPose(const btTransform& t) {
  return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())};
}
inline bool SamePose(const Pose& a, const Pose& b) {
  return a.position == b.position && a.rotation == b.rotation;
}

// The user pointer of every Bullet object: a body, or one standalone collider.
struct ObjectTag {
  BodyState* body = nullptr;
  ColliderState* collider = nullptr;
};

// What a collider's current Bullet shape was built from.
struct ShapeKey {
  ShapeDesc::Kind kind = ShapeDesc::Kind::Box;
  glm::vec3 size{0.0f};
  float radius = 0.0f;
  float height = 0.0f;
  Axis direction = Axis::Y;
  glm::vec3 scale{0.0f};
  const void* mesh = nullptr;
  int meshVersion = -1;
  std::size_t vertexCount = 0;
  bool convex = false;
  bool forceHull = false;
  bool operator==(const ShapeKey&) const = default;
};

struct ColliderState {
  // What each step's walks read (the flush, the poses, the contacts) comes
  // first, so that a walk over many colliders touches few cache lines of each.
  Collider* collider = nullptr;  // null once removed
  std::uint64_t serial = 0;
  BodyState* body = nullptr;  // its body, also for a trigger riding on one
  enum class Role { None, Child, Standalone };
  Role role = Role::None;
  int layer = 0;
  bool removed = false;
  bool trigger = false;
  bool flushed = false;
  bool localSameObject = false;  // on the body's own object, placed by its scale alone
  bool posed = false;
  bool hasShape = false;
  // Whether anyone hears of its contacts: a trigger, or a component on its
  // object (or its body's) that handles contact or trigger events. A pair of
  // two colliders no one hears needs no book-keeping. Set at each flush.
  bool listened = true;
  // What the last full look at the collider saw, so that a flush can pass
  // over a collider none of whose inputs changed.
  std::uint64_t flushVersion = 0;
  glm::vec3 flushScale{0.0f};
  glm::vec3 flushCenter{0.0f};
  float flushFriction = 0.0f;
  float flushBounciness = 0.0f;
  ShapeDesc flushShape;
  std::unique_ptr<btCollisionObject> object;  // Standalone only
  // What the pose and the pose in the body were last computed from: the
  // Transform's world version (and the body object's) and the centre.
  std::uint64_t poseVersion = 0;
  glm::vec3 poseCenter{0.0f};

  std::string path;  // for log lines
  float friction = 0.0f;
  float restitution = 0.0f;
  ShapeKey key;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  btTransform localInBody = btTransform::getIdentity();  // Child: pose in the body's frame
  Pose lastPose;  // Standalone: the pose last given to Bullet
  std::uint64_t localVersion = 0;
  std::uint64_t localBodyVersion = 0;
  glm::vec3 localCenter{0.0f};
  bool localKnown = false;
  glm::vec3 localScale{0.0f};            // that object's scale when the pose was computed
  std::vector<const GameObject*> chain;  // parents last seen, to notice re-parenting
  BodyState* chainBody = nullptr;        // the body found along that chain
  Pose local;                            // Child: pose in the body object's frame
  int warnedMeshVersion = -1;
  ObjectTag tag;
  bool warnedHull = false;
};

// What the body's properties were last given to Bullet from: its fields, its
// first collider's, the step and the world's gravity. Equal inputs (and a body
// still in the world) leave nothing to apply.
struct BodyInputs {
  float mass = 0.0f;
  float drag = 0.0f;
  float angularDrag = 0.0f;
  float seconds = 0.0f;
  float friction = 0.0f;
  float restitution = 0.0f;
  glm::vec3 gravity{0.0f};
  RigidbodyConstraints constraints;
  CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
  bool kinematic = false;
  bool useGravity = false;
  bool operator==(const BodyInputs&) const = default;
};

struct BodyState {
  // What each step's walks read comes first (see ColliderState).
  Rigidbody* rb = nullptr;  // null once removed
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderState*> children;  // solid colliders, by serial
  std::uint64_t poseVersion = 0;  // the Transform's world version when its pose was last read
  bool removed = false;
  bool localIdentity = true;  // bodyLocal is the identity: the body sits at its object
  bool shapeDirty = true;
  bool poseKnown = false;
  bool kinematic = false;
  bool movedByMove = false;
  bool inputsKnown = false;  // cleared when Bullet's side may have changed under them
  Pose written;              // the object's pose after our last write or read
  glm::vec3 stepStartVelocity{0.0f};
  glm::vec3 stepStartAngularVelocity{0.0f};
  ObjectTag tag;
  std::unique_ptr<btCompoundShape> compound;
  BodyInputs inputs;  // as last applied

  std::uint64_t serial = 0;
  std::string path;
  std::unique_ptr<btSphereShape> placeholder;
  btTransform bodyLocal = btTransform::getIdentity();  // object frame -> body frame
  btTransform bodyLocalInverse = btTransform::getIdentity();
  btVector3 unitInertia{1, 1, 1};  // inertia per kilogram
  bool jointsDirty = false;

  // As applied to Bullet.
  bool applied = false;  // mass and kind have been given to Bullet once
  float mass = -1.0f;
  float drag = -1.0f;
  float angularDrag = -1.0f;
  float dampingStep = -1.0f;
  RigidbodyConstraints constraints;
  bool constraintsApplied = false;
  CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
  bool detectionApplied = false;
  int group = 0;
  int mask = 0;

  Pose moveTarget;
};

struct JointState {
  Joint* joint = nullptr;  // null once removed
  std::uint64_t serial = 0;
  bool removed = false;
  std::string path;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyState* a = nullptr;
  BodyState* b = nullptr;
  bool warned = false;
};

// One collider pair in touch, ordered by serial.
struct PairKey {
  ColliderState* a = nullptr;
  ColliderState* b = nullptr;
  bool trigger = false;
  bool operator<(const PairKey& o) const {
    if (a->serial != o.a->serial) return a->serial < o.a->serial;
    if (b->serial != o.b->serial) return b->serial < o.b->serial;
    return trigger < o.trigger;
  }
  bool operator==(const PairKey& o) const { return a == o.a && b == o.b && trigger == o.trigger; }
};

struct ActivePair {
  PairKey key;
  bool entered = false;  // the enter event has been delivered
};

// A pair in touch after a step, and the manifold its points are in.
struct PairContacts {
  PairKey key;
  const btPersistentManifold* manifold = nullptr;
};

// A pair found in a manifold, with the keys' serials at hand for sorting.
struct ContactCandidate {
  std::uint64_t serialA = 0;
  std::uint64_t serialB = 0;
  PairKey key;
  const btPersistentManifold* manifold = nullptr;
};

struct ContactEvent {
  enum class Kind { Enter, Exit };
  enum class State { Pending, Delivering, Done, Cancelled };
  Kind kind = Kind::Enter;
  State state = State::Pending;
  PairKey key;
  Collider* a = nullptr;  // valid while queued: a removal purges its events
  Collider* b = nullptr;
  Rigidbody* bodyA = nullptr;  // nulled when the body is removed
  Rigidbody* bodyB = nullptr;
  std::vector<ContactPoint> points;  // enter only, normals towards a
  glm::vec3 impulseOnA{0.0f};
  glm::vec3 relativeVelocityA{0.0f};  // a minus b

  // While an event is being delivered, a side may be removed by a callback.
  // Its Ref says when the memory is about to go (destroyed and removed).
  std::array<Ref<Collider>, 2> life;
  std::array<bool, 2> removed{false, false};
  // Enter: the components reached so far, per side. Exit built from a cut
  // enter: goes to these only.
  std::array<std::vector<Ref<Component>>, 2> reached;
  bool restricted = false;
};

class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

class WorldImpl {
 public:
  WorldImpl(Engine& engine, const PhysicsDef& def);
  ~WorldImpl();

  Engine& engine;
  Log& log;

  // Bullet, in construction order.
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  PairFilter filter;

  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  std::array<LayerMask, 32> matrix{};
  bool matrixChanged = false;
  float lastStep = 0.02f;

  std::uint64_t nextSerial = 1;
  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::vector<std::unique_ptr<BodyState>> bodies;
  std::vector<std::unique_ptr<JointState>> joints;
  bool bodiesChanged = true;  // a body came or went: colliders re-find theirs
  std::vector<btCollisionObject*> wokenStatics;
  std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;  // freed at the end of Flush
  std::vector<std::unique_ptr<btTriangleMesh>> retiredMeshes;
  int flushDepth = 0;

  std::vector<ActivePair> pairs;  // sorted by key
  // Kept from step to step for their room: the pairs found in this step's manifolds.
  std::vector<ContactCandidate> candidates;
  std::vector<ContactCandidate> candidatesBefore;  // the previous step's, in manifold order
  std::vector<std::pair<std::uint64_t, std::uint32_t>> candidateOrder;  // room for their sort
  std::vector<PairContacts> contactsNow;
  std::vector<ActivePair> pairsNext;
  std::vector<std::pair<int, BodyState*>> movedBodies;  // moved bodies below the root, by depth
  std::vector<ContactEvent> queue;
  int dispatchDepth = 0;

  // physics_world.cpp
  void Step(float seconds);
  void SetGravity(const glm::vec3& g);
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);

  // physics_sync.cpp
  void Flush();                      // structure: adds, removals, rebuilds
  void SyncPoses(bool stepping);     // Transforms -> Bullet (and, stepping, ApplyMotionOf)
  void ApplyMotionOf(BodyState& b);  // velocities, forces, sleep requests
  void WriteBack();                  // Bullet -> Transforms and velocities
  void WritePose(BodyState& b);      // one moved body's pose to its Transform
  void SyncBodyProperties(BodyState& b, float seconds);
  void RefreshStandalone(ColliderState& c);
  void Readd(btCollisionObject& object, int group, int mask);
  void WakeStatic(btCollisionObject& object);
  void FlushCollider(ColliderState& c);
  void NoteListeners(ColliderState& c);
  void FlushColliderFully(ColliderState& c);
  bool FlushUnneeded(const ColliderState& c) const;
  Pose StandalonePose(const ColliderState& c) const;
  Pose LocalInBody(const ColliderState& c) const;

  // physics_shapes.cpp
  ShapeKey KeyOf(const ColliderState& c, bool onBody) const;
  void BuildShape(ColliderState& c, const ShapeKey& key);
  void RebuildBody(BodyState& b);

  // physics_contacts.cpp
  void CollectContacts(std::vector<PairContacts>& out);
  void DeriveEvents();
  void Dispatch();
  void EndPairsOf(ColliderState& c);
  bool Reportable(const ColliderState& a, const ColliderState& b) const;
  bool LayersCollide(int a, int b) const;

  // physics_queries.cpp
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
               LayerMask mask, QueryTriggers triggers, RaycastHit* closest,
               std::vector<RaycastHit>* all);
  std::vector<Ref<Collider>> OverlapSphere(const glm::vec3& center, float radius, LayerMask mask,
                                           QueryTriggers triggers);

  // Which collider of a Bullet object a contact or hit refers to.
  static ColliderState* ColliderOf(const btCollisionObject* object, int childIndex);

  void Deliver(std::size_t index);
  void DeliverNow(std::vector<ContactEvent> events);
  BodyState* FindBody(ColliderState& c);
  void RemoveJointFromBullet(JointState& j);
  void CreateJoint(JointState& j);
  void DetachCollider(ColliderState& c);
  void AttachCollider(ColliderState& c, BodyState* body, ColliderState::Role role);
  void DestroyBody(BodyState& b);
};

std::string PathOf(const GameObject& object);

}  // namespace engine::physics_detail
