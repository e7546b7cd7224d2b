/*
 * Runs a Bullet simulation for the engine's colliders, rigidbodies and joints. PhysicsWorld is a
 * thin front that hands its calls to WorldImpl, which keeps one heap-allocated state per
 * component, linked both ways through the component's state_ pointer. Adding a component only
 * records it; Step first runs Flush and SyncPoses, then simulates, writes results back and
 * dispatches events. InstallPhysics builds the world from a sanitised definition and hooks Step
 * into the engine's physics stage.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/physics/physics_internal.h"

namespace engine {

namespace physics_detail {

std::string PathOf(const GameObject& object) {
  return object.PathFrom(nullptr);
}

// Once installed as the overlap callback, this replaces Bullet's own group and mask test, so that
// test has to be repeated here. Both sides must accept each other: one mask lacking the other's
// group is enough to drop the pair.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  auto bodyOf = [](btBroadphaseProxy* p) -> const BodyState* {
    const auto* object = static_cast<const btCollisionObject*>(p->m_clientObject);
    const auto* tag = static_cast<const ObjectTag*>(object->getUserPointer());
    if (!tag) return nullptr;
    // A body's own object carries its body in the tag; a separate collider object leads to its
    // body through the collider. Null means a collider without a body, or an object without a tag.
    return tag->body ? tag->body : (tag->collider ? tag->collider->body : nullptr);
  };
  const BodyState* b0 = bodyOf(p0);
  const BodyState* b1 = bodyOf(p1);
  if (!b0 && !b1) return false;  // two static colliders never meet
  return b0 != b1;               // nor does a body meet its own triggers
}

// The Bullet world keeps raw pointers to the configuration, dispatcher, broadphase and solver, so
// these are created first and must outlive it.
WorldImpl::WorldImpl(Engine& e, const PhysicsDef& def) : engine(e), log(e.GetLog()) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                    solver.get(), config.get());
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  // Only objects that moved get new bounds; static ones are updated by hand.
  world->setForceUpdateAllAabbs(false);
  // The solver gets at least one iteration, even if the definition asks for zero or less.
  world->getSolverInfo().m_numIterations = std::max(1, def.solverIterations);
  gravity = def.gravity;
  world->setGravity(ToBt(gravity));

  // All layers collide until a pair is ignored. Layer names must be set before the ignore list is
  // read, because that list refers to layers by name.
  matrix.fill(kAllLayers);
  LayerTable& layers = engine.Layers();
  // Starts at 1, so the name of layer 0 is left alone, and stops at 32, the number of bits in a
  // LayerMask.
  for (std::size_t i = 1; i < def.layers.size() && i < 32; ++i)
    if (!def.layers[i].empty()) layers.SetName(static_cast<int>(i), def.layers[i]);
  for (const auto& pair : def.ignoreCollisions) {
    if (pair.size() != 2) continue;
    int a = layers.NameToLayer(pair[0]);
    int b = layers.NameToLayer(pair[1]);
    // A pair with an unknown layer name is skipped without a message.
    if (a < 0 || b < 0) continue;
    matrix[static_cast<std::size_t>(a)] &= ~LayerBit(b);
    matrix[static_cast<std::size_t>(b)] &= ~LayerBit(a);
  }
}

// Joints go first because a Bullet constraint refers to its bodies, and removing a rigid body does
// not remove its constraints.
WorldImpl::~WorldImpl() {
  // Components are gone by now (the engine unloads scenes first); only Bullet
  // objects are released here.
  for (auto& j : joints)
    if (j->constraint) world->removeConstraint(j->constraint.get());
  // A broadphase handle exists only while the object is in the world, so objects never inserted or
  // already removed are passed over.
  for (auto& c : colliders)
    if (c->object && c->object->getBroadphaseHandle())
      world->removeCollisionObject(c->object.get());
  for (auto& b : bodies)
    if (b->body && b->body->isInWorld()) world->removeRigidBody(b->body.get());
  joints.clear();
  bodies.clear();
  colliders.clear();
  // Reset by hand while the broadphase and dispatcher still exist, since the Bullet world uses
  // them during its own destruction.
  world.reset();
}

void WorldImpl::Step(float seconds) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative times.
  if (!(seconds > 0.0f)) return;
  lastStep = seconds;
  Flush();
  SyncPoses(true);  // with each body's motion for the step
  // With zero substeps Bullet takes one step of the whole length instead of saving up time for
  // fixed steps. A call with 0.02 simulates 0.02 seconds, with no remainder carried over.
  world->stepSimulation(seconds, 0, seconds);
  for (btCollisionObject* o : wokenStatics) o->setActivationState(ISLAND_SLEEPING);
  wokenStatics.clear();
  WriteBack();
  DeriveEvents();
  Dispatch();
}

void WorldImpl::SetGravity(const glm::vec3& g) {
  gravity = g;
  world->setGravity(ToBt(g));
  // Bullet leaves sleeping bodies under the old gravity; wake them all. It
  // also gives every body the world's gravity, even one that takes none: the
  // next flush puts each body's own back.
  for (auto& b : bodies) {
    // Cleared for every entry, while the wake below is only for live, non-kinematic bodies that
    // already have a Bullet object.
    b->inputsKnown = false;
    if (b->body && !b->removed && !b->kinematic) b->body->activate(true);
  }
}

// A set state_ marks the collider as registered, so a second add does nothing. States live on the
// heap, which keeps the pointers in state_ and the tag valid when the vector grows. Serials come
// from one counter shared with bodies and joints.
void WorldImpl::AddCollider(Collider& c) {
  if (c.state_) return;
  auto state = std::make_unique<ColliderState>();
  state->collider = &c;
  state->serial = nextSerial++;
  state->path = PathOf(c.Owner());
  state->tag.collider = state.get();
  c.state_ = state.get();
  colliders.push_back(std::move(state));
}

void WorldImpl::RemoveCollider(Collider& c) {
  ColliderState* s = c.state_;
  if (!s) return;
  // Cleared before the exits are delivered, so a repeated removal during that delivery returns at
  // once.
  c.state_ = nullptr;
  s->removed = true;
  if (s->object && s->object->getBroadphaseHandle()) world->removeCollisionObject(s->object.get());
  // The list holds raw pointers that Step writes through after simulating; an entry left behind
  // could outlive its object.
  std::erase(wokenStatics, s->object.get());
  // A child's shape is part of its body's shape, so the body is marked for a rebuild.
  if (s->role == ColliderState::Role::Child && s->body) s->body->shapeDirty = true;
  EndPairsOf(*s);  // delivers the exits while the collider is still whole
  s->collider = nullptr;
}

void WorldImpl::AddBody(Rigidbody& rb) {
  if (rb.state_) return;
  auto state = std::make_unique<BodyState>();
  state->rb = &rb;
  state->serial = nextSerial++;
  state->path = PathOf(rb.Owner());
  state->tag.body = state.get();
  rb.state_ = state.get();
  bodies.push_back(std::move(state));
  bodiesChanged = true;
}

// Only detaches the component and flags the change; the Bullet body is not taken out of the world
// here.
void WorldImpl::RemoveBody(Rigidbody& rb) {
  BodyState* s = rb.state_;
  if (!s) return;
  rb.state_ = nullptr;
  s->removed = true;
  s->rb = nullptr;
  bodiesChanged = true;
  // Queued events hold plain Rigidbody pointers. They stay in the queue, but with the departing
  // body nulled so that none is left dangling.
  for (auto& ev : queue) {
    if (ev.bodyA == &rb) ev.bodyA = nullptr;
    if (ev.bodyB == &rb) ev.bodyB = nullptr;
  }
}

void WorldImpl::AddJoint(Joint& j) {
  if (j.state_) return;
  auto state = std::make_unique<JointState>();
  state->joint = &j;
  state->serial = nextSerial++;
  state->path = PathOf(j.Owner());
  j.state_ = state.get();
  joints.push_back(std::move(state));
}

// Unlike a body, a joint leaves Bullet at once; its state entry stays in the list, marked as
// removed.
void WorldImpl::RemoveJoint(Joint& j) {
  JointState* s = j.state_;
  if (!s) return;
  j.state_ = nullptr;
  s->removed = true;
  s->joint = nullptr;
  RemoveJointFromBullet(*s);
}

// The range check also guards the array index. Reading one row is enough because changes to the
// matrix are made in both rows.
bool WorldImpl::LayersCollide(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (matrix[static_cast<std::size_t>(a)] & LayerBit(b)) != 0;
}

}  // namespace physics_detail

// ---------------------------------------------------------------- PhysicsWorld

using physics_detail::WorldImpl;

PhysicsWorld::PhysicsWorld(Engine& engine, const PhysicsDef& def)
    : impl_(std::make_unique<WorldImpl>(engine, def)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float seconds) {
  impl_->Step(seconds);
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  impl_->SetGravity(gravity);
}

glm::vec3 PhysicsWorld::Gravity() const {
  return impl_->gravity;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  return impl_->LayersCollide(a, b);
}

// Both rows change together to keep the matrix symmetric. Ignoring 3 and 5 clears bit 5 in row 3
// and bit 3 in row 5; equal layers touch one bit twice, which is harmless. Out-of-range layers
// change nothing.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  auto& m = impl_->matrix;
  if (ignore) {
    m[static_cast<std::size_t>(a)] &= ~LayerBit(b);
    m[static_cast<std::size_t>(b)] &= ~LayerBit(a);
  } else {
    m[static_cast<std::size_t>(a)] |= LayerBit(b);
    m[static_cast<std::size_t>(b)] |= LayerBit(a);
  }
  impl_->matrixChanged = true;
}

// Unknown names are logged and add no bit, so the rest still count. Layers 2 and 5 give 4 | 32 =
// 36; an empty list gives 0.
LayerMask PhysicsWorld::MaskOf(std::initializer_list<std::string_view> layerNames) const {
  LayerMask mask = 0;
  for (std::string_view name : layerNames) {
    int layer = impl_->engine.Layers().NameToLayer(name);
    if (layer < 0) {
      impl_->log.Errorf("physics: unknown layer \"{}\"", name);
      continue;
    }
    mask |= LayerBit(layer);
  }
  return mask;
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           LayerMask layerMask, RaycastHit& hit, QueryTriggers triggers) {
  // The shared ray cast takes two output pointers: a single hit here, a list in RaycastAll, with
  // the other one null.
  return impl_->Raycast(origin, direction, maxDistance, layerMask, triggers, &hit, nullptr);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin,
                                                 const glm::vec3& direction, float maxDistance,
                                                 LayerMask layerMask, QueryTriggers triggers) {
  std::vector<RaycastHit> hits;
  impl_->Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr, &hits);
  return hits;
}

std::vector<Ref<Collider>> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius,
                                                       LayerMask layerMask,
                                                       QueryTriggers triggers) {
  return impl_->OverlapSphere(center, radius, layerMask, triggers);
}

// Does the same preparation as Step but without the bodies' motion, so queries can see moved
// transforms between steps.
void PhysicsWorld::SyncTransforms() {
  impl_->Flush();
  impl_->SyncPoses(false);
}

// A body that was added but has no Bullet object yet is not counted.
int PhysicsWorld::BodyCount() const {
  return static_cast<int>(std::count_if(impl_->bodies.begin(), impl_->bodies.end(),
                                        [](const auto& b) { return b->body && !b->removed; }));
}

int PhysicsWorld::AwakeBodyCount() const {
  return static_cast<int>(
      std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](const auto& b) {
        return b->body && !b->removed && !b->kinematic && b->body->isActive();
      }));
}

int PhysicsWorld::ContactPairCount() const {
  return static_cast<int>(impl_->pairs.size());
}

void PhysicsWorld::Add(Collider& collider) {
  impl_->AddCollider(collider);
}
void PhysicsWorld::Remove(Collider& collider) {
  impl_->RemoveCollider(collider);
}
void PhysicsWorld::Add(Rigidbody& body) {
  impl_->AddBody(body);
}
void PhysicsWorld::Remove(Rigidbody& body) {
  impl_->RemoveBody(body);
}
void PhysicsWorld::Add(Joint& joint) {
  impl_->AddJoint(joint);
}
void PhysicsWorld::Remove(Joint& joint) {
  impl_->RemoveJoint(joint);
}

// False for kinematic bodies and for those without a Bullet object. A body that is merely about to
// fall asleep still counts as awake.
bool PhysicsWorld::IsSleeping(const Rigidbody& body) const {
  const physics_detail::BodyState* s = body.state_;
  if (!s || !s->body || s->kinematic) return false;
  return s->body->getActivationState() == ISLAND_SLEEPING;
}

// Starts from the current transform, not Bullet's pose, so it follows edits made since the last
// step. Unrotated at (0, 2, 0) with a local offset of (0, 0.5, 0), the result is (0, 2.5, 0). An
// unregistered body yields its position.
glm::vec3 PhysicsWorld::WorldCenterOfMass(const Rigidbody& body) const {
  const physics_detail::BodyState* s = body.state_;
  Pose pose{body.GetTransform().Position(), body.GetTransform().Rotation()};
  if (!s) return pose.position;
  return physics_detail::ToGlm((physics_detail::ToBt(pose) * s->bodyLocal).getOrigin());
}

// ---------------------------------------------------------------- set-up

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<Rigidbody>("Rigidbody");
  registry.Register<BoxCollider>("BoxCollider");
  registry.Register<SphereCollider>("SphereCollider");
  registry.Register<CapsuleCollider>("CapsuleCollider");
  registry.Register<MeshCollider>("MeshCollider");
  registry.Register<FixedJoint>("FixedJoint");
  registry.Register<HingeJoint>("HingeJoint");
  registry.Register<CharacterJoint>("CharacterJoint");
}

PhysicsWorld& InstallPhysics(Engine& engine, const PhysicsDef& def) {
  PhysicsDef clean = def.Sanitised();
  // Problems are read from the definition as given, while the world is built from the sanitised
  // copy, so bad settings are reported without stopping the set-up.
  for (const auto& problem : def.Problems())
    engine.GetLog().Errorf("physics: {}: {}", problem.jsonPath, problem.message);
  RegisterPhysicsComponents(engine.Registry());
  auto world = std::make_shared<PhysicsWorld>(engine, clean);
  PhysicsWorld& ref = engine.SetModule<PhysicsWorld>(world);
  PhysicsWorld* raw = &ref;
  // The system keeps a plain pointer, so the module must stay installed for as long as the system
  // runs. The step length is read anew on each call.
  engine.AddSystem(FrameStage::Physics,
                   [raw, &engine] { raw->Step(engine.GetTime().fixedDeltaTime); });
  return ref;
}

}  // namespace engine
