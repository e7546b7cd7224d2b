#pragma once
// UIManager: the screen manager. The scene singleton on the game's
// user-interface canvas that switches between the four full screens
// (loading, in-game, lost, won), each switch playing its authored
// transition: the screen left moves out and the screen entered moves in,
// one after the other (queued) or both at once (simultaneous). When a switch
// has finished, onTransitionComplete reports the screen now shown.
//
// It also holds the debug overlays, the exit-game panel, the interface's
// audio source and the coin-collection widget, and it handles the back key.
//
// A switch requested while another runs is dropped. Whoever must not lose
// its switch (the level manager, when the level is ready) waits until
// IsTransitioning() is false; a touch that starts play waits for the switch
// to the Game screen to have completed (IsShowing(ScreenType::Game)).
#include <optional>

#include "engine/audio/audio_source.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/canvas.h"
#include "game/core/scene_singleton.h"
#include "game/ui/screen_data.h"

namespace game {

class UIManager : public SceneSingleton<UIManager> {
 public:
  using ScreenType = game::ScreenType;

  // --- Authored, in this order ---
  // One entry per screen type but None, in the enumeration's order.
  std::vector<ScreenDatum> screens;
  // For every pair of screens without an entry of its own in `transitions`.
  ScreenPairTransitionData defaultTransition;
  std::vector<ScreenPairTransitionDataWithScreens> transitions;
  engine::Ref<engine::GameObject> FPSCounterScreen;
  engine::Ref<engine::GameObject> virtualCursorScreen;
  engine::Ref<engine::GameObject> debugMenuScreen;
  engine::Ref<engine::GameObject> coinCollectionAnimUI;
  engine::Ref<engine::GameObject> _exitGamePanel;
  // Muted while the player has turned audio off.
  engine::Ref<engine::AudioSource> AudioSource;

  // Invoked once at the end of every switch with the screen now shown.
  engine::EventWrapper<ScreenType> onTransitionComplete;

  // Starts a switch from the current screen; dropped while one runs.
  void SwitchToScreen(ScreenType screenType);
  // None until the first switch (to Loading) has completed.
  ScreenType CurrentScreenType() const;
  // True from the start of a switch until its completion.
  bool IsTransitioning() const { return isTransitioning; }
  // The screen is the current one and no switch is running.
  bool IsShowing(ScreenType type) const { return !isTransitioning && CurrentScreenType() == type; }
  // The shared coin-collection widget.
  engine::GameObject* CoinCollectionAnimUI() const { return coinCollectionAnimUI.Get(); }
  engine::Canvas* GetCanvas() const { return canvas.Get(); }

  // The transition for a switch between two screens.
  const ScreenPairTransitionData& GetScreenPairTransitionData(ScreenType from, ScreenType to) const;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Startup();
  void AudioChange();
  void ShowDebugOverlays();
  const ScreenDatum* FindScreen(ScreenType type) const;
  void HandleBackKey();
  void OpenExitGamePanel();

  engine::Sequence PerformTransition(ScreenDatum datum, ScreenTransitionData data);
  engine::Sequence PerformQueuedTransitions(ScreenDatum from, ScreenDatum to,
                                            ScreenPairTransitionData pair);
  engine::Sequence PerformSimultaneousTransitions(ScreenDatum from, ScreenDatum to,
                                                  ScreenPairTransitionData pair);
  void CompleteSwitch(const ScreenDatum& from, const ScreenDatum& to);

  // Reactions to the hub and the player character.
  void HandleLevelGenerationStarted() { SwitchToScreen(ScreenType::Loading); }
  void HandleLevelGenerationComplete() { SwitchToScreen(ScreenType::Game); }
  void HandleGameLostDelayComplete() { SwitchToScreen(ScreenType::GameLost); }
  void HandleGameWonStateEntered() { SwitchToScreen(ScreenType::GameWon); }
  void HandleCharacterRevived() { SwitchToScreen(ScreenType::Game); }
  void HandleEndCoinMultiplierScreenShown();
  void HandleSceneAboutToBeReloaded();
  void HandleTransitionComplete(ScreenType type);

  engine::Ref<engine::Canvas> canvas;
  std::optional<ScreenDatum> currentScreenDatum;
  bool isTransitioning = false;
  // The switch being played, so a manager disabled mid-switch can finish it.
  std::optional<std::pair<ScreenDatum, ScreenDatum>> runningSwitch;
};

}  // namespace game
