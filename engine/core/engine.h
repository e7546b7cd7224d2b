#pragma once
// Engine: the one context object. It owns time, the random source, the log,
// the scenes, the component registry, the layer names, the engine modules
// (physics, input, audio... each registered by its module) and the frame.
//
// Tests create one, build what they need, Step() it and throw it away:
//
//   engine::Engine engine;
//   auto& scene = engine.Scenes().CreateScene("Test");
//   auto& obj = engine.CreateGameObject("Player");
//   obj.AddComponent<Mover>();
//   engine.Step(1.0f / 60.0f);
#include <any>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/time.h"
#include "engine/core/component_index.h"
#include "engine/core/frame_order.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/sequence.h"

namespace engine {

struct EngineDef {
  float fixedDeltaTime = 0.02f;
  int randomSeed = 0;
  bool logToConsole = true;
};

// Named layers 0..31; "Default" is 0. The physics module fills the rest.
class LayerTable {
 public:
  LayerTable();
  int NameToLayer(std::string_view name) const;  // -1 when unknown
  const std::string& LayerToName(int layer) const;
  void SetName(int layer, std::string name);
  static constexpr int kCount = 32;

 private:
  std::array<std::string, kCount> names_;
};

// Component types by their registered name, for templates and error messages.
class ComponentRegistry {
 public:
  template <class T>
  void Register(std::string name) {
    Add(std::move(name), typeid(T), [] {
      auto component = std::unique_ptr<Component>(new T());
      component->frameHooks_ = FrameHooksOf<T>();
      component->contactHooks_ = ContactHooksOf<T>();
      return component;
    });
  }
  std::unique_ptr<Component> Create(std::string_view name) const;  // nullptr when unknown
  bool Has(std::string_view name) const;
  std::string_view NameOf(const std::type_info& type) const;  // "" when not registered
  std::vector<std::string> Names() const;

 private:
  void Add(std::string name, const std::type_info& type,
           std::function<std::unique_ptr<Component>()> make);
  struct Entry {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> make;
  };
  std::vector<Entry> entries_;
};

class Engine {
 public:
  explicit Engine(EngineDef def = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine the game's static look-ups (scene singletons) search: the most
  // recently created one still alive. Tests make one engine at a time.
  static Engine* Current();

  Time& GetTime() { return time_; }
  Random& GetRandom() { return random_; }
  Log& GetLog() { return log_; }
  SceneManager& Scenes() { return scenes_; }
  LayerTable& Layers() { return layers_; }
  ComponentRegistry& Registry() { return registry_; }

  // One frame of `realDeltaSeconds` wall time; see frame_order.h.
  void Step(float realDeltaSeconds);
  // OnApplicationQuit on every live component; call before destroying.
  void Quit();
  bool QuitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }

  // Objects. New objects go to the parent's scene, else the active scene.
  GameObject& CreateGameObject(std::string name, GameObject* parent = nullptr);
  // Reads as destroyed at once; hooks run and memory goes at the end of the frame.
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  // Keeps a root object (and its subtree) across single scene loads.
  void DontDestroyOnLoad(GameObject& object);

  // Every component of type T on objects of the loaded scenes, scene by scene
  // in load order, objects in creation order. Disabled components count; those
  // of inactive objects only when asked. Costs what it finds (see ComponentIndex).
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    CollectOfType(index_.BucketsOf<T>(), includeInactive, found_);
    std::vector<T*> out;
    out.reserve(found_.size());
    for (Component* c : found_) out.push_back(CastTo<T>(c));
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) {
    return CastTo<T>(FirstOfType(index_.BucketsOf<T>(), includeInactive));
  }
  ComponentIndex& Index() { return index_; }

  // Grows whenever an object moves (a Transform's local values or parent
  // change), is activated or deactivated, is destroyed, or gets or loses a
  // component. Equal counts mean none of that happened in between, so a
  // module may skip re-reading the scene (the physics queries do).
  std::uint64_t SceneChangeCount() const { return sceneChanges_; }
  void CountSceneChange() { ++sceneChanges_; }
  // The part of that which changes what is there rather than where: objects
  // activated, deactivated, destroyed, reparented or moved between scenes,
  // components attached, enabled or disabled. Caches of "which components
  // exist" (the UI's canvases and selectables) key on it.
  std::uint64_t StructureChangeCount() const { return structureChanges_; }
  void CountStructureChange() {
    ++structureChanges_;
    ++sceneChanges_;
  }
  // Live components of live objects; inactive objects only when asked.
  void ForEachComponent(const std::function<void(Component&)>& fn, bool includeInactive = false);

  // Systems hook a frame stage; they run in the order added.
  using SystemId = std::uint64_t;
  SystemId AddSystem(FrameStage stage, std::function<void()> run);
  void RemoveSystem(SystemId id);

  // Engine modules, one per type, destroyed after the scenes.
  template <class T>
  T& SetModule(std::shared_ptr<T> module) {
    T& ref = *module;
    modules_[std::type_index(typeid(T))] = module;
    moduleOrder_.push_back(std::move(module));
    moduleLookups_.clear();
    return ref;
  }
  template <class T>
  T* GetModule() const {
    // Components ask for modules every frame (a camera whether it is live, a
    // sound whether it plays): the answer per type is remembered, keyed by
    // the type's identity, so the frame pays no hashing of type names.
    const std::type_info* type = &typeid(T);
    for (const ModuleLookup& l : moduleLookups_)
      if (l.type == type) return static_cast<T*>(l.module);
    auto it = modules_.find(std::type_index(*type));
    T* found = it == modules_.end() ? nullptr : static_cast<T*>(it->second.get());
    moduleLookups_.push_back({type, found});
    return found;
  }

  // Suspends creation hooks while a tree is built; Activate runs them after.
  void BeginBuild() { ++buildDepth_; }
  void EndBuild() { --buildDepth_; }
  bool Building() const { return buildDepth_ > 0; }
  void ActivateTree(GameObject& root);

  // Sequences (Component::StartSequence uses these).
  SequenceId StartSequence(Component& owner, Sequence sequence);
  void StopSequence(SequenceId id);
  void StopSequencesOf(const Component& owner);
  void StopSequencesOn(const GameObject& object);
  int RunningSequenceCount() const { return static_cast<int>(sequences_.size()); }

  // Called by GameObject and Component.
  void QueueStart(Component& component);

 private:
  friend class SceneManager;
  struct SequenceEntry {
    SequenceId id;
    Component* owner;
    std::shared_ptr<LifeBlock> ownerLife;
    Sequence::Handle handle;
    int armedFrame;
    bool stopped = false;  // frames are released outside their own resume
  };
  struct SystemEntry {
    SystemId id;
    FrameStage stage;
    std::function<void()> run;
  };

  friend class Scene;
  template <class T>
  static T* CastTo(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<T*>(c);
    else
      return dynamic_cast<T*>(c);
  }
  // The buckets' components that pass the filter, in scene and creation order.
  void CollectOfType(const std::vector<ComponentIndex::Bucket*>& buckets, bool includeInactive,
                     std::vector<Component*>& out);
  Component* FirstOfType(const std::vector<ComponentIndex::Bucket*>& buckets, bool includeInactive);
  std::uint64_t NextSceneOrder() { return nextSceneOrder_++; }
  // Where a component stands in the finding order: its scene's place in the
  // load order, its object's place in the scene, its place on the object.
  using FindKey = std::array<std::uint64_t, 3>;
  FindKey FindKeyOf(const Component& c) const;

  void RunSystems(FrameStage stage);
  void RunFixedSteps();
  void RunStarts();
  void RunSequences();
  void RunDestruction();
  // Started, enabled components of active objects that have the hook, in
  // frame order (scene, object, component).
  void RunHook(FrameHook hook, void (Component::*fn)());
  void MarkDestroyedTree(GameObject& object);
  void FinishDestroy(GameObject& object);
  void FinishDestroy(Component& component);
  bool ResumeSequence(SequenceEntry& entry);  // false when finished
  bool WaitSatisfied(Sequence::Handle handle, SequenceEntry& entry);
  void ArmWait(Sequence::Handle handle);
  static Sequence::Handle Innermost(Sequence::Handle handle);
  void ReleaseStoppedSequences();
  int resumingDepth_ = 0;

  EngineDef def_;
  Engine* previousCurrent_ = nullptr;
  Log log_;
  Time time_;
  Random random_;
  LayerTable layers_;
  ComponentRegistry registry_;
  ComponentIndex index_;  // before the scenes: their components leave it as they go
  std::vector<Component*> found_;
  std::vector<std::pair<FindKey, Component*>> keyed_;
  std::uint64_t nextSceneOrder_ = 1;
  std::uint64_t sceneChanges_ = 0;
  std::uint64_t structureChanges_ = 0;
  std::vector<std::shared_ptr<void>> moduleOrder_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> modules_;
  // GetModule's remembered answers (missing modules too), dropped whenever a
  // module is set or the modules go.
  struct ModuleLookup {
    const std::type_info* type;
    void* module;
  };
  mutable std::vector<ModuleLookup> moduleLookups_;
  SceneManager scenes_;
  std::vector<SystemEntry> systems_;
  SystemId nextSystemId_ = 1;
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<GameObject*> destroyedObjects_;
  std::vector<Component*> destroyedComponents_;
  std::vector<SequenceEntry> sequences_;
  SequenceId nextSequenceId_ = 1;
  double fixedAccumulator_ = 0.0;
  int buildDepth_ = 0;
  bool quitRequested_ = false;
  bool quitRun_ = false;
};

}  // namespace engine
