#pragma once
// SessionManager: the facts of one run of the application, which outlive
// every level but are not saved: whether ads are on in this run, whether the
// offline-earnings check has been made in this run, and at which level number
// the rating prompt is due.
//
// A Singleton on its own root object of the game scene: the copy that comes
// with the first game scene of the run is kept (its object survives every
// reload); the copies that come with later game scenes are discarded, and
// each tells the kept one to follow the new scene's event hub, so a rating
// declined in any level moves the next prompt on.
//
//   if (SessionManager* session = SessionManager::Instance()) session->SetAdsEnabled(false);
#include "game/core/scene_singleton.h"

namespace game {

class GameEvents;

class SessionManager : public Singleton<SessionManager> {
 public:
  bool HasOfflineEarningsCheckBeenDone() const { return hasOfflineEarningsCheckBeenDone; }
  bool AdsEnabled() const { return adsEnabled; }
  // A change raises onAdsEnabledChanged(value); the same value raises nothing.
  void SetAdsEnabled(bool value);
  // The level number at which the rating prompt is due; -1 for none.
  int NextRatingPanelPopupLevel() const { return nextRatingPanelPopupLevel; }

  void OnCreate() override;

 private:
  // Listens on the game scene's hub of now; the kept instance does this for
  // every game scene of the run.
  void FollowHub();
  void HandleOfflineEarningsCheckComplete();
  void HandleRatingDeclined();

  bool hasOfflineEarningsCheckBeenDone = false;
  bool adsEnabled = true;
  int nextRatingPanelPopupLevel = -1;
  bool ratingListened_ = false;
};

}  // namespace game
