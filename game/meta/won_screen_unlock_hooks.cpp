/*
 * Installs the callbacks through which the won screen reaches the unlock panel and the progression
 * rules. The two panel callbacks look for RareCharacterUnlockUI on the object they are given. The
 * three progression callbacks capture nothing and fetch the settings and the save data anew on
 * each call, so they can be installed before either exists.
 */
#include "game/meta/won_screen_unlock_hooks.h"

#include "engine/core/engine.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/meta/progression_rules.h"
#include "game/meta/progression_unlock.h"
#include "game/meta/rare_character_unlock_ui.h"
#include "game/ui/game_won_ui_controller.h"

namespace game {

void FillGameWonUIHooks(engine::Engine& engine) {
  GameWonUIHooks& won = GameWonUIHooks::Of(engine);
  won.addUnlockLogicCompleteListener = [](engine::GameObject& panel, engine::Component& listener,
                                          std::function<void()> handler) {
    // On a panel without the component the handler is dropped and will not be called.
    if (auto* ui = panel.GetComponent<RareCharacterUnlockUI>())
      ui->onUnlockLogicComplete.AddListener(&listener, std::move(handler));
  };
  won.spawn3DRenderer = [](engine::GameObject& panel) {
    if (auto* ui = panel.GetComponent<RareCharacterUnlockUI>()) ui->Spawn3DRenderer();
  };
  won.nextProgressionUnlockLevel = []() -> std::optional<int> {
    const GameSettings* settings = CurrentGameSettings();
    const SaveDataManager* save = SaveDataManager::SceneInstance();
    if (!settings || !save) return std::nullopt;
    const int level = GetNextProgressionUnlockLevel(*settings, *save);
    // A negative level means that no unlock is left and becomes nullopt; level 0 would still be
    // passed on.
    if (level < 0) return std::nullopt;
    return level;
  };
  won.unlockNextProgression = [](bool select) {
    const GameSettings* settings = CurrentGameSettings();
    SaveDataManager* save = SaveDataManager::SceneInstance();
    if (!settings || !save) return;
    const ProgressionUnlock* next = GetNextProgressionUnlock(*settings, *save);
    if (!next) return;
    // The unlock is looked up once, before the write. Asking again after it could name a different
    // one, and Select would then act on the wrong entry.
    next->SetIsLocked(*save, false);
    if (select) next->Select(*save);
  };
  won.nextProgressionUnlockCharacterID = []() -> std::optional<int> {
    const GameSettings* settings = CurrentGameSettings();
    const SaveDataManager* save = SaveDataManager::SceneInstance();
    if (!settings || !save) return std::nullopt;
    const ProgressionUnlock* next = GetNextProgressionUnlock(*settings, *save);
    // An unlock that is not a character also gives nullopt, so its id cannot be mistaken for a
    // character id.
    if (!next || !next->IsCharacter()) return std::nullopt;
    return next->Id();
  };
}

}  // namespace game
