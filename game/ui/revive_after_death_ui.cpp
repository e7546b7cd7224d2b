#include "game/ui/revive_after_death_ui.h"

#include "engine/core/engine.h"
#include "game/character/character_levels_data.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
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
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onGameLostStateEnteredTimeDelayComplete.AddListener(this,
                                                             &ReviveAfterDeathUI::HandleNewDeath);
}

void ReviveAfterDeathUI::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onGameLostStateEnteredTimeDelayComplete.RemoveListener(
        this, &ReviveAfterDeathUI::HandleNewDeath);
}

// The lost screen comes up for a death: its offer is fresh.
void ReviveAfterDeathUI::HandleNewDeath() {
  spent_ = false;
  if (engine::Button* button = rvButton.Get(); button && !waitingForVideo_)
    button->interactable = true;
}

void ReviveAfterDeathUI::OnEnable() {
  if (engine::Image* icon = level3Icon.Get()) {
    const PlayerCharacter* player = FindPlayerCharacter();
    const CharacterLevelsData* data = player ? player->CurrentCharacterData() : nullptr;
    if (data) icon->sprite = data->Level3RevivalRVIcon();
  }
  // A fresh offer on every death, unless a video of this offer is still out
  // or this death's revive is paid for (the button comes and goes with the
  // videos' availability while the screen is up).
  if (engine::Button* button = rvButton.Get(); button && !waitingForVideo_)
    button->interactable = !spent_;
}

void ReviveAfterDeathUI::Revive() {
  // One revive per death: the screen stays up a moment after the reward,
  // and a second press there would bring back a player who is alive.
  if (waitingForVideo_ || spent_) return;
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
  spent_ = true;
  if (engine::Button* button = rvButton.Get()) button->interactable = false;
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
  if (engine::Button* button = rvButton.Get()) button->interactable = !spent_;
}

}  // namespace game
