/*
 * Drives the ad service on a clock stepped by hand and compares what its listener hears, written
 * as text, with the expected events in order. A test adjusts a definition from Def and hands it to
 * Make, which builds the service and subscribes the shared recorder. It then sends requests and
 * calls Run, since answers arrive while time advances and not inside the request. The recorder
 * outlives each service made in a test, so tests that loop over cases clear its events or look
 * only at the newest.
 */
#include "engine/services/ad_service.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

using Strings = std::vector<std::string>;

// Writes every event down as text.
class Recorder : public AdServiceListener {
 public:
  Strings events;
  // Lets a test act from inside a notification, for instance by dropping another subscription. An
  // empty function is skipped.
  std::function<void(const std::string&)> onEvent;  // runs after each event is written

  void OnBannerLoaded() override { Note("banner loaded"); }
  void OnBannerLoadFailed(const std::string& e) override { Note("banner load failed: " + e); }
  void OnInterstitialClosed() override { Note("interstitial closed"); }
  void OnInterstitialLoadFailed(const std::string& e) override {
    Note("interstitial load failed: " + e);
  }
  void OnInterstitialShowFailed(const std::string& e) override {
    Note("interstitial show failed: " + e);
  }
  // The second argument is left out of the text, so tests compare the flag alone.
  void OnRewardedVideoAvailabilityChanged(bool a, const std::string&) override {
    Note(a ? "available" : "unavailable");
  }
  void OnRewardedVideoClicked(const std::string& p) override { Note("clicked " + p); }
  void OnRewardedVideoStarted(const std::string& p) override { Note("started " + p); }
  void OnRewardedVideoEnded(const std::string& p) override { Note("ended " + p); }
  void OnRewardedVideoShowFailed(const std::string& p, const std::string& e) override {
    Note("show failed " + p + ": " + e);
  }
  void OnRewardedVideoRewarded(const std::string& p, const AdReward& r) override {
    Note("rewarded " + p + " " + r.name + " x" + std::to_string(r.amount));
  }
  void OnRewardedVideoClosed(const std::string& p) override { Note("closed " + p); }

 private:
  // The event is stored before the hook runs, so a hook that reads events already finds the one it
  // was called for.
  void Note(std::string text) {
    events.push_back(text);
    if (onEvent) onEvent(text);
  }
};

class AdServiceTest : public ::testing::Test {
 protected:
  AdServiceTest() : capture(log) {}

  // A second call destroys the previous service while subscription still belongs to it, and only
  // then replaces the handle. This relies on a subscription outliving its service, which the last
  // test checks. References returned by earlier calls dangle afterwards.
  AdService& Make(AdServiceDef def) {
    service = std::make_unique<AdService>(std::move(def), log);
    subscription = service->Subscribe(recorder);
    return *service;
  }
  // The durations are whole numbers of 0.1 s frames: ten for a video, five for an interstitial and
  // three for a banner load.
  static AdServiceDef Def(AdsMode fill = AdsMode::Always) {
    AdServiceDef def;
    def.fill = fill;
    def.rewardedVideoSeconds = 1.0f;
    def.interstitialSeconds = 0.5f;
    def.bannerLoadSeconds = 0.3f;
    def.reward = {"coins", 2};
    return def;
  }
  // Steps the clock in frames of 0.1 s.
  void Run(float seconds) {
    // Adding 0.5 before the cut rounds to the nearest frame, so a product just below 3 still gives
    // three frames. A span of zero gives none.
    for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i) service->Advance(0.1f);
  }

  // Members are destroyed from the bottom up: the subscription leaves first, then the service
  // goes, and the recorder and log that it uses go last.
  Log log;
  LogCapture capture;
  Recorder recorder;
  std::unique_ptr<AdService> service;
  AdService::Subscription subscription;
};

TEST_F(AdServiceTest, ARewardedVideoPlaysOutOrIsClosedEarlyWithoutReward) {
  AdService& ads = Make(Def());
  ads.ShowRewardedVideo("gift");
  EXPECT_TRUE(recorder.events.empty()) << "nothing is reported inside the request";
  ASSERT_TRUE(ads.FullScreenAd());
  EXPECT_EQ(ads.FullScreenAd()->kind, AdView::Kind::RewardedVideo);
  Run(0.4f);
  // Four frames of the 1.0 s video have passed. The tolerance absorbs the rounding of repeatedly
  // subtracting 0.1f.
  EXPECT_NEAR(ads.FullScreenAd()->secondsLeft, 0.6f, 1e-4f);
  ads.ClickAd();
  Run(0.6f);
  EXPECT_FALSE(ads.IsShowingFullScreenAd());
  EXPECT_EQ(recorder.events, (Strings{"started gift", "clicked gift", "ended gift",
                                      "rewarded gift coins x2", "closed gift"}));

  // The second video is closed at 0.5 s, and the clock then runs past its natural end at 1.0 s, so
  // a late "ended" or "rewarded" would show up in the list.
  recorder.events.clear();
  ads.ShowRewardedVideo("box");
  Run(0.5f);
  ads.CloseAd();
  Run(1.0f);
  EXPECT_EQ(recorder.events, (Strings{"started box", "closed box"}));
}

TEST_F(AdServiceTest, EveryReasonAVideoCannotBeShownIsReportedAsAShowFailure) {
  struct Case {
    const char* name;
    AdsMode fill;
    bool internet;
    bool anotherAdOn;
    float failChance;
    const char* event;
  } cases[] = {
      {"no network", AdsMode::Always, false, false, 0.0f, "show failed dj: no network"},
      {"no fill", AdsMode::Never, true, false, 0.0f, "show failed dj: no fill"},
      {"another ad", AdsMode::Always, true, true, 0.0f, "show failed dj: another ad is showing"},
      {"flaky failure", AdsMode::Flaky, true, false, 1.0f,
       "show failed dj: the video failed to play"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdServiceDef def = Def(c.fill);
    def.internetReachable = c.internet;
    // With fill certain, the flaky case has a video to show, and only flakyShowFailChance decides
    // what happens to it.
    def.flakyFillChance = 1.0f;
    def.flakyShowFailChance = c.failChance;
    AdService& ads = Make(def);
    if (c.anotherAdOn) ads.ShowInterstitial();
    // Drops the events of the previous case too; otherwise front() below would look at an old one.
    recorder.events.clear();
    ads.ShowRewardedVideo("dj");
    Run(0.1f);
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.front(), c.event);
    // Two seconds outlast both the video and the interstitial, so a reward still on its way would
    // have arrived. rfind with position 0 matches only at the start of the text.
    Run(2.0f);
    for (const std::string& e : recorder.events) EXPECT_NE(e.rfind("rewarded", 0), 0u) << e;
    // A refused request is counted as well. The count is one in each case because Make starts a
    // new service.
    EXPECT_EQ(ads.RewardedVideoRequestCount(), 1);
  }
}

TEST_F(AdServiceTest, AnInterstitialEndsWithClosedOrAFailureInEveryCase) {
  struct Case {
    const char* name;
    AdsMode fill;
    bool internet;
    bool closeEarly;
    bool anotherAdOn;
    float failChance;
    const char* event;
    // When the event is due, counted from the request: 0.5 is the full interstitial, 0.1 is the
    // first frame after the request.
    float afterSeconds;
  } cases[] = {
      {"plays out", AdsMode::Always, true, false, false, 0.0f, "interstitial closed", 0.5f},
      {"closed early", AdsMode::Always, true, true, false, 0.0f, "interstitial closed", 0.1f},
      {"no fill", AdsMode::Never, true, false, false, 0.0f, "interstitial load failed: no fill",
       0.1f},
      {"no network", AdsMode::Always, false, false, false, 0.0f,
       "interstitial load failed: no network", 0.1f},
      {"another ad", AdsMode::Always, true, false, true, 0.0f,
       "interstitial show failed: another ad is showing", 0.1f},
      {"flaky failure", AdsMode::Flaky, true, false, false, 1.0f,
       "interstitial show failed: the interstitial failed to show", 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdServiceDef def = Def(c.fill);
    def.internetReachable = c.internet;
    def.flakyFillChance = 1.0f;
    def.flakyShowFailChance = c.failChance;
    AdService& ads = Make(def);
    if (c.anotherAdOn) ads.ShowRewardedVideo("other");
    ads.ShowInterstitial();
    if (c.closeEarly) ads.CloseAd();
    // Stops one frame short of the due time: four frames for 0.5, none for 0.1. In the latter case
    // the check shows that neither the request nor CloseAd reported anything itself.
    Run(c.afterSeconds - 0.1f);
    EXPECT_FALSE(std::count(recorder.events.begin(), recorder.events.end(), c.event))
        << "not before its time";
    Run(0.1f);
    // Counting one text ignores events of the other ad, such as "started other", that may share
    // the list.
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), c.event), 1);
    recorder.events.clear();
  }
}

TEST_F(AdServiceTest, ABannerAnswersItsLoadOnceAndIsShownOnlyWhenLoaded) {
  AdService& ads = Make(Def());
  ads.ShowBanner();
  EXPECT_FALSE(ads.IsBannerShown());
  EXPECT_TRUE(capture.Contains("ads: no banner loaded to show"));
  ads.LoadBanner();
  ads.LoadBanner();  // answered by the load under way
  // Two of the three loading frames. The third brings a single answer for both requests, so the
  // second one neither restarts the load nor queues another.
  Run(0.2f);
  EXPECT_TRUE(recorder.events.empty());
  Run(0.1f);
  EXPECT_EQ(recorder.events, Strings{"banner loaded"});
  ads.ShowBanner();
  EXPECT_TRUE(ads.IsBannerShown());
  ads.HideBanner();
  EXPECT_FALSE(ads.IsBannerShown());
  // Both LoadBanner calls count, although they shared one answer.
  EXPECT_EQ(ads.BannerLoadRequestCount(), 2);

  // Make destroys the service behind ads here, so that reference must not be used from this point
  // on.
  Make(Def(AdsMode::Never)).LoadBanner();
  Run(0.3f);
  EXPECT_EQ(recorder.events.back(), "banner load failed: no fill");
}

TEST_F(AdServiceTest, FlakyFillFollowsTheSeedAloneAndItsChangesAreReported) {
  // Samples one character per 1 s period, '1' for filled and '0' for not, giving 40 characters
  // that can be compared between seeds.
  auto pattern = [this](int seed) {
    AdServiceDef def = Def(AdsMode::Flaky);
    def.seed = seed;
    def.flakyPeriodSeconds = 1.0f;
    def.flakyFillChance = 0.5f;
    AdService& ads = Make(def);
    std::string fills;
    // Starts from the current state because only changes are notified. From then on the events
    // alone update it, so one missed change makes the comparison in the loop fail.
    bool reported = ads.IsRewardedVideoAvailable();
    recorder.onEvent = [&](const std::string& e) {
      if (e == "available") reported = true;
      if (e == "unavailable") reported = false;
    };
    for (int second = 0; second < 40; ++second) {
      // Asking often, or not at all, changes nothing.
      for (int i = 0; i < second % 3; ++i) ads.IsRewardedVideoAvailable();
      fills += ads.IsRewardedVideoAvailable() ? '1' : '0';
      EXPECT_EQ(reported, ads.IsRewardedVideoAvailable()) << "second " << second;
      Run(1.0f);
    }
    // The hook holds references to locals of this call, so it must be gone before they are.
    recorder.onEvent = {};
    return fills;
  };
  const std::string first = pattern(7);
  EXPECT_EQ(pattern(7), first);
  EXPECT_NE(pattern(8), first);
  EXPECT_NE(first.find('0'), std::string::npos);
  EXPECT_NE(first.find('1'), std::string::npos);
}

TEST_F(AdServiceTest,
       AListenerThatUnsubscribesHearsNothingMoreAndASubscriptionMayOutliveTheService) {
  AdService& ads = Make(Def());
  Recorder second;
  AdService::Subscription secondSubscription = ads.Subscribe(second);
  // The first listener drops the second one at its first event.
  recorder.onEvent = [&](const std::string&) { secondSubscription.Reset(); };
  ads.ShowRewardedVideo("gift");
  // The second listener is dropped while "started gift" is being handed out. It must miss even
  // that event, so the service has to notice a removal in the middle of a round.
  Run(1.0f);
  // Started, ended, rewarded and closed; nobody clicked.
  EXPECT_EQ(recorder.events.size(), 4u);
  EXPECT_TRUE(second.events.empty());
  EXPECT_EQ(ads.ListenerCount(), 1);

  AdService::Subscription moved = std::move(subscription);
  EXPECT_FALSE(subscription);
  EXPECT_TRUE(moved);
  // A handle tests false once its service is gone, just as one that has been moved from does.
  service.reset();
  EXPECT_FALSE(moved);
  moved.Reset();  // nothing left to leave, and no crash
}

}  // namespace
}  // namespace engine
