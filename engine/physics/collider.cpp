/*
 * Describes collider shapes to the physics world and joins or leaves that world as components are
 * enabled and disabled. Each concrete type fills a ShapeDesc from its fields in Shape, and
 * SameShape compares a stored description with the current fields to tell whether a rebuild is
 * due. Centre, friction, bounciness and the trigger flag are not part of that description, so
 * SameShape does not report changes to them.
 */
#include "engine/physics/collider.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {
PhysicsWorld* WorldOf(const Component& c) {
  return c.GetEngine().GetModule<PhysicsWorld>();
}
}  // namespace

void Collider::Fields(FieldVisitor& v) {
  v("isTrigger", isTrigger);
  v("center", center);
  v("friction", friction);
  v("bounciness", bounciness);
}

Rigidbody* Collider::AttachedRigidbody() const {
  // Once the collider has a role in the world, the world's answer wins, and a null body there
  // means static.
  if (state_ && state_->role != physics_detail::ColliderState::Role::None)
    return state_->body ? state_->body->rb : nullptr;
  // Not in the world yet: the body it will join.
  for (GameObject* o = &Owner(); o; o = o->Parent())
    if (auto* rb = o->GetComponent<Rigidbody>()) return rb;
  // The walk starts at the collider's own object and goes up, so the nearest Rigidbody wins;
  // reaching the root without one means static.
  return nullptr;
}

void Collider::OnEnable() {
  // Without a PhysicsWorld module the collider stays inert.
  if (PhysicsWorld* world = WorldOf(*this)) world->Add(*this);
}

void Collider::OnDisable() {
  if (PhysicsWorld* world = WorldOf(*this)) world->Remove(*this);
}

void Collider::OnDestroy() {
  // Repeats the removal on destruction so the world does not keep a pointer to a dead collider.
  OnDisable();
}

bool Collider::SameShape(const physics_detail::ShapeDesc& d) const {
  const physics_detail::ShapeDesc now = Shape();
  // Vertices and triangles are compared by address, not content, which keeps the test cheap on big
  // meshes. Editing a vector in place therefore goes unnoticed; meshVersion is what reveals new
  // data.
  return now.kind == d.kind && now.size == d.size && now.radius == d.radius &&
         now.height == d.height && now.direction == d.direction && now.vertices == d.vertices &&
         now.triangles == d.triangles && now.convex == d.convex && now.meshVersion == d.meshVersion;
}

void BoxCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("size", size);
}

physics_detail::ShapeDesc BoxCollider::Shape() const {
  physics_detail::ShapeDesc d;
  d.kind = physics_detail::ShapeDesc::Kind::Box;
  d.size = size;
  return d;
}

bool BoxCollider::SameShape(const physics_detail::ShapeDesc& d) const {
  // Compares the one field a box uses, without building a ShapeDesc. A new shape field must be
  // added both here and in Shape, or changes to it would be missed. The sphere and capsule
  // versions follow the same rule.
  return d.kind == physics_detail::ShapeDesc::Kind::Box && d.size == size;
}

void SphereCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("radius", radius);
}

physics_detail::ShapeDesc SphereCollider::Shape() const {
  physics_detail::ShapeDesc d;
  d.kind = physics_detail::ShapeDesc::Kind::Sphere;
  d.radius = radius;
  return d;
}

bool SphereCollider::SameShape(const physics_detail::ShapeDesc& d) const {
  return d.kind == physics_detail::ShapeDesc::Kind::Sphere && d.radius == radius;
}

void CapsuleCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("radius", radius);
  v("height", height);
  v("direction", direction);
}

physics_detail::ShapeDesc CapsuleCollider::Shape() const {
  physics_detail::ShapeDesc d;
  d.kind = physics_detail::ShapeDesc::Kind::Capsule;
  d.radius = radius;
  d.height = height;
  d.direction = direction;
  return d;
}

bool CapsuleCollider::SameShape(const physics_detail::ShapeDesc& d) const {
  return d.kind == physics_detail::ShapeDesc::Kind::Capsule && d.radius == radius &&
         d.height == height && d.direction == direction;
}

void MeshCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("vertices", vertices);
  v("triangles", triangles);
  v("convex", convex);
}

physics_detail::ShapeDesc MeshCollider::Shape() const {
  physics_detail::ShapeDesc d;
  d.kind = physics_detail::ShapeDesc::Kind::Mesh;
  // These point into this collider's own vectors, so the description must not be used after the
  // collider is gone.
  d.vertices = &vertices;
  d.triangles = &triangles;
  d.convex = convex;
  d.meshVersion = meshVersion_;
  return d;
}

void MeshCollider::SetMesh(std::vector<glm::vec3> newVertices, std::vector<int> newTriangles) {
  vertices = std::move(newVertices);
  triangles = std::move(newTriangles);
  // Assigning to the vectors leaves their addresses unchanged, so without this step SameShape
  // would still report a match.
  ++meshVersion_;
}

}  // namespace engine
