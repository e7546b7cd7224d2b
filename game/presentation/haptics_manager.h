#pragma once
// HapticsManager: short vibrations for eating, punching, kicking, obstacle
// hits, the boss landing in the water and button requests (a scene
// singleton). Each kind comes from the game settings, an obstacle's own
// hitHaptic, or the request itself, and plays through the engine's haptics.
//
// On a device whose haptics are not supported the manager disables itself
// when created and never listens to anything. Otherwise it follows the
// player's vibration option (the save data's HapticsEnabled): enabled
// exactly while it is on, listening to the events of the haptic table only
// while enabled (added once, removed when disabled). Turning the option on
// plays hapticsEnabledHaptic.
#include "engine/haptics/haptic_type.h"
#include "game/core/game_events.h"
#include "game/core/scene_singleton.h"

namespace game {

class GameSettings;

class HapticsManager : public SceneSingleton<HapticsManager> {
 public:
  // Plays one haptic of the kind (None plays nothing).
  void PlayHaptic(engine::HapticType type);

  bool EventsRegistered() const { return eventsRegistered; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  template <class Visit>
  void ForEachListener(GameEvents& hub, Visit&& visit);
  void RegisterEvents();
  void UnregisterEvents();
  const GameSettings* Settings() const;

  void HandleHapticsEnabledChanged();
  void HandleFoodAboutToBeEaten(Food* food);
  void HandleBossGotPunched();
  void HandlePlayerHitObstacle(Obstacle* obstacle);
  void HandleKickSlowMotionEndPointReached();
  void HandleBossHitWater();
  void HandleHapticTriggered(engine::HapticType type) { PlayHaptic(type); }

  bool eventsRegistered = false;
  bool subscribedToOption_ = false;
};

}  // namespace game
