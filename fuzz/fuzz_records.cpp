// Data records: the first byte picks a shipped file under data/, and the rest
// is loaded as one record of that file's kind (settings, food, character,
// language, level generation, level layout, material), with its references
// resolved against the shipped content.
#include <cstdint>

#include "engine/render/material_asset.h"
#include "fuzz/content_input.h"
#include "game/character/character_levels_data.h"
#include "game/core/game_settings.h"
#include "game/level/level_data.h"
#include "game/level/level_generation_data.h"
#include "game/ui/language_data.h"
#include "game/world/food_data.h"

namespace {

// A kind the game reaches through its content-kind table (the one the
// settings' references use).
template <class T>
fuzz::ContentKind GameKind(engine::Assets& assets, std::string folder) {
  return {std::move(folder), [&assets](const std::string& path, engine::AssetErrors& errors) {
            if (const auto* kind = game::ContentKind<T>::Of(assets))
              (void)kind->load(assets, path, errors);
          }};
}

fuzz::ContentInput MakeInput() {
  fuzz::ContentInput in("data");
  engine::Assets& assets = in.Assets();
  in.AddKind(fuzz::RecordKind<game::GameSettings>(assets, std::string(game::kGameSettingsPath)));
  in.AddKind(GameKind<game::FoodData>(assets, "data/foods"));
  in.AddKind(GameKind<game::CharacterLevelsData>(assets, "data/characters"));
  in.AddKind(GameKind<game::LanguageData>(assets, "data/languages"));
  in.AddKind(GameKind<game::LevelGenerationData>(assets, "data/levels"));
  in.AddKind(fuzz::RecordKind<game::LevelData>(assets, "data/levels/layouts"));
  in.AddKind(fuzz::RecordKind<engine::MaterialAsset>(assets, "data/levels/materials"));
  return in;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ContentInput input = MakeInput();
  input.Run(data, size);
  return 0;
}
