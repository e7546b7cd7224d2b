#include "game/ui/revive_after_death_ui.h"

#include "engine/core/engine.h"
#include "game/character/character_levels_data.h"
#include "game/character/player_character.h"
#include "game/flow/level_manager.h"
#include "game/services/ad_manager.h"
#include "game/services/sdk_manager.h"

namespace game {

void ReviveAfterDeathUI::Fields(engine::FieldVisitor& v) {
  v("rvButton", rvButton);
  v("level3Icon", level3Icon);
}

void ReviveAfterDeathUI::OnCreate() {
  if (engine::Button* button = rvButton.Get())
    button->onClick.AddListener(this, &ReviveAfterDeathUI::Revive);
}

void ReviveAfterDeathUI::OnEnable() {
  if (engine::Image* icon = level3Icon.Get()) {
    const PlayerCharacter* player = FindPlayerCharacter();
    const CharacterLevelsData* data = player ? player->CurrentCharacterData() : nullptr;
    if (data) icon->sprite = data->Level3RevivalRVIcon();
  }
  // A fresh offer on every death, unless a video of this offer is still out.
  if (engine::Button* button = rvButton.Get(); button && !waitingForVideo_)
    button->interactable = true;
}

void ReviveAfterDeathUI::Revive() {
  if (waitingForVideo_) return;
  AdManager* ads = AdManager::SceneInstance();
  if (!ads || !ads->IsRewardVideoAvailable()) return;
  SDKManager::CloseNative();
  waitingForVideo_ = true;
  if (engine::Button* button = rvButton.Get()) button->interactable = false;
  // Never twice on the list: a second revive from one reward would be a fault.
  if (!ads->onRewardedVideoAdRewarded.HasListener(
          this, &ReviveAfterDeathUI::HandleRewardedVideoAdRewarded))
    ads->onRewardedVideoAdRewarded.AddListener(this,
                                               &ReviveAfterDeathUI::HandleRewardedVideoAdRewarded);
  if (!ads->onRewardedVideoAdClosed.HasListener(this,
                                                &ReviveAfterDeathUI::HandleRewardedVideoAdClosed))
    ads->onRewardedVideoAdClosed.AddListener(this,
                                             &ReviveAfterDeathUI::HandleRewardedVideoAdClosed);
  if (!ads->onRewardedVideoAdShowFailedEvent.HasListener(
          this, &ReviveAfterDeathUI::HandleRewardedVideoAdShowFailed))
    ads->onRewardedVideoAdShowFailedEvent.AddListener(
        this, &ReviveAfterDeathUI::HandleRewardedVideoAdShowFailed);
  ads->ShowRewardVideo(RewardedVideoType::ReviveAfterDeath, rv_placements::kReviveAfterDeath);
}

void ReviveAfterDeathUI::HandleRewardedVideoAdRewarded(const RVDatum* datum) {
  if (!IsRewardedVideoOfType(datum, RewardedVideoType::ReviveAfterDeath)) return;
  if (AdManager* ads = AdManager::SceneInstance())
    ads->onRewardedVideoAdRewarded.RemoveListener(
        this, &ReviveAfterDeathUI::HandleRewardedVideoAdRewarded);
  if (PlayerCharacter* player = FindPlayerCharacter()) {
    player->ReviveCharacter();
  } else {
    GetEngine().GetLog().Error("ReviveAfterDeathUI: no player character to revive");
  }
}

void ReviveAfterDeathUI::HandleRewardedVideoAdClosed(const RVDatum* datum) {
  if (!IsRewardedVideoOfType(datum, RewardedVideoType::ReviveAfterDeath)) return;
  EndVideoWait();
}

// A video that could not be shown ends the wait as one closed without reward.
void ReviveAfterDeathUI::HandleRewardedVideoAdShowFailed(const RVDatum* datum) {
  if (!IsRewardedVideoOfType(datum, RewardedVideoType::ReviveAfterDeath)) return;
  EndVideoWait();
}

void ReviveAfterDeathUI::EndVideoWait() {
  if (AdManager* ads = AdManager::SceneInstance()) {
    ads->onRewardedVideoAdRewarded.RemoveListener(
        this, &ReviveAfterDeathUI::HandleRewardedVideoAdRewarded);
    ads->onRewardedVideoAdClosed.RemoveListener(this,
                                                &ReviveAfterDeathUI::HandleRewardedVideoAdClosed);
    ads->onRewardedVideoAdShowFailedEvent.RemoveListener(
        this, &ReviveAfterDeathUI::HandleRewardedVideoAdShowFailed);
  }
  waitingForVideo_ = false;
  if (engine::Button* button = rvButton.Get()) button->interactable = true;
}

}  // namespace game
