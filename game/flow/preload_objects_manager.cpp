/*
 * Builds the models once at start and throws them away through the level-ready event. The copies
 * hang below the owner, which ties the steps together: the effect search finds them there, and
 * destroying the owner removes them.
 */
#include "game/flow/preload_objects_manager.h"

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/particles/particle_system.h"
#include "game/character/character_levels_data.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"

namespace game {

void PreloadObjectsManager::OnCreate() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onLevelGenerationComplete.AddListener(
        this, &PreloadObjectsManager::HandleLevelGenerationComplete);
}

void PreloadObjectsManager::OnStart() {
  const GameSettings* settings = CurrentGameSettings();
  if (!settings) return;
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // A stored character ID that matches no character falls back to the first
  // common character (reported, the key left as it is).
  const CharacterLevelsData* data = CurrentCharacterData(*settings, save, &GetEngine().GetLog());
  if (!data) return;
  const int levels = data->NumberOfLevels(save);
  // Levels count from 1 up to and including the last, so 3 levels give at most 3 copies. A level
  // without data or without a model is passed over.
  for (int level = 1; level <= levels; ++level) {
    const CharacterLevelDatum* datum = data->FindLevelData(level);
    if (!datum || datum->CharacterRenderer().Empty()) continue;
    engine::InstantiateOptions options;
    options.parent = &Owner();
    engine::Instantiate(GetEngine(), datum->CharacterRenderer().Path(), options);
  }
  // Must follow the loop, because it searches the children created there.
  for (engine::ParticleSystem* effect : Owner().GetComponentsInChildren<engine::ParticleSystem>())
    effect->Play();
}

void PreloadObjectsManager::HandleLevelGenerationComplete() {
  GetEngine().Destroy(Owner());
}

}  // namespace game
