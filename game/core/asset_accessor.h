#pragma once
// AssetAccessor: the way every part of the game reaches the settings record.
//
// A component on a template among the built-in resources
// (assets/templates/resources/), holding a reference to the settings asset.
// Instance() copies the first such template into the scene of objects kept
// across loads the first time it is asked for, and caches it for the run.
//
//   const GameSettings* settings = AssetAccessor::Instance()->GameSettings();
#include <string_view>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game/core/game_settings.h"

namespace game {

class AssetAccessor : public engine::Component {
 public:
  // The cached accessor, found (or copied from the resources) on first use;
  // nullptr, with the error "No AssetAccessor object found in any Resources
  // folder", when none exists. Needs the engine's Assets and Templates modules.
  static AssetAccessor* Instance();

  const game::GameSettings* GameSettings() const { return gameSettings.Get(); }

  void Fields(engine::FieldVisitor& v) override;

  engine::AssetRef<game::GameSettings> gameSettings;

 private:
  static inline engine::Ref<AssetAccessor> instance_;
};

// The folder of built-in resources the accessor's template is looked for in.
inline constexpr std::string_view kResourcesFolder = "templates/resources";

// The settings record straight from the assets, for tools that run no scene
// (--dump-save, --check-assets). Errors are logged through the assets' log.
const GameSettings* LoadGameSettings(engine::Assets& assets);

// Registers AssetAccessor for templates, and the settings record for
// --check-assets.
void RegisterGameSettingsTypes(engine::ComponentRegistry& registry, engine::Assets& assets);

}  // namespace game
