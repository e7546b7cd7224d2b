// Keeping Bullet in step with the scene: what is in the world (Flush), where
// it is (SyncPoses), how it moves (ApplyMotionOf) and back (WriteBack).
#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/physics/physics_internal.h"

namespace engine::physics_detail {

namespace {

Pose ObjectPose(const GameObject& o) {
  const Transform& t = o.GetTransform();
  return {t.Position(), t.Rotation()};
}

bool FinitePose(const Pose& p) {
  return std::isfinite(p.position.x) && std::isfinite(p.position.y) &&
         std::isfinite(p.position.z) && std::isfinite(p.rotation.w) &&
         std::isfinite(p.rotation.x) && std::isfinite(p.rotation.y) && std::isfinite(p.rotation.z);
}

// Compares bytes, so an unchanged NaN counts as equal, where == would see a change on every look.
// Values such as 0 and -0 differ here, which costs no more than one full look.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Counts the parents above an object; a root gives 0.
int Depth(const GameObject& o) {
  int depth = 0;
  for (const GameObject* p = o.Parent(); p; p = p->Parent()) ++depth;
  return depth;
}

// Tells whether the walk FindBody recorded would pass the same objects again. The recorded
// pointers are compared but not followed, so they may be stale. A collider not yet looked up has
// an empty chain and no body, which gives false. Bodies added or removed on the same objects do
// not show here; bodiesChanged covers those.
bool ChainUnchanged(const ColliderState& c) {
  const GameObject* o = &c.collider->Owner();
  for (const GameObject* seen : c.chain) {
    if (o != seen) return false;
    o = o->Parent();
  }
  // A chain that ended at a body may have anything above it; one that found
  // no body must still end at the root.
  return c.chainBody != nullptr || o == nullptr;
}

// Velocity scale per step 1 / (1 + drag * dt), as Bullet's damping (1 - d)^dt.
btScalar DampingFor(float drag, float dt) {
  // The negated tests also send NaN to zero damping.
  if (!(drag > 0.0f) || !(dt > 0.0f)) return 0;
  // With drag 1 and dt 0.02, kept is 1.02^-50, about 0.37, and the damping about 0.63. Bullet then
  // scales by 0.37^0.02 each step, which is 1 / 1.02 again.
  double kept = std::pow(1.0 + static_cast<double>(drag) * dt, -1.0 / dt);
  return static_cast<btScalar>(std::clamp(1.0 - kept, 0.0, 1.0));
}

// Bodies and colliders (and their components and objects) lie all over the
// heap: a walk over them asks for the ones a few places ahead while it works
// on this one, as the engine's hook walk does.
constexpr std::size_t kAheadFar = 8;
// PrefetchParts reads the item itself to find its parts, so it works on a nearer one, which was
// asked for four places earlier.
constexpr std::size_t kAheadNear = 4;

// The Bullet body may be null here; a prefetch of a null address does not fault.
void PrefetchParts(const BodyState& b) {
  __builtin_prefetch(b.rb);
  __builtin_prefetch(b.body.get());
}
void PrefetchParts(const ColliderState& c) {
  __builtin_prefetch(c.collider);
}

template <class State>
void PrefetchAhead(const std::vector<std::unique_ptr<State>>& items, std::size_t i) {
  if (i + kAheadFar < items.size()) __builtin_prefetch(items[i + kAheadFar].get());
  if (i + kAheadNear < items.size()) PrefetchParts(*items[i + kAheadNear]);
}

}  // namespace

// The nearest live body wins, searched from the collider's own object upwards. The objects passed,
// including the one with the body, are recorded so that ChainUnchanged can spare this search
// later.
BodyState* WorldImpl::FindBody(ColliderState& c) {
  c.chain.clear();
  c.chainBody = nullptr;
  for (const GameObject* o = &c.collider->Owner(); o; o = o->Parent()) {
    c.chain.push_back(o);
    for (const auto& component : o->Components()) {
      // A body can be marked destroyed or removed and still hang on its object; taking it would
      // tie the collider to a state about to go.
      if (component->IsDestroyed()) continue;
      auto* rb = dynamic_cast<Rigidbody*>(component.get());
      if (rb && rb->state_ && !rb->state_->removed) {
        c.chainBody = rb->state_;
        return c.chainBody;
      }
    }
  }
  return nullptr;
}

// World pose for a collider with its own collision object. The centre is scaled, then rotated: a
// centre of (1, 0, 0) at scale 2 lies 2 units along the object's turned x axis.
Pose WorldImpl::StandalonePose(const ColliderState& c) const {
  const Transform& t = c.collider->GetTransform();
  Pose pose{t.Position(), t.Rotation()};
  const glm::vec3& center = c.collider->center;
  if (center != glm::vec3(0.0f)) pose.position += pose.rotation * (center * t.LossyScale());
  return pose;
}

// Multiplies the local matrices from the collider's object up to, but not including, the body's
// object. The rotation is gathered separately, because a matrix with scale in it does not give a
// clean rotation. A child at (1, 0, 0) under a body scaled by 2 lands at (2, 0, 0).
Pose WorldImpl::LocalInBody(const ColliderState& c) const {
  const GameObject* bodyObject = &c.body->rb->Owner();
  glm::mat4 m(1.0f);
  glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
  for (const GameObject* o = &c.collider->Owner(); o && o != bodyObject; o = o->Parent()) {
    m = o->GetTransform().LocalMatrix() * m;
    q = o->GetTransform().LocalRotation() * q;
  }
  // The body's frame is unscaled: its own object's scale moves the children.
  m = glm::scale(glm::mat4(1.0f), bodyObject->GetTransform().LossyScale()) * m;
  return {glm::vec3(m * glm::vec4(c.collider->center, 1.0f)), glm::normalize(q)};
}

// Bullet skips a pair when both objects are asleep, so a static one that changed must be awake to
// meet a sleeping body. The list holds each object once, as a raw pointer; DetachCollider takes it
// out before the object is freed.
void WorldImpl::WakeStatic(btCollisionObject& object) {
  object.setActivationState(ACTIVE_TAG);
  if (std::find(wokenStatics.begin(), wokenStatics.end(), &object) == wokenStatics.end())
    wokenStatics.push_back(&object);
}

// Taking an object out and putting it back is the one way to make Bullet's
// broadphase forget its pairs and find them again at once.
void WorldImpl::Readd(btCollisionObject& object, int group, int mask) {
  // Rigid bodies have their own add and remove calls in Bullet, which also keep its list of moving
  // bodies and their gravity right.
  if (btRigidBody* body = btRigidBody::upcast(&object)) {
    if (body->isInWorld()) world->removeRigidBody(body);
    world->addRigidBody(body, group, mask);
    return;
  }
  if (object.getBroadphaseHandle()) world->removeCollisionObject(&object);
  world->addCollisionObject(&object, group, mask);
}

// Needs c.object to exist. Adds it with its current layer's filter, or renews it after a change of
// shape, layer or matrix.
void WorldImpl::RefreshStandalone(ColliderState& c) {
  Readd(*c.object, static_cast<int>(LayerBit(c.layer)),
        static_cast<int>(matrix[static_cast<std::size_t>(c.layer)]));
  if (c.body) {
    // Rides on a body: always awake, so it sees what the body meets.
    c.object->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // Static: asleep, but awake for the next step so it meets sleeping bodies.
    c.object->forceActivationState(ISLAND_SLEEPING);
    WakeStatic(*c.object);
  }
}

// ---------------------------------------------------------------- structure

void WorldImpl::DetachCollider(ColliderState& c) {
  // Does nothing more on a second call. The shape stays in the collider, so attaching it again
  // with the same key needs no rebuild, and the body may go on using it until RebuildBody runs.
  if (c.role == ColliderState::Role::Child && c.body) {
    std::erase(c.body->children, &c);
    c.body->shapeDirty = true;
  }
  if (c.object) {
    if (c.object->getBroadphaseHandle()) world->removeCollisionObject(c.object.get());
    // Must come before the reset, or the list would keep a pointer to freed memory.
    std::erase(wokenStatics, c.object.get());
    c.object.reset();
  }
  c.role = ColliderState::Role::None;
  c.body = nullptr;
}

// Expects a detached collider whose shape is built. A child lends its shape to the body; a
// standalone one gets its own collision object, and may still carry a body when it is a trigger.
void WorldImpl::AttachCollider(ColliderState& c, BodyState* body, ColliderState::Role role) {
  c.role = role;
  c.body = body;
  if (role == ColliderState::Role::Child) {
    auto& kids = body->children;
    // Children stay sorted by serial, whatever order they are attached in. That fixes the
    // compound's child indices and which collider gives the body its friction.
    kids.insert(std::upper_bound(kids.begin(), kids.end(), &c,
                                 [](const ColliderState* x, const ColliderState* y) {
                                   return x->serial < y->serial;
                                 }),
                &c);
    body->shapeDirty = true;
    c.local = LocalInBody(c);
    c.localInBody = ToBt(c.local);
    c.localKnown = true;
    // These versions, the centre and the scale record what the local pose was worked out from;
    // FlushColliderFully compares them to skip that work.
    c.localVersion = c.collider->GetTransform().WorldVersion();
    c.localBodyVersion = body->rb->GetTransform().WorldVersion();
    c.localCenter = c.collider->center;
    c.localSameObject = &c.collider->Owner() == &body->rb->Owner();
    c.localScale = body->rb->GetTransform().LossyScale();
    return;
  }
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(c.shape.get());
  object->setUserPointer(&c.tag);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  // A trigger still reports contacts but pushes nothing.
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object->setCollisionFlags(flags);
  object->setFriction(c.collider->friction);
  object->setRestitution(c.collider->bounciness);
  // Remembering the pose and its version lets SyncPoses pass over the object until it moves.
  c.lastPose = StandalonePose(c);
  c.posed = true;
  c.poseVersion = c.collider->GetTransform().WorldVersion();
  c.poseCenter = c.collider->center;
  btTransform t = ToBt(c.lastPose);
  object->setWorldTransform(t);
  object->setInterpolationWorldTransform(t);
  c.object = std::move(object);
  RefreshStandalone(c);
}

// Whether a full look at the collider would change nothing: the world's
// bodies and layer rules are as they were, and so are the collider's fields,
// its shape and where it hangs. Its place does not count for a collider on
// its body's own object (a body that moves keeps its colliders), only its
// scale; for any other, its Transform's version covers place, scale and
// parents.
bool WorldImpl::FlushUnneeded(const ColliderState& c) const {
  if (!c.flushed || bodiesChanged || matrixChanged) return false;
  const Collider& collider = *c.collider;
  if (collider.isTrigger != c.trigger) return false;
  // The same clamp as in FlushColliderFully: layer 40 is stored as 31 and would otherwise look
  // changed at each flush.
  if (std::clamp(collider.Owner().layer, 0, 31) != c.layer) return false;
  if (!SameBits(collider.center, c.flushCenter) || !SameBits(collider.friction, c.flushFriction) ||
      !SameBits(collider.bounciness, c.flushBounciness))
    return false;
  const Transform& t = collider.GetTransform();
  if (c.role == ColliderState::Role::Child && c.localSameObject) {
    if (!SameBits(t.LossyScale(), c.flushScale)) return false;
  } else if (t.WorldVersion() != c.flushVersion) {
    return false;
  }
  // A mesh's key also counts its vertices, which Shape() does not tell.
  if (c.key.kind == ShapeDesc::Kind::Mesh)
    return KeyOf(c, c.role == ColliderState::Role::Child) == c.key;
  return collider.SameShape(c.flushShape);
}

// Takes the short way when FlushUnneeded allows it. After a full look it stores the values that
// test compares, so any field added there must be stored here too.
void WorldImpl::FlushCollider(ColliderState& c) {
  if (!FlushUnneeded(c)) {
    FlushColliderFully(c);
    // A collider that was left out, such as a mesh without vertices, is not marked and gets a full
    // look at each flush until it can be built.
    c.flushed = c.role != ColliderState::Role::None && c.hasShape;
    if (c.flushed) {
      const Collider& collider = *c.collider;
      const Transform& t = collider.GetTransform();
      c.flushVersion = t.WorldVersion();
      c.flushScale = t.LossyScale();
      c.flushCenter = collider.center;
      c.flushFriction = collider.friction;
      c.flushBounciness = collider.bounciness;
      c.flushShape = collider.Shape();
    }
  }
  // Runs on both ways, because listeners can come and go without touching anything FlushUnneeded
  // compares.
  NoteListeners(c);
}

// Triggers always count as listened to. A solid collider counts if its own object has contact
// listeners, or the object of the body it belongs to.
void WorldImpl::NoteListeners(ColliderState& c) {
  const GameObject& owner = c.collider->Owner();
  const GameObject* bodyOwner = c.body && c.body->rb ? &c.body->rb->Owner() : nullptr;
  c.listened = c.trigger || owner.HasContactListeners() ||
               (bodyOwner && bodyOwner != &owner && bodyOwner->HasContactListeners());
}

// Works out the role, shape and layer the collider should have and changes what differs. The order
// matters: detach with the old role and body, build the shape, then attach, since attaching hands
// out the shape.
void WorldImpl::FlushColliderFully(ColliderState& c) {
  Collider& collider = *c.collider;
  // bodiesChanged is tested first, because a new or removed body need not alter the chain of
  // objects.
  BodyState* want = (bodiesChanged || !ChainUnchanged(c)) ? FindBody(c) : c.chainBody;
  bool trigger = collider.isTrigger;
  int layer = std::clamp(collider.Owner().layer, 0, 31);
  // A trigger on a body keeps its own collision object, so its mesh may stay a triangle mesh.
  ShapeKey key = KeyOf(c, want && !trigger);
  // Stops here what BuildShape could not handle: a mesh with no vertex list or an empty one.
  bool valid = key.kind != ShapeDesc::Kind::Mesh || key.vertexCount > 0;
  if (!valid && c.warnedMeshVersion != key.meshVersion) {
    c.warnedMeshVersion = key.meshVersion;
    log.Errorf("physics: MeshCollider on \"{}\" has no vertices; it is left out", c.path);
  }
  using Role = ColliderState::Role;
  // A trigger goes standalone even when it has a body. It keeps the pointer, which later marks it
  // as riding instead of static.
  Role role = !valid ? Role::None : (trigger || !want) ? Role::Standalone : Role::Child;
  BodyState* body = role == Role::None ? nullptr : want;

  // Detaching sets the role to None, and that is what sends the collider to AttachCollider further
  // down.
  if (role != c.role || body != c.body || trigger != c.trigger) DetachCollider(c);
  c.trigger = trigger;
  bool layerChanged = layer != c.layer;
  c.layer = layer;
  if (role == Role::None) return;

  if (!c.hasShape || !(key == c.key)) {
    BuildShape(c, key);
    // A child that keeps its role is not attached again, so nothing else would tell the body about
    // the new shape.
    if (c.role == Role::Child) c.body->shapeDirty = true;
    if (c.role == Role::Standalone && c.object) {
      // BuildShape has put the old shape aside without freeing it, so the object never points at
      // freed memory between the two calls.
      c.object->setCollisionShape(c.shape.get());
      layerChanged = true;  // re-added below, with bounds for the new shape
    }
  }
  if (c.role == Role::None) {
    AttachCollider(c, body, role);
    return;
  }
  if (c.role == Role::Child) {
    // Unmoved since the last look (nor the body object): the same pose in the body.
    std::uint64_t version = collider.GetTransform().WorldVersion();
    std::uint64_t bodyVersion = c.body->rb->GetTransform().WorldVersion();
    bool unmoved = version == c.localVersion && bodyVersion == c.localBodyVersion;
    // On the body's own object only the object's scale places it in the body:
    // a body that moves (every step it is awake) keeps its colliders' poses.
    const Transform& bodyTransform = c.body->rb->GetTransform();
    bool sameObject = &collider.Owner() == &c.body->rb->Owner();
    glm::vec3 bodyScale = bodyTransform.LossyScale();
    if (sameObject && c.localSameObject && SameBits(bodyScale, c.localScale)) unmoved = true;
    // An exact comparison, so any change of the centre leads to a new local pose.
    if (c.localKnown && unmoved && collider.center == c.localCenter) {
      c.localVersion = version;
      c.localBodyVersion = bodyVersion;
      // Layers do not move a child, but RebuildBody joins them into the body's group and mask, so
      // it must run again.
      if (layerChanged || matrixChanged) c.body->shapeDirty = true;
      return;
    }
    c.localKnown = true;
    c.localVersion = version;
    c.localBodyVersion = bodyVersion;
    c.localCenter = collider.center;
    c.localSameObject = sameObject;
    c.localScale = bodyScale;
    Pose local = LocalInBody(c);
    // A new version can still give the same pose in the body, as when body and child moved
    // together; then no rebuild is needed.
    if (!SamePose(local, c.local)) {
      c.local = local;
      c.localInBody = ToBt(local);
      c.body->shapeDirty = true;
    }
    if (layerChanged || matrixChanged) c.body->shapeDirty = true;
    return;
  }
  // The filter is fixed when an object is added, so a new layer or matrix needs it added again.
  if (layerChanged || matrixChanged) RefreshStandalone(c);
  if (c.object->getFriction() != collider.friction) c.object->setFriction(collider.friction);
  if (c.object->getRestitution() != collider.bounciness)
    c.object->setRestitution(collider.bounciness);
}

// Takes the body out of Bullet but leaves its colliders alive and without a role. Its joints must
// be gone by now, since a Bullet constraint refers to its bodies; Flush sees to that order.
void WorldImpl::DestroyBody(BodyState& b) {
  // The children are let go by hand: DetachCollider erases from this same list and would break the
  // loop.
  for (ColliderState* kid : b.children) {
    kid->role = ColliderState::Role::None;
    kid->body = nullptr;
  }
  b.children.clear();
  for (auto& c : colliders)
    if (c->body == &b) DetachCollider(*c);  // triggers that rode on it
  // The body leaves the world before it is freed, and its shapes are freed after it.
  if (b.body && b.body->isInWorld()) world->removeRigidBody(b.body.get());
  b.body.reset();
  b.compound.reset();
  b.placeholder.reset();
}

// Brings Bullet's contents up to date in a fixed order: removals, colliders, bodies, joints, then
// freeing. Each part uses what the one before left behind, such as the shapeDirty marks that
// colliders set on bodies.
void WorldImpl::Flush() {
  // The outer call is still changing these lists, so a nested one returns and the query sees the
  // world as it is at that moment.
  if (flushDepth > 0) return;  // a query from inside a removal's callback
  ++flushDepth;
  // Destroyed this frame but not yet disabled: out now, with their exits.
  for (std::size_t i = 0; i < joints.size(); ++i)
    if (!joints[i]->removed && joints[i]->joint->IsDestroyed()) RemoveJoint(*joints[i]->joint);
  for (std::size_t i = 0; i < bodies.size(); ++i)
    if (!bodies[i]->removed && bodies[i]->rb->IsDestroyed()) RemoveBody(*bodies[i]->rb);
  for (std::size_t i = 0; i < colliders.size(); ++i)
    if (!colliders[i]->removed && colliders[i]->collider->IsDestroyed())
      RemoveCollider(*colliders[i]->collider);

  // Constraints go before the bodies they refer to.
  for (auto& j : joints)
    if (j->constraint && ((j->a && j->a->removed) || (j->b && j->b->removed)))
      RemoveJointFromBullet(*j);
  // Done while the bodies still exist, since detaching edits the body's list of children.
  for (auto& c : colliders)
    if (c->removed) DetachCollider(*c);
  for (auto& b : bodies)
    if (b->removed) DestroyBody(*b);

  // All colliders come before any body, so a body that gains five colliders is rebuilt once.
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    PrefetchAhead(colliders, i);
    if (!colliders[i]->removed) FlushCollider(*colliders[i]);
  }

  for (std::size_t i = 0; i < bodies.size(); ++i) {
    PrefetchAhead(bodies, i);
    auto& b = bodies[i];
    if (b->removed) continue;
    // RebuildBody leaves the body out of the world, and SyncBodyProperties adds it back with the
    // new filter and mass.
    if (!b->body || b->shapeDirty || matrixChanged) RebuildBody(*b);
    SyncBodyProperties(*b, lastStep);
  }
  // Cleared only now, because both loops above read these flags.
  matrixChanged = false;
  bodiesChanged = false;

  // A joint is made anew when a body's origin shifted, when connectedBody names another body, or
  // when its own object's Rigidbody changed.
  for (auto& j : joints) {
    bool dirty = (j->a && j->a->jointsDirty) || (j->b && j->b->jointsDirty);
    if (j->constraint && j->joint) {
      Rigidbody* connected = j->joint->connectedBody.Get();
      Rigidbody* own = j->joint->Owner().GetComponent<Rigidbody>();
      dirty = dirty || (j->b ? j->b->rb : nullptr) != connected || !own || own->state_ != j->a;
    }
    if (dirty) RemoveJointFromBullet(*j);
  }
  // Cleared after the whole loop, as several joints may share one body.
  for (auto& b : bodies) b->jointsDirty = false;
  // Joints that had to wait, for instance for a connected body, are tried again at each flush.
  for (auto& j : joints)
    if (!j->removed && !j->constraint) CreateJoint(*j);

  // Removed states are freed last: until the bodies were rebuilt, a compound could still hold a
  // removed collider's shape.
  std::erase_if(joints, [](const auto& j) { return j->removed; });
  std::erase_if(colliders, [](const auto& c) { return c->removed; });
  std::erase_if(bodies, [](const auto& b) { return b->removed; });
  // No rebuilt body or object uses the old shapes any more. They go before the meshes they point
  // into.
  retiredShapes.clear();
  retiredMeshes.clear();
  --flushDepth;
}

// Copies the Rigidbody's settings into Bullet. Each group is compared with what was last applied,
// so a body with unchanged settings is not woken or added again.
void WorldImpl::SyncBodyProperties(BodyState& b, float seconds) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  // Bullet has one friction and bounciness for each body, so the child with the lowest serial
  // decides; a body without colliders uses 0.6 and 0.
  const ColliderState* first = b.children.empty() ? nullptr : b.children.front();
  BodyInputs inputs;
  inputs.mass = rb.mass;
  inputs.drag = rb.drag;
  inputs.angularDrag = rb.angularDrag;
  inputs.seconds = seconds;
  inputs.friction = first ? first->collider->friction : 0.6f;
  inputs.restitution = first ? first->collider->bounciness : 0.0f;
  inputs.gravity = gravity;
  inputs.constraints = rb.constraints;
  inputs.detection = rb.collisionDetection;
  inputs.kinematic = rb.isKinematic;
  inputs.useGravity = rb.useGravity;
  // Taken out of the world (a rebuild) or handed new gravity by it: all again.
  if (b.inputsKnown && body.isInWorld() && inputs == b.inputs) return;
  b.inputs = inputs;
  b.inputsKnown = true;
  // Zero mass means immovable to Bullet, so zero and negative masses become 1e-4; NaN and infinity
  // become 1.
  float mass = std::isfinite(rb.mass) ? std::max(rb.mass, 1e-4f) : 1.0f;
  bool kinematic = rb.isKinematic;
  if (mass != b.mass || kinematic != b.kinematic || !body.isInWorld()) {
    // The first set-up does not count as a switch, so velocities set before it are kept.
    bool switched = b.applied && kinematic != b.kinematic;
    if (body.isInWorld()) world->removeRigidBody(&body);
    // Both flags are cleared first, because giving a body mass 0 marks it static in Bullet.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) {
      body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setMassProps(0, btVector3(0, 0, 0));
    } else {
      body.setCollisionFlags(flags);
      // unitInertia is for 1 kg, so a 5 kg body has five times as much.
      body.setMassProps(mass, b.unitInertia * mass);
    }
    // Brings the world-space inertia in line with the new mass, which ApplyMotionOf uses for
    // angular impulses.
    body.updateInertiaTensor();
    if (switched) {
      // A body handed over to (or back from) code starts from rest.
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      body.setInterpolationWorldTransform(body.getWorldTransform());
      // A velocity that code has set but no step has used yet survives the switch; an old one is
      // dropped.
      rb.velocity_ = rb.velocityDirty_ ? rb.velocity_ : glm::vec3(0.0f);
      rb.angularVelocity_ = rb.angularVelocityDirty_ ? rb.angularVelocity_ : glm::vec3(0.0f);
    }
    world->addRigidBody(&body, b.group, b.mask);
    if (kinematic) {
      // A kinematic body must not fall asleep, or it would stop meeting the sleeping bodies it is
      // moved into.
      body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      body.forceActivationState(ACTIVE_TAG);
      body.setDeactivationTime(0);
    }
    b.mass = mass;
    b.kinematic = kinematic;
    b.applied = true;
    // These force the constraints and sweep settings below to be applied again for the new set-up.
    b.constraintsApplied = false;
    b.detectionApplied = false;
  }
  // The step length counts as well, since DampingFor's result depends on it.
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || seconds != b.dampingStep) {
    body.setDamping(DampingFor(rb.drag, seconds), DampingFor(rb.angularDrag, seconds));
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.dampingStep = seconds;
  }
  if (!b.constraintsApplied || !(rb.constraints == b.constraints)) {
    btVector3 lf = ToBt(rb.constraints.LinearFactor());
    btVector3 af = ToBt(rb.constraints.AngularFactor());
    body.setLinearFactor(lf);
    body.setAngularFactor(af);
    // Removes speed along axes that have just been frozen; the factors alone only limit later
    // changes.
    body.setLinearVelocity(body.getLinearVelocity() * lf);
    body.setAngularVelocity(body.getAngularVelocity() * af);
    // Wakes the body when its constraints change, for example when a frozen axis is freed in
    // mid-air. The first application is left out.
    if (!kinematic && b.constraintsApplied) body.activate(true);
    b.constraints = rb.constraints;
    b.constraintsApplied = true;
  }
  btVector3 g = (!kinematic && rb.useGravity) ? ToBt(gravity) : btVector3(0, 0, 0);
  if (body.getGravity() != g) body.setGravity(g);
  if (!b.detectionApplied || rb.collisionDetection != b.detection) {
    // A threshold of 0 turns Bullet's swept test off. For a unit box the smallest half extent is
    // 0.5, so the test starts when a step moves the body more than 0.25, with a ball of radius 0.2
    // that fits inside the box.
    btScalar threshold = 0, swept = 0;
    if (rb.collisionDetection == CollisionDetectionMode::Continuous) {
      btVector3 lo, hi;
      body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 half = (hi - lo) * 0.5f;
      btScalar smallest = std::min({half.x(), half.y(), half.z()});
      threshold = smallest * 0.5f;
      swept = smallest * 0.4f;
    }
    body.setCcdMotionThreshold(threshold);
    body.setCcdSweptSphereRadius(swept);
    b.detection = rb.collisionDetection;
    b.detectionApplied = true;
  }
  if (body.getFriction() != inputs.friction) body.setFriction(inputs.friction);
  if (body.getRestitution() != inputs.restitution) body.setRestitution(inputs.restitution);
}

// ---------------------------------------------------------------- joints

void WorldImpl::RemoveJointFromBullet(JointState& j) {
  if (j.constraint) world->removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = nullptr;
  j.b = nullptr;
}

namespace {

// An orthonormal frame whose `primary` column is `axis`, with `secondary`
// (made perpendicular) as the next one.
btMatrix3x3 JointBasis(glm::vec3 axis, glm::vec3 hint, int primary) {
  // A zero axis cannot be normalized, so x stands in for it.
  if (glm::dot(axis, axis) < 1e-12f) axis = {1, 0, 0};
  axis = glm::normalize(axis);
  // Takes away the part of the hint that lies along the axis, leaving the perpendicular rest.
  hint -= axis * glm::dot(hint, axis);
  // Almost nothing is left when hint and axis are parallel. World up replaces the hint then, or
  // world x when the axis itself is nearly vertical.
  if (glm::dot(hint, hint) < 1e-8f) {
    hint = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    hint = glm::normalize(hint - axis * glm::dot(hint, axis));
  } else {
    hint = glm::normalize(hint);
  }
  glm::vec3 x, y, z;
  if (primary == 0) {  // x = axis, z = hint (swing 1), y = z cross x
    x = axis;
    z = hint;
    y = glm::cross(z, x);
  } else {  // z = axis, x = hint, y = z cross x
    z = axis;
    x = hint;
    y = glm::cross(z, x);
  }
  // Bullet's constructor takes the values row by row, so x, y and z end up as columns.
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

btScalar Radians(float degrees) {
  return static_cast<btScalar>(glm::radians(degrees));
}

}  // namespace

// Builds the Bullet constraint, or returns without one and leaves it to a later Flush. Both bodies
// must already be in the world, which is why Flush makes joints after bodies.
void WorldImpl::CreateJoint(JointState& j) {
  Joint& joint = *j.joint;
  Rigidbody* own = joint.Owner().GetComponent<Rigidbody>();
  BodyState* a = own ? own->state_ : nullptr;
  if (!a || a->removed || !a->body || !a->body->isInWorld()) {
    // Only a missing Rigidbody is an error, logged once for this joint; a body that is not ready
    // yet is waited for in silence.
    if (!own && !j.warned) {
      j.warned = true;
      log.Errorf("physics: joint on \"{}\" needs a Rigidbody on its object", j.path);
    }
    return;
  }
  BodyState* b = nullptr;
  // A reference that is set but gives no object must not fall through, or the joint would be fixed
  // to the world instead.
  if (joint.connectedBody.Raw()) {
    Rigidbody* other = joint.connectedBody.Get();
    if (!other || !other->state_ || other->state_->removed || !other->state_->body ||
        !other->state_->body->isInWorld())
      return;  // waits for the connected body
    b = other->state_;
    if (b == a) {
      if (!j.warned) {
        j.warned = true;
        log.Errorf("physics: joint on \"{}\" connects its body to itself", j.path);
      }
      return;
    }
  }
  const Transform& t = joint.GetTransform();
  glm::vec3 anchor = t.TransformPoint(joint.anchor);
  glm::vec3 axis = t.TransformDirection(joint.axis);
  glm::vec3 hint{0, 1, 0};
  int primary = 0;
  auto kind = joint.JointKind();
  if (kind == Joint::Kind::ConeTwist)
    hint = t.TransformDirection(static_cast<CharacterJoint&>(joint).swingAxis);
  if (kind == Joint::Kind::Hinge) {
    // Bullet's hinge turns about the z axis of its frame, while its cone-twist twists about x.
    primary = 2;
    hint = t.Right();
  }
  // One world-space frame is expressed in both bodies, so the joint starts without any error to
  // correct, however the bodies stand at that moment.
  btTransform frame(JointBasis(axis, hint, primary), ToBt(anchor));
  btTransform inA = a->body->getWorldTransform().inverse() * frame;
  btTransform inB = b ? b->body->getWorldTransform().inverse() * frame : frame;
  btRigidBody& ra = *a->body;

  std::unique_ptr<btTypedConstraint> c;
  switch (kind) {
    case Joint::Kind::Fixed:
      if (b) {
        c = std::make_unique<btFixedConstraint>(ra, *b->body, inA, inB);
      } else {
        // btFixedConstraint needs two bodies. For one body held to the world, lower and upper
        // limits that are equal lock all six axes.
        auto six = std::make_unique<btGeneric6DofSpring2Constraint>(ra, inA);
        six->setLinearLowerLimit(btVector3(0, 0, 0));
        six->setLinearUpperLimit(btVector3(0, 0, 0));
        six->setAngularLowerLimit(btVector3(0, 0, 0));
        six->setAngularUpperLimit(btVector3(0, 0, 0));
        c = std::move(six);
      }
      break;
    case Joint::Kind::Hinge: {
      auto& h = static_cast<HingeJoint&>(joint);
      auto hinge = b ? std::make_unique<btHingeConstraint>(ra, *b->body, inA, inB)
                     : std::make_unique<btHingeConstraint>(ra, inA);
      // Without limits the hinge turns freely.
      if (h.useLimits) hinge->setLimit(Radians(h.minAngle), Radians(h.maxAngle));
      c = std::move(hinge);
      break;
    }
    case Joint::Kind::ConeTwist: {
      auto& cj = static_cast<CharacterJoint&>(joint);
      auto cone = b ? std::make_unique<btConeTwistConstraint>(ra, *b->body, inA, inB)
                    : std::make_unique<btConeTwistConstraint>(ra, inA);
      // Each limit reaches equally far to both sides, so only its size counts: -30 and 30 degrees
      // give the same cone.
      cone->setLimit(Radians(std::abs(cj.swing1Limit)), Radians(std::abs(cj.swing2Limit)),
                     Radians(std::abs(cj.twistLimit)));
      c = std::move(cone);
      break;
    }
  }
  // The second argument switches collisions between the linked bodies off, hence the negation.
  world->addConstraint(c.get(), !joint.enableCollision);
  j.constraint = std::move(c);
  // Remembered so that Flush can tell when the joint's bodies are no longer the ones it was made
  // with.
  j.a = a;
  j.b = b;
}

// ---------------------------------------------------------------- poses and motion

void WorldImpl::SyncPoses(bool stepping) {
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    PrefetchAhead(bodies, i);
    BodyState& b = *bodies[i];
    if (b.removed || !b.body) continue;
    Rigidbody& rb = *b.rb;
    // An object that has not moved since the last look keeps its pose.
    bool moved = !b.poseKnown || rb.GetTransform().WorldVersion() != b.poseVersion;
    Pose pose = moved ? ObjectPose(rb.Owner()) : b.written;
    // The version can change without the pose, through a new scale for instance; such a body is
    // neither moved nor woken.
    if (moved && !SamePose(pose, b.written)) {
      if (!FinitePose(pose)) {
        log.Errorf("physics: \"{}\" was moved to a non-finite pose; put back", b.path);
        rb.GetTransform().SetPosition(b.written.position);
        rb.GetTransform().SetRotation(b.written.rotation);
        pose = ObjectPose(rb.Owner());
      }
      btTransform t = ToBt(pose) * b.bodyLocal;
      b.body->setWorldTransform(t);
      // Bullet derives a kinematic body's velocity from the gap between these two transforms.
      // Setting both makes this a teleport that pushes nothing.
      b.body->setInterpolationWorldTransform(t);
      if (!b.kinematic) b.body->activate(true);
      // Without new bounds a query before the next step would look for the body at its old place.
      world->updateSingleAabb(b.body.get());
      b.written = pose;
      // Both poses take the new value, so no motion lies between them.
      rb.previousPose_ = pose;
      rb.currentPose_ = pose;
    }
    if (moved) {
      b.poseKnown = true;
      // Read after a possible put-back, which changes the version itself.
      b.poseVersion = rb.GetTransform().WorldVersion();
    }
    // A request for position alone keeps the current rotation, and the other way round. A target
    // 0.1 away over a step of 0.02 gives a velocity of 5.
    if (stepping && b.kinematic && (rb.hasMovePosition_ || rb.hasMoveRotation_)) {
      b.moveTarget = {rb.hasMovePosition_ ? rb.movePosition_ : pose.position,
                      rb.hasMoveRotation_ ? rb.moveRotation_ : pose.rotation};
      // Only the end pose is set: Bullet derives the velocity that pushes.
      b.body->setWorldTransform(ToBt(b.moveTarget) * b.bodyLocal);
      // Tells WriteBack to write the target to the scene, as kinematic bodies are skipped
      // otherwise.
      b.movedByMove = true;
      rb.hasMovePosition_ = false;
      rb.hasMoveRotation_ = false;
    }
    // A step's velocities and forces go in on the same visit: one walk over
    // the bodies instead of two.
    if (stepping) ApplyMotionOf(b);
  }
  // The same for colliders with their own collision object: static ones and triggers.
  for (auto& cp : colliders) {
    ColliderState& c = *cp;
    if (c.removed || !c.object) continue;
    std::uint64_t version = c.collider->GetTransform().WorldVersion();
    if (c.posed && version == c.poseVersion && c.collider->center == c.poseCenter) continue;
    Pose pose = StandalonePose(c);
    if (c.posed && SamePose(pose, c.lastPose)) {
      // The pose is the same but the version is new; storing it makes the next look cheap again.
      c.poseVersion = version;
      c.poseCenter = c.collider->center;
      continue;
    }
    // Stays at its last good pose. The version is not stored, so the next call looks again.
    if (!FinitePose(pose)) continue;
    btTransform t = ToBt(pose);
    c.object->setWorldTransform(t);
    c.object->setInterpolationWorldTransform(t);
    world->updateSingleAabb(c.object.get());
    // A trigger that rides on a body never sleeps and needs no waking.
    if (!c.body) WakeStatic(*c.object);
    c.lastPose = pose;
    c.posed = true;
    c.poseVersion = version;
    c.poseCenter = c.collider->center;
  }
}

// Turns what code asked for since the last step into Bullet velocities and forces, then clears the
// requests. On a kinematic body they are cleared without effect, as the target pose alone moves
// it.
void WorldImpl::ApplyMotionOf(BodyState& b) {
  {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    bool pending = rb.velocityDirty_ || rb.angularVelocityDirty_ ||
                   rb.pendingVelocityChange_ != glm::vec3(0.0f) ||
                   rb.pendingImpulse_ != glm::vec3(0.0f) ||
                   rb.pendingAngularVelocityChange_ != glm::vec3(0.0f) ||
                   rb.pendingAngularImpulse_ != glm::vec3(0.0f) ||
                   rb.pendingForce_ != glm::vec3(0.0f) || rb.pendingTorque_ != glm::vec3(0.0f);
    if (!b.kinematic) {
      // A body nothing was asked of keeps its velocities; only sleep or waking apply.
      if (pending) {
        btVector3 lf = body.getLinearFactor();
        btVector3 af = body.getAngularFactor();
        // A velocity set by code replaces the current one, and the pending changes and impulses
        // are added on top, whatever order they were asked for in.
        btVector3 v = rb.velocityDirty_ ? ToBt(rb.velocity_) : body.getLinearVelocity();
        btVector3 w =
            rb.angularVelocityDirty_ ? ToBt(rb.angularVelocity_) : body.getAngularVelocity();
        // An impulse of 10 on a 2 kg body adds 5 to its speed, while a velocity change is added as
        // it is.
        v += ToBt(rb.pendingVelocityChange_ +
                  rb.pendingImpulse_ * static_cast<float>(body.getInvMass()));
        w += ToBt(rb.pendingAngularVelocityChange_) +
             body.getInvInertiaTensorWorld() * ToBt(rb.pendingAngularImpulse_);
        // Keeps constrained axes still even when code sets a velocity along them.
        v *= lf;
        w *= af;
        if (v != body.getLinearVelocity() || w != body.getAngularVelocity()) {
          body.setLinearVelocity(v);
          body.setAngularVelocity(w);
          // Setting zero velocities does not wake a sleeping body.
          if (!v.fuzzyZero() || !w.fuzzyZero()) body.activate();
        }
        if (rb.pendingForce_ != glm::vec3(0.0f)) {
          // Forces go to Bullet unscaled, and it spreads them over the step; the body must be
          // awake or they would not move it.
          body.applyCentralForce(ToBt(rb.pendingForce_));
          body.activate();
        }
        if (rb.pendingTorque_ != glm::vec3(0.0f)) {
          body.applyTorque(ToBt(rb.pendingTorque_));
          body.activate();
        }
      }
      // Handled after the velocities and forces, so a sleep request wins over whatever was asked
      // in the same frame.
      if (rb.sleepRequest_ == Rigidbody::SleepRequest::Sleep) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.clearForces();
        body.setActivationState(ISLAND_SLEEPING);
      } else if (rb.sleepRequest_ == Rigidbody::SleepRequest::Wake) {
        body.activate(true);
      }
    }
    // The velocities the step starts from, taken after all requests are in and before collisions
    // change them.
    b.stepStartVelocity = ToGlm(body.getLinearVelocity());
    b.stepStartAngularVelocity = ToGlm(body.getAngularVelocity());
    if (pending) {
      rb.velocityDirty_ = rb.angularVelocityDirty_ = false;
      rb.pendingForce_ = rb.pendingTorque_ = rb.pendingImpulse_ = rb.pendingAngularImpulse_ =
          rb.pendingVelocityChange_ = rb.pendingAngularVelocityChange_ = glm::vec3(0.0f);
    }
    // Cleared for kinematic bodies too, so an old request cannot take effect after a switch to
    // dynamic.
    rb.sleepRequest_ = Rigidbody::SleepRequest::None;
  }
}

// Writes one body's pose to its Transform. Bodies above it must be written first, since writing a
// parent moves what lies below it.
void WorldImpl::WritePose(BodyState& b) {
  Rigidbody& rb = *b.rb;
  // Bullet's transform is pose * bodyLocal, so multiplying by the inverse gives the object's pose
  // back. When bodyLocal is the identity that is skipped.
  Pose pose = b.kinematic       ? b.moveTarget
              : b.localIdentity ? ToPose(b.body->getWorldTransform())
                                : ToPose(b.body->getWorldTransform() * b.bodyLocalInverse);
  b.movedByMove = false;
  rb.previousPose_ = rb.currentPose_;
  rb.currentPose_ = pose;
  Transform& t = rb.GetTransform();
  t.SetWorldPose(pose.position, pose.rotation);
  // Read back at once: what is written later lies deeper (or beside it) and
  // cannot move it again.
  b.written = {t.Position(), t.Rotation()};
  // What was just written is what the next sync would read back (a pose gone
  // non-finite is left for that sync to put back).
  if (FinitePose(b.written)) {
    // Without this the next SyncPoses would take the body's own result for a move made by code.
    b.poseKnown = true;
    b.poseVersion = t.WorldVersion();
  }
}

// Runs after the step and takes velocities and poses back to the scene. Velocities are copied for
// sleeping bodies as well.
void WorldImpl::WriteBack() {
  // Parents first, so a body under another body lands in its parent's new
  // pose: a body at the root is written on the walk (nothing above it can
  // move it), the ones below after it, by depth.
  std::vector<std::pair<int, BodyState*>>& below = movedBodies;
  below.clear();
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    PrefetchAhead(bodies, i);
    BodyState& b = *bodies[i];
    if (b.removed || !b.body) continue;
    Rigidbody& rb = *b.rb;
    rb.velocity_ = ToGlm(b.body->getLinearVelocity());
    rb.angularVelocity_ = ToGlm(b.body->getAngularVelocity());
    // A sleeping body has not moved, and a kinematic one is written only if a move request placed
    // it in this step.
    bool writes = b.kinematic ? b.movedByMove : b.body->isActive();
    // With equal poses the body counts as at rest; otherwise its last motion would still show
    // between the two.
    if (!writes) {
      rb.previousPose_ = rb.currentPose_;
    } else if (int depth = Depth(rb.Owner()); depth == 0) {
      WritePose(b);
    } else {
      below.emplace_back(depth, &b);
    }
  }
  auto byDepth = [](const auto& x, const auto& y) { return x.first < y.first; };
  // The list is often in order already, and then the sort is saved. A stable sort keeps bodies of
  // equal depth in the order of the walk.
  if (!std::is_sorted(below.begin(), below.end(), byDepth))
    std::stable_sort(below.begin(), below.end(), byDepth);
  for (auto& [depth, b] : below) WritePose(*b);
}

}  // namespace engine::physics_detail
