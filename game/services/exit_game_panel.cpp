/*
 * Ties the confirmation panel to SDKManager: enabling it requests the ads and announces it open,
 * and both buttons close the native ad before hiding the panel or quitting.
 */
#include "game/services/exit_game_panel.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/services/sdk_manager.h"

namespace game {

void ExitGamePanel::Fields(engine::FieldVisitor& v) {
  v("stayBtn", stayBtn);
  v("exitBtn", exitBtn);
}

void ExitGamePanel::OnEnable() {
  SDKManager::ShowInterstitial(channel_names::kExitGame);
  SDKManager::OnExitGamePanelChange(true);
  SDKManager::ShowNative();
}

void ExitGamePanel::OnStart() {
  if (stayBtn) stayBtn->onClick.AddListener(this, &ExitGamePanel::Stay);
  if (exitBtn) exitBtn->onClick.AddListener(this, &ExitGamePanel::Exit);
}

void ExitGamePanel::Stay() {
  // Restores the time scale kept by PauseForExitDialog, or sets 1 when none was kept.
  SDKManager::ResumeAfterExitDialog();
  SDKManager::CloseNative();
  SDKManager::OnExitGamePanelChange(false);
  Owner().SetActive(false);
}

void ExitGamePanel::Exit() {
  SDKManager::CloseNative();
  GetEngine().RequestQuit();
}

}  // namespace game
