#pragma once
// GameObject: a named node of a scene with a Transform, a layer, an active
// flag, children and components. Owned by its Scene; hold Ref<GameObject>.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Engine;
class Scene;

class GameObject : public Object {
 public:
  GameObject(Engine& engine, Scene& scene, std::string name);
  ~GameObject() override;

  Engine& GetEngine() const { return *engine_; }
  Scene& GetScene() const { return *scene_; }
  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  int layer = 0;
  std::string tag;

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_ && !IsDestroyed(); }
  // Runs OnCreate (the first time), OnEnable or OnDisable down the subtree.
  void SetActive(bool active);

  // Hierarchy. A child always lives in its parent's scene.
  GameObject* Parent() const { return parent_; }
  const std::vector<GameObject*>& Children() const { return children_; }
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  // Path below this object, "Body/Head"; "" or "." is this object.
  GameObject* Find(std::string_view path);
  // Path from the scene root or below this object ("Root/Body").
  std::string PathFrom(const GameObject* ancestor) const;
  int SiblingIndex() const;

  // Components.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    static_cast<Component&>(ref).frameHooks_ = FrameHooksOf<T>();
    static_cast<Component&>(ref).contactHooks_ = ContactHooksOf<T>();
    AttachComponent(std::move(component));
    return ref;
  }
  Component& AttachComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // Whether a component that handles contact or trigger events was ever
  // attached here. One destroyed later still counts: the physics then keeps
  // the books on the object's contacts for no one, which is all it costs.
  bool HasContactListeners() const { return contactListeners_ > 0; }
  // Where this object stands in its scene's creation order (larger is later).
  std::uint64_t SceneOrder() const { return sceneOrder_; }

  template <class T>
  T* GetComponent() const {
    // The answer per type is remembered until the object's components change
    // (one added, destroyed or removed): the UI and the physics ask the same
    // objects for the same types every frame.
    const std::type_info* type = &typeid(T);
    for (const Lookup& l : lookups_)
      if (l.type == type) return static_cast<T*>(l.found);
    T* found = nullptr;
    for (const auto& c : components_)
      if (!c->IsDestroyed())
        if ((found = dynamic_cast<T*>(c.get()))) break;
    if (lookups_.size() >= kMaxLookups) lookups_.clear();
    lookups_.push_back({type, found});
    return found;
  }
  // Called whenever the set of live components changes.
  void ForgetLookups() const { lookups_.clear(); }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->IsDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (GameObject* child : children_)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
    if (IsDestroyed() || (!includeInactive && !ActiveInHierarchy())) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (GameObject* child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() {
    for (GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

 private:
  friend class Engine;
  friend class Scene;
  void UpdateActiveInHierarchy(bool parentActive);
  void RunActivation();    // OnCreate/OnEnable for components of a newly active object
  void RunDeactivation();  // OnDisable for components of an object going inactive

  Engine* engine_;
  Scene* scene_;
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  std::uint32_t contactListeners_ = 0;  // components attached with ContactHooks()
  std::uint64_t sceneOrder_ = 0;  // grows with each arrival in a scene: the scene's object order
  // GetComponent's remembered answers: a type and the component found (or none).
  struct Lookup {
    const std::type_info* type;
    void* found;
  };
  static constexpr std::size_t kMaxLookups = 8;
  mutable std::vector<Lookup> lookups_;
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

namespace detail {
template <class T>
RefSlot MakeRefSlot(Ref<T>& ref) {
  RefSlot slot;
  slot.typeName = typeid(T).name();
  slot.assign = [&ref](GameObject* target) -> bool {
    if (!target) {
      ref.Reset();
      return true;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
      ref.Reset(target);
      return true;
    } else {
      T* t = target->GetComponent<T>();
      ref.Reset(t);
      return t != nullptr;
    }
  };
  slot.current = [&ref]() -> GameObject* {
    T* t = ref.Get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      return t;
    } else {
      return &t->Owner();
    }
  };
  return slot;
}
}  // namespace detail

}  // namespace engine
