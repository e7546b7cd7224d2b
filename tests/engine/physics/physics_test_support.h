/*
 * Gives physics tests a ready engine and world, plus short ways to fill it with bodies. The
 * fixture's constructor installs physics with a fixed layer list and then creates the scene that
 * the helper methods put objects into. Tests build objects, attach a listener where they care
 * about contacts, and advance time with Steps. Listeners attached through the fixture append to
 * one shared list, so the order of events across objects can be checked.
 */
#pragma once
// A small physics scene for the tests: an engine with the physics module,
// named layers, and helpers that build bodies and record events.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"

namespace physics_test {

using engine::Collider;
using engine::Collision;
using engine::GameObject;

// Writes one line per hook it receives: "<name> <hook> <other object>".
class EventLog : public engine::Component {
 public:
  // Not owned. While it is null the hooks are dropped, so a listener added by hand records nothing
  // until this is set.
  std::vector<std::string>* lines = nullptr;
  std::string label;
  void OnCollisionEnter(const Collision& c) override { Add("collision-enter", Other(c)); }
  void OnCollisionExit(const Collision& c) override { Add("collision-exit", Other(c)); }
  void OnTriggerEnter(Collider& other) override { Add("trigger-enter", other.Owner().Name()); }
  void OnTriggerExit(Collider& other) override { Add("trigger-exit", other.Owner().Name()); }

 private:
  static std::string Other(const Collision& c) {
    // The other side may already be destroyed; its object reads as empty then.
    return c.gameObject ? c.gameObject->Name() : std::string("<destroyed>");
  }
  // A listener labelled "ball" that lands on the ground object writes "ball collision-enter
  // Ground".
  void Add(const char* hook, const std::string& other) {
    if (lines) lines->push_back(label + " " + hook + " " + other);
  }
};

enum class BodyKind { Dynamic, Kinematic, Static };

class PhysicsScene : public ::testing::Test {
 protected:
  PhysicsScene() : engine({.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false}) {
    engine::PhysicsDef def;
    def.layers = {"Default", "Ground", "Player", "Coins", "Boss"};
    // Coins and Ground pass through each other in each test built on this fixture; the other pairs
    // are not listed here.
    def.ignoreCollisions = {{"Coins", "Ground"}};
    physics = &engine::InstallPhysics(engine, def);
    engine.Scenes().CreateScene("Test");
  }

  int Layer(const char* name) { return engine.Layers().NameToLayer(name); }

  GameObject& Object(const std::string& name, glm::vec3 position, GameObject* parent = nullptr) {
    // The parent is attached before the position is set, so the position is not given relative to
    // the parent.
    GameObject& o = engine.CreateGameObject(name, parent);
    o.GetTransform().SetPosition(position);
    return o;
  }

  // Static means a collider with no Rigidbody, hence the null result. Callers that need the body
  // must check the kind.
  engine::Rigidbody* MakeBody(GameObject& o, BodyKind kind) {
    if (kind == BodyKind::Static) return nullptr;
    auto& rb = o.AddComponent<engine::Rigidbody>();
    rb.isKinematic = kind == BodyKind::Kinematic;
    return &rb;
  }

  GameObject& Ball(const std::string& name, glm::vec3 position, BodyKind kind = BodyKind::Dynamic,
                   float radius = 0.5f) {
    GameObject& o = Object(name, position);
    o.AddComponent<engine::SphereCollider>().radius = radius;
    MakeBody(o, kind);
    return o;
  }

  GameObject& Box(const std::string& name, glm::vec3 position, glm::vec3 size,
                  BodyKind kind = BodyKind::Static) {
    GameObject& o = Object(name, position);
    o.AddComponent<engine::BoxCollider>().size = size;
    MakeBody(o, kind);
    return o;
  }

  GameObject& Ground() {
    // Centre at -0.5 with height 1 puts the top face at y = 0, so a ball of radius 0.5 rests with
    // its centre at 0.5.
    GameObject& g = Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    g.layer = Layer("Ground");
    return g;
  }

  EventLog& Listen(GameObject& o, const std::string& label) {
    auto& log = o.AddComponent<EventLog>();
    log.lines = &events;
    log.label = label;
    return log;
  }

  void Steps(int n) {
    // The step equals the fixedDeltaTime given in the constructor; change both together.
    for (int i = 0; i < n; ++i) engine.Step(0.02f);
  }

  // Shares its name with the namespace. Names before :: are looked up among namespaces and types,
  // so engine::Step-style qualified names still work inside the class.
  engine::Engine engine;
  engine::PhysicsWorld* physics = nullptr;
  std::vector<std::string> events;
};

}  // namespace physics_test
