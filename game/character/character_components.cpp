/*
 * Connects the character code to the engine: one function registers component types under their
 * template names, the other registers the character content kind and a check that runs across the
 * three settings lists. That check first flattens the lists into entries that remember their list
 * and index, so an error can name its place. The recording content is registered along with the
 * characters.
 */
#include "game/character/character_components.h"

#include <map>
#include <string>

#include <fmt/format.h>

#include "game/character/character.h"
#include "game/character/character_levels_data.h"
#include "game/character/character_playback.h"
#include "game/character/player_character.h"
#include "game/character/player_character_recorder.h"
#include "game/character/recorded_character_data.h"
#include "game/core/game_settings.h"

namespace game {

namespace {

// Levels every character has without the level-4 unlock.
constexpr int kAlwaysPlayableLevels = 3;

struct ListEntry {
  const char* list;
  std::size_t index;
  const CharacterLevelsData* data;
};

void CheckCharacterContent(engine::Assets& assets, engine::AssetErrors& errors) {
  engine::AssetErrors ignored;  // the settings' own errors are reported by their kind
  const GameSettings* settings = assets.Load<GameSettings>(kGameSettingsPath, ignored);
  // Without loaded settings there are no lists to compare.
  if (!settings) return;
  const std::string file = engine::Assets::Normalise(kGameSettingsPath);
  auto error = [&](std::string where, std::string message) {
    errors.push_back({file, std::move(where), std::move(message)});
  };

  std::vector<ListEntry> entries;
  auto collect = [&entries](const char* list, const auto& refs) {
    for (std::size_t i = 0; i < refs.size(); ++i) {
      // Empty references are skipped but still counted by the index, so commonCharacters[2] names
      // the third slot even when the second is empty.
      if (refs[i]) entries.push_back({list, i, refs[i].Get()});
    }
  };
  collect("commonCharacters", settings->commonCharacters);
  collect("rareCharacters", settings->rareCharacters);
  collect("islandCharacters", settings->islandCharacters);

  std::map<int, std::string> firstUse;
  const int gate = settings->requiredLevelForGateOpen;
  for (const ListEntry& e : entries) {
    const std::string where = fmt::format("{}[{}]", e.list, e.index);
    const CharacterLevelsData& c = *e.data;
    // emplace keeps the first entry, so with three users of one ID the second and the third both
    // point back to the first.
    if (auto [it, fresh] = firstUse.emplace(c.characterID, where); !fresh) {
      error(where, fmt::format("character ID {} is already used by {}", c.characterID, it->second));
    }
    // Island characters may go without bosses. The string_view makes this compare the text instead
    // of two pointers.
    const bool fights = std::string_view(e.list) != "islandCharacters";
    if (fights && c.bossPrefabs.empty()) {
      error(where, fmt::format("character {} has no boss template to fight", c.characterID));
    }
    // Gate 4 fails for each playable character whatever its records, since level 4 needs the
    // unlock; gate 3 fails only for a character with two records or fewer.
    if (!c.isDummy && (gate > kAlwaysPlayableLevels || gate > c.LevelRecordCount())) {
      error(
          "requiredLevelForGateOpen",
          fmt::format("level {} is beyond the levels character {} can reach", gate, c.characterID));
    }
  }
}

}  // namespace

void RegisterCharacterComponents(engine::ComponentRegistry& registry) {
  registry.Register<Character>("Character");
  registry.Register<PlayerCharacter>("PlayerCharacter");
  registry.Register<PlayerCharacterRecorder>("PlayerCharacterRecorder");
  registry.Register<CharacterPlayback>("CharacterPlayback");
}

void RegisterCharacterContent(engine::Assets& assets) {
  RegisterContentKind<CharacterLevelsData>(
      assets, "character",
      ContentKindHooks<CharacterLevelsData>{
          .id = [](const CharacterLevelsData& c) { return c.characterID; }});
  assets.RegisterKind<CharacterLevelsData>("data/characters");
  assets.AddCheck(CheckCharacterContent);
  RegisterRecordingContent(assets);
}

}  // namespace game
