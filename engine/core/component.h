#pragma once
// Component: one job on one GameObject, driven by the engine's frame hooks.
//
// Components are owned by their GameObject (which the scene owns). Add them
// with GameObject::AddComponent<T>(); never delete one, Destroy() it.
// Hooks run in the order of frame_order.h. OnCreate runs once, when the
// object is first active; OnEnable/OnDisable each time the component's
// enabled-and-active state changes; OnStart once, before the first OnUpdate.
// Collision and trigger hooks reach disabled components too, so one-shot
// world objects guard themselves with a flag.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"

namespace engine {

class Engine;
class GameObject;
class Transform;
struct Collision;  // engine/physics
class Collider;    // engine/physics
class ComponentIndex;

// A pointer event for widgets: screen position in pixels (origin top-left).
struct PointerEvent {
  glm::vec2 position{0.0f};
  glm::vec2 pressPosition{0.0f};
  glm::vec2 delta{0.0f};
  int pointerId = 0;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& Owner() const { return *owner_; }
  Transform& GetTransform() const;
  Engine& GetEngine() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and not destroyed.
  bool IsActiveAndEnabled() const;
  bool Started() const { return started_; }

  // The registered type name ("Food"); the C++ name when not registered.
  std::string_view TypeName() const;

  // Authored fields; see fields.h.
  virtual void Fields(FieldVisitor&) {}

  template <class T>
  T* GetComponent() const;

  // Timed sequences that belong to this component: they stop when it is
  // destroyed or its object is deactivated. The first part runs at once.
  SequenceId StartSequence(Sequence sequence);
  void StopSequence(SequenceId id);
  void StopAllSequences();

  // Hooks, called by the engine.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnFixedUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class ComponentIndex;
  GameObject* owner_ = nullptr;
  ComponentIndex* index_ = nullptr;  // the index this component is listed in
  void* indexBucket_ = nullptr;
  std::size_t indexSlot_ = 0;
  std::uint64_t attachOrder_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
};

}  // namespace engine
