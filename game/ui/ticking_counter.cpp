/*
 * Counts a number up to its target over a set time and keeps a text label in step with it.
 * PlayerCoinsText starts the counter at the saved total; after that the coins event moves only the
 * target, and OnUpdate advances the shown value and rewrites the label when it changed.
 */
#include "game/ui/ticking_counter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"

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
  // A target that moves in mid-climb starts a new climb from the value now shown, with the full
  // tickTime ahead of it.
  if (target != climbTarget_) {
    climbFrom_ = shown;
    climbTarget_ = target;
    elapsed_ = 0.0f;
  }
  elapsed_ += std::max(0.0f, deltaTime);
  const double f = std::min(1.0, static_cast<double>(elapsed_) / tickTime);
  // From 100 to 200 with a tickTime of 0.6, 0.3 seconds give f = 0.5 and 150.
  const auto along =
      static_cast<int>(std::floor(climbFrom_ + static_cast<double>(target - climbFrom_) * f));
  // Climbing from 10 to 12, a first short frame still floors to 10; shown + 1 makes it 11, and the
  // min stops it at 12.
  shown = std::min(target, std::max(shown + 1, along));
  return true;
}

void PlayerCoinsText::Fields(engine::FieldVisitor& v) {
  v("coinsText", coinsText);
  v("tickTime", tickTime);
}

void PlayerCoinsText::OnStart() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onPlayerCoinsUpdated.AddListener(this, &PlayerCoinsText::HandlePlayerCoinsUpdated);
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  coins_.Set(save ? save->NumberOfPlayerCoins() : 0);
  Show();
}

void PlayerCoinsText::OnUpdate() {
  if (coins_.Advance(GetEngine().GetTime().unscaledDeltaTime, tickTime)) Show();
}

void PlayerCoinsText::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onPlayerCoinsUpdated.RemoveListener(this, &PlayerCoinsText::HandlePlayerCoinsUpdated);
}

void PlayerCoinsText::HandlePlayerCoinsUpdated() {
  if (const SaveDataManager* save = SaveDataManager::SceneInstance())
    coins_.target = save->NumberOfPlayerCoins();
}

void PlayerCoinsText::Show() {
  if (coinsText) coinsText->text = std::to_string(coins_.shown);
}

}  // namespace game
