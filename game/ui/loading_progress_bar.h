#pragma once
// LoadingProgressBar: the bar of the loading screen. While the screen shows
// it fills towards `holdFraction` over the game setting
// minimumLoadingScreenTime (scaled time, the same clock the level manager
// counts), and to full when the level is ready (onLevelGenerationComplete).
// Whoever knows better (a scene load's progress) can push it on with
// SetProgress; the bar never moves back while the screen shows.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

class LoadingProgressBar : public engine::Component {
 public:
  engine::Ref<engine::Image> fillImage;
  engine::Ref<engine::Text> percentText;  // optional, "42%"
  float holdFraction = 0.9f;              // where the bar waits for the level

  void Fields(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

  // At least this fraction (0..1) from now on.
  void SetProgress(float fraction);
  float Progress() const { return progress_; }

 private:
  void HandleLevelReady() { SetProgress(1.0f); }
  void Show();

  float elapsed_ = 0.0f;
  float progress_ = 0.0f;
};

}  // namespace game
