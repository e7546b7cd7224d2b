/*
 * Simulates rewarded videos, interstitials and a banner on a clock that moves only in Advance.
 * Requests change the state at once but put their outcome in a pending queue as closures over
 * copied strings, so nothing reaches a listener from inside the request. Advance moves the clock,
 * ends the ad or banner wait that is due, compares availability with the last seen value, and then
 * hands the queue to the listeners. Subscriptions hold a weak pointer to the listener list and an
 * id, with which they remove their own entry.
 */
#include "engine/services/ad_service.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Frame times add up with rounding; an ad whose time is this close to up is over.
constexpr double kTimeEpsilon = 1e-5;

float NonNegative(float value) {
  return value > 0.0f ? value : 0.0f;  // NaN too
}

}  // namespace

// ---------------------------------------------------------- subscriptions

struct AdService::Subscription::Listeners {
  struct Entry {
    std::uint64_t id;
    // Not owned: the subscription has to go before the listener does, or Deliver would call
    // through a dangling pointer.
    AdServiceListener* listener;
  };
  std::vector<Entry> entries;
  // Starts at 1 because id 0 marks an empty subscription.
  std::uint64_t nextId = 1;

  bool Has(std::uint64_t id) const {
    return std::any_of(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
  }
};

AdService::Subscription::Subscription(Subscription&& other) noexcept
    : list_(std::move(other.list_)), id_(other.id_) {
  other.id_ = 0;
}

AdService::Subscription& AdService::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // Drops the entry held so far; overwriting the id first would leave that entry in the list
    // with nothing able to remove it.
    Reset();
    list_ = std::move(other.list_);
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void AdService::Subscription::Reset() {
  // The lock fails once the service and its list are gone, and then there is nothing to remove. An
  // empty subscription fails it too, so resetting twice is harmless.
  if (auto list = list_.lock()) {
    const std::uint64_t id = id_;
    std::erase_if(list->entries, [id](const Listeners::Entry& e) { return e.id == id; });
  }
  list_.reset();
  id_ = 0;
}

AdService::Subscription AdService::Subscribe(AdServiceListener& listener) {
  const std::uint64_t id = listeners_->nextId++;
  listeners_->entries.push_back({id, &listener});
  return Subscription(listeners_, id);
}

int AdService::ListenerCount() const {
  return static_cast<int>(listeners_->entries.size());
}

// ---------------------------------------------------------------- service

AdService::AdService(AdServiceDef def, Log& log)
    : def_(std::move(def)),
      log_(log),
      random_(def_.seed),
      listeners_(std::make_shared<Subscription::Listeners>()) {
  // Clamped before the first availability query below, which already reads the flaky period and
  // chance.
  def_.rewardedVideoSeconds = NonNegative(def_.rewardedVideoSeconds);
  def_.interstitialSeconds = NonNegative(def_.interstitialSeconds);
  def_.bannerLoadSeconds = NonNegative(def_.bannerLoadSeconds);
  def_.flakyPeriodSeconds = NonNegative(def_.flakyPeriodSeconds);
  def_.flakyFillChance = ClampChance(def_.flakyFillChance);
  def_.flakyShowFailChance = ClampChance(def_.flakyShowFailChance);
  // The starting state is recorded without an event, so a listener hears only later changes and
  // has to ask for the first value itself.
  lastAvailability_ = IsRewardedVideoAvailable();
  log_.Infof("ads: fill {}, videos of {} s, interstitials of {} s", AdsModeName(def_.fill),
             def_.rewardedVideoSeconds, def_.interstitialSeconds);
}

AdService::~AdService() = default;

// One draw per ad kind and period: whether a kind fills does not depend on
// who asked before or how often.
bool AdService::Fills(Unit unit) const {
  if (!def_.internetReachable) return false;
  // The +1 keeps the first unit's key from being 0. The unsigned product wraps: Rewarded gives
  // 0xC2B2AE35, Interstitial 0x85655C6A.
  const std::uint32_t key = static_cast<std::uint32_t>(static_cast<int>(unit) + 1) * 0xC2B2AE35u;
  return AdsModeAnswers(def_.fill, def_.seed, key, now_, def_.flakyPeriodSeconds,
                        def_.flakyFillChance);
}

bool AdService::ShowFailsNow() {
  // The mode is tested first, so random numbers are drawn in Flaky mode only. Both full-screen
  // kinds share this sequence, so an extra call shifts the later results.
  return def_.fill == AdsMode::Flaky && random_.Value() < def_.flakyShowFailChance;
}

void AdService::Queue(Event event) {
  pending_.push_back(std::move(event));
}

// ---------------------------------------------------------- rewarded videos

bool AdService::IsRewardedVideoAvailable() const {
  return Fills(Unit::Rewarded);
}

void AdService::ShowRewardedVideo(std::string_view placement) {
  ++rewardedRequests_;
  std::string name(placement);
  std::string error;
  // The first reason that applies is reported. The random failure comes last, so a request refused
  // for another reason uses up no draw.
  if (!def_.internetReachable)
    error = "no network";
  else if (fullScreen_)
    error = "another ad is showing";
  else if (!Fills(Unit::Rewarded))
    error = "no fill";
  else if (ShowFailsNow())
    error = "the video failed to play";
  if (!error.empty()) {
    log_.Infof("ads: rewarded video \"{}\" not shown: {}", name, error);
    Queue([name, error](AdServiceListener& l) { l.OnRewardedVideoShowFailed(name, error); });
    return;
  }
  fullScreen_ = AdView{AdView::Kind::RewardedVideo, name, def_.rewardedVideoSeconds,
                       def_.rewardedVideoSeconds};
  Queue([name](AdServiceListener& l) { l.OnRewardedVideoStarted(name); });
}

// ---------------------------------------------------------- interstitials

void AdService::ShowInterstitial() {
  ++interstitialRequests_;
  // Fill is tested before the ad on show, unlike for rewarded videos: with no fill while another
  // ad plays, this reports a load failure, not a show failure.
  if (!def_.internetReachable || !Fills(Unit::Interstitial)) {
    std::string error = def_.internetReachable ? "no fill" : "no network";
    log_.Infof("ads: interstitial not loaded: {}", error);
    Queue([error](AdServiceListener& l) { l.OnInterstitialLoadFailed(error); });
    return;
  }
  std::string error;
  if (fullScreen_)
    error = "another ad is showing";
  else if (ShowFailsNow())
    error = "the interstitial failed to show";
  if (!error.empty()) {
    log_.Infof("ads: interstitial not shown: {}", error);
    Queue([error](AdServiceListener& l) { l.OnInterstitialShowFailed(error); });
    return;
  }
  fullScreen_ =
      AdView{AdView::Kind::Interstitial, "", def_.interstitialSeconds, def_.interstitialSeconds};
}

// ---------------------------------------------------------------- banner

void AdService::LoadBanner(BannerSize, BannerPosition position) {
  ++bannerLoadRequests_;
  bannerPosition_ = position;
  // The new position counts even when a load is under way, but the due time stays. With a 0.5 s
  // wait, loads at 10.0 and 10.3 get one answer, at about 10.5.
  if (bannerLoadDue_) return;
  bannerLoadDue_ = now_ + def_.bannerLoadSeconds;
}

void AdService::ShowBanner() {
  if (!bannerLoaded_) {
    log_.Warning("ads: no banner loaded to show");
    return;
  }
  bannerShown_ = true;
}

void AdService::HideBanner() {
  // The banner stays loaded, so it can be shown again without another load.
  bannerShown_ = false;
}

// ---------------------------------------------------------- the front end

void AdService::CloseAd() {
  if (fullScreen_) FinishFullScreenAd(false);
}

void AdService::ClickAd() {
  if (!fullScreen_ || fullScreen_->kind != AdView::Kind::RewardedVideo) return;
  std::string name = fullScreen_->placement;
  Queue([name](AdServiceListener& l) { l.OnRewardedVideoClicked(name); });
}

void AdService::FinishFullScreenAd(bool playedOut) {
  // Copied because the reset destroys the ad. Callers make sure one is on show before coming here.
  const AdView ad = *fullScreen_;
  fullScreen_.reset();
  if (ad.kind == AdView::Kind::Interstitial) {
    Queue([](AdServiceListener& l) { l.OnInterstitialClosed(); });
    return;
  }
  const std::string name = ad.placement;
  if (playedOut) {
    const AdReward reward = def_.reward;
    Queue([name](AdServiceListener& l) { l.OnRewardedVideoEnded(name); });
    Queue([name, reward](AdServiceListener& l) { l.OnRewardedVideoRewarded(name, reward); });
  } else {
    log_.Infof("ads: rewarded video \"{}\" closed before its end: no reward", name);
  }
  // Queued on both paths and last, so a listener that waits for the close already knows whether a
  // reward came.
  Queue([name](AdServiceListener& l) { l.OnRewardedVideoClosed(name); });
}

// ---------------------------------------------------------------- clock

void AdService::Advance(float realSeconds) {
  const float dt = realSeconds > 0.0f ? realSeconds : 0.0f;
  now_ += dt;

  if (fullScreen_) {
    fullScreen_->secondsLeft -= dt;
    // An ad of 0 seconds ends at the next Advance, even one with a step of 0. Time beyond the ad's
    // end is not carried over.
    if (fullScreen_->secondsLeft <= kTimeEpsilon) FinishFullScreenAd(true);
  }
  if (bannerLoadDue_ && now_ + kTimeEpsilon >= *bannerLoadDue_) {
    bannerLoadDue_.reset();
    // A banner loaded earlier skips the fill test, so loading it again succeeds even without a
    // network.
    if (bannerLoaded_ || Fills(Unit::Banner)) {
      bannerLoaded_ = true;
      Queue([](AdServiceListener& l) { l.OnBannerLoaded(); });
    } else {
      std::string error = def_.internetReachable ? "no fill" : "no network";
      Queue([error](AdServiceListener& l) { l.OnBannerLoadFailed(error); });
    }
  }
  // Asked after the clock has moved, so a new flaky period counts at once. A change that reverts
  // between two calls goes unreported.
  const bool available = IsRewardedVideoAvailable();
  if (available != lastAvailability_) {
    lastAvailability_ = available;
    std::string text =
        available ? "available" : (def_.internetReachable ? "no fill" : "no network");
    Queue([available, text](AdServiceListener& l) {
      l.OnRewardedVideoAvailabilityChanged(available, text);
    });
  }

  // A listener may ask for the next ad; its events come at a later Advance.
  std::vector<Event> due = std::move(pending_);
  // A moved-from vector has no guaranteed content; clearing it makes sure that events queued
  // during delivery start from an empty list.
  pending_.clear();
  Deliver(std::move(due));
}

void AdService::Deliver(std::vector<Event> events) {
  for (const Event& event : events) {
    // A listener may unsubscribe itself or another one: check before each call.
    const auto snapshot = listeners_->entries;
    // Walks a copy, since a callback may add or remove entries. A listener added during an event
    // misses that one but gets the next in the same batch.
    for (const auto& entry : snapshot)
      if (listeners_->Has(entry.id)) event(*entry.listener);
  }
}

}  // namespace engine
