/*
 * Runs a game's frame and takes down what lives in it. Step advances the clock, then goes through
 * input, fixed steps, starts, updates, sequences, late updates, destruction and rendering in one
 * set order. Hooks may create, enable, destroy or stop things while a list is being walked, so
 * loops go by index or over copies, and destruction and sequence stops are first marked and
 * carried out later. Destroy flags a whole object tree at once and queues its root; RunDestruction
 * then calls the closing hooks and frees the memory.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace engine {

// ---------------------------------------------------------------- LayerTable

LayerTable::LayerTable() {
  names_[0] = "Default";
}

// Unnamed layers are skipped, so an empty name finds nothing. If two layers share a name, the
// lower index wins.
int LayerTable::NameToLayer(std::string_view name) const {
  for (int i = 0; i < kCount; ++i)
    if (!names_[static_cast<std::size_t>(i)].empty() && names_[static_cast<std::size_t>(i)] == name)
      return i;
  return -1;
}

const std::string& LayerTable::LayerToName(int layer) const {
  // A static string, so the reference returned for a layer out of range stays valid after the
  // call.
  static const std::string kEmpty;
  if (layer < 0 || layer >= kCount) return kEmpty;
  return names_[static_cast<std::size_t>(layer)];
}

void LayerTable::SetName(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) names_[static_cast<std::size_t>(layer)] = std::move(name);
}

// ---------------------------------------------------------------- ComponentRegistry

void ComponentRegistry::Add(std::string name, const std::type_info& type,
                            std::function<std::unique_ptr<Component>()> make) {
  for (auto& e : entries_)
    if (e.name == name) {
      // Registering a name again replaces its type and maker in place, so names stay unique and
      // Names() keeps the order of first registration.
      e.type = std::type_index(type);
      e.make = std::move(make);
      return;
    }
  entries_.push_back({std::move(name), std::type_index(type), std::move(make)});
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
  for (const auto& e : entries_)
    if (e.name == name) return e.make();
  return nullptr;
}

bool ComponentRegistry::Has(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const auto& e) { return e.name == name; });
}

std::string_view ComponentRegistry::NameOf(const std::type_info& type) const {
  std::type_index index(type);
  // A type registered under several names reports the one registered first.
  for (const auto& e : entries_)
    if (e.type == index) return e.name;
  return {};
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e.name);
  return out;
}

// ---------------------------------------------------------------- Engine

namespace {
Engine* gCurrent = nullptr;
}

Engine* Engine::Current() {
  return gCurrent;
}

Engine::Engine(EngineDef def) : def_(def), scenes_(*this) {
  // Remembers the engine that was current, so one created inside the lifetime of another hands the
  // role back when it is destroyed.
  previousCurrent_ = gCurrent;
  gCurrent = this;
  time_.fixedDeltaTime = def.fixedDeltaTime;
  random_.InitState(def.randomSeed);
  log_.SetConsoleEnabled(def.logToConsole);
}

Engine::~Engine() {
  // Objects go first, while systems and modules still exist for their closing hooks. Sequence
  // frames follow, since destroying them runs the destructors of their locals, and modules come
  // last.
  scenes_.DestroyAll();
  for (auto& e : sequences_) e.stopped = true;
  ReleaseStoppedSequences();
  systems_.clear();
  while (!moduleOrder_.empty()) moduleOrder_.pop_back();  // last registered goes first
  moduleLookups_.clear();
  modules_.clear();
  if (gCurrent == this) gCurrent = previousCurrent_;
}

GameObject& Engine::CreateGameObject(std::string name, GameObject* parent) {
  // A parent decides the scene; the active scene counts only for root objects, and one is made if
  // there is none.
  Scene* scene = parent ? &parent->GetScene() : scenes_.ActiveScene();
  if (!scene) scene = &scenes_.CreateScene("Untitled");
  GameObject& object = scene->CreateObject(std::move(name), parent);
  return object;
}

void Engine::MarkDestroyedTree(GameObject& object) {
  object.MarkDestroyed();
  // Components are flagged along with their object because RunHook looks only at the component to
  // decide whether to skip it.
  for (auto& c : object.components_) c->MarkDestroyed();
  object.ForgetLookups();
  for (GameObject* child : object.children_) MarkDestroyedTree(*child);
}

void Engine::Destroy(GameObject& object) {
  if (object.IsDestroyed()) return;
  CountStructureChange();
  MarkDestroyedTree(object);
  // Only the root of the tree is queued; RunDestruction reaches the children through it.
  destroyedObjects_.push_back(&object);
}

void Engine::Destroy(Component& component) {
  if (component.IsDestroyed()) return;
  CountStructureChange();
  component.MarkDestroyed();
  component.Owner().ForgetLookups();
  destroyedComponents_.push_back(&component);
}

void Engine::DontDestroyOnLoad(GameObject& object) {
  GameObject* root = &object;
  while (root->Parent()) root = root->Parent();
  Scene& kept = scenes_.KeptScene();
  if (&root->GetScene() == &kept) return;
  CountStructureChange();
  auto moveTree = [&kept](auto& self, GameObject& o) -> void {
    // Take must run while scene_ still names the old scene, so the pointer is changed only after
    // the object has been handed over.
    kept.Adopt(o.scene_->Take(o));
    o.scene_ = &kept;
    for (GameObject* c : o.children_) self(self, *c);
  };
  moveTree(moveTree, *root);
}

void Engine::ForEachComponent(const std::function<void(Component&)>& fn, bool includeInactive) {
  for (int s = 0; s < scenes_.SceneCount(); ++s) {
    Scene& scene = scenes_.SceneAt(s);
    if (!scene.IsLoaded()) continue;
    const auto& objects = scene.Objects();
    // Walked by index with the size read again each time, because fn may add objects or components
    // and make the vectors reallocate.
    for (std::size_t i = 0; i < objects.size(); ++i) {
      GameObject* o = objects[i].get();
      if (o->IsDestroyed() || (!includeInactive && !o->ActiveInHierarchy())) continue;
      for (std::size_t k = 0; k < o->components_.size(); ++k) {
        Component* c = o->components_[k].get();
        if (!c->IsDestroyed()) fn(*c);
      }
    }
  }
}

Engine::FindKey Engine::FindKeyOf(const Component& c) const {
  const GameObject& o = c.Owner();
  return {static_cast<std::uint64_t>(scenes_.IndexOf(o.GetScene())), o.SceneOrder(),
          c.attachOrder_};
}

void Engine::CollectOfType(const std::vector<ComponentIndex::Bucket*>& buckets,
                           bool includeInactive, std::vector<Component*>& out) {
  out.clear();
  // A member used as scratch space, so repeated searches reuse its memory.
  auto& keyed = keyed_;
  keyed.clear();
  for (const ComponentIndex::Bucket* bucket : buckets) {
    for (Component* c : bucket->items) {
      if (c->IsDestroyed()) continue;
      const GameObject& o = c->Owner();
      if (o.IsDestroyed() || (!includeInactive && !o.ActiveInHierarchy())) continue;
      if (!o.GetScene().IsLoaded()) continue;
      keyed.push_back({FindKeyOf(*c), c});
    }
  }
  auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
  // Removal from a bucket swaps items, and several buckets may be joined here, so the order is not
  // a given. The linear check saves the sort when the keys already happen to be in order.
  if (!std::is_sorted(keyed.begin(), keyed.end(), byKey))
    std::sort(keyed.begin(), keyed.end(), byKey);
  out.reserve(keyed.size());
  for (const auto& [key, c] : keyed) out.push_back(c);
}

Component* Engine::FirstOfType(const std::vector<ComponentIndex::Bucket*>& buckets,
                               bool includeInactive) {
  Component* best = nullptr;
  FindKey bestKey{};
  for (const ComponentIndex::Bucket* bucket : buckets) {
    for (Component* c : bucket->items) {
      if (c->IsDestroyed()) continue;
      const GameObject& o = c->Owner();
      if (o.IsDestroyed() || (!includeInactive && !o.ActiveInHierarchy())) continue;
      if (!o.GetScene().IsLoaded()) continue;
      FindKey key = FindKeyOf(*c);
      // Keeps the smallest key in one pass under the same filters as CollectOfType, so the result
      // is the component that would come first there, without building or sorting a list.
      if (!best || key < bestKey) {
        best = c;
        bestKey = key;
      }
    }
  }
  return best;
}

void Engine::RunHook(FrameHook hook, void (Component::*fn)()) {
  // Components attached during the walk are not visited this time (they have
  // not started anyway); destroyed ones are skipped from the moment they are
  // destroyed, and released ones leave an empty slot until the next walk.
  // A destroyed object's components are marked destroyed with it, and each
  // component keeps its object's active flag: the walk reads the component only.
  const std::vector<Component*>& items = index_.HookList(hook);
  std::size_t count = items.size();
  // Components lie all over the heap: ask for one a few places ahead while
  // this one runs.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < count && i < items.size(); ++i) {
    if (i + kAhead < items.size()) __builtin_prefetch(items[i + kAhead]);
    Component* c = items[i];
    // The call goes through a pointer to a virtual member, so it reaches the override of the
    // component's own type.
    if (c && c->enabled_ && c->started_ && !c->IsDestroyed() && c->ownerActive_) (c->*fn)();
  }
}

void Engine::ActivateTree(GameObject& root) {
  if (root.IsDestroyed() || !root.ActiveInHierarchy()) return;
  root.RunActivation();
  // A copy, because activation hooks may add or move children while the loop runs.
  auto children = root.children_;
  for (GameObject* child : children) ActivateTree(*child);
}

void Engine::QueueStart(Component& component) {
  // A component switched off and on again before its start has run is still queued only once.
  if (component.started_ || component.startQueued_) return;
  component.startQueued_ = true;
  pendingStarts_.emplace_back(&component);
}

Engine::SystemId Engine::AddSystem(FrameStage stage, std::function<void()> run) {
  SystemId id = nextSystemId_++;
  systems_.push_back({id, stage, std::move(run)});
  return id;
}

void Engine::RemoveSystem(SystemId id) {
  std::erase_if(systems_, [id](const SystemEntry& e) { return e.id == id; });
}

void Engine::RunSystems(FrameStage stage) {
  // Index loop: a system may add or remove systems while it runs.
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    if (systems_[i].stage != stage) continue;
    // The function is copied out because a system that removes itself, or adds another, could
    // destroy or move the stored one while it is running.
    auto run = systems_[i].run;
    run();
  }
}

void Engine::Step(float realDeltaSeconds) {
  // The negated test turns a NaN into zero as well as a negative delta.
  if (!(realDeltaSeconds >= 0.0f)) realDeltaSeconds = 0.0f;
  time_.frameCount++;
  time_.unscaledDeltaTime = realDeltaSeconds;
  time_.unscaledTime += realDeltaSeconds;
  // Only game time is capped and scaled. With a maximum of 0.1 and a time scale of 0.5, a hitch of
  // 0.4 seconds moves time by 0.05 but unscaledTime by the full 0.4.
  float gameDelta = std::min(realDeltaSeconds, time_.maximumDeltaTime);
  time_.deltaTime = gameDelta * time_.TimeScale();
  time_.time += time_.deltaTime;

  RunSystems(FrameStage::Input);
  RunFixedSteps();
  // Runs before the update walk, so a component enabled earlier in the frame gets OnStart and then
  // its first OnUpdate in the same frame. RunHook also skips unstarted components in fixed steps,
  // so those wait until a later frame.
  RunStarts();
  RunHook(FrameHook::Update, &Component::OnUpdate);
  RunSequences();
  RunSystems(FrameStage::Animation);
  RunHook(FrameHook::LateUpdate, &Component::OnLateUpdate);
  RunSystems(FrameStage::PostLateUpdate);
  // Objects are freed only here, after the hooks and sequences of the frame, so pointers to
  // something destroyed earlier in the frame remain usable until then.
  RunDestruction();
  scenes_.RunOperations();
  RunDestruction();  // an unload's objects
  RunSystems(FrameStage::Render);
}

void Engine::RunFixedSteps() {
  fixedAccumulator_ += time_.deltaTime;
  // A fixed delta that is zero, negative or NaN would keep the loop below from making progress, so
  // 0.02 takes its place.
  float step = time_.fixedDeltaTime > 0.0f ? time_.fixedDeltaTime : 0.02f;
  float savedDelta = time_.deltaTime;
  // Each frame runs at most enough steps to cover the longest allowed frame.
  int maxSteps = std::max(1, static_cast<int>(std::ceil(time_.maximumDeltaTime / step)));
  int steps = 0;
  // Time left over is carried to the next frame: with a step of 0.02 and a delta of 0.05, two
  // steps run and 0.01 remains. The small tolerance keeps rounding from putting off a step that is
  // due.
  while (fixedAccumulator_ + 1e-7 >= step && steps < maxSteps) {
    fixedAccumulator_ -= step;
    ++steps;
    time_.fixedTime += step;
    time_.deltaTime = step;  // inside a fixed step, the frame time is the step
    RunHook(FrameHook::FixedUpdate, &Component::OnFixedUpdate);
    RunSystems(FrameStage::Physics);
  }
  // If the cap was reached with more than a step still owed, the backlog is dropped; otherwise
  // slow frames would pile up steps that make the following frames slower still.
  if (steps == maxSteps && fixedAccumulator_ > step) fixedAccumulator_ = 0.0;
  time_.deltaTime = savedDelta;
}

void Engine::RunStarts() {
  // The queue is moved out first, so starts queued by an OnStart land in the emptied list and run
  // next frame.
  auto pending = std::move(pendingStarts_);
  pendingStarts_.clear();
  for (auto& ref : pending) {
    Component* c = ref.Get();
    if (!c) continue;
    // Cleared before the enabled check, since QueueStart would otherwise refuse the component when
    // it is enabled again.
    c->startQueued_ = false;
    if (c->started_) continue;
    if (!c->IsActiveAndEnabled()) continue;  // queued again when enabled
    c->started_ = true;
    c->OnStart();
  }
}

void Engine::Quit() {
  if (quitRun_) return;
  // Set before the walk, so an OnApplicationQuit that calls Quit itself returns at once.
  quitRun_ = true;
  quitRequested_ = true;
  ForEachComponent([](Component& c) { c.OnApplicationQuit(); }, true);
}

// ---------------------------------------------------------------- destruction

void Engine::FinishDestroy(GameObject& object) {
  // Children first go down with their parent; hooks run parent first.
  for (auto& c : object.components_) {
    // Only a component whose OnEnable has run gets OnDisable, and only one that was created gets
    // OnDestroy, so the closing hooks match the opening ones.
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
    if (c->created_) c->OnDestroy();
  }
  StopSequencesOn(object);
  auto children = object.children_;
  for (GameObject* child : children) FinishDestroy(*child);
}

void Engine::FinishDestroy(Component& component) {
  if (component.enabledCalled_) {
    component.enabledCalled_ = false;
    component.OnDisable();
  }
  if (component.created_) component.OnDestroy();
  StopSequencesOf(component);
}

void Engine::RunDestruction() {
  // Closing hooks may destroy more, which lands in the emptied queues, so this repeats until both
  // stay empty.
  while (!destroyedComponents_.empty() || !destroyedObjects_.empty()) {
    auto components = std::move(destroyedComponents_);
    destroyedComponents_.clear();
    for (Component* c : components) {
      FinishDestroy(*c);
      c->created_ = false;  // its OnDestroy has run; its object's destruction must not repeat it
      GameObject& owner = c->Owner();
      // This frees the component; its destructor takes it out of the index.
      std::erase_if(owner.components_, [c](const auto& p) { return p.get() == c; });
      owner.ForgetLookups();
    }
    auto objects = std::move(destroyedObjects_);
    destroyedObjects_.clear();
    // An object whose ancestor goes in this batch goes with that ancestor.
    std::unordered_set<GameObject*> batch(objects.begin(), objects.end());
    // If A holds B and B holds C, and both A and C were destroyed, only A becomes a root. Its walk
    // covers C, whose hooks and release would otherwise happen twice.
    auto hasDoomedAncestor = [&batch](GameObject* o) {
      for (GameObject* p = o->parent_; p; p = p->parent_)
        if (batch.count(p)) return true;
      return false;
    };
    std::vector<GameObject*> roots;
    for (GameObject* o : objects)
      if (!hasDoomedAncestor(o)) roots.push_back(o);
    // The hooks of all roots run before the first object is freed, so a closing hook can still
    // reach other objects in the batch.
    for (GameObject* o : roots) FinishDestroy(*o);
    for (GameObject* o : roots) {
      // The parent is still in memory (it is not in this batch): unlink first.
      if (o->parent_) std::erase(o->parent_->children_, o);
      std::vector<GameObject*> tree;
      auto collect = [&tree](auto& self, GameObject& g) -> void {
        tree.push_back(&g);
        for (GameObject* c : g.children_) self(self, *c);
      };
      collect(collect, *o);
      // The tree was collected parent first, so walking it backwards frees each child before its
      // parent: A, B, C is released as C, B, A.
      for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* g = *it;
        g->children_.clear();
        g->GetScene().Take(*g);  // the unique_ptr goes out of scope here
      }
    }
  }
}

// ---------------------------------------------------------------- sequences

SequenceId Engine::StartSequence(Component& owner, Sequence sequence) {
  // An id of 0 tells the caller that nothing was started.
  if (!sequence.Valid() || owner.IsDestroyed() || !owner.Owner().ActiveInHierarchy()) return 0;
  // Release gives the coroutine frame to this list, and ReleaseStoppedSequences later destroys it.
  // The life record is kept beside the raw owner pointer so that later checks need not touch an
  // owner that is gone.
  sequences_.push_back({nextSequenceId_++, &owner, owner.Life(), sequence.Release(), -1, false});
  SequenceId id = sequences_.back().id;
  // The first part runs now, up to the first wait.
  SequenceEntry copy = sequences_.back();
  // Runs on a copy because the sequence may start others and make sequences_ reallocate; the entry
  // is then found again by id.
  bool running = ResumeSequence(copy);
  for (auto& e : sequences_)
    if (e.id == id) {
      e.armedFrame = copy.armedFrame;
      if (!running) e.stopped = true;
    }
  if (resumingDepth_ == 0) ReleaseStoppedSequences();
  return id;
}

void Engine::StopSequence(SequenceId id) {
  for (auto& e : sequences_)
    if (e.id == id) e.stopped = true;
  // A sequence may stop itself or the one that is resuming it, and destroying a frame that is
  // still running is undefined. Inside a resume the entry is only marked and is released later.
  if (resumingDepth_ == 0) ReleaseStoppedSequences();
}

void Engine::StopSequencesOf(const Component& owner) {
  for (auto& e : sequences_)
    if (e.owner == &owner) e.stopped = true;
  if (resumingDepth_ == 0) ReleaseStoppedSequences();
}

void Engine::StopSequencesOn(const GameObject& object) {
  for (auto& e : sequences_)
    if (!e.ownerLife->destroyed && &e.owner->Owner() == &object) e.stopped = true;
  if (resumingDepth_ == 0) ReleaseStoppedSequences();
}

void Engine::ReleaseStoppedSequences() {
  // The entries leave the list before their frames are destroyed, because a destructor that stops
  // another sequence comes back into this function and must find the list intact.
  std::vector<Sequence::Handle> dead;
  std::erase_if(sequences_, [&dead](const SequenceEntry& e) {
    if (!e.stopped) return false;
    if (e.handle) dead.push_back(e.handle);
    return true;
  });
  // Destroying a frame runs destructors of its locals, which may stop more.
  for (auto h : dead) h.destroy();
}

Sequence::Handle Engine::Innermost(Sequence::Handle handle) {
  while (handle.promise().child && !handle.promise().child.done()) handle = handle.promise().child;
  return handle;
}

void Engine::ArmWait(Sequence::Handle handle) {
  SequenceWait& w = handle.promise().wait;
  // RunSequences calls this every frame, so a wait already armed keeps its deadline. A scaled wait
  // of 1.5 seconds armed at time 2.0 ends at 3.5, however often it is polled.
  if (w.armed) return;
  w.armed = true;
  if (w.kind == SequenceWait::Kind::Scaled) w.until = time_.time + w.seconds;
  if (w.kind == SequenceWait::Kind::Real) w.until = time_.unscaledTime + w.seconds;
}

bool Engine::WaitSatisfied(Sequence::Handle handle, SequenceEntry& entry) {
  SequenceWait& w = handle.promise().wait;
  if (entry.armedFrame == time_.frameCount) return false;  // never twice in one frame
  switch (w.kind) {
    case SequenceWait::Kind::None:
    case SequenceWait::Kind::NextFrame:
      return true;
    case SequenceWait::Kind::Scaled:
      // Scaled waits follow game time and stand still while the time scale is zero; real waits go
      // by unscaled time and do not.
      return time_.time + 1e-9 >= w.until;
    case SequenceWait::Kind::Real:
      return time_.unscaledTime + 1e-9 >= w.until;
    case SequenceWait::Kind::Until:
      // A wait without a predicate counts as met.
      return !w.predicate || w.predicate();
  }
  return true;
}

bool Engine::ResumeSequence(SequenceEntry& entry) {
  // Resume the innermost running sequence. A nested sequence that has just
  // been awaited starts at once; when one ends, its parent goes on at once.
  ++resumingDepth_;
  Sequence::Handle top = entry.handle;
  bool running = true;
  for (;;) {
    Sequence::Handle h = Innermost(top);
    h.resume();
    // An error in a nested sequence ends the whole chain: it is logged here and is not passed on
    // to the awaiting parent.
    if (h.promise().error) {
      try {
        std::rethrow_exception(h.promise().error);
      } catch (const std::exception& e) {
        log_.Exception(std::string("sequence: ") + e.what());
      } catch (...) {
        log_.Exception("sequence: unknown exception");
      }
      running = false;
      break;
    }
    if (!h.done()) {
      Sequence::Handle inner = Innermost(top);
      const SequenceWait& w = inner.promise().wait;
      // The resume has just awaited a nested sequence that has not run yet, so the loop goes round
      // again and starts it in this frame.
      if (inner != h && w.kind == SequenceWait::Kind::None && !w.armed) continue;  // new child
      ArmWait(inner);
      entry.armedFrame = time_.frameCount;
      break;
    }
    // When the outermost sequence is done, everything is. If only a nested one ended, the next
    // round's Innermost skips the finished child and resumes its parent.
    if (h == top) {
      running = false;
      break;
    }
  }
  --resumingDepth_;
  return running;
}

void Engine::RunSequences() {
  // Sequences started during this walk are appended and visited too, but StartSequence has stamped
  // them with the current frame, so WaitSatisfied holds them until the next one.
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    SequenceEntry& e = sequences_[i];
    if (e.stopped || !e.handle) continue;
    // The life record is read first; the owner pointer is followed only if the component has not
    // been destroyed.
    if (e.ownerLife->destroyed || !e.owner->Owner().ActiveInHierarchy()) {
      e.stopped = true;
      continue;
    }
    Sequence::Handle inner = Innermost(e.handle);
    ArmWait(inner);
    if (!WaitSatisfied(inner, e)) continue;
    SequenceEntry copy = e;  // resuming may start new sequences and grow the list
    bool running = ResumeSequence(copy);
    // The list may have been reallocated, so the entry is fetched again. The index still fits,
    // because nothing is erased while a sequence is being resumed.
    SequenceEntry& again = sequences_[i];
    again.armedFrame = copy.armedFrame;
    if (!running) again.stopped = true;
  }
  ReleaseStoppedSequences();
}

}  // namespace engine
