#pragma once
// Colliders: the shapes physics sees. A collider on an object with a
// Rigidbody, or on a child of one (down to the next Rigidbody), is part of
// that body's shape; any other collider is static (it never moves under
// physics, but follows its Transform when code moves it).
//
// A trigger (isTrigger) has no physical response: it reports
// OnTriggerEnter / OnTriggerExit instead of OnCollisionEnter / Exit. Triggers
// and collisions are reported only when at least one side belongs to a
// Rigidbody (for collisions: a non-kinematic one). Events go to every
// component of both objects (and of the Rigidbody's object, when the collider
// sits on a child), disabled components included; see physics_world.h.
//
// Sizes are in the object's local units: the object's world scale scales them
// (a sphere takes the largest axis, a capsule's radius the larger cross axis).
// Fields changed at run time take effect at the next physics step or query.
//
// Not offered: per-collider materials beyond friction and bounciness (both
// combine as a product), wheel or terrain colliders, concave meshes on a
// body (a body uses the mesh's convex hull, with a warning; concave meshes
// suit static ground).
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Rigidbody;

namespace physics_detail {
struct ColliderState;
class WorldImpl;

// What a collider asks the world to build, before scaling.
struct ShapeDesc {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  glm::vec3 size{1.0f};  // box: full edge lengths
  float radius = 0.5f;   // sphere, capsule
  float height = 2.0f;   // capsule: end to end, caps included
  Axis direction = Axis::Y;
  const std::vector<glm::vec3>* vertices = nullptr;
  const std::vector<int>* triangles = nullptr;
  bool convex = false;
  int meshVersion = 0;
};
}  // namespace physics_detail

class Collider : public Component {
 public:
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // local offset of the shape
  float friction = 0.6f;
  float bounciness = 0.0f;  // 0: no bounce, 1: full bounce

  void Fields(FieldVisitor& v) override;

  // The body this collider belongs to, or nullptr when it is static.
  Rigidbody* AttachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // What the world builds from this collider (used by the physics world).
  virtual physics_detail::ShapeDesc Shape() const = 0;
  // Whether Shape() would give what `d` holds (the world's cheap look for a
  // change); the built-in colliders compare their own fields.
  virtual bool SameShape(const physics_detail::ShapeDesc& d) const;

 private:
  friend class physics_detail::WorldImpl;
  physics_detail::ColliderState* state_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};
  void Fields(FieldVisitor& v) override;
  physics_detail::ShapeDesc Shape() const override;
  bool SameShape(const physics_detail::ShapeDesc& d) const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  void Fields(FieldVisitor& v) override;
  physics_detail::ShapeDesc Shape() const override;
  bool SameShape(const physics_detail::ShapeDesc& d) const override;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included; never less than 2 * radius
  Axis direction = Axis::Y;
  void Fields(FieldVisitor& v) override;
  physics_detail::ShapeDesc Shape() const override;
  bool SameShape(const physics_detail::ShapeDesc& d) const override;
};

// A mesh given as vertices and triangle indices (three per triangle). With
// `convex` the shape is the hull of the vertices (triangles may be empty);
// otherwise the triangles themselves, which suits static ground. Bad data (an
// index out of range, a count not a multiple of three) is logged and the
// hull of the vertices is used; no vertices at all leave the collider out.
class MeshCollider : public Collider {
 public:
  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;
  bool convex = false;
  void Fields(FieldVisitor& v) override;
  physics_detail::ShapeDesc Shape() const override;
  // Replaces the mesh; edits of the vectors after the collider is in the
  // world are only seen through this call.
  void SetMesh(std::vector<glm::vec3> newVertices, std::vector<int> newTriangles);

 private:
  int meshVersion_ = 0;
};

}  // namespace engine
