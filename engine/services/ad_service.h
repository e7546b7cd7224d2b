#pragma once
// AdService: the local stand-in for the publisher's ad service: rewarded
// videos, interstitials and a banner, with the events a real one reports.
//
// Offers what a real publisher service would: whether a rewarded video is
// available (and an event when that changes), show a rewarded video for a
// placement name, show an interstitial, load / show / hide a banner. What
// happens to each request comes back to the subscribed listeners:
//
//   rewarded video   started -> (clicked) -> ended -> rewarded -> closed
//                    closed alone when the player closes it early (no reward)
//                    show failed when there is no fill, no network, another
//                    full-screen ad is on, or (flaky) the show just fails
//   interstitial     closed (played out or closed early), load failed (no
//                    fill, no network), show failed (another ad is on, flaky)
//   banner           loaded or load failed, bannerLoadSeconds after a load
//
// Fill follows the ads mode: Always (every request fills), Never (none does)
// or Flaky (rewarded, interstitial and banner fill are each redrawn every
// flakyPeriodSeconds from the seed, and a filled full-screen ad fails to
// show with flakyShowFailChance), so the same seed gives the same pattern on
// every machine. Every event is delivered from Advance, never inside the
// call that caused it, as a real service calls back later.
//
// The service runs on its own clock: whoever installs it calls Advance with
// the real (unscaled) frame time, so an ad plays on while the game is paused.
// A full-screen ad ends by itself when its time is up, which is all a
// headless run needs; a window's front end reads FullScreenAd() to draw a
// countdown and calls CloseAd() / ClickAd() for the player. It knows nothing
// of the game.
//
//   engine::AdServiceDef def;
//   def.fill = engine::AdsMode::Flaky;
//   engine::AdService ads(def, log);
//   auto subscription = ads.Subscribe(myListener);
//   if (ads.IsRewardedVideoAvailable()) ads.ShowRewardedVideo("gift");
//   ads.Advance(1.0f / 60.0f);
//
// Every log line starts with "ads:".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/services/channel_service.h"  // AdsMode, ParseAdsMode

namespace engine {

// What a finished rewarded video grants, as the service describes it.
struct AdReward {
  std::string name = "reward";
  int amount = 1;
  bool operator==(const AdReward&) const = default;
};

enum class BannerSize { Standard };
enum class BannerPosition { Bottom, Top };

// Receives the service's events. Override what you need; every default does
// nothing. Texts are the service's own descriptions of what went wrong.
class AdServiceListener {
 public:
  virtual ~AdServiceListener() = default;
  virtual void OnBannerLoaded() {}
  virtual void OnBannerLoadFailed(const std::string& /*error*/) {}
  virtual void OnInterstitialClosed() {}
  virtual void OnInterstitialLoadFailed(const std::string& /*error*/) {}
  virtual void OnInterstitialShowFailed(const std::string& /*error*/) {}
  virtual void OnRewardedVideoAvailabilityChanged(bool /*available*/, const std::string& /*text*/) {
  }
  virtual void OnRewardedVideoClicked(const std::string& /*placement*/) {}
  virtual void OnRewardedVideoStarted(const std::string& /*placement*/) {}
  virtual void OnRewardedVideoEnded(const std::string& /*placement*/) {}
  virtual void OnRewardedVideoShowFailed(const std::string& /*placement*/,
                                         const std::string& /*error*/) {}
  virtual void OnRewardedVideoRewarded(const std::string& /*placement*/,
                                       const AdReward& /*reward*/) {}
  virtual void OnRewardedVideoClosed(const std::string& /*placement*/) {}
};

// A full-screen ad on show, for a front end to draw.
struct AdView {
  enum class Kind { RewardedVideo, Interstitial };
  Kind kind = Kind::RewardedVideo;
  std::string placement;  // "" for interstitials
  float totalSeconds = 0.0f;
  float secondsLeft = 0.0f;
};

struct AdServiceDef {
  AdsMode fill = AdsMode::Always;
  int seed = 1;
  // How long a full-screen ad plays, in service seconds.
  float rewardedVideoSeconds = 3.0f;
  float interstitialSeconds = 2.0f;
  // How long a banner load takes to answer, in service seconds.
  float bannerLoadSeconds = 0.5f;
  // Flaky fill: how often each kind's fill is redrawn, the chance it fills
  // in a period, and the chance a filled full-screen ad fails to show.
  float flakyPeriodSeconds = 5.0f;
  float flakyFillChance = 0.75f;
  float flakyShowFailChance = 0.15f;
  // The network as the service sees it; without it nothing fills.
  bool internetReachable = true;
  // Whether the player is where data-protection consent rules apply (the
  // service then offers its privacy settings view).
  bool privacyConsentRegion = false;
  AdReward reward;
};

class AdService {
 public:
  // Keeps a listener subscribed while it lives; moving it moves the
  // subscription, destroying or resetting it unsubscribes. Safe to outlive
  // the service.
  class Subscription {
   public:
    Subscription() = default;
    ~Subscription() { Reset(); }
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    void Reset();
    // Subscribed to a service that still exists.
    explicit operator bool() const { return id_ != 0 && !list_.expired(); }

   private:
    friend class AdService;
    struct Listeners;
    Subscription(std::weak_ptr<Listeners> list, std::uint64_t id)
        : list_(std::move(list)), id_(id) {}
    std::weak_ptr<Listeners> list_;
    std::uint64_t id_ = 0;
  };

  // The log must outlive the service.
  AdService(AdServiceDef def, Log& log);
  ~AdService();
  AdService(const AdService&) = delete;
  AdService& operator=(const AdService&) = delete;

  AdsMode Fill() const { return def_.fill; }
  const AdServiceDef& Def() const { return def_; }

  // Events go to the listener from the next Advance on, until the
  // subscription goes. Each subscription hears every event: subscribe a
  // listener once.
  [[nodiscard]] Subscription Subscribe(AdServiceListener& listener);
  int ListenerCount() const;

  bool IsInternetReachable() const { return def_.internetReachable; }
  void SetInternetReachable(bool reachable) { def_.internetReachable = reachable; }

  // --- Privacy ---
  bool IsPrivacyConsentRegion() const { return def_.privacyConsentRegion; }
  void SetPrivacyConsentRegion(bool inRegion) { def_.privacyConsentRegion = inRegion; }
  // Opens the service's own privacy settings view; outside a consent region
  // there is none and nothing happens.
  void ShowPrivacySettings() {
    if (def_.privacyConsentRegion) ++privacySettingsShown_;
  }
  int PrivacySettingsShownCount() const { return privacySettingsShown_; }

  // --- Rewarded videos ---
  bool IsRewardedVideoAvailable() const;
  void ShowRewardedVideo(std::string_view placement);

  // --- Interstitials ---
  void ShowInterstitial();

  // --- Banner ---
  // A load while one is under way is answered by that one. A loaded banner
  // stays loaded; loading it again reports loaded again.
  void LoadBanner(BannerSize size = BannerSize::Standard,
                  BannerPosition position = BannerPosition::Bottom);
  void ShowBanner();  // ignored (with a warning) until a banner is loaded
  void HideBanner();
  bool IsBannerLoaded() const { return bannerLoaded_; }
  bool IsBannerShown() const { return bannerShown_; }
  BannerPosition GetBannerPosition() const { return bannerPosition_; }

  // --- The front end's side ---
  // The full-screen ad playing, if any.
  const std::optional<AdView>& FullScreenAd() const { return fullScreen_; }
  bool IsShowingFullScreenAd() const { return fullScreen_.has_value(); }
  // The player closed the ad. Before its end a rewarded video gives no reward.
  void CloseAd();
  // The player tapped the ad (rewarded videos report a click).
  void ClickAd();

  // How many times each was asked for, answered or not (for tests and the
  // debug tools).
  int RewardedVideoRequestCount() const { return rewardedRequests_; }
  int InterstitialRequestCount() const { return interstitialRequests_; }
  int BannerLoadRequestCount() const { return bannerLoadRequests_; }

  // --- Clock ---
  // Moves the service clock on (negative or NaN is taken as 0), ends the
  // ad whose time is up, answers the banner load that is due, reports a
  // change of rewarded-video availability, and delivers the events due in
  // the order they arose.
  void Advance(float realSeconds);
  double Now() const { return now_; }

 private:
  int privacySettingsShown_ = 0;
  enum class Unit { Rewarded, Interstitial, Banner };
  using Event = std::function<void(AdServiceListener&)>;

  bool Fills(Unit unit) const;
  bool ShowFailsNow();
  void Queue(Event event);
  void Deliver(std::vector<Event> events);
  void FinishFullScreenAd(bool playedOut);

  AdServiceDef def_;
  Log& log_;
  Random random_;
  double now_ = 0.0;
  std::shared_ptr<Subscription::Listeners> listeners_;
  std::vector<Event> pending_;
  std::optional<AdView> fullScreen_;
  std::optional<double> bannerLoadDue_;
  BannerPosition bannerPosition_ = BannerPosition::Bottom;
  bool bannerLoaded_ = false;
  bool bannerShown_ = false;
  bool lastAvailability_ = false;
  int rewardedRequests_ = 0;
  int interstitialRequests_ = 0;
  int bannerLoadRequests_ = 0;
};

}  // namespace engine
