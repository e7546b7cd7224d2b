/*
 * Declares the two hubs through which game code talks without direct calls. For GameEvents one
 * macro list is the single source: it is expanded here into one public EventWrapper member per
 * entry, and again in the source file into the event names and the trace hooks. A component
 * listens on a member and another raises it with Invoke, passing the argument type given in the
 * list, if any. GameSessionEvents has its members written out by hand, so its tracing is kept in
 * step by hand too. Both hubs look for a trace sink when they are created.
 */
#pragma once
// GameEvents: the game scene's event hub. Components announce what happened
// here and react to what others announce; they never call each other for the
// flow of the game. The hub is created with the game scene and goes with it
// at every level reload, taking every listener with it.
//
// GameSessionEvents: the loading scene's hub for the two language events; it
// lives for the whole run, so its listeners remove themselves when destroyed
// (after checking that the hub still exists).
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/event_wrapper.h"
#include "engine/haptics/haptic_type.h"
#include "game/core/scene_singleton.h"

namespace engine {
// A forward declaration is enough because the collision events take it by const reference. A
// listener that reads the collision must include the engine's full definition, and one that needs
// the data later must copy it, as a reference does not keep the object alive.
struct Collision;
}

namespace game {

using Color = glm::vec4;  // red, green, blue, alpha

// These classes travel through events only as raw pointers, so their headers stay out of this
// widely shared one. The pointer carries no ownership: a listener that stores it must know by
// other means that the object still exists.
class Obstacle;
class FoodCollider;
class Food;
class Coins;
class CoinChest;
class BossBall;
class UnlockIsland;

// Brings the engine's template into this namespace for the macro expansion below. The pack may be
// empty, which gives EventWrapper<> for an event without an argument.
template <class... Args>
using EventWrapper = engine::EventWrapper<Args...>;

// Every event of the hub, in declaration order: X(name) or X(name, argument type).
#define CHOMPION_GAME_EVENTS(X)                                  \
  X(onLevelGenerationStarted)                                    \
  X(onLevelGenerationComplete)                                   \
  X(onLevelComplete)                                             \
  X(onMainMenuFirstTouchReceived)                                \
  X(onGameStateEntered)                                          \
  X(onGameLostStateEntered)                                      \
  X(onGameLostStateEnteredTimeDelayComplete)                     \
  X(onGameLost)                                                  \
  X(onRunnerStateEntered)                                        \
  X(onPlayerHitObstacle, Obstacle*)                              \
  X(onBossFightStarted)                                          \
  X(onPlayerExitedRunnerSegment)                                 \
  X(onBossHealthUpdated)                                         \
  X(onGameWonStateEntered)                                       \
  X(onBossIdleAnimEntered)                                       \
  X(onBossIdleAnimStarted)                                       \
  X(onBossGotPunched)                                            \
  X(onBossPushedBack)                                            \
  X(onBossBallHitPlayer)                                         \
  X(onBossHitWaterEffectsPlayPointReached)                       \
  X(onBossHitWater)                                              \
  X(onSkinUnlocked)                                              \
  X(onSkinChanged)                                               \
  X(onBossFinalTapReceived)                                      \
  X(onTooWeakFoodHit, FoodCollider*)                             \
  X(onCharacterGotPunched)                                       \
  X(onCharacterKickSlowMotionPointReached)                       \
  X(onCharacterKickSlowMotionEndPointReached)                    \
  X(onKnockedDownAnimStateExited)                                \
  X(onLowLevelCharacterCollisionEnter, const engine::Collision&) \
  X(onLowLevelCharacterCollisionExit, const engine::Collision&)  \
  X(onPlayerLevelCoinsUpdated)                                   \
  X(onPlayerCoinsUpdated)                                        \
  X(onFoodSelectionPanelOpened)                                  \
  X(onCharacterSelectionPanelOpened)                             \
  X(onCharacterSelectionPanelClosed)                             \
  X(onCharacterUnlocked, int)                                    \
  X(onBossHitCoins, int)                                         \
  X(onCharacterChanged)                                          \
  X(onNextLevelButtonClicked)                                    \
  X(onWaterColorChanged, Color)                                  \
  X(onBossBallColorChanged, Color)                               \
  X(onFloorColorChanged, Color)                                  \
  X(onRunnerSectionColorChanged, Color)                          \
  X(onInterstitialShowStarted)                                   \
  X(onInterstitialFlowComplete)                                  \
  X(onOfflineEarningsCheckComplete)                              \
  X(onOfflineEarningsFlowComplete)                               \
  X(onChestCoinCollectioinComplete)                              \
  X(onCommonCharacterRandomUnlockStarted)                        \
  X(onRareCharacterRandomUnlockStarted)                          \
  X(onCharacterRandomUnlockCompleted)                            \
  X(onMainMenuLevel2RVRewarded)                                  \
  X(onPlayerCharacterAnimPunchStateExited)                       \
  X(onTimeDelayForFinalPunchOver)                                \
  X(onAdsEnabledChanged, bool)                                   \
  X(onGameCameraTypeChanged)                                     \
  X(onFoodChanged)                                               \
  X(onLaunchFillChanged)                                         \
  X(onEndCoinMultiplierScreenShown)                              \
  X(onNewCharacterUnlockedInUnlockScreen)                        \
  X(onNewCharacterCollectedInUnlockScreen)                       \
  X(onFoodScaleChanged, float)                                   \
  X(onRunnerStateExited)                                         \
  X(onBossFightStateExited)                                      \
  X(onCoinCollectionAnimComplete)                                \
  X(onAllCoinCollectionAnimsComplete)                            \
  X(onBonusRVAppliedWithCharacterShopDisable)                    \
  X(onBonusRVGrantedFlowStarted)                                 \
  X(onBonusRVGrantedFlowComplete)                                \
  X(onArmourUpdated)                                             \
  X(onWeaponUpdated)                                             \
  X(onWingsEnabledChanged)                                       \
  X(onTimeToShowIslandUnlockUI)                                  \
  X(onIslandUnlockCollected)                                     \
  X(onUnlockIslandHit, UnlockIsland*)                            \
  X(onIslandUnlockTimeToUnlock, UnlockIsland*)                   \
  X(onRatingDeclined)                                            \
  X(onRatingAccepted)                                            \
  X(onRatingsFlowComplete)                                       \
  X(onCoinsCollected, Coins*)                                    \
  X(onHapticTriggered, engine::HapticType)                       \
  X(onFoodAboutToBeEaten, Food*)                                 \
  X(onBossBallHitRunnerGround, BossBall*)                        \
  X(onUICoinsSpawnedForCollection)                               \
  X(onCoinChestOpenStarted, CoinChest*)                          \
  X(onAudioEnabledChanged)                                       \
  X(onHapticsEnabledChanged)                                     \
  X(onMainMenuLevel2RVClicked)                                   \
  X(onBonusRVButtonClicked)                                      \
  X(onBonusRVRewarded)                                           \
  X(onSettingsMenuOpened)                                        \
  X(onTooWeakCoinChestHit, CoinChest*)                           \
  X(onSceneAboutToBeReloaded)                                    \
  X(onWaterColliderHit)                                          \
  X(onAccessibilityChanged)

// To add an event, add one X entry to the list above: the member, its name in EventNames and its
// trace hook all follow from it. The order of the entries is the order of the members and of the
// names, so moving an entry changes what EventNames returns.
class GameEvents : public SceneSingleton<GameEvents> {
 public:
// The variadic part takes whatever follows the name in an entry. X(onGameLost) becomes
// EventWrapper<> onGameLost, and X(onCharacterUnlocked, int) becomes EventWrapper<int>
// onCharacterUnlocked.
#define CHOMPION_DECLARE_EVENT(name, ...) EventWrapper<__VA_ARGS__> name;
  // Members are made here rather than by a lookup on strings, so a misspelt event name fails to
  // compile at the place that uses it.
  CHOMPION_GAME_EVENTS(CHOMPION_DECLARE_EVENT)
#undef CHOMPION_DECLARE_EVENT

  static constexpr int kEventCount = 95;

  // Connects the engine's EventTrace, if there is one.
  void OnCreate() override;

  // Every event's name, in declaration order.
  static const std::vector<std::string>& EventNames();
  // Calls `observer(eventName, argJson)` before the listeners of every raise.
  void SetTrace(std::function<void(const std::string& event, const std::string& argJson)> observer);
};

// Kept apart from GameEvents because that hub is replaced at each level reload, while listeners to
// these events must stay connected across reloads. An event added here also needs a line in both
// branches of SetTrace, or it is raised without being traced.
class GameSessionEvents : public SceneSingleton<GameSessionEvents> {
 public:
  // Carries no argument: a listener learns that the language changed, not which one is now in
  // force, and has to read that elsewhere.
  EventWrapper<> onLanguageUpdated;
  EventWrapper<> onLanguageTextUpdate;

  // Hooks up tracing as GameEvents does, but on its own: each hub fetches the sink for itself, so
  // neither depends on the other having been created first.
  void OnCreate() override;

  // Same contract as GameEvents::SetTrace, including that an empty function removes the observers.
  // The names it reports are string literals in the source file, so renaming a member does not
  // rename it in the trace.
  void SetTrace(std::function<void(const std::string& event, const std::string& argJson)> observer);
};

}  // namespace game
