#include "game/ui/screen_counter_texts.h"

#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"

namespace game {

void ScreenCounterTexts::Fields(engine::FieldVisitor& v) {
  v("levelText", levelText);
  v("coinsText", coinsText);
  v("levelPrefix", levelPrefix);
}

void ScreenCounterTexts::OnStart() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onPlayerCoinsUpdated.AddListener(this, &ScreenCounterTexts::ShowCoins);
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (levelText && save) levelText->text = levelPrefix + std::to_string(save->CurrentLevel());
  ShowCoins();
}

void ScreenCounterTexts::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onPlayerCoinsUpdated.RemoveListener(this, &ScreenCounterTexts::ShowCoins);
}

void ScreenCounterTexts::ShowCoins() {
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (coinsText && save) coinsText->text = std::to_string(save->NumberOfPlayerCoins());
}

}  // namespace game
