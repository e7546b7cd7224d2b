/*
 * Finds or creates the one component that holds the settings reference. Instance() tries the
 * cached reference, then a living object, then the resource templates, and caches the first
 * accessor it gets. LoadGameSettings bypasses all this and loads the record by its path.
 */
#include "game/core/asset_accessor.h"

#include <algorithm>

#include "engine/assets/templates.h"

namespace game {

namespace {

// Whether a template's root names an AssetAccessor among its components.
bool HoldsAccessor(const nlohmann::json& node) {
  const auto components = node.find("components");
  if (components == node.end() || !components->is_array()) return false;
  return std::any_of(components->begin(), components->end(), [](const nlohmann::json& c) {
    return engine::ComponentTypeOf(c) == "AssetAccessor";
  });
}

}  // namespace

void AssetAccessor::Fields(engine::FieldVisitor& v) {
  v("gameSettings", gameSettings, engine::kRequired);
}

AssetAccessor* AssetAccessor::Instance() {
  // A reference that reads empty starts the search over.
  if (AssetAccessor* cached = instance_.Get()) return cached;
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return nullptr;

  // One already alive (a scene or a test made it) serves as well.
  if (auto* alive = engine->FindObjectOfType<AssetAccessor>(/*includeInactive=*/true)) {
    instance_.Reset(alive);
    return alive;
  }
  auto* assets = engine->GetModule<engine::Assets>();
  if (assets) {
    for (const std::string& path : assets->List(kResourcesFolder)) {
      const nlohmann::json* node = assets->Json(path);
      // Checked on the JSON first, so that templates without an accessor are not instantiated just
      // to be looked at.
      if (!node || !node->is_object() || !HoldsAccessor(*node)) continue;
      engine::InstantiateOptions options;
      // In the kept scene, the copy outlives level loads, and the cached reference with it.
      options.scene = &engine->Scenes().KeptScene();
      engine::GameObject* root = engine::Instantiate(*engine, path, options);
      if (auto* accessor = root ? root->GetComponent<AssetAccessor>() : nullptr) {
        instance_.Reset(accessor);
        return accessor;
      }
    }
  }
  // A failure is not cached: the next call searches again and logs again if it finds nothing.
  engine->GetLog().Error("No AssetAccessor object found in any Resources folder");
  return nullptr;
}

const GameSettings* LoadGameSettings(engine::Assets& assets) {
  return assets.Load<GameSettings>(kGameSettingsPath);
}

void RegisterGameSettingsTypes(engine::ComponentRegistry& registry, engine::Assets& assets) {
  registry.Register<AssetAccessor>("AssetAccessor");
  assets.RegisterKind<GameSettings>(std::string(kGameSettingsPath));
}

}  // namespace game
