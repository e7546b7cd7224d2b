/*
 * Stores a hit coin target's flag as false through SaveDataManager, or logs an error when the
 * scene has none.
 */
#include "game/core/target_save_data_controller.h"

#include "engine/core/engine.h"
#include "game/core/save_data_manager.h"

namespace game {

void TargetSaveDataController::HandleCoinsHit() {
  if (SaveDataManager* save = SaveDataManager::SceneInstance()) {
    save->SetTargetEnabled(targetID, false);
  } else {
    GetEngine().GetLog().Errorf("save: no SaveDataManager; target {} is not remembered", targetID);
  }
}

}  // namespace game
