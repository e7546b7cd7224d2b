#pragma once
// A character shown in a screen panel: its level-1 visual made under the
// panel's preview spot, playing its celebration. The spot carries a
// UiModelView (engine/ui/ui_model_view.h), which draws the visual inside the
// spot's rectangle; the scene's camera leaves it out. The unlock panel of the
// won screen and the trial panel use it.
namespace engine {
class GameObject;
}

namespace game {

class CharacterLevelsData;

// The visual under `spot`; nothing (and nothing made) when the character has
// no level-1 visual.
engine::GameObject* SpawnCharacterPreview(const CharacterLevelsData& character,
                                          engine::GameObject& spot);

}  // namespace game
