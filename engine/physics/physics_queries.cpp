// Ray casts and overlap queries against the world as the scene has it now.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace engine::physics_detail {

namespace {

// Rays are cut to this length. With an infinite maxDistance, origin + dir * length would not be
// finite.
constexpr float kLongestRay = 1e6f;

bool Finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A coarse test on the whole Bullet object. A body's filter group joins the layer bits of all its
// children, so a body with children on layers 3 and 5 passes a mask for layer 5 alone;
// ColliderPasses then settles it child by child.
bool ProxyPasses(const btBroadphaseProxy* proxy, LayerMask mask, QueryTriggers triggers) {
  if (!(static_cast<LayerMask>(proxy->m_collisionFilterGroup) & mask)) return false;
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return triggers == QueryTriggers::Collide ||
         !(object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// The exact test, on the one collider a hit was traced to. Null and removed colliders are turned
// down here, so callers may pass ColliderOf's result straight in.
bool ColliderPasses(const ColliderState* c, LayerMask mask, QueryTriggers triggers) {
  if (!c || c->removed || !c->collider) return false;
  if (!(LayerBit(c->layer) & mask)) return false;
  return triggers == QueryTriggers::Collide || !c->trigger;
}

// With collectAll every accepted hit is kept; otherwise hits holds at most one entry, the nearest
// so far.
struct RayCallback : btCollisionWorld::RayResultCallback {
  struct Hit {
    ColliderState* collider;
    btScalar fraction;
    btVector3 normal;
  };
  LayerMask mask;
  QueryTriggers triggers;
  bool collectAll;
  std::vector<Hit> hits;

  RayCallback(LayerMask m, QueryTriggers t, bool all) : mask(m), triggers(t), collectAll(all) {}

  // Replaces Bullet's own group and mask test, so the layer matrix has no say in a query.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ProxyPasses(proxy, mask, triggers);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound the "triangle index" is the child's index.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = WorldImpl::ColliderOf(r.m_collisionObject, child);
    // A rejected hit must not shorten the ray: the unchanged fraction lets colliders behind it
    // still be found.
    if (!ColliderPasses(c, mask, triggers)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_collisionObject = r.m_collisionObject;
    // The fraction stays at its starting value here, so Bullet goes on reporting hits along the
    // full ray.
    if (collectAll) {
      hits.push_back({c, r.m_hitFraction, n});
      return m_closestHitFraction;
    }
    if (hits.empty() || r.m_hitFraction < hits.front().fraction)
      hits.assign(1, {c, r.m_hitFraction, n});
    // Clips the ray: after a hit at 0.4, Bullet can skip what lies beyond 0.4 of the length.
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

RaycastHit MakeHit(const RayCallback::Hit& h, const glm::vec3& origin, const glm::vec3& dir,
                   float length) {
  RaycastHit hit;
  hit.collider.Reset(h.collider->collider);
  if (h.collider->body) hit.rigidbody.Reset(h.collider->body->rb);
  // The fraction is of the cast length: 0.25 of a 20-unit ray is a distance of 5.
  hit.distance = static_cast<float>(h.fraction) * length;
  hit.point = origin + dir * hit.distance;
  glm::vec3 n = ToGlm(h.normal);
  float len = glm::length(n);
  hit.normal = len > 0.0f ? n / len : glm::vec3(0.0f);
  return hit;
}

}  // namespace

bool WorldImpl::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                        LayerMask mask, QueryTriggers triggers, RaycastHit* closest,
                        std::vector<RaycastHit>* all) {
  // Flush comes first, so that new colliders exist in Bullet before SyncPoses places them. Passing
  // false leaves pending moves and forces for the next step.
  Flush();
  SyncPoses(false);
  float len = glm::length(direction);
  // The negated comparisons turn down NaN too.
  if (!(len > 1e-12f) || !std::isfinite(len) || !(maxDistance >= 0.0f) || !Finite(origin))
    return false;
  float length = std::isfinite(maxDistance) ? std::min(maxDistance, kLongestRay) : kLongestRay;
  glm::vec3 dir = direction / len;
  RayCallback cb(mask, triggers, all != nullptr);
  world->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
  if (cb.hits.empty()) return false;
  if (closest) {
    *closest = MakeHit(cb.hits.front(), origin, dir, length);
    return true;
  }
  // One hit per collider, the nearest; ties in the order colliders were enabled.
  auto& hits = cb.hits;
  // After the sort a collider's first hit is its nearest, which the loop below relies on to drop
  // the others.
  std::sort(hits.begin(), hits.end(), [](const auto& x, const auto& y) {
    if (x.fraction != y.fraction) return x.fraction < y.fraction;
    return x.collider->serial < y.collider->serial;
  });
  std::vector<const ColliderState*> seen;
  for (const auto& h : hits) {
    if (std::find(seen.begin(), seen.end(), h.collider) != seen.end()) continue;
    seen.push_back(h.collider);
    all->push_back(MakeHit(h, origin, dir, length));
  }
  return true;
}

namespace {

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* probe;
  LayerMask mask;
  QueryTriggers triggers;
  std::vector<ColliderState*> found;

  OverlapCallback(const btCollisionObject* p, LayerMask m, QueryTriggers t)
      : probe(p), mask(m), triggers(t) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ProxyPasses(proxy, mask, triggers);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 1e-3f) return 0;  // near, not touching
    // The probe may come as either object, so the other one and its child index are picked by
    // identity.
    bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObject* other =
        probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    ColliderState* c = WorldImpl::ColliderOf(other, probeFirst ? i1 : i0);
    if (ColliderPasses(c, mask, triggers)) found.push_back(c);
    return 0;
  }
};

}  // namespace

std::vector<Ref<Collider>> WorldImpl::OverlapSphere(const glm::vec3& center, float radius,
                                                    LayerMask mask, QueryTriggers triggers) {
  Flush();
  SyncPoses(false);
  std::vector<Ref<Collider>> out;
  if (!(radius >= 0.0f) || !std::isfinite(radius) || !Finite(center)) return out;
  // A radius of zero is allowed and acts as a ball of 1e-4, close to a point test.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb(&probe, mask, triggers);
  world->contactTest(&probe, cb);
  // One collider can give several contact points. Sorting by serial puts the repeats side by side
  // for unique and gives the result a repeatable order.
  std::sort(cb.found.begin(), cb.found.end(),
            [](const ColliderState* x, const ColliderState* y) { return x->serial < y->serial; });
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  for (ColliderState* c : cb.found) out.emplace_back(c->collider);
  return out;
}

}  // namespace engine::physics_detail
