#pragma once
// AdManager: the game scene's door to ads. Offers ask it for rewarded videos
// and hear the outcome through its events; it pauses the game around the
// interstitials that game moments trigger, decides when the level-end
// interstitial step is over, and keeps the banner shown.
//
// It sits between the game and two outside services: the publisher's ad
// service (engine/services/ad_service.h, installed by InstallAdService),
// which shows the videos, interstitials and the banner and reports what
// happened to them, and the app store's channel service, whose readiness of
// the "load_msg" placement says whether a video may be asked for.
//
// Every offer follows one pattern:
//
//   if (!ads->IsRewardVideoAvailable()) return;
//   ads->onRewardedVideoAdRewarded.AddListener(this, &Offer::HandleRewarded);
//   ads->onRewardedVideoAdClosed.AddListener(this, &Offer::HandleClosed);
//   ads->ShowRewardVideo(RewardedVideoType::ReviveAfterDeath, rv_placements::kReviveAfterDeath);
//
//   void Offer::HandleRewarded(const RVDatum* datum) {
//     if (!IsRewardedVideoOfType(datum, RewardedVideoType::ReviveAfterDeath)) return;
//     ... grant the reward ...
//   }
//   void Offer::HandleClosed(const RVDatum* datum) {
//     if (!IsRewardedVideoOfType(datum, RewardedVideoType::ReviveAfterDeath)) return;
//     ... remove both listeners, tidy up ...
//   }
//
// For one shown video the events come as started, (clicked,) ended,
// rewarded, closed; a video closed early gives closed alone, a video that
// cannot be shown gives show failed alone. Every event carries the datum of
// the last request passed on to the publisher service, or nullptr when this
// scene has made none (a late event of a video asked for before a reload):
// that event is nobody's.
//
// A triggered interstitial sets the time scale to 0 and raises
// onInterstitialShowStarted on the hub (so the boss fight holds the pause);
// onInterstitialFlowComplete, from whatever source, sets it back to 1.
//
// One ad manager lives per load of the game scene; its cooldown, level-end
// guards and banner flag start afresh with every level.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/services/ad_service.h"
#include "engine/ui/button.h"
#include "game/core/game_events.h"
#include "game/core/scene_singleton.h"
#include "game/services/rewarded_video_type.h"
#include "game/services/rv_datum.h"
#include "game/services/sdk_manager.h"

namespace game {

class GameSettings;

// What the ad manager asks of the modules beside it, an engine module the
// app fills in: the run's ads switch (the session manager's AdsEnabled).
// Empty: ads are on.
struct AdManagerHooks {
  std::function<bool()> adsEnabled;

  // The engine's hooks, installed empty on first use.
  static AdManagerHooks& Of(engine::Engine& engine);
};

class AdManager : public SceneSingleton<AdManager>, private engine::AdServiceListener {
 public:
  // --- Events ---
  EventWrapper<bool> onRewardedVideoAdAvailabilityChanged;
  EventWrapper<const RVDatum*> onRewardedVideoAdClickedEvent;
  EventWrapper<const RVDatum*> onRewardedVideoAdStartedEvent;
  EventWrapper<const RVDatum*> onRewardedVideoAdEndedEvent;
  EventWrapper<const RVDatum*> onRewardedVideoAdShowFailedEvent;
  EventWrapper<const RVDatum*> onRewardedVideoAdRewarded;
  EventWrapper<const RVDatum*> onRewardedVideoAdClosed;

  // True when a video asked for now would be shown and its outcome heard:
  // the publisher service's events are subscribed (the network was there at
  // creation and ads are on), no full-screen ad is playing, and the channel
  // reports the "load_msg" placement ready (always on "common" and "sucai").
  bool IsRewardVideoAvailable() const;
  // Asks for a rewarded video. When one is available the request becomes
  // the current datum and goes to the publisher service; otherwise it is
  // dropped: no event fires and the previous datum stays current.
  void ShowRewardVideo(RewardedVideoType rewardVideoType, std::string_view rewardVideoName);

  // The datum every rewarded-video event carries; nullptr before the first
  // request of this scene.
  const RVDatum* CurrentlyShowingRewardVideoType() const {
    return currentlyShowingRewardVideoType ? &*currentlyShowingRewardVideoType : nullptr;
  }
  bool WasInternetReachableOnAwake() const { return wasInternetReachableOnAwake; }
  bool HaveAdsBeenEnabledAtLeastOnce() const { return haveAdsBeenEnabledAtLeastOnce; }
  // Whether the publisher service's events reach this ad manager now.
  bool AreAdEventsSubscribed() const { return static_cast<bool>(subscription_); }
  bool BannerLoaded() const { return bannerLoaded; }
  bool HasBossFallenInWater() const { return hasBossFallenInWater; }
  bool HasUnlockIslandBeenHit() const { return hasUnlockIslandBeenHit; }
  // Seconds until a game moment may trigger an interstitial again.
  float MinTimeToNextISTrigger() const { return minTimeToNextISTrigger; }

  // For FlowHooks::addRewardedVideoAdRewardedListener: `handler` hears every
  // rewarded video of this scene's ad manager, whatever it was for, while
  // `listener` lives. Logs a warning when the scene has no ad manager.
  static void AddRewardedListenerForAnyVideo(engine::Component& listener,
                                             std::function<void()> handler);

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  engine::AdService* Service() const;
  bool AdsEnabled() const;
  void ApplyAdsEnabled(bool enabled);
  void Raise(const EventWrapper<const RVDatum*>& event) const;
  void CompleteInterstitialFlow() const;

  // Interstitial triggers.
  void RunTriggerStep();
  void HandleKickSlowMotionEndPointReached();
  void HandleChestCoinCollectionComplete();
  void HandleCharacterLeveledUp(int level);
  void HandleRunnerStateEntered();
  void HandleGameLost();
  void HandleInterstitialFlowComplete();

  // The level-end step.
  void HandleBossHitWater();
  void HandleUnlockIslandHit(UnlockIsland* island);
  void HandleIslandUnlockCollected();
  engine::Sequence CompleteInterstitialFlowAfter(float seconds);

  // The publisher service's events.
  void OnBannerLoaded() override;
  void OnBannerLoadFailed(const std::string& error) override;
  void OnInterstitialClosed() override;
  void OnInterstitialLoadFailed(const std::string& error) override;
  void OnInterstitialShowFailed(const std::string& error) override;
  void OnRewardedVideoAvailabilityChanged(bool available, const std::string& text) override;
  void OnRewardedVideoClicked(const std::string& placement) override;
  void OnRewardedVideoStarted(const std::string& placement) override;
  void OnRewardedVideoEnded(const std::string& placement) override;
  void OnRewardedVideoShowFailed(const std::string& placement, const std::string& error) override;
  void OnRewardedVideoRewarded(const std::string& placement,
                               const engine::AdReward& reward) override;
  void OnRewardedVideoClosed(const std::string& placement) override;

  std::optional<RVDatum> currentlyShowingRewardVideoType;
  bool wasInternetReachableOnAwake = false;
  bool haveAdsBeenEnabledAtLeastOnce = false;
  bool bannerLoaded = false;
  bool hasBossFallenInWater = false;
  bool hasUnlockIslandBeenHit = false;
  float minTimeToNextISTrigger = 0.0f;

  const GameSettings* settings_ = nullptr;  // read once, at creation
  engine::Ref<GameEvents> hub_;
  engine::AdService::Subscription subscription_;
};

// ActivateIfRewardVideoAvailable: shows a rewarded-video button while videos
// are available and hides it while they are not. It lives on the object it
// hides, so it keeps listening while hidden.
class ActivateIfRewardVideoAvailable : public engine::Component {
 public:
  engine::Ref<engine::GameObject> rVAvailableUI;  // optional
  engine::Ref<engine::GameObject> loadingIcon;    // optional; hidden at every change
  std::vector<engine::Ref<engine::Button>> buttons;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void ApplyAvailability(bool available);

  engine::Ref<AdManager> adManager_;
};

// Makes the publisher ad service an engine module and advances its clock
// with the unscaled frame time in the input stage of every frame, so ads
// play on while the game is paused. Installing again replaces the service.
engine::AdService& InstallAdService(engine::Engine& engine, engine::AdServiceDef def);
// The same from the command line's --ads and --seed (the channel's set-up);
// an unknown ads mode is an error in the log and reads as "always".
engine::AdService& InstallAdService(engine::Engine& engine, const ChannelSetup& setup);

}  // namespace game
