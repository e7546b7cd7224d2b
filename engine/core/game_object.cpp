/*
 * Keeps each object's effective active flag, its parent links and its component hooks in step.
 * SetActive and SetParent both end in UpdateActiveInHierarchy, which works the flag out from the
 * parent's, runs the hooks for a change and goes on to the children. While the engine is building,
 * flags change but no hooks run. Hooks may call back into these methods, so flags are set before a
 * hook and tested again after it.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(Engine& engine, Scene& scene, std::string name)
    : engine_(&engine), scene_(&scene), transform_(*this) {
  SetName(std::move(name));
}

GameObject::~GameObject() {
  for (auto& c : components_) c->MarkDestroyed();
}

Component& GameObject::AttachComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  c.ownerActive_ = activeInHierarchy_;
  if (c.contactHooks_) ++contactListeners_;
  components_.push_back(std::move(component));
  // A remembered "none" for this type would otherwise hide the new component from GetComponent.
  ForgetLookups();
  engine_->Index().Add(c);
  engine_->CountStructureChange();
  if (IsDestroyed()) {
    c.MarkDestroyed();
    return c;
  }
  if (ActiveInHierarchy() && !engine_->Building()) {
    c.created_ = true;
    c.OnCreate();
    // OnCreate may have disabled or destroyed the component, deactivated the object, or toggled it
    // so that RunActivation already ran OnEnable; enabledCalled_ stops a second call.
    if (c.enabled_ && !c.IsDestroyed() && ActiveInHierarchy() && !c.enabledCalled_) {
      c.enabledCalled_ = true;
      c.OnEnable();
      engine_->QueueStart(c);
    }
  }
  return c;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || IsDestroyed()) return;
  activeSelf_ = active;
  engine_->CountStructureChange();
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
  UpdateActiveInHierarchy(parentActive);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (auto& c : components_) c->ownerActive_ = now;
  if (!engine_->Building()) {
    if (now) {
      RunActivation();
    } else {
      RunDeactivation();
    }
  }
  // Children are visited on a copy: a hook may reparent or destroy one.
  auto children = children_;
  // Passes the current flag, not now: if a hook switched this object off again, the children must
  // get false.
  for (GameObject* child : children)
    if (!child->IsDestroyed()) child->UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::RunActivation() {
  // An index survives a hook that adds a component and makes the vector grow; created_ and
  // enabledCalled_ keep hooks that AttachComponent ran from running again.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->IsDestroyed() || !activeInHierarchy_) continue;
    if (!c->created_) {
      c->created_ = true;
      c->OnCreate();
    }
    if (c->enabled_ && !c->enabledCalled_ && !c->IsDestroyed() && activeInHierarchy_) {
      c->enabledCalled_ = true;
      c->OnEnable();
      if (!c->started_) engine_->QueueStart(*c);
    }
  }
}

void GameObject::RunDeactivation() {
  engine_->StopSequencesOn(*this);
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    // Only components whose OnEnable ran get OnDisable, and the flag drops first so a nested
    // deactivation cannot repeat it.
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  glm::vec3 pos = transform_.Position();
  glm::quat rot = transform_.Rotation();
  glm::vec3 scale = transform_.LossyScale();
  if (parent_) std::erase(parent_->children_, this);
  if (parent && &parent->GetScene() != scene_) {
    // Moving into another scene: the scene owns its objects, so hand it over.
    auto moveTree = [](auto& self, GameObject& o, Scene& to) -> void {
      // Parents move before their children, so the order numbers Adopt gives keep a parent ahead
      // of its subtree. scene_ must still name the old scene when Take runs.
      to.Adopt(o.scene_->Take(o));
      o.scene_ = &to;
      for (GameObject* c : o.children_) self(self, *c, to);
    };
    moveTree(moveTree, *this, parent->GetScene());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  engine_->CountStructureChange();
  transform_.ParentChanged();
  if (worldPositionStays) {
    transform_.SetPosition(pos);
    transform_.SetRotation(rot);
    glm::vec3 parentScale = parent_ ? parent_->transform_.LossyScale() : glm::vec3(1.0f);
    glm::vec3 local = transform_.LocalScale();
    // World scale 6 under a parent scale of 2 gives local 3; where the parent's axis is 0 the 6 is
    // kept, avoiding a division by zero.
    for (int i = 0; i < 3; ++i)
      local[i] = parentScale[i] != 0.0f ? scale[i] / parentScale[i] : scale[i];
    transform_.SetLocalScale(local);
  }
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::Find(std::string_view path) {
  if (path.empty() || path == ".") return this;
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
  if (head == ".") return Find(rest);
  if (head == "..") return parent_ ? parent_->Find(rest) : nullptr;
  // The first live child of that name decides: if the rest of the path fails below it, a later
  // child with the same name is not tried.
  for (GameObject* child : children_)
    if (!child->IsDestroyed() && child->Name() == head) return child->Find(rest);
  return nullptr;
}

std::string GameObject::PathFrom(const GameObject* ancestor) const {
  std::vector<const GameObject*> chain;
  // Leaf first, reversed below. The ancestor itself is left out; null or an object not above this
  // one gives the path from the root.
  for (const GameObject* o = this; o && o != ancestor; o = o->parent_) chain.push_back(o);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += (*it)->Name();
  }
  return out;
}

int GameObject::SiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

}  // namespace engine
