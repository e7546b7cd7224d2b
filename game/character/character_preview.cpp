/*
 * Builds a character's level 1 visual under a given spot and starts its celebration. The tests
 * come before Instantiate, so a character without a usable visual changes nothing in the scene.
 */
#include "game/character/character_preview.h"

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/character/character_levels_data.h"
#include "game/character/character_renderer.h"

namespace game {

engine::GameObject* SpawnCharacterPreview(const CharacterLevelsData& character,
                                          engine::GameObject& spot) {
  const CharacterLevelDatum* level1 = character.FindLevelData(1);
  auto* templates = spot.GetEngine().GetModule<engine::Templates>();
  if (!level1 || !templates || level1->CharacterRenderer().Empty()) return nullptr;
  engine::InstantiateOptions options;
  options.parent = &spot;
  engine::GameObject* visual = templates->Instantiate(level1->CharacterRenderer(), options);
  if (!visual) return nullptr;
  // A visual without a CharacterRenderer is still returned; it just does not celebrate.
  if (auto* renderer = visual->GetComponent<CharacterRenderer>()) renderer->PlayCelebrateAnim();
  return visual;
}

}  // namespace game
