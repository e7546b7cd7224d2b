/*
 * Runs the lost screen: it holds the restart button back after each enabling, moves it between two
 * placements as the revive offer comes and goes, and carries out a single restart. OnCreate
 * captures the authored placement, without which PlaceRestartButton does nothing; enabling and
 * every update then call that method. restarted_ is the latch that keeps the restart from running
 * twice.
 */
#include "game/ui/game_lost_ui_controller.h"

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_events.h"
#include "game/flow/level_manager.h"
#include "game/services/sdk_manager.h"
#include "game/ui/revive_after_death_ui.h"

namespace game {

namespace {

void ShowButton(const engine::Ref<engine::Button>& button, bool shown) {
  if (engine::Button* b = button.Get()) b->Owner().SetActive(shown);
}

}  // namespace

void GameLostUIController::Fields(engine::FieldVisitor& v) {
  v("restartLevelButton", restartLevelButton);
  v("reviveAfterDeathUI", reviveAfterDeathUI);
}

void GameLostUIController::OnCreate() {
  ShowButton(restartLevelButton, false);
  // Captured before the first PlaceRestartButton call, which may overwrite these very values with
  // the offer's.
  if (engine::Button* button = restartLevelButton.Get())
    if (auto* rect = button->Owner().GetComponent<engine::RectTransform>())
      authoredPlacement_ =
          Placement{rect->anchorMin, rect->anchorMax, rect->pivot, rect->AnchoredPosition()};
  PlaceRestartButton();
  if (engine::Button* button = restartLevelButton.Get())
    button->onClick.AddListener(this, &GameLostUIController::RestartLevel);
}

void GameLostUIController::OnEnable() {
  // Every showing of the screen (a second death after a revive too) holds
  // the button back for the same time.
  if (!restarted_) ShowButton(restartLevelButton, false);
  PlaceRestartButton();
  StartSequence(ShowRestartButtonAfterDelay());
  SDKManager::ShowNative();
}

// The offer comes and goes with the videos' availability while the screen is up.
void GameLostUIController::OnUpdate() {
  PlaceRestartButton();
}

void GameLostUIController::PlaceRestartButton() {
  engine::Button* button = restartLevelButton.Get();
  if (!button || !authoredPlacement_) return;
  auto* rect = button->Owner().GetComponent<engine::RectTransform>();
  if (!rect) return;
  ReviveAfterDeathUI* revive = reviveAfterDeathUI.Get();
  auto* reviveRect = revive ? revive->Owner().GetComponent<engine::RectTransform>() : nullptr;
  // An offer that is unset or has no rect counts as shown, which keeps the authored place and
  // guarantees reviveRect is non-null in the other branch below.
  const bool reviveShown = !reviveRect || revive->Owner().ActiveSelf();
  // The empty optional equals neither true nor false, so the first call always places the button;
  // later calls write only when the offer's state flips.
  if (placedForRevive_ == reviveShown) return;
  placedForRevive_ = reviveShown;
  // Anchors and pivot travel with the position because an anchored position only has meaning
  // relative to them. The button's size is left alone.
  const Placement place = reviveShown
                              ? *authoredPlacement_
                              : Placement{reviveRect->anchorMin, reviveRect->anchorMax,
                                          reviveRect->pivot, reviveRect->AnchoredPosition()};
  rect->anchorMin = place.anchorMin;
  rect->anchorMax = place.anchorMax;
  rect->pivot = place.pivot;
  rect->SetAnchoredPosition(place.position);
}

engine::Sequence GameLostUIController::ShowRestartButtonAfterDelay() {
  co_await engine::Seconds(kRestartButtonDelaySeconds);
  ShowButton(restartLevelButton, true);
}

void GameLostUIController::RestartLevel() {
  if (restarted_) return;
  // Set before anything else runs, so a repeated call stops at the check above even when it
  // doesn't come through the button.
  restarted_ = true;
  if (engine::Button* button = restartLevelButton.Get()) button->interactable = false;
  SDKManager::CloseNative();
  SDKManager::ShowInterstitial(channel_names::kLevelFail);
  // Raised before the reload is requested, so listeners hear of the loss first.
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onGameLost.Invoke();
  if (LevelManager* levels = LevelManager::SceneInstance()) {
    levels->ReloadLevel(false);
  } else {
    GetEngine().GetLog().Error("GameLostUIController: no LevelManager; the level is not restarted");
  }
}

}  // namespace game
