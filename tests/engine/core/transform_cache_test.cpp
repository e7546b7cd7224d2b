// Cached world transforms: after any mix of local writes, reparenting and
// scale, every world read equals the value computed up the parent chain.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Transform;

// The chain computed afresh, the way the cache must compute it.
glm::mat4 ChainMatrix(const Transform& t) {
  const Transform* p = t.Parent();
  return p ? ChainMatrix(*p) * t.LocalMatrix() : t.LocalMatrix();
}
glm::quat ChainRotation(const Transform& t) {
  const Transform* p = t.Parent();
  return p ? ChainRotation(*p) * t.LocalRotation() : t.LocalRotation();
}
glm::vec3 ChainScale(const Transform& t) {
  const Transform* p = t.Parent();
  return p ? ChainScale(*p) * t.LocalScale() : t.LocalScale();
}
glm::vec3 ChainPosition(const Transform& t) {
  const Transform* p = t.Parent();
  return p ? glm::vec3(ChainMatrix(*p) * glm::vec4(t.LocalPosition(), 1.0f)) : t.LocalPosition();
}

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void ExpectCacheExact(const std::vector<GameObject*>& objects) {
  for (const GameObject* o : objects) {
    const Transform& t = o->GetTransform();
    EXPECT_TRUE(SameBits(t.LocalToWorld(), ChainMatrix(t))) << o->Name();
    EXPECT_TRUE(SameBits(t.Position(), ChainPosition(t))) << o->Name();
    EXPECT_TRUE(SameBits(t.Rotation(), ChainRotation(t))) << o->Name();
    EXPECT_TRUE(SameBits(t.LossyScale(), ChainScale(t))) << o->Name();
  }
}

TEST(TransformCache, WorldReadsFollowParentsThroughEveryKindOfChange) {
  Engine e({.logToConsole = false});
  auto& root = e.CreateGameObject("Root");
  auto& mid = e.CreateGameObject("Mid", &root);
  auto& leaf = e.CreateGameObject("Leaf", &mid);
  std::vector<GameObject*> all{&root, &mid, &leaf};
  leaf.GetTransform().SetLocalPosition({1, 0, 0});
  ExpectCacheExact(all);  // read once: everything cached

  root.GetTransform().SetLocalScale({2, 2, 2});  // the grandparent scales
  EXPECT_EQ(leaf.GetTransform().Position(), glm::vec3(2, 0, 0));
  mid.GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  EXPECT_NEAR(leaf.GetTransform().Position().z, -2.0f, 1e-5f);
  ExpectCacheExact(all);

  // Reparented keeping its world place, then without.
  glm::vec3 before = leaf.GetTransform().Position();
  leaf.SetParent(nullptr);
  EXPECT_NEAR(glm::distance(leaf.GetTransform().Position(), before), 0.0f, 1e-5f);
  EXPECT_NEAR(leaf.GetTransform().LossyScale().x, 2.0f, 1e-5f);
  leaf.SetParent(&root, /*worldPositionStays=*/false);
  EXPECT_EQ(leaf.GetTransform().Position(), 2.0f * leaf.GetTransform().LocalPosition());
  ExpectCacheExact(all);

  // World setters through a cached parent land where asked.
  leaf.GetTransform().SetPosition({5, 6, 7});
  EXPECT_NEAR(glm::distance(leaf.GetTransform().Position(), glm::vec3(5, 6, 7)), 0.0f, 1e-4f);
}

TEST(TransformCache, MatchesTheChainAfterARandomRunOfChanges) {
  Engine e({.logToConsole = false});
  std::vector<GameObject*> objects;
  std::mt19937 rng(7);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  auto value = [&] { return std::uniform_real_distribution<float>(-2.0f, 2.0f)(rng); };
  for (int i = 0; i < 12; ++i) {
    GameObject* parent = objects.empty() || i % 4 == 0 ? nullptr : objects[pick(objects.size())];
    // Appended rather than "O" + std::string (a GCC 12 -O3 -Wrestrict false positive).
    objects.push_back(&e.CreateGameObject(std::string("O").append(std::to_string(i)), parent));
  }
  for (int step = 0; step < 400; ++step) {
    GameObject& o = *objects[pick(objects.size())];
    Transform& t = o.GetTransform();
    switch (pick(6)) {
      case 0:
        t.SetLocalPosition({value(), value(), value()});
        break;
      case 1:
        t.SetLocalEuler({value() * 90, value() * 90, value() * 90});
        break;
      case 2:
        t.SetLocalScale({1.0f + 0.2f * value(), 1.0f, 0.5f + 0.1f * value()});
        break;
      case 3:
        t.SetPosition({value(), value(), value()});
        break;
      case 4:
        t.SetRotation(engine::EulerDegrees({value() * 45, value() * 45, 0}));
        break;
      case 5:
        o.SetParent(pick(3) == 0 ? nullptr : objects[pick(objects.size())], pick(2) == 0);
        break;
    }
    // Read some, not all: stale parts must stay correct until read.
    if (step % 3 == 0) ExpectCacheExact({objects[pick(objects.size())]});
  }
  ExpectCacheExact(objects);
}

TEST(TransformCache, VersionsChangeOnlyWhenTheWorldValuesDo) {
  Engine e({.logToConsole = false});
  auto& parent = e.CreateGameObject("Parent");
  auto& child = e.CreateGameObject("Child", &parent);
  auto& other = e.CreateGameObject("Other");
  const Transform& c = child.GetTransform();
  std::uint64_t v = c.WorldVersion();
  EXPECT_EQ(c.WorldVersion(), v);                            // reads alone change nothing
  child.GetTransform().SetLocalPosition(c.LocalPosition());  // the same value
  EXPECT_EQ(c.WorldVersion(), v);
  other.GetTransform().SetLocalPosition({1, 2, 3});  // an unrelated object
  EXPECT_EQ(c.WorldVersion(), v);
  parent.GetTransform().SetLocalPosition({0, 1, 0});  // a parent moves
  EXPECT_NE(c.WorldVersion(), v);
  v = c.WorldVersion();
  child.SetParent(&other);
  EXPECT_NE(c.WorldVersion(), v);
}

// The physics step's write: a world pose set in one call must leave every
// world read, the object's and its children's, exactly as the two world
// setters would, at the root (straight into the cache) and under a parent.
TEST(TransformCache, WorldPoseSetInOneCallReadsAsTheTwoSettersWould) {
  struct Case {
    const char* name;
    bool parented;
  };
  const Case cases[] = {{"at the root", false}, {"under a turned, scaled parent", true}};
  const glm::vec3 position{1.5f, -2.0f, 3.25f};
  const glm::quat rotation = glm::quat(0.9f, 0.1f, 0.3f, -0.2f);  // not quite unit
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e({.logToConsole = false});
    std::vector<GameObject*> sides;
    for (const char* name : {"ByPose", "BySetters"}) {
      GameObject* parent = nullptr;
      if (c.parented) {
        parent = &e.CreateGameObject("Parent");
        parent->GetTransform().SetLocalPosition({0, 1, 0});
        parent->GetTransform().SetLocalEuler({0, 30, 0});
        parent->GetTransform().SetLocalScale({2, 2, 2});
      }
      auto& o = e.CreateGameObject(name, parent);
      o.GetTransform().SetLocalScale({1, 3, 1});
      e.CreateGameObject("Child", &o).GetTransform().SetLocalPosition({0, 0, 1});
      ExpectCacheExact({&o, o.Children().front()});  // all cached before the write
      sides.push_back(&o);
    }
    Transform& byPose = sides[0]->GetTransform();
    Transform& bySetters = sides[1]->GetTransform();
    const Transform& child = sides[0]->Children().front()->GetTransform();
    const std::uint64_t version = byPose.WorldVersion();
    const std::uint64_t childVersion = child.WorldVersion();

    byPose.SetWorldPose(position, rotation);
    bySetters.SetPosition(position);
    bySetters.SetRotation(rotation);
    EXPECT_NE(byPose.WorldVersion(), version);
    EXPECT_NE(child.WorldVersion(), childVersion);
    EXPECT_TRUE(SameBits(byPose.LocalPosition(), bySetters.LocalPosition()));
    EXPECT_TRUE(SameBits(byPose.LocalRotation(), bySetters.LocalRotation()));
    EXPECT_TRUE(SameBits(byPose.Position(), bySetters.Position()));
    EXPECT_TRUE(SameBits(byPose.Rotation(), bySetters.Rotation()));
    EXPECT_TRUE(SameBits(byPose.WorldToLocal(), bySetters.WorldToLocal()));
    EXPECT_TRUE(SameBits(byPose.LocalToWorld(), bySetters.LocalToWorld()));
    EXPECT_TRUE(
        SameBits(child.Position(), sides[1]->Children().front()->GetTransform().Position()));
    ExpectCacheExact({sides[0], sides[0]->Children().front()});

    // The same pose again is no change at all.
    const std::uint64_t after = byPose.WorldVersion();
    const std::uint64_t changes = e.SceneChangeCount();
    byPose.SetWorldPose(position, rotation);
    EXPECT_EQ(byPose.WorldVersion(), after);
    EXPECT_EQ(e.SceneChangeCount(), changes);

    // A later local write still moves it, and its matrix with it.
    byPose.SetLocalPosition({4, 5, 6});
    ExpectCacheExact({sides[0], sides[0]->Children().front()});
  }
}

}  // namespace
