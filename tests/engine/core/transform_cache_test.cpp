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

}  // namespace
