/*
 * Keeps three on-screen texts in step with the saved level, the coin total and this level's coins.
 * The coin events only move a counter's target; OnUpdate then advances the shown number and
 * rewrites a text only when that number changed. The level text has no counter and is rebuilt at
 * start and on each language change.
 */
#include "game/ui/screen_counter_texts.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/ui/localization_manager.h"

namespace game {

void TickingCounter::Set(int value) {
  shown = target = climbFrom_ = climbTarget_ = value;
  elapsed_ = 0.0f;
}

bool TickingCounter::Advance(float deltaTime, float tickTime) {
  if (shown >= target || tickTime <= 0.0f) {
    // A counter never counts down slowly: a spend or a new level shows at once.
    const bool changed = shown != target;
    Set(target);
    return changed;
  }
  // A target that moves in mid-climb starts a new climb from the number now on screen, with the
  // full tickTime ahead of it.
  if (target != climbTarget_) {
    climbFrom_ = shown;
    climbTarget_ = target;
    elapsed_ = 0.0f;
  }
  elapsed_ += std::max(0.0f, deltaTime);
  // Worked in double because float cannot hold every whole number above 16,777,216, which a large
  // total may pass.
  const double f = std::min(1.0, static_cast<double>(elapsed_) / tickTime);
  const auto along =
      static_cast<int>(std::floor(climbFrom_ + static_cast<double>(target - climbFrom_) * f));
  // From 10 to 110 in 0.6 seconds, 60 shows after 0.3. A short climb goes faster than the straight
  // line: 0 to 3 takes three frames at most, since each adds at least 1.
  shown = std::min(target, std::max(shown + 1, along));
  return true;
}

void ScreenCounterTexts::Fields(engine::FieldVisitor& v) {
  v("levelText", levelText);
  v("coinsText", coinsText);
  v("levelPrefix", levelPrefix);
  v("levelPrefixKey", levelPrefixKey);
  v("levelCoinsText", levelCoinsText);
  v("levelCoinsUI", levelCoinsUI);
  v("tickTime", tickTime);
}

void ScreenCounterTexts::OnStart() {
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onPlayerCoinsUpdated.AddListener(this, &ScreenCounterTexts::HandlePlayerCoinsUpdated);
    hub->onPlayerLevelCoinsUpdated.AddListener(this,
                                               &ScreenCounterTexts::HandlePlayerLevelCoinsUpdated);
  }
  if (GameSessionEvents* session = GameSessionEvents::SceneInstance())
    session->onLanguageTextUpdate.AddListener(this, &ScreenCounterTexts::ShowLevel);
  ShowLevel();
  SaveDataManager* save = SaveDataManager::SceneInstance();
  // Set rather than a new target, so the saved total stands there at once instead of climbing from
  // 0.
  coins_.Set(save ? save->NumberOfPlayerCoins() : 0);
  levelCoins_.Set(0);
  ShowCoins();
  ShowLevelCoins();
  if (engine::GameObject* pill = levelCoinsUI.Get()) pill->SetActive(false);
}

void ScreenCounterTexts::ShowLevel() {
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!levelText || !save) return;
  std::string prefix = levelPrefix;
  const LocalizationManager* texts = LocalizationManager::SceneInstance();
  if (!levelPrefixKey.empty() && texts) prefix = texts->GetTextOrKey(levelPrefixKey);
  levelText->text = prefix + std::to_string(save->CurrentLevel());
}

void ScreenCounterTexts::OnUpdate() {
  const float dt = GetEngine().GetTime().unscaledDeltaTime;
  if (coins_.Advance(dt, tickTime)) ShowCoins();
  if (levelCoins_.Advance(dt, tickTime)) ShowLevelCoins();
}

void ScreenCounterTexts::OnDestroy() {
  if (GameSessionEvents* session = GameSessionEvents::SceneInstance())
    session->onLanguageTextUpdate.RemoveListener(this, &ScreenCounterTexts::ShowLevel);
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onPlayerCoinsUpdated.RemoveListener(this, &ScreenCounterTexts::HandlePlayerCoinsUpdated);
    hub->onPlayerLevelCoinsUpdated.RemoveListener(
        this, &ScreenCounterTexts::HandlePlayerLevelCoinsUpdated);
  }
}

void ScreenCounterTexts::HandlePlayerCoinsUpdated() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  if (save) coins_.target = save->NumberOfPlayerCoins();
}

void ScreenCounterTexts::HandlePlayerLevelCoinsUpdated() {
  const PlayerCharacter* player = FindPlayerCharacter();
  if (!player) return;
  levelCoins_.target = player->CoinsCollectedInThisLevel();
  engine::GameObject* pill = levelCoinsUI.Get();
  // The pill is only ever switched on here; a later fall to 0 leaves it showing.
  if (pill && !pill->ActiveSelf() && levelCoins_.target > 0) pill->SetActive(true);
}

void ScreenCounterTexts::ShowCoins() {
  if (coinsText) coinsText->text = std::to_string(coins_.shown);
}

void ScreenCounterTexts::ShowLevelCoins() {
  if (levelCoinsText) levelCoinsText->text = fmt::format("+{}", levelCoins_.shown);
}

}  // namespace game
