/*
 * Copies the interval into the label on every update, so the text follows the value without a
 * change event.
 */
#include "game/devtools/ab_param_test_manager.h"

#include <string>

#include "engine/core/game_object.h"
#include "game/core/dvr.h"

namespace game {

void ABParamTestManager::Fields(engine::FieldVisitor& v) {
  v("bonusRVInterval", bonusRVInterval);
}

void ABParamTestManager::OnUpdate() {
  if (bonusRVInterval) bonusRVInterval->text = std::to_string(DVR::RV_BONUS_INTERVAL);
}

}  // namespace game
