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
#include <type_traits>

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
class ComponentRegistry;

// The hooks the frame calls on every live component that has them. A
// component is called only for the hooks its type overrides (see
// FrameHooksOf), so a scene of many quiet components costs nothing a frame.
enum class FrameHook : std::uint8_t { FixedUpdate, Update, LateUpdate };
inline constexpr int kFrameHookCount = 3;
inline constexpr std::uint8_t kAllFrameHooks = (1u << kFrameHookCount) - 1u;
constexpr std::uint8_t FrameHookBit(FrameHook hook) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(hook));
}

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

  // The frame hooks this component is called for.
  std::uint8_t FrameHooks() const { return frameHooks_; }
  // Whether this component may handle contact or trigger events (its type
  // overrides one of their hooks, or was not known where it was made).
  bool ContactHooks() const { return contactHooks_; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class ComponentIndex;
  friend class ComponentRegistry;
  GameObject* owner_ = nullptr;
  // Every hook unless the type was known where it was made (AddComponent<T>,
  // a registered type): a component made any other way is called for all.
  std::uint8_t frameHooks_ = kAllFrameHooks;
  bool contactHooks_ = true;  // the same for the contact hooks (ContactHooksOf)
  std::uint32_t hookSlots_[kFrameHookCount] = {};  // its place in each hook list
  ComponentIndex* index_ = nullptr;                // the index this component is listed in
  void* indexBucket_ = nullptr;
  std::size_t indexSlot_ = 0;
  std::uint64_t attachOrder_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool ownerActive_ = true;     // the owner's active-in-hierarchy flag, kept by the owner
};

namespace detail {
// Whether T overrides a hook: &T::Hook names Component's own member unless T
// or a base between them declares it. A name T hides behind private or
// protected is an override too.
#define ENGINE_DETAIL_OVERRIDES(Hook)                                    \
  template <class T>                                                     \
  constexpr bool Overrides##Hook() {                                     \
    if constexpr (requires { &T::Hook; })                                \
      return !std::is_same_v<decltype(&T::Hook), void (Component::*)()>; \
    else                                                                 \
      return true;                                                       \
  }
ENGINE_DETAIL_OVERRIDES(OnFixedUpdate)
ENGINE_DETAIL_OVERRIDES(OnUpdate)
ENGINE_DETAIL_OVERRIDES(OnLateUpdate)
#undef ENGINE_DETAIL_OVERRIDES
// The same for a hook with arguments.
#define ENGINE_DETAIL_OVERRIDES_CONTACT(Hook)                                 \
  template <class T>                                                          \
  constexpr bool Overrides##Hook() {                                          \
    if constexpr (requires { &T::Hook; })                                     \
      return !std::is_same_v<decltype(&T::Hook), decltype(&Component::Hook)>; \
    else                                                                      \
      return true;                                                            \
  }
ENGINE_DETAIL_OVERRIDES_CONTACT(OnCollisionEnter)
ENGINE_DETAIL_OVERRIDES_CONTACT(OnCollisionExit)
ENGINE_DETAIL_OVERRIDES_CONTACT(OnTriggerEnter)
ENGINE_DETAIL_OVERRIDES_CONTACT(OnTriggerExit)
#undef ENGINE_DETAIL_OVERRIDES_CONTACT
}  // namespace detail

// Whether a component type handles any contact or trigger event.
template <class T>
constexpr bool ContactHooksOf() {
  return detail::OverridesOnCollisionEnter<T>() || detail::OverridesOnCollisionExit<T>() ||
         detail::OverridesOnTriggerEnter<T>() || detail::OverridesOnTriggerExit<T>();
}

// The frame hooks a component type has (a FrameHookBit per hook overridden).
template <class T>
constexpr std::uint8_t FrameHooksOf() {
  std::uint8_t hooks = 0;
  if (detail::OverridesOnFixedUpdate<T>()) hooks |= FrameHookBit(FrameHook::FixedUpdate);
  if (detail::OverridesOnUpdate<T>()) hooks |= FrameHookBit(FrameHook::Update);
  if (detail::OverridesOnLateUpdate<T>()) hooks |= FrameHookBit(FrameHook::LateUpdate);
  return hooks;
}

}  // namespace engine
