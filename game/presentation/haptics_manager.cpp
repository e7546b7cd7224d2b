/*
 * Turns scene events into vibrations, but only while the manager is enabled. OnCreate and
 * HandleHapticsEnabledChanged set that state from device support and the saved option; OnEnable
 * and OnDisable then add or remove the listeners through RegisterEvents and UnregisterEvents. The
 * handlers pick a haptic type from the settings, the obstacle or the event and hand it to
 * PlayHaptic.
 */
#include "game/presentation/haptics_manager.h"

#include "engine/core/engine.h"
#include "engine/haptics/haptics.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/world/obstacle.h"

namespace game {

void HapticsManager::OnCreate() {
  const engine::Haptics* haptics = GetEngine().GetModule<engine::Haptics>();
  if (!haptics || !haptics->IsSupported()) {
    // Returning before the option is subscribed means a later change of the option cannot enable
    // the manager on such a device.
    SetEnabled(false);
    return;
  }
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onHapticsEnabledChanged.AddListener(this, &HapticsManager::HandleHapticsEnabledChanged);
    subscribedToOption_ = true;
  }
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // With no save data manager, creation assumes haptics are on, while HandleHapticsEnabledChanged
  // takes the same absence as off.
  SetEnabled(save ? save->HapticsEnabled() : true);
}

void HapticsManager::OnEnable() {
  RegisterEvents();
}
void HapticsManager::OnDisable() {
  UnregisterEvents();
}

void HapticsManager::OnDestroy() {
  UnregisterEvents();
  // The option listener is kept apart from the event table because it must outlive OnDisable: it
  // is what enables the manager again.
  if (GameEvents* hub = GameEvents::SceneInstance(); hub && subscribedToOption_)
    hub->onHapticsEnabledChanged.RemoveListener(this, &HapticsManager::HandleHapticsEnabledChanged);
}

void HapticsManager::HandleHapticsEnabledChanged() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  const bool on = save && save->HapticsEnabled();
  SetEnabled(on);
  if (on)
    if (const GameSettings* s = Settings()) PlayHaptic(s->HapticsEnabledHaptic());
}

// Adding and removing both walk this one table, so an event added here is also removed. The
// visitor is generic because the events differ in their argument types.
template <class Visit>
void HapticsManager::ForEachListener(GameEvents& hub, Visit&& visit) {
  visit(hub.onFoodAboutToBeEaten, &HapticsManager::HandleFoodAboutToBeEaten);
  visit(hub.onBossGotPunched, &HapticsManager::HandleBossGotPunched);
  visit(hub.onPlayerHitObstacle, &HapticsManager::HandlePlayerHitObstacle);
  visit(hub.onCharacterKickSlowMotionEndPointReached,
        &HapticsManager::HandleKickSlowMotionEndPointReached);
  visit(hub.onBossHitWater, &HapticsManager::HandleBossHitWater);
  visit(hub.onHapticTriggered, &HapticsManager::HandleHapticTriggered);
}

void HapticsManager::RegisterEvents() {
  if (eventsRegistered) return;
  GameEvents* hub = GameEvents::SceneInstance();
  // The flag is still false here, so the next OnEnable tries again.
  if (!hub) return;
  eventsRegistered = true;
  ForEachListener(*hub, [this](auto& event, auto method) { event.AddListener(this, method); });
}

void HapticsManager::UnregisterEvents() {
  if (!eventsRegistered) return;
  // Cleared even when the hub is already gone, and it makes a second call from OnDestroy return at
  // once.
  eventsRegistered = false;
  if (GameEvents* hub = GameEvents::SceneInstance())
    ForEachListener(*hub, [this](auto& event, auto method) { event.RemoveListener(this, method); });
}

void HapticsManager::PlayHaptic(engine::HapticType type) {
  if (engine::Haptics* haptics = GetEngine().GetModule<engine::Haptics>()) haptics->Play(type);
}

const GameSettings* HapticsManager::Settings() const {
  const AssetAccessor* accessor = AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}

void HapticsManager::HandleFoodAboutToBeEaten(Food*) {
  if (const GameSettings* s = Settings()) PlayHaptic(s->FoodEatenHaptic());
}

void HapticsManager::HandleBossGotPunched() {
  if (const GameSettings* s = Settings()) PlayHaptic(s->PlayerHitBossHaptic());
}

void HapticsManager::HandlePlayerHitObstacle(Obstacle* obstacle) {
  if (obstacle) PlayHaptic(obstacle->HitHaptic());
}

void HapticsManager::HandleKickSlowMotionEndPointReached() {
  if (const GameSettings* s = Settings()) PlayHaptic(s->PlayerKickBossHaptic());
}

void HapticsManager::HandleBossHitWater() {
  if (const GameSettings* s = Settings()) PlayHaptic(s->BossHitWaterHaptic());
}

}  // namespace game
