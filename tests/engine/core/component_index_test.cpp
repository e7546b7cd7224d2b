// Finding components by type through the engine's index: the same answers,
// in the same order, as a walk of every scene, object and component.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::GameObject;

class Base : public Component {};
class Derived : public Base {};
class Other : public Component {};

// The reference answer: every scene in load order, objects in creation
// order, components in attach order, with the same filters.
template <class T>
std::vector<T*> WalkFind(Engine& e, bool includeInactive) {
  std::vector<T*> out;
  e.ForEachComponent(
      [&out](Component& c) {
        if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
      },
      includeInactive);
  return out;
}

template <class T>
void ExpectSameAsWalk(Engine& e) {
  for (bool inactive : {false, true}) {
    EXPECT_EQ(e.FindObjectsOfType<T>(inactive), WalkFind<T>(e, inactive)) << inactive;
    auto all = WalkFind<T>(e, inactive);
    EXPECT_EQ(e.FindObjectOfType<T>(inactive), all.empty() ? nullptr : all.front()) << inactive;
  }
}

void ExpectAllSame(Engine& e) {
  ExpectSameAsWalk<Base>(e);
  ExpectSameAsWalk<Derived>(e);
  ExpectSameAsWalk<Other>(e);
}

TEST(ComponentIndex, FindsSubclassesInSceneObjectAndComponentOrder) {
  Engine e({.logToConsole = false});
  e.Scenes().CreateScene("First");
  auto& a = e.CreateGameObject("A");
  a.AddComponent<Derived>();
  a.AddComponent<Other>();
  a.AddComponent<Base>();
  auto& b = e.CreateGameObject("B");
  b.AddComponent<Base>();
  auto& child = e.CreateGameObject("Child", &a);
  child.AddComponent<Derived>();
  ExpectAllSame(e);
  EXPECT_EQ(e.FindObjectsOfType<Base>().size(), 4u);
  EXPECT_EQ(e.FindObjectsOfType<Derived>().size(), 2u);
}

TEST(ComponentIndex, KeepsUpWithDestroyDisableDeactivateAndMovesBetweenScenes) {
  Engine e({.logToConsole = false});
  e.Scenes().CreateScene("First");
  std::vector<GameObject*> objects;
  for (int i = 0; i < 6; ++i) {
    // Appended rather than "O" + std::string, on which GCC 12 at -O3 warns
    // falsely (-Wrestrict).
    auto& o = e.CreateGameObject(std::string("O").append(std::to_string(i)));
    o.AddComponent<Base>();
    o.AddComponent<Derived>();
    objects.push_back(&o);
  }
  // Asked before any Other exists: the type is decided when one arrives.
  EXPECT_TRUE(e.FindObjectsOfType<Other>().empty());
  objects[2]->AddComponent<Other>();
  ExpectAllSame(e);

  objects[1]->GetComponent<Derived>()->SetEnabled(false);  // disabled ones count
  objects[3]->SetActive(false);                            // only when asked
  e.Destroy(*objects[0]->GetComponent<Base>());            // gone at once
  ExpectAllSame(e);
  EXPECT_EQ(e.FindObjectsOfType<Derived>().size(), 5u);  // all but the inactive one
  e.Step(0.02f);
  ExpectAllSame(e);

  // Kept across loads: the object moves to the kept scene, after the first.
  e.DontDestroyOnLoad(*objects[4]);
  e.Scenes().CreateScene("Second");
  auto& late = e.CreateGameObject("Late");
  late.AddComponent<Derived>();
  objects[5]->AddComponent<Base>();  // attached last, still on an early object
  ExpectAllSame(e);

  e.Destroy(*objects[2]);
  e.Step(0.02f);
  ExpectAllSame(e);
  EXPECT_TRUE(e.FindObjectsOfType<Other>().empty());
}

}  // namespace

namespace {

template <int N>
class Tagged : public Component {};

template <int... N>
int CountTagged(const GameObject& o, std::integer_sequence<int, N...>) {
  return ((o.GetComponent<Tagged<N>>() != nullptr ? 1 : 0) + ...);
}

// The reference answer for one object: its first live component of type T.
template <class T>
T* WalkGet(const GameObject& o) {
  for (const auto& c : o.Components())
    if (!c->IsDestroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

void ExpectObjectSame(const GameObject& o, const std::string& when) {
  EXPECT_EQ(o.GetComponent<Base>(), WalkGet<Base>(o)) << when;
  EXPECT_EQ(o.GetComponent<Derived>(), WalkGet<Derived>(o)) << when;
  EXPECT_EQ(o.GetComponent<Other>(), WalkGet<Other>(o)) << when;
}

// An object remembers what GetComponent found; every change to its
// components (added, destroyed, removed at the frame's end, its whole object
// destroyed) must be seen by the next ask, misses included.
TEST(ComponentIndex, AnObjectsRememberedLookupsFollowEveryChange) {
  Engine e({.logToConsole = false});
  e.Scenes().CreateScene("First");
  auto& a = e.CreateGameObject("A");
  ExpectObjectSame(a, "empty");  // misses remembered
  auto& other = a.AddComponent<Other>();
  ExpectObjectSame(a, "an Other added");
  auto& first = a.AddComponent<Base>();
  ExpectObjectSame(a, "a Base added after a miss");
  auto& derived = a.AddComponent<Derived>();
  ExpectObjectSame(a, "a Derived behind the Base");
  e.Destroy(first);
  ExpectObjectSame(a, "the first Base destroyed: the Derived answers for Base");
  EXPECT_EQ(a.GetComponent<Base>(), &derived);
  e.Step(0.02f);
  ExpectObjectSame(a, "the destroyed Base removed");
  e.Destroy(other);
  e.Step(0.02f);
  ExpectObjectSame(a, "the Other gone");
  EXPECT_EQ(a.GetComponent<Other>(), nullptr);
  // More types asked for than it remembers at once.
  a.AddComponent<Tagged<11>>();
  for (int round = 0; round < 2; ++round)
    EXPECT_EQ(CountTagged(a, std::make_integer_sequence<int, 12>{}), 1) << "round " << round;
  ExpectObjectSame(a, "after many types asked for");
  e.Destroy(a);
  EXPECT_EQ(a.GetComponent<Base>(), nullptr) << "the object destroyed";
}

}  // namespace
