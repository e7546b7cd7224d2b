// Contact and trigger events: pairs read from Bullet's manifolds after each
// step, compared with the previous step's, and delivered to both sides.
#include <algorithm>

#include "engine/physics/physics_internal.h"

namespace engine::physics_detail {

// The tag names either one standalone collider or a body. For a body, the child index picks the
// collider only when there is a compound shape; with a lone shape, or an index outside the list
// such as -1, the first child answers.
ColliderState* WorldImpl::ColliderOf(const btCollisionObject* object, int childIndex) {
  const auto* tag = static_cast<const ObjectTag*>(object->getUserPointer());
  if (!tag) return nullptr;
  if (tag->collider) return tag->collider;
  const BodyState* body = tag->body;
  if (!body || body->children.empty()) return nullptr;
  if (body->compound && childIndex >= 0 &&
      static_cast<std::size_t>(childIndex) < body->children.size())
    return body->children[static_cast<std::size_t>(childIndex)];
  return body->children.front();
}

// A trigger pair needs a body on at least one side, and a kinematic one is enough; two solid
// colliders need a body that is not kinematic. So a kinematic lift touching a static wall reports
// nothing, while the same lift inside a static trigger does.
bool WorldImpl::Reportable(const ColliderState& a, const ColliderState& b) const {
  if (a.body && a.body == b.body) return false;
  if (!LayersCollide(a.layer, b.layer)) return false;
  if (a.trigger || b.trigger) return a.body || b.body;
  auto dynamic = [](const ColliderState& c) { return c.body && !c.body->kinematic; };
  return dynamic(a) || dynamic(b);
}

namespace {

// Linear velocity plus the spin crossed with the arm from the centre of mass: at 2 rad/s about z,
// a point 1 unit out along x gains (0, 2, 0). A collider without a body counts as still.
glm::vec3 PointVelocity(const ColliderState* c, const glm::vec3& point, bool atStepStart) {
  if (!c->body || !c->body->body) return glm::vec3(0.0f);
  const BodyState& b = *c->body;
  glm::vec3 v = atStepStart ? b.stepStartVelocity : ToGlm(b.body->getLinearVelocity());
  glm::vec3 w = atStepStart ? b.stepStartAngularVelocity : ToGlm(b.body->getAngularVelocity());
  glm::vec3 com = ToGlm(b.body->getCenterOfMassPosition());
  return v + glm::cross(w, point - com);
}

}  // namespace

namespace {

// Whether the collider a contact point belongs to depends on the point: a
// body made of several colliders.
bool PerChild(const btCollisionObject* object) {
  const auto* tag = static_cast<const ObjectTag*>(object->getUserPointer());
  return tag && !tag->collider && tag->body && tag->body->compound &&
         tag->body->children.size() > 1;
}

}  // namespace

// Fills `out` with one entry per touching pair, sorted by PairKey. When nothing changed since the
// last call, `out` is left untouched, so the caller must pass the same vector each time, still
// holding the earlier result.
void WorldImpl::CollectContacts(std::vector<PairContacts>& out) {
  std::vector<ContactCandidate>& found = candidates;
  found.clear();
  int count = dispatcher->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    // A manifold can outlive its points while the bounding boxes still overlap, so an empty one is
    // no contact.
    if (points == 0) continue;
    // Two single colliders: every point names the same pair, the first says it.
    if (!PerChild(m->getBody0()) && !PerChild(m->getBody1())) points = 1;
    std::size_t first = found.size();
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      ColliderState* c0 = ColliderOf(m->getBody0(), pt.m_index0);
      ColliderState* c1 = ColliderOf(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      if (!c0->listened && !c1->listened) continue;  // no one to tell
      // The lower serial goes first, giving one key whichever way round Bullet holds the pair:
      // serials 7 and 3 become a = 3, b = 7.
      bool swap = c1->serial < c0->serial;
      PairKey key{swap ? c1 : c0, swap ? c0 : c1, c0->trigger || c1->trigger};
      bool seen = false;
      // Searches this manifold only; repeats from other manifolds become neighbours in the sort,
      // where emit drops them.
      for (std::size_t f = first; f < found.size() && !seen; ++f) seen = found[f].key == key;
      if (seen || !Reportable(*c0, *c1)) continue;
      found.push_back({key.a->serial, key.b->serial, key, m});
    }
  }
  // The same pairs in the same manifolds as the step before (the usual case
  // while things rest on each other): the sorted list from then still holds.
  auto same = [](const ContactCandidate& x, const ContactCandidate& y) {
    // Serials are compared as well as pointers because a new collider may land at a freed one's
    // address.
    return x.key == y.key && x.serialA == y.serialA && x.serialB == y.serialB &&
           x.manifold == y.manifold;
  };
  if (found.size() == candidatesBefore.size() &&
      std::equal(found.begin(), found.end(), candidatesBefore.begin(), same))
    return;
  // Saved before the fallback sort reorders `found` in place, since the comparison above needs
  // manifold order.
  candidatesBefore = found;
  out.clear();
  auto emit = [&out](const ContactCandidate& c) {
    if (!out.empty() && out.back().key == c.key) return;
    out.push_back({c.key, c.manifold});
  };
  // The order of PairKey. While the serials fit in 31 bits each (they always
  // do in practice), both and the trigger flag make one number to sort by,
  // with the place in the manifolds breaking ties.
  constexpr std::uint64_t kPackable = std::uint64_t{1} << 31;
  bool packable = found.size() < (std::uint64_t{1} << 32) &&
                  std::all_of(found.begin(), found.end(), [](const ContactCandidate& c) {
                    return c.serialA < kPackable && c.serialB < kPackable;
                  });
  if (packable) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>>& order = candidateOrder;
    order.clear();
    // Serial a fills bits 32 to 62, serial b bits 1 to 31 and the trigger flag bit 0: serials 3
    // and 7 with a trigger give (3 << 32) + 15.
    for (std::size_t i = 0; i < found.size(); ++i)
      order.emplace_back(found[i].serialA << 32 | found[i].serialB << 1 |
                             static_cast<std::uint64_t>(found[i].key.trigger),
                         static_cast<std::uint32_t>(i));
    std::sort(order.begin(), order.end());
    for (const auto& [packed, index] : order) emit(found[index]);
    return;
  }
  // Stable, so equal keys stay in manifold order and emit keeps the same manifold as the packed
  // sort would.
  std::stable_sort(found.begin(), found.end(),
                   [](const ContactCandidate& x, const ContactCandidate& y) {
                     if (x.serialA != y.serialA) return x.serialA < y.serialA;
                     if (x.serialB != y.serialB) return x.serialB < y.serialB;
                     return x.key.trigger < y.key.trigger;
                   });
  for (const ContactCandidate& c : found) emit(c);
}

// Merges last step's pairs with this step's, both sorted by PairKey: a key in both carries on, one
// only in `pairs` has ended, one only in `now` has begun. With serials (1,2), (1,5) before and
// (1,5), (3,4) now, (1,2) exits and (3,4) enters.
void WorldImpl::DeriveEvents() {
  std::vector<PairContacts>& now = contactsNow;
  CollectContacts(now);
  std::vector<ActivePair>& next = pairsNext;
  next.clear();
  next.reserve(now.size());
  std::vector<ContactEvent> exits, enters;
  auto makeEvent = [this](ContactEvent::Kind kind, const PairKey& key) {
    ContactEvent ev;
    ev.kind = kind;
    ev.key = key;
    ev.a = key.a->collider;
    ev.b = key.b->collider;
    ev.bodyA = key.a->body ? key.a->body->rb : nullptr;
    ev.bodyB = key.b->body ? key.b->body->rb : nullptr;
    return ev;
  };
  std::size_t i = 0, j = 0;
  while (i < pairs.size() || j < now.size()) {
    if (i < pairs.size() && j < now.size() && pairs[i].key == now[j].key) {
      // Still in touch (the common case, told without reading the serials).
      next.push_back(pairs[i]);
      ++i;
      ++j;
    } else if (j == now.size() || (i < pairs.size() && pairs[i].key < now[j].key)) {
      // A pair whose enter was not delivered in full is dropped here without an exit.
      if (pairs[i].entered) {
        ContactEvent ev = makeEvent(ContactEvent::Kind::Exit, pairs[i].key);
        if (!ev.key.trigger)
          ev.relativeVelocityA = PointVelocity(ev.key.a, glm::vec3(0.0f), false) -
                                 PointVelocity(ev.key.b, glm::vec3(0.0f), false);
        exits.push_back(std::move(ev));
      }
      ++i;
    } else if (i == pairs.size() || now[j].key < pairs[i].key) {
      next.push_back({now[j].key, false});
      ContactEvent ev = makeEvent(ContactEvent::Kind::Enter, now[j].key);
      if (!ev.key.trigger) {
        const btPersistentManifold* m = now[j].manifold;
        // A compound body's manifold may mix points of several child pairs, so each point is
        // matched against this key again.
        for (int k = 0; k < m->getNumContacts(); ++k) {
          const btManifoldPoint& pt = m->getContactPoint(k);
          ColliderState* c0 = ColliderOf(m->getBody0(), pt.m_index0);
          ColliderState* c1 = ColliderOf(m->getBody1(), pt.m_index1);
          glm::vec3 n = ToGlm(pt.m_normalWorldOnB);  // from body 1 towards body 0
          if (c0 == ev.key.a && c1 == ev.key.b) {
          } else if (c0 == ev.key.b && c1 == ev.key.a) {
            // Body 0 is b here, so the normal is turned round to point towards a.
            n = -n;
          } else {
            continue;
          }
          ContactPoint cp;
          cp.point = ToGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
          cp.normal = n;
          cp.separation = static_cast<float>(pt.getDistance());
          // Sums the normal impulses: two points with an upward normal and impulses 3 and 2 give
          // (0, 5, 0).
          ev.impulseOnA += n * static_cast<float>(pt.getAppliedImpulse());
          ev.points.push_back(cp);
        }
        // The solver has already changed the velocities, so the step-start ones are used: a ball
        // that fell at 5 onto static ground still reports (0, -5, 0) for its side.
        glm::vec3 at = ev.points.empty() ? glm::vec3(0.0f) : ev.points.front().point;
        ev.relativeVelocityA =
            PointVelocity(ev.key.a, at, true) - PointVelocity(ev.key.b, at, true);
      }
      enters.push_back(std::move(ev));
      ++j;
    } else {
      next.push_back(pairs[i]);
      ++i;
      ++j;
    }
  }
  // `next` was filled in key order, so `pairs` stays sorted for the next merge and for the binary
  // search in Deliver.
  pairs.swap(next);
  for (auto& ev : exits) queue.push_back(std::move(ev));
  for (auto& ev : enters) queue.push_back(std::move(ev));
}

void WorldImpl::Dispatch() {
  ++dispatchDepth;
  // Uses an index and rereads the size because a callback may append events through EndPairsOf.
  for (std::size_t i = 0; i < queue.size(); ++i)
    if (queue[i].state == ContactEvent::State::Pending) Deliver(i);
  --dispatchDepth;
  // Only the outermost dispatch clears the queue; outer loops and deliveries still hold indices
  // into it.
  if (dispatchDepth == 0) queue.clear();
}

// Delivers its own events at once, even in the middle of another dispatch, and leaves earlier
// pending ones to their own loop. An outer Dispatch later passes over these because they are no
// longer pending.
void WorldImpl::DeliverNow(std::vector<ContactEvent> events) {
  if (events.empty()) return;
  std::size_t start = queue.size();
  for (auto& ev : events) queue.push_back(std::move(ev));
  std::size_t end = queue.size();
  ++dispatchDepth;
  for (std::size_t i = start; i < end; ++i)
    if (queue[i].state == ContactEvent::State::Pending) Deliver(i);
  --dispatchDepth;
  if (dispatchDepth == 0) queue.clear();
}

namespace {

ContactEvent ExitOf(const PairKey& key) {
  ContactEvent ev;
  ev.kind = ContactEvent::Kind::Exit;
  ev.key = key;
  ev.a = key.a->collider;
  ev.b = key.b->collider;
  ev.bodyA = key.a->body ? key.a->body->rb : nullptr;
  ev.bodyB = key.b->body ? key.b->body->rb : nullptr;
  return ev;
}

}  // namespace

// Ends all pairs of `s` and delivers their exits before returning, so its collider pointer must
// still be set. Pending enters are cancelled unheard and pending exits brought forward. Everything
// is gathered first, because callbacks may grow the queue walked here.
void WorldImpl::EndPairsOf(ColliderState& s) {
  std::vector<ContactEvent> now;
  std::vector<PairKey> cut;  // enters being delivered right now
  for (auto& ev : queue) {
    if (ev.key.a != &s && ev.key.b != &s) continue;
    bool enter = ev.kind == ContactEvent::Kind::Enter;
    if (ev.state == ContactEvent::State::Pending) {
      // Copied while still Pending, as DeliverNow skips any other state.
      if (!enter) now.push_back(ev);  // an exit already due goes out first
      ev.state = enter ? ContactEvent::State::Cancelled : ContactEvent::State::Done;
    } else if (ev.state == ContactEvent::State::Delivering) {
      ev.removed[ev.key.a == &s ? 0 : 1] = true;
      if (enter) {
        // Cut short: whoever already heard the enter hears the exit, no one else.
        ev.state = ContactEvent::State::Cancelled;
        ContactEvent exit = ExitOf(ev.key);
        exit.bodyA = ev.bodyA;
        exit.bodyB = ev.bodyB;
        exit.reached = ev.reached;
        exit.restricted = true;
        now.push_back(std::move(exit));
        cut.push_back(ev.key);
      }
    }
  }
  std::vector<ContactEvent> ends;
  // Pairs are erased before any callback runs, so a nested removal cannot end them a second time.
  std::erase_if(pairs, [&](const ActivePair& p) {
    if (p.key.a != &s && p.key.b != &s) return false;
    bool wasCut = std::find(cut.begin(), cut.end(), p.key) != cut.end();
    if (p.entered && !wasCut) ends.push_back(ExitOf(p.key));
    return true;
  });
  for (auto& ev : ends) now.push_back(std::move(ev));
  DeliverNow(std::move(now));
}

void WorldImpl::Deliver(std::size_t index) {
  queue[index].state = ContactEvent::State::Delivering;
  queue[index].life[0].Reset(queue[index].a);
  queue[index].life[1].Reset(queue[index].b);
  // A copy: the queue may grow (and move) while callbacks run.
  const ContactEvent ev = queue[index];
  // Stop when delivery was cut short, or a side was removed by being destroyed
  // (its memory may go before this returns).
  auto stopped = [this, index] {
    const ContactEvent& e = queue[index];
    if (e.state == ContactEvent::State::Cancelled) return true;
    return (e.removed[0] && !e.life[0]) || (e.removed[1] && !e.life[1]);
  };
  bool enter = ev.kind == ContactEvent::Kind::Enter;
  // `entered` stays false, so this pair later ends without an exit.
  if (enter && (ev.a->IsDestroyed() || ev.b->IsDestroyed())) {
    queue[index].state = ContactEvent::State::Done;
    return;
  }
  for (int side = 0; side < 2; ++side) {
    if (stopped()) return;
    Collider* self = side == 0 ? ev.a : ev.b;
    Collider* other = side == 0 ? ev.b : ev.a;
    // Read from the queue entry rather than the copy, because a body removed by a callback is
    // nulled there.
    Rigidbody* selfBody = side == 0 ? queue[index].bodyA : queue[index].bodyB;
    Rigidbody* otherBody = side == 0 ? queue[index].bodyB : queue[index].bodyA;

    // Gathered up front as Refs, since callbacks may add or destroy components; a destroyed one
    // reads as null and is skipped.
    std::vector<Ref<Component>> targets;
    if (ev.restricted) {
      targets = ev.reached[static_cast<std::size_t>(side)];
    } else {
      for (const auto& c : self->Owner().Components()) targets.emplace_back(c.get());
      // A child collider's body sits on another object, whose components hear too; the test stops
      // a shared object being told twice.
      if (selfBody && &selfBody->Owner() != &self->Owner())
        for (const auto& c : selfBody->Owner().Components()) targets.emplace_back(c.get());
    }

    Collision collision;
    if (!ev.key.trigger) {
      // The event is stored as a sees it, so b gets vectors negated: a normal of (0, 1, 0) becomes
      // (0, -1, 0).
      float sign = side == 0 ? 1.0f : -1.0f;
      collision.collider.Reset(other);
      collision.gameObject.Reset(&other->Owner());
      collision.rigidbody.Reset(otherBody);
      collision.thisCollider.Reset(self);
      collision.relativeVelocity = ev.relativeVelocityA * sign;
      collision.impulse = ev.impulseOnA * sign;
      for (ContactPoint cp : ev.points) {
        cp.normal *= sign;
        cp.thisCollider.Reset(self);
        cp.otherCollider.Reset(other);
        collision.contacts.push_back(std::move(cp));
      }
    }
    for (const auto& target : targets) {
      if (stopped()) return;
      Component* c = target.Get();
      if (!c) continue;
      // Noted before the call, so a component that removes the collider inside its own enter still
      // gets the exit.
      if (enter) queue[index].reached[static_cast<std::size_t>(side)].push_back(target);
      if (ev.key.trigger) {
        if (enter)
          c->OnTriggerEnter(*other);
        else
          c->OnTriggerExit(*other);
      } else {
        if (enter)
          c->OnCollisionEnter(collision);
        else
          c->OnCollisionExit(collision);
      }
    }
  }
  if (stopped()) return;
  queue[index].state = ContactEvent::State::Done;
  if (enter) {
    // Looked up afresh by key, because callbacks may have erased entries from `pairs`.
    auto it = std::lower_bound(pairs.begin(), pairs.end(), ev.key,
                               [](const ActivePair& p, const PairKey& k) { return p.key < k; });
    if (it != pairs.end() && it->key == ev.key) it->entered = true;
  }
}

}  // namespace engine::physics_detail
