/*
 * Drives a loading bar from elapsed time and one event. Each update turns the time since enabling
 * into a fraction capped at the hold point, and the level-ready event asks for the full bar. Both
 * go through SetProgress, which accepts only a rise, so later updates cannot pull a full bar back;
 * enabling is what resets it.
 */
#include "game/ui/loading_progress_bar.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"

namespace game {

void LoadingProgressBar::Fields(engine::FieldVisitor& v) {
  v("fillImage", fillImage);
  v("percentText", percentText);
  v("holdFraction", holdFraction);
}

void LoadingProgressBar::OnEnable() {
  elapsed_ = 0.0f;
  progress_ = 0.0f;
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onLevelGenerationComplete.AddListener(this, &LoadingProgressBar::HandleLevelReady);
  Show();
}

void LoadingProgressBar::OnDisable() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onLevelGenerationComplete.RemoveListener(this, &LoadingProgressBar::HandleLevelReady);
}

void LoadingProgressBar::OnUpdate() {
  elapsed_ += GetEngine().GetTime().deltaTime;
  const AssetAccessor* accessor = AssetAccessor::Instance();
  const GameSettings* settings = accessor ? accessor->GameSettings() : nullptr;
  const float duration = settings ? settings->MinimumLoadingScreenTime() : 0.0f;
  const float hold = std::clamp(holdFraction, 0.0f, 1.0f);
  // With a hold of 0.9 and a duration of 2 seconds, 1 second gives 0.5 * 0.9 = 0.45. Without
  // settings or a positive duration the bar goes straight to the hold point.
  const float timed = duration > 0.0f ? std::min(elapsed_ / duration, 1.0f) * hold : hold;
  SetProgress(timed);
}

void LoadingProgressBar::SetProgress(float fraction) {
  if (!(fraction > progress_)) return;  // never back, and NaN is no progress
  progress_ = std::min(fraction, 1.0f);
  Show();
}

void LoadingProgressBar::Show() {
  if (fillImage) fillImage->fillAmount = progress_;
  // Rounded down, so 0.999 still reads 99% and 100% appears only on a full bar.
  if (percentText)
    percentText->text = fmt::format("{}%", static_cast<int>(std::floor(progress_ * 100.0f)));
}

}  // namespace game
