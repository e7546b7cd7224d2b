// Ray casts and sphere overlaps: layer masks, triggers, order, freshness.
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_test_support.h"

namespace physics_test {
namespace {

using engine::BoxCollider;
using engine::kAllLayers;
using engine::LayerBit;
using engine::LayerMask;
using engine::QueryTriggers;
using engine::RaycastHit;

// Three walls across the +x axis: Default at x=2, Coins at x=4 (a trigger),
// Boss at x=6 (a kinematic body's child).
class RayScene : public PhysicsScene {
 protected:
  // With a thickness of 0.5 the faces towards the origin lie at x = 1.75, 3.75 and 5.75, the
  // distances the tests below expect.
  RayScene() {
    near = &Box("Near", {2, 0, 0}, {0.5f, 4, 4});
    GameObject& coins = Box("Coins", {4, 0, 0}, {0.5f, 4, 4});
    coins.layer = Layer("Coins");
    coins.GetComponent<BoxCollider>()->isTrigger = true;
    boss = &Object("Boss", {6, 0, 0});
    boss->AddComponent<engine::Rigidbody>().isKinematic = true;
    boss->layer = Layer("Boss");
    part = &Box("Part", {6, 0, 0}, {0.5f, 4, 4});
    // Part is placed in the world first and parented afterwards. The expected hit at 5.75 relies
    // on the world position surviving this; kept as a local offset, it would land at x = 12.
    part->SetParent(boss);
    part->layer = Layer("Boss");
  }
  // Casts from the origin along +x and returns the name of the object that owns the collider, or
  // "" for a miss. Owner matters for Boss: the answer is "Part", the child holding the collider,
  // and not the body.
  std::string FirstHit(LayerMask mask, QueryTriggers triggers) {
    RaycastHit hit;
    if (!physics->Raycast({0, 0, 0}, {1, 0, 0}, 100, mask, hit, triggers)) return "";
    return hit.collider->Owner().Name();
  }
  GameObject* boss = nullptr;
  GameObject* near = nullptr;
  GameObject* part = nullptr;
};

struct MaskCase {
  const char* name;
  std::vector<std::string> layers;  // {"*"}: every layer
  QueryTriggers triggers;
  const char* expected;
};

TEST_F(RayScene, TheFirstHitFollowsTheMaskAndTheTriggerChoice) {
  const MaskCase cases[] = {
      {"all layers", {"*"}, QueryTriggers::Ignore, "Near"},
      {"no layers", {}, QueryTriggers::Collide, ""},
      {"triggers skipped by default", {"Coins", "Boss"}, QueryTriggers::Ignore, "Part"},
      {"triggers when asked", {"Coins", "Boss"}, QueryTriggers::Collide, "Coins"},
      {"a body's child collider", {"Boss"}, QueryTriggers::Ignore, "Part"},
      {"an unknown name adds nothing", {"Nope"}, QueryTriggers::Collide, ""},
  };
  // Catches the message about the unknown layer, which is checked after the loop.
  engine::LogCapture quiet(engine.GetLog());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayerMask mask = 0;
    // Masks are joined with OR, so an empty list leaves 0 and matches nothing, and an unknown name
    // must contribute no bits.
    for (const auto& name : c.layers) mask |= name == "*" ? kAllLayers : physics->MaskOf({name});
    EXPECT_EQ(FirstHit(mask, c.triggers), c.expected);
  }
  EXPECT_TRUE(quiet.Contains("unknown layer \"Nope\""));
}

TEST_F(RayScene, AHitTellsPointNormalDistanceAndBody) {
  RaycastHit hit;
  // The direction has length 2 on purpose: the distance must still come out as 5.75 world units
  // and not as a multiple of the direction.
  ASSERT_TRUE(physics->Raycast({0, 1, 0}, {2, 0, 0}, 100, physics->MaskOf({"Boss"}), hit));
  EXPECT_NEAR(hit.distance, 5.75f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 5.75f, 1e-3f);
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  ASSERT_TRUE(hit.rigidbody);
  // The collider belongs to Part, but the hit's body is the Rigidbody found on its parent.
  EXPECT_EQ(hit.rigidbody->Owner().Name(), "Boss");
  // Too short, backwards, or with no direction: nothing.
  EXPECT_FALSE(physics->Raycast({0, 1, 0}, {1, 0, 0}, 1.0f, kAllLayers, hit));
  EXPECT_FALSE(physics->Raycast({0, 1, 0}, {-1, 0, 0}, 100, kAllLayers, hit));
  EXPECT_FALSE(physics->Raycast({0, 1, 0}, {0, 0, 0}, 100, kAllLayers, hit));
  EXPECT_FALSE(physics->Raycast({0, 1, 0}, {1, 0, 0}, -1.0f, kAllLayers, hit));
  // An unlimited ray is valid input and must not be turned away with the bad lengths above.
  EXPECT_TRUE(physics->Raycast({0, 1, 0}, {1, 0, 0}, std::numeric_limits<float>::infinity(),
                               kAllLayers, hit));
}

TEST_F(RayScene, RaycastAllListsEachColliderOnceNearestFirst) {
  // Triggers are included, so Coins has to appear between the two solid walls.
  auto hits = physics->RaycastAll({0, 0, 0}, {1, 0, 0}, 100, kAllLayers, QueryTriggers::Collide);
  std::vector<std::string> names;
  for (const auto& h : hits) names.push_back(h.collider->Owner().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Near", "Coins", "Part"}));
  EXPECT_LT(hits[0].distance, hits[1].distance);
  EXPECT_LT(hits[1].distance, hits[2].distance);
}

TEST_F(RayScene, QueriesSeeObjectsMadeOrMovedThisFrameWithoutAStep) {
  // Its near face is at x = 0.9, in front of Near at 1.75, so it takes over as first hit while it
  // is on the ray.
  GameObject& fresh = Box("Fresh", {1, 0, 0}, {0.2f, 1, 1});
  EXPECT_EQ(FirstHit(kAllLayers, QueryTriggers::Ignore), "Fresh");
  fresh.GetTransform().SetPosition({1, 10, 0});  // moved out of the ray by code
  EXPECT_EQ(FirstHit(kAllLayers, QueryTriggers::Ignore), "Near");
  // Centred at y = 10 with height 30 it spans -5 to 25, which crosses the ray at y = 0 again.
  fresh.GetComponent<BoxCollider>()->size = {0.2f, 30, 1};  // grown back into it
  EXPECT_EQ(FirstHit(kAllLayers, QueryTriggers::Ignore), "Fresh");
  fresh.SetActive(false);
  EXPECT_EQ(FirstHit(kAllLayers, QueryTriggers::Ignore), "Near");
  // Part has no offset from Boss, so it moves to x = -3 as well: the cast along +x misses it and
  // the one along -x finds it.
  boss->GetTransform().SetPosition({-3, 0, 0});  // the kinematic body and its child follow
  EXPECT_EQ(FirstHit(physics->MaskOf({"Boss"}), QueryTriggers::Ignore), "");
  RaycastHit hit;
  EXPECT_TRUE(physics->Raycast({0, 0, 0}, {-1, 0, 0}, 100, kAllLayers, hit));
  EXPECT_EQ(hit.collider->Owner().Name(), "Part");
}

// A query passes over colliders that did not change since the last one; each
// kind of change must still reach the next query of the same frame.
class RayChange;

// RayChange is declared ahead of this struct because the callback takes one, while the class
// itself needs ChangeCase as its parameter type.
struct ChangeCase {
  const char* name;
  std::function<void(RayChange&)> change;
  const char* layer;  // the mask of the second query: nullptr for every layer
  const char* hit;    // its first hit along +x, "" for none
  float distance;     // and how far, when not negative
};

// The using declarations turn protected members public. The lambdas in kChanges are not members of
// the fixture and could not reach them otherwise.
class RayChange : public RayScene, public ::testing::WithParamInterface<ChangeCase> {
 public:
  using RayScene::Ball;
  using RayScene::FirstHit;
  using RayScene::Layer;
  using RayScene::near;
  using RayScene::part;
};

// Casts once so the world has taken in the starting scene, applies a single change, then casts
// again with no step between. A change that fails to mark its collider as out of date would return
// the old answer.
TEST_P(RayChange, IsSeenByTheNextQueryOfTheSameFrame) {
  const ChangeCase& c = GetParam();
  EXPECT_EQ(FirstHit(kAllLayers, QueryTriggers::Ignore), "Near");  // the world synced once
  c.change(*this);
  LayerMask mask = c.layer ? physics->MaskOf({c.layer}) : kAllLayers;
  RaycastHit hit;
  bool any = physics->Raycast({0, 0, 0}, {1, 0, 0}, 100, mask, hit, QueryTriggers::Ignore);
  EXPECT_EQ(any ? hit.collider->Owner().Name() : "", c.hit);
  if (any && c.distance >= 0.0f) {
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  }
}

const ChangeCase kChanges[] = {
    {"MadeATrigger", [](RayChange& s) { s.near->GetComponent<BoxCollider>()->isTrigger = true; },
     nullptr, "Part", 5.75f},
    {"PutOnAnotherLayer", [](RayChange& s) { s.near->layer = s.Layer("Boss"); }, "Boss", "Near",
     1.75f},
    {"ShapeGrown", [](RayChange& s) { s.near->GetComponent<BoxCollider>()->size.x = 3.0f; },
     nullptr, "Near", 0.5f},
    {"CentreMovedOffTheRay",
     [](RayChange& s) {
       // Shifted up by 10 with height 4, the box spans y = 8 to 12 and clears the ray, leaving
       // Part as first hit.
       s.near->GetComponent<BoxCollider>()->center = {0, 10, 0};
     },
     nullptr, "Part", 5.75f},
    {"ScaledThroughItsObject",
     [](RayChange& s) {
       // The width becomes 0.5 * 5 = 2.5, so the near face is at 2 - 1.25 = 0.75.
       s.near->GetTransform().SetLocalScale({5, 1, 1});
     },
     nullptr, "Near", 0.75f},
    {"ABodysChildMovedInItsBody",
     [](RayChange& s) {
       // Boss stays at x = 6, so a local offset of -5 puts Part at x = 1 with its face at 0.75,
       // now in front of Near.
       s.part->GetTransform().SetLocalPosition({-5, 0, 0});
     },
     nullptr, "Part", 0.75f},
    {"AColliderOnABodysOwnObjectScaled",
     [](RayChange& s) {
       // At radius 0.5 the lowest point is y = 0.7, above the ray, so the ball is not hit yet.
       GameObject& ball = s.Ball("Ball", {1.2f, 1.2f, 0}, BodyKind::Kinematic, 0.5f);
       // Without this cast the ball would first be taken in at its final size, and the case would
       // test creation instead of scaling.
       s.FirstHit(kAllLayers, QueryTriggers::Ignore);  // seen once at its first size
       // At height 1.2 a radius of 1.5 reaches sqrt(2.25 - 1.44) = 0.9 to each side along the ray,
       // so the hit is at 1.2 - 0.9 = 0.3.
       ball.GetTransform().SetLocalScale({3, 3, 3});   // radius 1.5: down across the ray
     },
     nullptr, "Ball", 0.3f},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Queries, RayChange, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RayScene, AConcaveMeshGroundIsHitFromAbove) {
  GameObject& ground = Object("Island", {0, -5, 0});
  auto& mesh = ground.AddComponent<engine::MeshCollider>();
  // Both triangles are wound so that their normals point up, towards the ray.
  mesh.SetMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2});
  RaycastHit hit;
  // The point (3, 3) lies on the diagonal shared by the two triangles, so a gap along that edge
  // would show as a miss. Floats near 10000 are about 0.001 apart, hence the looser tolerance on
  // the height.
  ASSERT_TRUE(physics->Raycast({3, 10000, 3}, {0, -1, 0}, 20000, kAllLayers, hit));
  EXPECT_EQ(hit.collider->Owner().Name(), "Island");
  EXPECT_NEAR(hit.point.y, -5.0f, 1e-2f);
}

TEST_F(RayScene, OverlapSphereFindsWhatTouchesIt) {
  // Keeps the order of the results, so the comparisons below check order as well as content.
  auto names = [](const std::vector<engine::Ref<Collider>>& found) {
    std::vector<std::string> out;
    for (const auto& c : found) out.push_back(c->Owner().Name());
    return out;
  };
  using Names = std::vector<std::string>;
  // The sphere covers x = 1.5 to 6.5 and so reaches both solid walls; Coins lies inside it but is
  // a trigger, which the default skips.
  EXPECT_EQ(names(physics->OverlapSphere({4, 0, 0}, 2.5f)), (Names{"Near", "Part"}));
  EXPECT_EQ(names(physics->OverlapSphere({4, 0, 0}, 2.5f, kAllLayers, QueryTriggers::Collide)),
            (Names{"Near", "Coins", "Part"}));
  EXPECT_EQ(names(physics->OverlapSphere({4, 0, 0}, 0.5f, physics->MaskOf({"Coins"}),
                                         QueryTriggers::Collide)),
            (Names{"Coins"}));
  // From x = 3 to 5 there is just the trigger, so the default query finds nothing.
  EXPECT_TRUE(physics->OverlapSphere({4, 0, 0}, 1.0f).empty());
  EXPECT_TRUE(physics->OverlapSphere({4, 0, 0}, -1.0f).empty());
}

}  // namespace
}  // namespace physics_test
