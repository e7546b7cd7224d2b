/*
 * Keeps the boss fight's screen elements in step with the fight. Game event handlers make the
 * one-off changes, such as switching hints, counting punches towards a combo and taking in new
 * health. The per-frame updates run down the trail and combo timers and copy the launch power to
 * the gauge. The boss bar turns health into a fraction and hands it to the general bar code, which
 * moves the health image, its trail and the percent text.
 */
#include "game/fight_ui/boss_fight_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "game/boss/boss.h"
#include "game/boss/boss_fight_state.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/flow/level_manager.h"
#include "game/ui/localization_manager.h"
#include "game/ui/shown.h"

namespace game {

// --- HealthBarUI ---

void HealthBarUI::Fields(engine::FieldVisitor& v) {
  v("healthFillImage", healthFillImage);
  v("healthFillDamageImage", healthFillDamageImage);
  v("healthText", healthText);
}

float HealthBarUI::HealthFill() const {
  const engine::Image* image = healthFillImage.Get();
  return image ? image->fillAmount : 0.0f;
}

float HealthBarUI::DamageFill() const {
  const engine::Image* image = healthFillDamageImage.Get();
  return image ? image->fillAmount : 0.0f;
}

void HealthBarUI::StartBar() {
  if (engine::Image* damage = healthFillDamageImage.Get())
    damage->fillAmount = HealthFill() - kTrailGap;
}

void HealthBarUI::OnStart() {
  StartBar();
}

void HealthBarUI::SetNormalizedHealth(float value) {
  // Must come before the clamp, which lets NaN through because its comparisons are false. An
  // infinite value also counts as empty.
  if (!std::isfinite(value)) value = 0.0f;
  value = std::clamp(value, 0.0f, 1.0f);
  if (engine::Image* health = healthFillImage.Get()) health->fillAmount = value;
  // The test is against the trail, not the old health. With health 1 and trail 0.99, a drop to 0.8
  // leaves the trail at 0.99 and starts the wait, and a further drop restarts it. A drop to 0.995
  // is still above the trail, which just moves to 0.985.
  if (value < DamageFill()) {
    // A loss: the trail stays where it is for a while.
    timeSinceLastHealthDecrease_ = 0.0f;
    trailWaiting_ = true;
  } else if (engine::Image* damage = healthFillDamageImage.Get()) {
    damage->fillAmount = value - kTrailGap;
  }
  if (engine::Text* text = healthText.Get())
    text->text = std::to_string(static_cast<int>(std::lround(value * 100.0f)));
}

// The trail goes to the health of the moment the wait ends: after drops to 0.8 and 0.6 within one
// wait it lands at 0.59. Without settings the wait is 0 and ends in the first update.
void HealthBarUI::OnUpdate() {
  if (!trailWaiting_) return;
  const GameSettings* settings = CurrentGameSettings();
  const float showTime = settings ? settings->HealthBarDamageUIMinShowTime() : 0.0f;
  timeSinceLastHealthDecrease_ += GetEngine().GetTime().deltaTime;
  if (timeSinceLastHealthDecrease_ < showTime) return;
  trailWaiting_ = false;
  if (engine::Image* damage = healthFillDamageImage.Get())
    damage->fillAmount = HealthFill() - kTrailGap;
}

// --- BossHealthBarUI ---

void BossHealthBarUI::OnStart() {
  // This override replaces HealthBarUI::OnStart, so the trail has to be placed here as well.
  StartBar();
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onBossHealthUpdated.AddListener(this, &BossHealthBarUI::Apply);
  // An update raised before the listener was added is not heard here, so the health is read once
  // now.
  Apply();
}

void BossHealthBarUI::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onBossHealthUpdated.RemoveListener(this, &BossHealthBarUI::Apply);
}

void BossHealthBarUI::Apply() {
  const Boss* boss = Boss::SceneInstance();
  if (!boss) {
    // Before the boss exists the bar is full; its first health update fills it in.
    SetNormalizedHealth(1.0f);
    return;
  }
  const GameSettings* settings = CurrentGameSettings();
  const int full = settings ? settings->BossHealth() : 0;
  // The casts keep the fraction in the division: 30 of 120 gives 0.25. With no settings, full is 0
  // and the bar shows empty.
  SetNormalizedHealth(full > 0 ? static_cast<float>(boss->Health()) / static_cast<float>(full)
                               : 0.0f);
}

// --- BossLaunchForceUI ---

void BossLaunchForceUI::Fields(engine::FieldVisitor& v) {
  v("fillImage", fillImage);
}

void BossLaunchForceUI::OnUpdate() {
  engine::Image* image = fillImage.Get();
  const BossFightState* fight = BossFightState::SceneInstance();
  if (image && fight)
    image->fillAmount = std::clamp(fight->CurrentBossLaunchPowerNormalized(), 0.0f, 1.0f);
}

// --- BossFightUI ---

void BossFightUI::Fields(engine::FieldVisitor& v) {
  // Only the authored references are visited; HandleBossFightStarted sets the run-time counters
  // afresh for each fight.
  v("panel", panel);
  v("bossFightTutorial", bossFightTutorial);
  v("tapFastTutorial", tapFastTutorial);
  v("bossLaunchForceUI", bossLaunchForceUI);
  v("bossNameText", bossNameText);
  v("finishThemUI", finishThemUI);
  v("comboUI", comboUI);
  v("comboText", comboText);
}

void BossFightUI::OnStart() {
  SetShown(panel, false);
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onBossFightStarted.AddListener(this, &BossFightUI::HandleBossFightStarted);
    hub->onBossGotPunched.AddListener(this, &BossFightUI::HandleBossGotPunched);
    hub->onCharacterKickSlowMotionPointReached.AddListener(
        this, &BossFightUI::HandleSlowMotionPointReached);
    hub->onCharacterKickSlowMotionEndPointReached.AddListener(
        this, &BossFightUI::HandleSlowMotionEndPointReached);
    hub->onGameLostStateEntered.AddListener(this, &BossFightUI::HandleGameLost);
  }
}

// Mirrors OnStart listener for listener, so a handler added there needs its removal here.
void BossFightUI::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onBossFightStarted.RemoveListener(this, &BossFightUI::HandleBossFightStarted);
    hub->onBossGotPunched.RemoveListener(this, &BossFightUI::HandleBossGotPunched);
    hub->onCharacterKickSlowMotionPointReached.RemoveListener(
        this, &BossFightUI::HandleSlowMotionPointReached);
    hub->onCharacterKickSlowMotionEndPointReached.RemoveListener(
        this, &BossFightUI::HandleSlowMotionEndPointReached);
    hub->onGameLostStateEntered.RemoveListener(this, &BossFightUI::HandleGameLost);
  }
}

void BossFightUI::SetPanelShown(bool shown) {
  SetShown(panel, shown);
}

void BossFightUI::HandleBossFightStarted() {
  SetShown(bossFightTutorial, true);
  SetShown(tapFastTutorial, false);
  SetShown(bossLaunchForceUI, false);
  SetShown(finishThemUI, false);
  SetShown(comboUI, false);
  comboUIShowTimeLeft_ = 0.0f;
  if (engine::Text* name = bossNameText.Get())
    if (const Boss* boss = Boss::SceneInstance()) name->text = boss->Name(&Localized);
  const GameSettings* settings = CurrentGameSettings();
  numberOfPunchesToNextCombo_ = settings ? settings->PlayerAttackComboLength() : 0;
  const int keys = settings ? static_cast<int>(settings->ComboTextKeys().size()) : 0;
  // The index is advanced before use, so the first combo shows the message after the one drawn:
  // with 4 keys, a draw of 3 shows key 0. From -1 the first message is also key 0.
  lastComboMessageIndex_ = keys > 0 ? GetEngine().GetRandom().Range(0, keys) : -1;
}

void BossFightUI::OnUpdate() {
  if (comboUIShowTimeLeft_ <= 0.0f) return;
  comboUIShowTimeLeft_ -= GetEngine().GetTime().deltaTime;
  if (comboUIShowTimeLeft_ <= 0.0f) SetShown(comboUI, false);
}

void BossFightUI::HandleBossGotPunched() {
  // With a combo length of 3 the counter goes 2, 1, 0 and the third punch gets past this line. A
  // length of 0 lets every punch through.
  if (--numberOfPunchesToNextCombo_ > 0) return;
  const GameSettings* settings = CurrentGameSettings();
  numberOfPunchesToNextCombo_ = settings ? settings->PlayerAttackComboLength() : 0;
  comboUIShowTimeLeft_ = settings ? settings->PlayerAttackComboMessageShowTime() : 0.0f;
  // A show time of 0 must hide the message here, because OnUpdate returns early when no time is
  // left.
  SetShown(comboUI, comboUIShowTimeLeft_ > 0.0f);
  const auto* keys = settings ? &settings->ComboTextKeys() : nullptr;
  if (!keys || keys->empty()) return;  // the authored text stands
  lastComboMessageIndex_ = (lastComboMessageIndex_ + 1) % static_cast<int>(keys->size());
  if (lastComboMessageIndex_ < 0) lastComboMessageIndex_ = 0;
  if (engine::Text* text = comboText.Get()) text->text = Localized((*keys)[lastComboMessageIndex_]);
}

void BossFightUI::HandleSlowMotionPointReached() {
  SetShown(bossFightTutorial, false);
  SetShown(tapFastTutorial, true);
  SetShown(bossLaunchForceUI, true);
  SetShown(finishThemUI, true);
  SetShown(comboUI, false);
  comboUIShowTimeLeft_ = 0.0f;
}

// The tap hint and the banner are left as they are; the next fight's start resets them.
void BossFightUI::HandleSlowMotionEndPointReached() {
  SetShown(bossLaunchForceUI, false);
}

// Only the punch hint goes; a combo message still showing runs out through OnUpdate.
void BossFightUI::HandleGameLost() {
  SetShown(bossFightTutorial, false);
}

// --- Wiring ---

void RegisterFightUiComponents(engine::ComponentRegistry& registry) {
  registry.Register<HealthBarUI>("HealthBarUI");
  registry.Register<BossHealthBarUI>("BossHealthBarUI");
  registry.Register<BossLaunchForceUI>("BossLaunchForceUI");
  registry.Register<BossFightUI>("BossFightUI");
}

}  // namespace game
