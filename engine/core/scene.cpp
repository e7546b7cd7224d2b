/*
 * Scenes own their objects in one flat list, whatever their depth, and SceneManager owns the
 * scenes. Asynchronous loads and unloads wait in a queue, and RunOperations advances only the one
 * at the front, once per call. Loads, queued or immediate, go through BuildScene, which fills the
 * scene with hooks held back and then activates its roots; unloads go through UnloadNow. Both keep
 * active_ pointing at a live scene or null.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine),
      name_(std::move(name)),
      buildIndex_(buildIndex),
      creationOrder_(engine.NextSceneOrder()) {}

Scene::~Scene() = default;

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  auto object = std::make_unique<GameObject>(*engine_, *this, std::move(name));
  GameObject& ref = *object;
  ref.sceneOrder_ = engine_->NextSceneOrder();
  objects_.push_back(std::move(object));
  // Copies the parent's flag directly instead of going through SetParent: a new object has no
  // components, so there are no hooks to run.
  if (parent) {
    ref.parent_ = parent;
    parent->children_.push_back(&ref);
    ref.activeInHierarchy_ = parent->activeInHierarchy_;
  }
  return ref;
}

std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (!o->Parent() && !o->IsDestroyed()) out.push_back(o.get());
  return out;
}

GameObject* Scene::Find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
  for (const auto& o : objects_)
    if (!o->Parent() && !o->IsDestroyed() && o->Name() == head) return o->Find(rest);
  return nullptr;
}

// Hands over ownership of this one object without touching its children or links; the caller moves
// the subtree. Null when the object is not in this scene.
std::unique_ptr<GameObject> Scene::Take(GameObject& object) {
  auto it = std::find_if(objects_.begin(), objects_.end(),
                         [&](const auto& p) { return p.get() == &object; });
  if (it == objects_.end()) return nullptr;
  auto out = std::move(*it);
  objects_.erase(it);
  return out;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
  if (!object) return;
  // A fresh number places the object after those already here, matching its place at the end of
  // objects_. Its scene_ pointer is left to the caller.
  object->sceneOrder_ = engine_->NextSceneOrder();
  engine_->Index().FrameOrderChanged();  // its components now run with this scene's
  objects_.push_back(std::move(object));
}

// ---------------------------------------------------------------- SceneManager

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

SceneManager::~SceneManager() = default;

int SceneManager::IndexOf(const Scene& scene) const {
  for (std::size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].get() == &scene) return static_cast<int>(i);
  return -1;
}

void SceneManager::SetBuildList(std::vector<SceneEntry> entries) {
  buildList_ = std::move(entries);
}

int SceneManager::BuildIndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex,
                                                             LoadSceneParameters params) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    engine_.GetLog().Errorf("scene: build index {} is not in the build list ({} scenes)",
                            buildIndex, buildList_.size());
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->kind_ = AsyncOperation::Kind::Load;
  op->buildIndex_ = buildIndex;
  op->params_ = params;
  op->framesLeft_ = loadFrames_;
  ops_.push_back(op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name,
                                                             LoadSceneParameters params) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    engine_.GetLog().Errorf("scene: no scene named \"{}\" in the build list", name);
    return nullptr;
  }
  return LoadSceneAsync(index, params);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene& scene) {
  auto op = std::make_shared<AsyncOperation>();
  op->kind_ = AsyncOperation::Kind::Unload;
  op->scene_ = &scene;
  ops_.push_back(op);
  return op;
}

Scene* SceneManager::LoadScene(int buildIndex, LoadSceneParameters params) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    engine_.GetLog().Errorf("scene: build index {} is not in the build list", buildIndex);
    return nullptr;
  }
  return &BuildScene(buildIndex, params);
}

Scene& SceneManager::CreateScene(std::string name) {
  scenes_.push_back(std::make_unique<Scene>(engine_, std::move(name), -1));
  Scene& scene = *scenes_.back();
  scene.loaded_ = true;
  if (!active_) active_ = &scene;
  return scene;
}

bool SceneManager::SetActiveScene(Scene& scene) {
  // loaded_ is still false while a build function runs, so a scene cannot be made active this way
  // before its content exists.
  if (!scene.loaded_) return false;
  active_ = &scene;
  return true;
}

Scene* SceneManager::SceneByName(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s->Name() == name) return s.get();
  return nullptr;
}

Scene* SceneManager::SceneByBuildIndex(int buildIndex) const {
  for (const auto& s : scenes_)
    if (s->BuildIndex() == buildIndex) return s.get();
  return nullptr;
}

Scene& SceneManager::KeptScene() {
  if (!kept_) {
    scenes_.push_back(std::make_unique<Scene>(engine_, "DontDestroyOnLoad", -1));
    kept_ = scenes_.back().get();
    kept_->loaded_ = true;
  }
  return *kept_;
}

Scene& SceneManager::BuildScene(int buildIndex, const LoadSceneParameters& params) {
  if (params.mode == LoadSceneMode::Single) {
    // A copy, because UnloadNow erases from scenes_ and would upset a loop over it. The kept scene
    // stays.
    std::vector<Scene*> old;
    for (const auto& s : scenes_)
      if (s.get() != kept_) old.push_back(s.get());
    for (Scene* s : old) UnloadNow(*s);
  }
  const SceneEntry& entry = buildList_[static_cast<std::size_t>(buildIndex)];
  scenes_.push_back(std::make_unique<Scene>(engine_, entry.name, buildIndex));
  Scene& scene = *scenes_.back();
  engine_.BeginBuild();
  Scene* previousActive = active_;
  active_ = &scene;  // objects made while building land in the new scene
  if (entry.build) entry.build(engine_, scene);
  active_ = previousActive;
  engine_.EndBuild();
  scene.loaded_ = true;
  // A plain additive load leaves the active scene alone, unless there is none or it is the kept
  // scene.
  if (params.makeActive || params.mode == LoadSceneMode::Single || !active_ || active_ == kept_)
    active_ = &scene;
  // Runs after the active scene is settled, so creation hooks see the final choice. RootObjects
  // returns a copy, so a hook may add roots during the loop; those are not visited here.
  for (GameObject* root : scene.RootObjects()) engine_.ActivateTree(*root);
  return scene;
}

void SceneManager::UnloadNow(Scene& scene) {
  for (GameObject* root : scene.RootObjects()) engine_.Destroy(*root);
  // Destruction runs now instead of waiting for its frame stage, because the objects point back to
  // the scene that is erased below.
  engine_.RunDestruction();
  scene.loaded_ = false;
  if (active_ == &scene) active_ = nullptr;
  std::erase_if(scenes_, [&](const auto& s) { return s.get() == &scene; });
  if (!active_) {
    // There is no break, so the last scene in load order wins: with A, the kept scene and C left,
    // C becomes active. If only the kept scene is left, active_ stays null.
    for (const auto& s : scenes_)
      if (s.get() != kept_) active_ = s.get();
  }
}

void SceneManager::RunOperations() {
  if (ops_.empty()) return;
  // A shared copy keeps the operation alive after it leaves the queue, even if the caller dropped
  // its handle.
  auto op = ops_.front();
  if (op->kind_ == AsyncOperation::Kind::Load) {
    // With 3 load frames the first call leaves 2 and reports 0.3, the second leaves 1 and reports
    // 0.6, and the third builds the scene. With 1, the first call builds.
    if (--op->framesLeft_ > 0) {
      op->progress_ = 0.9f * (1.0f - static_cast<float>(op->framesLeft_) /
                                         static_cast<float>(std::max(loadFrames_, 1)));
      return;
    }
    // Leaves the queue before the build, so hooks that run there no longer see it as pending and
    // can queue further operations.
    ops_.erase(ops_.begin());
    op->scene_ = &BuildScene(op->buildIndex_, op->params_);
  } else {
    ops_.erase(ops_.begin());
    // An earlier single load or unload may have removed the scene since this was queued, so the
    // pointer is only compared until it is found in the list.
    bool present = std::any_of(scenes_.begin(), scenes_.end(),
                               [&](const auto& s) { return s.get() == op->scene_; });
    if (present) UnloadNow(*op->scene_);
    op->scene_ = nullptr;
  }
  op->progress_ = 1.0f;
  op->done_ = true;
  if (op->completed) op->completed(*op);
}

void SceneManager::DestroyAll() {
  while (!scenes_.empty()) {
    Scene& s = *scenes_.back();
    // Cleared first, so a hook that asks for KeptScene during the unload gets a new scene, not the
    // dying one. The loop tests scenes_ afresh and unloads that one too.
    if (&s == kept_) kept_ = nullptr;
    UnloadNow(s);
  }
  active_ = nullptr;
}

}  // namespace engine
