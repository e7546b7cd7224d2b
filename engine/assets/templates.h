#pragma once
// Templates: object trees described in JSON under assets/templates/,
// instantiated into a scene; and scene files under assets/scenes/.
//
// A node:
//   { "name": "Apple", "active": true, "layer": "Default", "tag": "",
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Food", "enabled": true, "health": 2 } ],
//     "children": [ ...nodes... ] }
// A node with "template": "templates/world/apple" is an instance of that
// template; its own name, transform, active flag, extra components and extra
// children apply on top. Object references in component fields are paths
// relative to the root of the template they are written in ("Body/Head",
// "." for the root), or from the scene's roots when they start with "/".
// A scene file is { "objects": [ ...nodes... ] }.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/core/engine.h"

namespace engine {

// Limits on what one build (a template instantiated, a scene loaded) may make:
// how deep template instances nest, how deep nodes nest in all (children and
// instances together) and how many objects it creates. Content past a limit
// is an error for --check-assets; at run time the build stops there, with the
// error logged once.
inline constexpr int kMaxTemplateDepth = 16;
inline constexpr int kMaxNodeDepth = 64;
inline constexpr int kMaxTemplateNodes = 20000;

// The "type" name of a component entry; empty when it has none or it is not a string.
std::string ComponentTypeOf(const nlohmann::json& component);

struct InstantiateOptions {
  GameObject* parent = nullptr;
  Scene* scene = nullptr;             // default: the parent's scene, else the active scene
  std::optional<glm::vec3> position;  // world space
  std::optional<glm::quat> rotation;  // world space
  std::optional<std::string> name;
};

class Templates {
 public:
  Templates(Engine& engine, Assets& assets);

  // Builds the tree, then runs creation hooks (parent first, depth first).
  // Errors are logged with the file and JSON path; bad parts are skipped.
  // Returns nullptr only when the template cannot be read at all.
  GameObject* Instantiate(std::string_view path, const InstantiateOptions& options = {});
  GameObject* Instantiate(const TemplateRef& ref, const InstantiateOptions& options = {}) {
    return Instantiate(ref.Path(), options);
  }
  // A copy of a live tree, through the same field declarations. References
  // inside the tree point into the copy; others keep their target.
  GameObject* Clone(GameObject& original, const InstantiateOptions& options = {});

  // The build-list entry for a scene file.
  std::function<void(Engine&, Scene&)> SceneBuilder(std::string path);

  // Builds a tree from a node without running hooks; errors are appended.
  GameObject* Build(const nlohmann::json& node, const std::string& file, Scene& scene,
                    GameObject* parent, AssetErrors& errors);

  // --check-assets: builds the template or scene into a scratch scene.
  void Check(const std::string& path, AssetErrors& errors);
  // Makes Assets::CheckAll check templates and scenes through this library.
  void InstallChecker();

  // A live tree as a template node (for copies and debugging).
  nlohmann::json Serialise(GameObject& root, std::vector<GameObject*>* external = nullptr);

 private:
  struct BuildContext;
  GameObject* BuildNode(const nlohmann::json& node, const std::string& file,
                        const std::string& jsonPath, Scene& scene, GameObject* parent,
                        BuildContext& ctx, int depth, std::vector<PendingRef>* fileRefs);
  void ResolveRefs(GameObject& root, std::vector<PendingRef>& refs, const std::string& file,
                   BuildContext& ctx);
  void ApplyOptions(GameObject& root, const InstantiateOptions& options);

  Engine& engine_;
  Assets& assets_;
};

// Shorthands for components: the engine's Templates module.
GameObject* Instantiate(Engine& engine, std::string_view path,
                        const InstantiateOptions& options = {});

}  // namespace engine
