#pragma once
// AudioManager: plays the game's sound effects in answer to its events. Each
// sound is a one-shot template named in the game settings (or an obstacle's
// own hitAudio), copied at a position in the world and gone when it ends.
//
// It follows the player's sound option (the save data's AudioEnabled): the
// component is enabled exactly while the option is on, and only an enabled
// manager listens to the events that make sounds. Turning the option on
// plays audioEnabledAudio. Whatever the option, it keeps track of whether the
// bridge was entered and the boss fight started (the boss idle sound plays
// only in between).
//
// The listeners of the sounds are added once when enabled and all removed
// when disabled, however often the option is switched: the hub's, the
// player character's onCharacterLeveledUp and the screen manager's
// onTransitionComplete alike.
//
// The boss and the screen manager live in modules above this one; their
// positions and the screen manager's event come through AudioManagerHooks.
// Sounds placed at the boss when there is none (before it is made, or
// with no or two bosses in the scene) play at the player, else at the
// world origin.
#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace game {

class PlayerCharacter;

// The screens whose arrival has a sound of its own.
enum class ShownScreen { Other, GameWon, GameLost };

// What the audio manager asks of the modules above it. An empty hook reads
// as "not there": no boss, no screen manager.
struct AudioManagerHooks {
  // The scene's one boss, and its ragdoll root (the boss itself while it has
  // none); nothing when there is no boss or more than one.
  std::function<std::optional<glm::vec3>()> bossPosition;
  std::function<std::optional<glm::vec3>()> bossRagdollRootPosition;
  std::function<std::optional<glm::vec3>(BossBall& ball)> bossBallPosition;
  // The screen manager: its position, and its onTransitionComplete, listened
  // to by `listener` (removed again with all of that listener's entries).
  std::function<std::optional<glm::vec3>()> screenManagerPosition;
  std::function<void(engine::Component& listener, std::function<void(ShownScreen)> handler)>
      addScreenTransitionListener;
  std::function<void(engine::Component& listener)> removeScreenTransitionListener;

  // The engine's hooks, installed empty on first use.
  static AudioManagerHooks& Of(engine::Engine& engine);
};

class AudioManager : public engine::Component {
 public:
  // Copies the sound template at `position` with no rotation; an empty
  // template plays nothing. The copy belongs to the active scene.
  void PlaySound(const engine::TemplateRef& sound, glm::vec3 position);

  bool RunnerStateEntered() const { return runnerStateEntered; }
  bool HasBossFightStarted() const { return hasBossFightStarted; }
  bool EventsRegistered() const { return eventsRegistered; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  template <class Visit>
  void ForEachHubListener(GameEvents& hub, Visit&& visit);
  void RegisterEvents();
  void UnregisterEvents();
  const GameSettings* Settings() const;
  glm::vec3 PlayerPosition() const;
  glm::vec3 BossPosition() const;
  glm::vec3 BossRagdollRootPosition() const;

  void HandleAudioEnabledChanged();
  void HandleRunnerStateEntered() { runnerStateEntered = true; }
  void HandleBossFightStarted() { hasBossFightStarted = true; }

  void HandleFoodAboutToBeEaten(Food* food);
  void HandleBossGotPunched();
  void HandleCharacterGotPunched();
  void HandlePlayerHitObstacle(Obstacle* obstacle);
  void HandleKickSlowMotionPointReached();
  void HandleKickSlowMotionEndPointReached();
  void HandleLaunchFillChanged();
  void HandleBossHitWaterEffectsPlayPointReached();
  void HandleCoinsCollected(Coins* coins);
  void HandleBossIdleAnimStarted();
  void HandleCharacterLeveledUp(int level);
  void HandleBossFinalTapReceived();
  void HandleBossBallHitRunnerGround(BossBall* ball);
  void HandleScreenTransitionComplete(ShownScreen screen);
  void HandleUICoinsSpawnedForCollection();
  void HandleTooWeakFoodHit(FoodCollider* collider);
  void HandleCoinChestOpenStarted(CoinChest* chest);
  void HandleBonusRVRewarded();
  void HandleLowLevelCharacterCollisionEnter(const engine::Collision& collision);
  void HandleTooWeakCoinChestHit(CoinChest* chest);

  bool runnerStateEntered = false;
  bool hasBossFightStarted = false;
  bool eventsRegistered = false;
  // Where the level-up and screen listeners went, so they are removed there.
  engine::Ref<PlayerCharacter> subscribedPlayer_;
  bool screenListenerAdded_ = false;
};

// Whether eating `food` now plays the food's own sound: not when the bite
// evolves the character to level 2 or 3, whose evolution sound plays
// instead. A rise to any other level (3 to 4) has no sound of its own, and a
// bite at the top level evolves nothing, so the food sound plays.
bool FoodSoundPlays(int currentLevel, int currentHealth, int maxHealth, int requiredHealthToEvolve,
                    int foodHealth);

}  // namespace game
