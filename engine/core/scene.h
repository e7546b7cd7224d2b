#pragma once
// Scenes: the build list, single and additive asynchronous loads, unloads,
// the active scene, and objects kept across loads.
//
// A scene's content comes from its build-list entry: a function that fills
// the new scene (the templates module gives one that reads a JSON scene
// file). A load takes effect in the SceneOps stage of a later frame; while
// the content is built no hooks run, then creation hooks run parent first,
// depth first, in child order, for active objects.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

class Engine;

class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  int BuildIndex() const { return buildIndex_; }
  bool IsLoaded() const { return loaded_; }
  Engine& GetEngine() const { return *engine_; }
  // Grows with each scene made: the order of the engine's scene list.
  std::uint64_t CreationOrder() const { return creationOrder_; }

  // A new object in this scene (below parent, which must be in this scene).
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
  std::vector<GameObject*> RootObjects() const;
  // "Root/Child/Leaf" from the scene's roots.
  GameObject* Find(std::string_view path) const;

 private:
  friend class Engine;
  friend class SceneManager;
  friend class GameObject;
  std::unique_ptr<GameObject> Take(GameObject& object);
  void Adopt(std::unique_ptr<GameObject> object);

  Engine* engine_;
  std::string name_;
  int buildIndex_;
  std::uint64_t creationOrder_;
  bool loaded_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;  // every object, any depth
};

enum class LoadSceneMode { Single, Additive };

struct LoadSceneParameters {
  LoadSceneMode mode = LoadSceneMode::Single;
  // Make the new scene the active one as soon as its content exists, before
  // any of its creation hooks run (so objects they make land in it).
  bool makeActive = false;
};

class AsyncOperation {
 public:
  bool IsDone() const { return done_; }
  float Progress() const { return progress_; }
  Scene* GetScene() const { return scene_; }
  // Called once, in the frame the operation completes.
  std::function<void(AsyncOperation&)> completed;

 private:
  friend class SceneManager;
  enum class Kind { Load, Unload };
  Kind kind_ = Kind::Load;
  int buildIndex_ = -1;
  LoadSceneParameters params_;
  Scene* scene_ = nullptr;
  int framesLeft_ = 1;
  bool done_ = false;
  float progress_ = 0.0f;
};

struct SceneEntry {
  std::string name;
  std::function<void(Engine&, Scene&)> build;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  void SetBuildList(std::vector<SceneEntry> entries);
  const std::vector<SceneEntry>& BuildList() const { return buildList_; }
  int BuildIndexOf(std::string_view name) const;  // -1 when not listed
  // Frames a load takes at least (the loading screen shows for them).
  void SetLoadFrames(int frames) { loadFrames_ = frames < 1 ? 1 : frames; }

  // Returns nullptr (and logs an error) for an index or name not in the list.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneParameters params = {});
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                 LoadSceneParameters params = {});
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene& scene);
  // Builds at once (tests, tools): no frame passes.
  Scene* LoadScene(int buildIndex, LoadSceneParameters params = {});

  // A scene not in the build list, loaded and empty (tests and tools).
  Scene& CreateScene(std::string name);

  Scene* ActiveScene() const { return active_; }
  bool SetActiveScene(Scene& scene);
  int SceneCount() const { return static_cast<int>(scenes_.size()); }
  Scene& SceneAt(int i) const { return *scenes_[static_cast<std::size_t>(i)]; }
  // The scene's place in the load order; -1 when it is not one of these.
  int IndexOf(const Scene& scene) const;
  Scene* SceneByName(std::string_view name) const;
  Scene* SceneByBuildIndex(int buildIndex) const;
  // The scene of objects kept across loads; made on first use.
  Scene& KeptScene();

  bool HasPendingOperations() const { return !ops_.empty(); }

 private:
  friend class Engine;
  void RunOperations();  // the SceneOps stage
  Scene& BuildScene(int buildIndex, const LoadSceneParameters& params);
  void UnloadNow(Scene& scene);
  void DestroyAll();

  Engine& engine_;
  std::vector<SceneEntry> buildList_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<std::shared_ptr<AsyncOperation>> ops_;
  Scene* active_ = nullptr;
  Scene* kept_ = nullptr;
  int loadFrames_ = 1;
};

}  // namespace engine
