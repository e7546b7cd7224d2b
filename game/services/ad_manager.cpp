/*
 * Connects game moments and offers to the ad service. OnCreate listens to the scene's hub and the
 * player, then, if the network is there, subscribes to the service; that subscription gates
 * rewarded videos and triggered interstitials alike. Offers go through ShowRewardVideo, which
 * stores a datum that Raise later hands out with each outcome. Interstitials go through
 * RunTriggerStep, which stops time until the flow-complete event comes back over the hub. The rest
 * switches a button with video availability and installs the service as an engine module.
 */
#include "game/services/ad_manager.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_settings.h"

namespace game {

// Creates the module on the first request, so callers always get a reference and may fill in or
// read the hook in either order.
AdManagerHooks& AdManagerHooks::Of(engine::Engine& engine) {
  if (auto* hooks = engine.GetModule<AdManagerHooks>()) return *hooks;
  return engine.SetModule(std::make_shared<AdManagerHooks>());
}

// ------------------------------------------------------------ lifecycle

void AdManager::OnCreate() {
  engine::Engine& engine = GetEngine();
  if (AssetAccessor* accessor = AssetAccessor::Instance()) settings_ = accessor->GameSettings();

  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub_.Reset(hub);
    hub->onChestCoinCollectioinComplete.AddListener(this,
                                                    &AdManager::HandleChestCoinCollectionComplete);
    hub->onRunnerStateEntered.AddListener(this, &AdManager::HandleRunnerStateEntered);
    hub->onGameLost.AddListener(this, &AdManager::HandleGameLost);
    hub->onCharacterKickSlowMotionEndPointReached.AddListener(
        this, &AdManager::HandleKickSlowMotionEndPointReached);
    hub->onBossHitWater.AddListener(this, &AdManager::HandleBossHitWater);
    hub->onInterstitialFlowComplete.AddListener(this, &AdManager::HandleInterstitialFlowComplete);
    hub->onUnlockIslandHit.AddListener(this, &AdManager::HandleUnlockIslandHit);
    hub->onIslandUnlockCollected.AddListener(this, &AdManager::HandleIslandUnlockCollected);
  } else {
    engine.GetLog().Error("ads: the ad manager found no GameEvents in the scene");
  }
  // The player may still be inactive when the ad manager is created, so inactive objects are
  // searched too.
  if (auto* player = engine.FindObjectOfType<PlayerCharacter>(/*includeInactive=*/true))
    player->onCharacterLeveledUp.AddListener(this, &AdManager::HandleCharacterLeveledUp);

  engine::AdService* service = Service();
  if (!service) engine.GetLog().Warning("ads: no ad service installed; ads stay off");
  // Read once and kept for the life of this ad manager: a network that comes back later does not
  // turn ads on until another one is created.
  wasInternetReachableOnAwake = service && service->IsInternetReachable();
  // Without the network nothing of the publisher's is used for this level.
  if (!wasInternetReachableOnAwake) return;

  // With ads off this does nothing, since haveAdsBeenEnabledAtLeastOnce is still false. With ads
  // on it subscribes, so the answers to banner requests are heard.
  ApplyAdsEnabled(AdsEnabled());
  if (AdsEnabled())
    service->LoadBanner(engine::BannerSize::Standard, engine::BannerPosition::Bottom);
  if (settings_ && settings_->ISTriggersEnabled())
    minTimeToNextISTrigger = settings_->ISTriggerDuration();
}

void AdManager::OnStart() {
  // False as well while the publisher's events are not heard (ads off), so
  // no button offers a video whose outcome would never come.
  engine::AdService* service = Service();
  const bool available = wasInternetReachableOnAwake && AreAdEventsSubscribed() && service &&
                         service->IsRewardedVideoAvailable();
  onRewardedVideoAdAvailabilityChanged.Invoke(available);
}

void AdManager::OnUpdate() {
  // Scaled time: the cooldown stands still while the game is paused.
  if (settings_ && settings_->ISTriggersEnabled() && minTimeToNextISTrigger > 0.0f)
    minTimeToNextISTrigger -= GetEngine().GetTime().deltaTime;
}

void AdManager::OnDestroy() {
  // Without the network at creation nothing was subscribed or shown, so there is nothing to undo.
  if (wasInternetReachableOnAwake) ApplyAdsEnabled(false);
}

engine::AdService* AdManager::Service() const {
  return GetEngine().GetModule<engine::AdService>();
}

bool AdManager::AdsEnabled() const {
  const auto& adsEnabled = AdManagerHooks::Of(GetEngine()).adsEnabled;
  // The hook is asked on every call, so its answer may change during a level.
  return !adsEnabled || adsEnabled();
}

// Switching on subscribes and brings up the banner; switching off drops the subscription and hides
// the banner, but does nothing if ads were never on. bannerLoaded is kept when switching off, so
// switching on again shows the loaded banner without a new request.
void AdManager::ApplyAdsEnabled(bool enabled) {
  engine::AdService* service = Service();
  if (enabled) {
    if (!service) return;
    // A subscription already held is kept, so repeated calls do not replace it.
    if (!subscription_) subscription_ = service->Subscribe(*this);
    haveAdsBeenEnabledAtLeastOnce = true;
    if (!AdsEnabled()) return;
    if (bannerLoaded)
      service->ShowBanner();
    else
      service->LoadBanner(engine::BannerSize::Standard, engine::BannerPosition::Bottom);
    return;
  }
  if (!haveAdsBeenEnabledAtLeastOnce) return;
  // Beyond ending the events, an empty subscription makes IsRewardVideoAvailable answer false and
  // RunTriggerStep return early.
  subscription_.Reset();
  if (bannerLoaded && service) service->HideBanner();
}

// ------------------------------------------------------- rewarded videos

bool AdManager::IsRewardVideoAvailable() const {
  // A video whose outcome would never be heard (no network at creation, ads
  // off) or that the service would refuse (another ad playing) is not
  // offered; the channel is asked last, as each positive answer is counted.
  if (!subscription_) return false;
  engine::AdService* service = Service();
  if (!service || service->IsShowingFullScreenAd()) return false;
  return SDKManager::IsAdReady(channel_names::kNative);
}

void AdManager::ShowRewardVideo(RewardedVideoType rewardVideoType,
                                std::string_view rewardVideoName) {
  // Built before the check because the log line of a refused request needs its event name.
  RVDatum datum{rewardVideoType, std::string(rewardVideoName)};
  if (!IsRewardVideoAvailable()) {
    GetEngine().GetLog().Infof("ads: no rewarded video available for {}", datum.EventName());
    return;
  }
  // Stored before the service is called, so an event raised during that call already carries this
  // request and not the one before.
  currentlyShowingRewardVideoType = std::move(datum);
  // The service needs no null check here, as IsRewardVideoAvailable has just returned false for a
  // missing one.
  Service()->ShowRewardedVideo(rewardVideoName);
}

void AdManager::Raise(const EventWrapper<const RVDatum*>& event) const {
  if (!currentlyShowingRewardVideoType) {
    // Handlers are still called when there is no datum, so they must accept nullptr.
    event.Invoke(nullptr);
    return;
  }
  // A copy: a handler may ask for the next video, which replaces the current
  // datum, while later handlers still read this one.
  const RVDatum datum = *currentlyShowingRewardVideoType;
  event.Invoke(&datum);
}

void AdManager::AddRewardedListenerForAnyVideo(engine::Component& listener,
                                               std::function<void()> handler) {
  AdManager* ads = SceneInstance();
  if (!ads) {
    listener.GetEngine().GetLog().Warning(
        "ads: no ad manager in the scene; rewarded videos go unheard");
    return;
  }
  // The handler is moved into the wrapper, which drops the datum, so it cannot tell which offer
  // the video was for.
  ads->onRewardedVideoAdRewarded.AddListener(
      &listener, [handler = std::move(handler)](const RVDatum*) { handler(); });
}

// --------------------------------------------------- interstitial triggers

void AdManager::RunTriggerStep() {
  // With no network or ads off no interstitial is shown, and nothing would
  // ever end the pause.
  if (!subscription_ || !AdsEnabled()) return;
  // A moment that falls within the cooldown is dropped, not queued.
  if (minTimeToNextISTrigger > 0.0f) return;
  // Added, not assigned, so the time by which the countdown ran past zero is carried over: with a
  // duration of 30 and -0.01 left, the next wait is 29.99 seconds.
  minTimeToNextISTrigger += settings_ ? settings_->ISTriggerDuration() : 0.0f;
  GetEngine().GetTime().SetTimeScale(0.0f);
  // Before the request: whatever answers it (even a failure) comes after,
  // and the game stays paused until onInterstitialFlowComplete.
  if (GameEvents* hub = hub_.Get()) hub->onInterstitialShowStarted.Invoke();
  Service()->ShowInterstitial();
}

// This handler and the next four each tie one game moment to its own switch in the settings, and
// without settings none of them triggers. They share one cooldown, so an interstitial at one
// moment also holds back the others.
void AdManager::HandleKickSlowMotionEndPointReached() {
  if (settings_ && settings_->KickISTriggerEnabled()) RunTriggerStep();
}

void AdManager::HandleChestCoinCollectionComplete() {
  if (settings_ && settings_->ChestISTriggerEnabled()) RunTriggerStep();
}

void AdManager::HandleCharacterLeveledUp(int) {
  if (settings_ && settings_->EvolutionISTriggerEnabled()) RunTriggerStep();
}

void AdManager::HandleRunnerStateEntered() {
  if (settings_ && settings_->RunnerStartISTriggerEnabled()) RunTriggerStep();
}

void AdManager::HandleGameLost() {
  if (settings_ && settings_->GameLostISTriggerEnabled()) RunTriggerStep();
}

void AdManager::HandleInterstitialFlowComplete() {
  // Heard through the hub, so a completion from the level-end step resumes time just as a closed
  // interstitial does.
  GetEngine().GetTime().SetTimeScale(1.0f);
}

void AdManager::CompleteInterstitialFlow() const {
  // This scene's hub: while a reload runs, a second game scene may be loading.
  if (GameEvents* hub = hub_.Get()) hub->onInterstitialFlowComplete.Invoke();
}

// ---------------------------------------------------------- level end

void AdManager::HandleBossHitWater() {
  // Only the first fall counts, and not after the unlock island was hit: the flow then ends
  // through HandleIslandUnlockCollected instead of this delay.
  if (hasBossFallenInWater || hasUnlockIslandBeenHit) return;
  // Set before the sequence starts, so another hit during the delay cannot start a second one.
  hasBossFallenInWater = true;
  StartSequence(
      CompleteInterstitialFlowAfter(settings_ ? settings_->ShowInterstitialTimeDelay() : 0.0f));
}

engine::Sequence AdManager::CompleteInterstitialFlowAfter(float seconds) {
  co_await engine::Seconds(seconds);
  CompleteInterstitialFlow();
}

void AdManager::HandleUnlockIslandHit(UnlockIsland*) {
  // Only marks the island as hit; the flow completes when its unlock is collected.
  hasUnlockIslandBeenHit = true;
}

void AdManager::HandleIslandUnlockCollected() {
  CompleteInterstitialFlow();
}

// ---------------------------------------------- the publisher's events

void AdManager::OnBannerLoaded() {
  // Ads may have been switched off between the request and this answer; the banner is then neither
  // recorded as loaded nor shown.
  if (!AdsEnabled()) return;
  bannerLoaded = true;
  if (engine::AdService* service = Service()) service->ShowBanner();
}

void AdManager::OnBannerLoadFailed(const std::string& error) {
  if (!AdsEnabled()) return;
  GetEngine().GetLog().Infof("ads: banner load failed ({}); loading again", error);
  if (engine::AdService* service = Service())
    service->LoadBanner(engine::BannerSize::Standard, engine::BannerPosition::Bottom);
}

// Closing, a failed load and a failed show all complete the flow. RunTriggerStep has set the time
// scale to 0, so an ending that did not report back would leave the game paused.
void AdManager::OnInterstitialClosed() {
  CompleteInterstitialFlow();
}

void AdManager::OnInterstitialLoadFailed(const std::string&) {
  CompleteInterstitialFlow();
}

void AdManager::OnInterstitialShowFailed(const std::string& error) {
  GetEngine().GetLog().Infof("ads: interstitial show failed: {}", error);
  CompleteInterstitialFlow();
}

void AdManager::OnRewardedVideoAvailabilityChanged(bool available, const std::string&) {
  // Passes on the service's answer as it is; ShowRewardVideo makes its own full check before a
  // video is requested.
  onRewardedVideoAdAvailabilityChanged.Invoke(available);
}

// The six rewarded-video callbacks from here on ignore the service's placement text and go through
// Raise, so handlers recognise their video by the stored datum.
void AdManager::OnRewardedVideoClicked(const std::string&) {
  Raise(onRewardedVideoAdClickedEvent);
}

void AdManager::OnRewardedVideoStarted(const std::string&) {
  Raise(onRewardedVideoAdStartedEvent);
}

void AdManager::OnRewardedVideoEnded(const std::string&) {
  Raise(onRewardedVideoAdEndedEvent);
}

void AdManager::OnRewardedVideoShowFailed(const std::string&, const std::string&) {
  Raise(onRewardedVideoAdShowFailedEvent);
}

void AdManager::OnRewardedVideoRewarded(const std::string&, const engine::AdReward&) {
  // The service's reward is not passed on; what to grant is left to the handler, which has only
  // the datum to go by.
  Raise(onRewardedVideoAdRewarded);
}

void AdManager::OnRewardedVideoClosed(const std::string&) {
  Raise(onRewardedVideoAdClosed);
}

// --------------------------------------------- ActivateIfRewardVideoAvailable

void ActivateIfRewardVideoAvailable::Fields(engine::FieldVisitor& v) {
  v("rVAvailableUI", rVAvailableUI);
  v("loadingIcon", loadingIcon);
  v("buttons", buttons);
}

void ActivateIfRewardVideoAvailable::OnCreate() {
  AdManager* ads = AdManager::SceneInstance();
  // Kept so that OnDestroy removes the listener from the manager it was added to, even if the
  // scene instance has changed by then.
  adManager_.Reset(ads);
  if (ads)
    ads->onRewardedVideoAdAvailabilityChanged.AddListener(
        this, &ActivateIfRewardVideoAvailable::ApplyAvailability);
  // The event tells only of later changes, so the state at creation is applied here; with no ad
  // manager the button is hidden.
  ApplyAvailability(ads && ads->IsRewardVideoAvailable());
}

void ActivateIfRewardVideoAvailable::OnDestroy() {
  if (AdManager* ads = adManager_.Get())
    ads->onRewardedVideoAdAvailabilityChanged.RemoveListener(
        this, &ActivateIfRewardVideoAvailable::ApplyAvailability);
}

void ActivateIfRewardVideoAvailable::ApplyAvailability(bool available) {
  for (const auto& button : buttons)
    if (button) button->interactable = available;
  if (loadingIcon) loadingIcon->SetActive(false);
  // Compares the object's own active flag first, so an unchanged state causes no further SetActive
  // call.
  if (Owner().ActiveSelf() != available) Owner().SetActive(available);
  if (rVAvailableUI && rVAvailableUI->ActiveSelf() != available)
    rVAvailableUI->SetActive(available);
}

// ------------------------------------------------------------ set-up

engine::AdService& InstallAdService(engine::Engine& engine, engine::AdServiceDef def) {
  // Must be read before SetModule, after which a service is present in either case.
  const bool firstInstall = engine.GetModule<engine::AdService>() == nullptr;
  auto& service =
      engine.SetModule(std::make_shared<engine::AdService>(std::move(def), engine.GetLog()));
  if (firstInstall) {
    engine::Engine* e = &engine;
    engine.AddSystem(engine::FrameStage::Input, [e] {
      // Looked up every frame instead of captured, so a replacement service is advanced by the
      // system already added. Adding a system on each install would advance the clock twice a
      // frame.
      if (auto* ads = e->GetModule<engine::AdService>())
        ads->Advance(e->GetTime().unscaledDeltaTime);
    });
  }
  return service;
}

engine::AdService& InstallAdService(engine::Engine& engine, const ChannelSetup& setup) {
  engine::AdServiceDef def;
  def.seed = setup.seed;
  if (auto mode = engine::ParseAdsMode(setup.ads)) {
    def.fill = *mode;
  } else {
    // The fill mode is left at the definition's default in this case, and installation goes on.
    engine.GetLog().Errorf("ads: unknown ads mode \"{}\" (always, never or flaky); using always",
                           setup.ads);
  }
  return InstallAdService(engine, std::move(def));
}

}  // namespace game
