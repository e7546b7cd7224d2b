// Bullet shapes from colliders, and a body's shape from its colliders.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace engine::physics_detail {

namespace {

// Smallest half extent or radius a shape may get, so a zero size or scale still gives Bullet a
// solid with some thickness.
constexpr float kMinExtent = 1e-4f;

btScalar AabbVolume(const btCollisionShape& shape) {
  btVector3 lo, hi;
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 d = hi - lo;
  // The floor keeps flat shapes from weighing nothing, so the total that RebuildBody divides by is
  // above zero.
  return std::max<btScalar>(d.x() * d.y() * d.z(), 1e-9f);
}

// BuildShape indexes the vertices with these numbers unchecked, so a single negative or too large
// index rejects the whole list.
bool TrianglesValid(const std::vector<int>& triangles, std::size_t vertexCount) {
  if (triangles.empty() || triangles.size() % 3 != 0) return false;
  return std::all_of(triangles.begin(), triangles.end(), [vertexCount](int i) {
    return i >= 0 && static_cast<std::size_t>(i) < vertexCount;
  });
}

}  // namespace

// Collects whatever the built shape depends on. Two equal keys mean the existing shape can stay,
// so a new input to BuildShape must be added here as well.
ShapeKey WorldImpl::KeyOf(const ColliderState& c, bool onBody) const {
  const Collider& collider = *c.collider;
  ShapeDesc d = collider.Shape();
  ShapeKey k;
  k.kind = d.kind;
  // Mirrored objects have negative scales, while the shape sizes need positive ones.
  k.scale = glm::abs(collider.GetTransform().LossyScale());
  switch (d.kind) {
    case ShapeDesc::Kind::Box:
      k.size = d.size;
      break;
    case ShapeDesc::Kind::Sphere:
      k.radius = d.radius;
      break;
    case ShapeDesc::Kind::Capsule:
      k.radius = d.radius;
      k.height = d.height;
      k.direction = d.direction;
      break;
    case ShapeDesc::Kind::Mesh:
      k.mesh = d.vertices;
      k.meshVersion = d.meshVersion;
      k.vertexCount = d.vertices ? d.vertices->size() : 0;
      k.convex = d.convex;
      // A triangle mesh shape in Bullet is for objects that do not move dynamically, so a
      // non-convex mesh on a body has to become a hull.
      k.forceHull = !d.convex && onBody;
      break;
  }
  return k;
}

// Needs a mesh key with vertices, since the vertex pointer is followed unchecked;
// FlushColliderFully turns away the others. The caller must also mark the body dirty or hand the
// new shape to the collision object.
void WorldImpl::BuildShape(ColliderState& c, const ShapeKey& key) {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  const glm::vec3& s = key.scale;
  switch (key.kind) {
    case ShapeDesc::Kind::Box: {
      glm::vec3 half = glm::max(glm::abs(key.size) * s * 0.5f, glm::vec3(kMinExtent));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // Bullet keeps the margin inside the box; thin boxes need a thin one.
      box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
      shape = std::move(box);
      break;
    }
    case ShapeDesc::Kind::Sphere:
      shape = std::make_unique<btSphereShape>(
          std::max(std::abs(key.radius) * std::max({s.x, s.y, s.z}), kMinExtent));
      break;
    case ShapeDesc::Kind::Capsule: {
      int axis = static_cast<int>(key.direction);
      // A capsule has one radius, so the larger of the two scales across its axis wins.
      float cross = axis == 0   ? std::max(s.y, s.z)
                    : axis == 1 ? std::max(s.x, s.z)
                                : std::max(s.x, s.y);
      float radius = std::max(std::abs(key.radius) * cross, kMinExtent);
      // The height includes both caps. Radius 0.5 and height 2 leave a cylinder of 1; height 0.6
      // is raised to 1, which leaves 0 and gives a ball.
      float height = std::max(std::abs(key.height) * s[axis], 2.0f * radius);
      float cylinder = height - 2.0f * radius;
      if (axis == 0)
        shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
      else if (axis == 1)
        shape = std::make_unique<btCapsuleShape>(radius, cylinder);
      else
        shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
      break;
    }
    case ShapeDesc::Kind::Mesh: {
      ShapeDesc d = c.collider->Shape();
      const auto& vertices = *d.vertices;
      const auto& triangles = *d.triangles;
      bool trianglesOk = TrianglesValid(triangles, vertices.size());
      // Bad triangles are reported once for each mesh version, so an edited mesh can report again.
      bool report = c.warnedMeshVersion != key.meshVersion;
      if (!key.convex && !trianglesOk && report) {
        c.warnedMeshVersion = key.meshVersion;
        log.Errorf(
            "physics: MeshCollider on \"{}\" has bad triangles ({} indices for {} vertices); "
            "using the hull of its vertices",
            c.path, triangles.size(), vertices.size());
      } else if (key.forceHull && !c.warnedHull) {
        c.warnedHull = true;
        log.Warningf("physics: MeshCollider on \"{}\" is not convex; a body uses its convex hull",
                     c.path);
      }
      if (key.convex || key.forceHull || !trianglesOk) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds, which are then worked out once after the last point.
        for (const glm::vec3& v : vertices) hull->addPoint(ToBt(v * s), false);
        hull->recalcLocalAabb();
        if (vertices.size() > 3) hull->optimizeConvexHull();
        hull->setMargin(0.01f);
        shape = std::move(hull);
      } else {
        // Bullet's triangle shape only points at this data, so the mesh is kept in the collider
        // beside its shape.
        mesh = std::make_unique<btTriangleMesh>();
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
          mesh->addTriangle(ToBt(vertices[static_cast<std::size_t>(triangles[i])] * s),
                            ToBt(vertices[static_cast<std::size_t>(triangles[i + 1])] * s),
                            ToBt(vertices[static_cast<std::size_t>(triangles[i + 2])] * s));
        shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      }
      break;
    }
  }
  // The old shape may still sit in a compound until its body is rebuilt.
  if (c.shape) retiredShapes.push_back(std::move(c.shape));
  if (c.mesh) retiredMeshes.push_back(std::move(c.mesh));
  c.shape = std::move(shape);
  c.mesh = std::move(mesh);
  c.key = key;
  c.hasShape = true;
}

// Picks the body's shape from its children and puts it in place. It leaves the body outside the
// world; SyncBodyProperties has to follow, to set the mass and add it again.
void WorldImpl::RebuildBody(BodyState& b) {
  auto& kids = b.children;
  btCollisionShape* shape = nullptr;
  btTransform local = btTransform::getIdentity();
  btVector3 unitInertia(0.1f, 0.1f, 0.1f);  // a 0.5 m ball, for a body with no colliders
  std::unique_ptr<btCompoundShape> compound;
  int group = 0, mask = 0;
  if (kids.empty()) {
    if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.5f);
    shape = b.placeholder.get();
  } else if (kids.size() == 1) {
    shape = kids[0]->shape.get();
    // Bullet's body origin is its centre of mass, so with one collider the body sits at that
    // collider's pose instead of the object's.
    local = kids[0]->localInBody;
    shape->calculateLocalInertia(1, unitInertia);
  } else {
    compound = std::make_unique<btCompoundShape>(true, static_cast<int>(kids.size()));
    std::vector<btScalar> masses;
    btScalar total = 0;
    for (ColliderState* kid : kids) {
      // Children go in by their order in b.children, so a compound's child index is also an index
      // into that list.
      compound->addChildShape(kid->localInBody, kid->shape.get());
      masses.push_back(AabbVolume(*kid->shape));
      total += masses.back();
    }
    // Volumes of 3 and 1 become shares of 0.75 and 0.25.
    for (btScalar& m : masses) m /= total;  // mass shares by volume; the body has 1 kg here
    compound->calculatePrincipalAxisTransform(masses.data(), local, unitInertia);
    // The body's origin moves to the principal frame, so each child is moved the opposite way:
    // pose * local * inverse(local) * child is again pose * child. Only the last update
    // recalculates the bounds.
    btTransform toPrincipal = local.inverse();
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      compound->updateChildTransform(i,
                                     toPrincipal * kids[static_cast<std::size_t>(i)]->localInBody,
                                     i + 1 == compound->getNumChildShapes());
    shape = compound.get();
  }
  // The body has a single group and mask, so it gets the union over its children. With no children
  // both stay 0.
  for (ColliderState* kid : kids) {
    group |= static_cast<int>(LayerBit(kid->layer));
    mask |= static_cast<int>(matrix[static_cast<std::size_t>(kid->layer)]);
  }
  bool localChanged = !(local == b.bodyLocal);
  b.unitInertia = unitInertia;
  Rigidbody& rb = *b.rb;
  Pose pose{rb.GetTransform().Position(), rb.GetTransform().Rotation()};
  if (!b.body) {
    // Mass 0 is a placeholder. The -1 stored in b.mass below differs from any real mass and makes
    // SyncBodyProperties set it.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape, btVector3(0, 0, 0));
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.tag);
    // Gravity is set body by body in SyncBodyProperties; without this flag, adding the body would
    // overwrite it with the world's.
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setSleepingThresholds(0.1f, 0.1f);
    // Bullet's transform is the object's pose times bodyLocal; WritePose undoes this with the
    // inverse.
    btTransform t = ToBt(pose) * local;
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.written = pose;
    rb.previousPose_ = rb.currentPose_ = pose;
  } else {
    b.body->setCollisionShape(shape);
    if (localChanged) {
      btTransform t = ToBt(pose) * local;
      b.body->setWorldTransform(t);
      b.body->setInterpolationWorldTransform(t);
      b.written = pose;
      // Joint frames are stored relative to Bullet's body origin, which has just shifted within
      // the object.
      b.jointsDirty = true;
    }
    if (b.body->isInWorld()) world->removeRigidBody(b.body.get());  // re-added with new pairs
    if (!b.kinematic) b.body->activate(true);
  }
  b.bodyLocal = local;
  b.bodyLocalInverse = local.inverse();
  b.localIdentity = local == btTransform::getIdentity();
  b.compound = std::move(compound);  // the previous compound goes now, after the swap
  b.group = group;
  b.mask = mask;
  b.mass = -1.0f;  // mass, inertia and the world entry are applied afresh
  b.detectionApplied = false;
  b.shapeDirty = false;
}

}  // namespace engine::physics_detail
