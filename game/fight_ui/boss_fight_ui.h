#pragma once
// HealthBarUI: a screen bar with a damage trail. The damage image lies
// behind the health image; after a loss it keeps showing the lost part for
// the settings' healthBarDamageUIMinShowTime, then drops to the health in
// one step. A gain moves the trail at once.
//
// BossHealthBarUI: the boss's health as a HealthBarUI, Health / bossHealth.
// A bossHealth of 0 reads 0 (no division); with no boss yet it shows full
// and waits for onBossHealthUpdated.
//
// BossLaunchForceUI: the launch gauge, filled with the fight's launch power.
//
// BossFightUI: the fight panel. The HUD shows `panel` when the fight starts
// and hides it when the kick's slow motion ends; meanwhile it drives the punch
// hint, the tap-fast hint, the gauge, the banner and a combo message every
// playerAttackComboLength punches that hit, cycling through comboTextKeys
// from a random start.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

class HealthBarUI : public engine::Component {
 public:
  engine::Ref<engine::Image> healthFillImage;
  engine::Ref<engine::Image> healthFillDamageImage;
  engine::Ref<engine::Text> healthText;  // optional

  // The trail sits this far behind the health when at rest.
  static constexpr float kTrailGap = 0.01f;

  float TimeSinceLastHealthDecrease() const { return timeSinceLastHealthDecrease_; }
  // Sets the bar (clamped to 0..1).
  void SetNormalizedHealth(float value);
  float HealthFill() const;
  float DamageFill() const;

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

 protected:
  void StartBar();

 private:
  float timeSinceLastHealthDecrease_ = 0.0f;
  bool trailWaiting_ = false;
};

class BossHealthBarUI : public HealthBarUI {
 public:
  void OnStart() override;
  void OnDestroy() override;
  // Reads the boss's health now.
  void Apply();
};

class BossLaunchForceUI : public engine::Component {
 public:
  engine::Ref<engine::Image> fillImage;

  void Fields(engine::FieldVisitor& v) override;
  void OnUpdate() override;
};

class BossFightUI : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::GameObject> panel;  // shown from the fight's start to the kick's end
  engine::Ref<engine::GameObject> bossFightTutorial;
  engine::Ref<engine::GameObject> tapFastTutorial;
  engine::Ref<BossLaunchForceUI> bossLaunchForceUI;
  engine::Ref<engine::Text> bossNameText;
  engine::Ref<engine::GameObject> finishThemUI;
  engine::Ref<engine::GameObject> comboUI;
  engine::Ref<engine::Text> comboText;

  // The HUD's: shows or hides the panel.
  void SetPanelShown(bool shown);

  // --- Run time ---
  int NumberOfPunchesToNextCombo() const { return numberOfPunchesToNextCombo_; }
  float ComboUIShowTimeLeft() const { return comboUIShowTimeLeft_; }
  int LastComboMessageIndex() const { return lastComboMessageIndex_; }

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void HandleBossFightStarted();
  void HandleBossGotPunched();
  void HandleSlowMotionPointReached();
  void HandleSlowMotionEndPointReached();
  void HandleGameLost();

  int numberOfPunchesToNextCombo_ = 0;
  float comboUIShowTimeLeft_ = 0.0f;
  int lastComboMessageIndex_ = -1;
};

void RegisterFightUiComponents(engine::ComponentRegistry& registry);

}  // namespace game
