// The ad manager in a small game scene: the hub, a player character, the
// settings, the channel service and the local publisher ad service. Offers
// are stand-ins that follow the rewarded-video pattern as the real panels do.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/assets/json_fields.h"
#include "engine/core/engine.h"
#include "engine/services/ad_service.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/dvr.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/services/ad_manager.h"
#include "game/services/sdk_manager.h"
#include "tests/support/scene_test.h"

#include "game/island/unlock_island.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Seconds() divides by this and rounds to the nearest whole frame, so a wait of 0.6 s becomes six
// steps.
constexpr float kFrame = 0.1f;  // seconds of real time per frame

// The knobs for one Start(). With the defaults a video is available, fills and plays out, so a
// test sets just the part it wants to go wrong.
struct AdOptions {
  std::string channelName = "default";
  // The channel decides whether a video counts as available; fill decides what becomes of a
  // request once it is made. With the channel on Never an offer is refused at once, while with
  // fill on Never it is accepted and fails later.
  engine::AdsMode channel = engine::AdsMode::Always;
  engine::AdsMode fill = engine::AdsMode::Always;
  // Takes effect together with fill set to Flaky. Start() fixes the flaky fill chance at 1, so
  // Flaky here means that the ad loads and then fails to show with this chance.
  float flakyShowFailChance = 0.0f;
  bool internetReachable = true;
  bool adsEnabled = true;
  float videoSeconds = 1.0f;
  float interstitialSeconds = 1.0f;
  // Settings.
  bool forceISTriggers = true;
  // Seconds between interstitial triggers, written to the settings as the override value; it
  // counts down in scaled time and only while forceISTriggers is on.
  float isTriggerDuration = 40.0f;
  float showInterstitialTimeDelay = 1.5f;
};

// An offer as every panel that plays a video makes it: checks availability,
// subscribes, asks, grants on its own rewarded event, tidies up on its own
// closed event, and treats its own show failure like a close without reward.
class Offer : public engine::Component {
 public:
  RewardedVideoType type = RewardedVideoType::EndCoinsMultiplier;
  std::string placement = "box_qzrv";
  int rewards = 0;
  int closes = 0;
  int failures = 0;
  // False from the moment a video is asked for until Tidy() runs on a close or a show failure, so
  // a lost outcome shows up as a button that stays dead.
  bool buttonUsable = true;

  // Subscribes to the three outcomes (once).
  void Listen() {
    AdManager* ads = AdManager::SceneInstance();
    // The HasListener guards let a test call Listen() ahead of Ask(), which calls it again,
    // without counting one outcome twice.
    if (!ads->onRewardedVideoAdRewarded.HasListener(this, &Offer::HandleRewarded))
      ads->onRewardedVideoAdRewarded.AddListener(this, &Offer::HandleRewarded);
    if (!ads->onRewardedVideoAdClosed.HasListener(this, &Offer::HandleClosed))
      ads->onRewardedVideoAdClosed.AddListener(this, &Offer::HandleClosed);
    if (!ads->onRewardedVideoAdShowFailedEvent.HasListener(this, &Offer::HandleShowFailed))
      ads->onRewardedVideoAdShowFailedEvent.AddListener(this, &Offer::HandleShowFailed);
  }
  // False when no video was available (nothing was subscribed).
  bool Ask() {
    AdManager* ads = AdManager::SceneInstance();
    // Returns before anything changes, so a refused offer keeps its button and any subscriptions
    // it already had.
    if (!ads || !ads->IsRewardVideoAvailable()) return false;
    Listen();
    // The button is locked and the listeners are in place before the request goes out, so no
    // outcome can arrive unheard or have its unlocking overwritten.
    buttonUsable = false;
    ads->ShowRewardVideo(type, placement);
    return true;
  }
  // True while any one of the three subscriptions remains, so a false result proves that all three
  // are gone.
  bool Listening() {
    AdManager* ads = AdManager::SceneInstance();
    return ads &&
           (ads->onRewardedVideoAdRewarded.HasListener(this, &Offer::HandleRewarded) ||
            ads->onRewardedVideoAdClosed.HasListener(this, &Offer::HandleClosed) ||
            ads->onRewardedVideoAdShowFailedEvent.HasListener(this, &Offer::HandleShowFailed));
  }

 private:
  void HandleRewarded(const RVDatum* datum) {
    // A null datum fails this check as well as one of another type. The placement is not compared,
    // so two offers of the same type would both react.
    if (!IsRewardedVideoOfType(datum, type)) return;
    // The subscriptions stay in place here because the closed event follows the reward; tidying up
    // now would lose that close.
    ++rewards;
  }
  void HandleClosed(const RVDatum* datum) {
    if (!IsRewardedVideoOfType(datum, type)) return;
    ++closes;
    Tidy();
  }
  void HandleShowFailed(const RVDatum* datum) {
    if (!IsRewardedVideoOfType(datum, type)) return;
    ++failures;
    Tidy();
  }
  // Runs inside the closed or failed event that it unsubscribes from, so those events have to cope
  // with a listener leaving in the middle of a call.
  void Tidy() {
    AdManager* ads = AdManager::SceneInstance();
    ads->onRewardedVideoAdRewarded.RemoveListener(this, &Offer::HandleRewarded);
    ads->onRewardedVideoAdClosed.RemoveListener(this, &Offer::HandleClosed);
    ads->onRewardedVideoAdShowFailedEvent.RemoveListener(this, &Offer::HandleShowFailed);
    buttonUsable = true;
  }
};

// On an engine wired by the game's one wiring; the fixture stands in for the
// channel and the ad service (scripted through AdOptions) and for the
// session's ads switch (AdManagerHooks.adsEnabled).
class AdManagerScene : public test_support::SceneTest {
 public:
  AdManagerScene() : SceneTest("ads") {}

  // Start() calls this first, which lets one test run several cases on fresh engines. The counters
  // are cleared after the engine is down, so nothing raised while it shuts down leaks into the
  // next case.
  void Shutdown() {
    ShutdownEngine();
    flowCompletions = 0;
    log.clear();
  }

  // A fresh engine, services and game scene with one ad manager.
  void Start(const AdOptions& options = {}) {
    Shutdown();
    opts = options;
    // Has to come before the accessor below resolves its settings, since it writes the file that
    // is read there.
    WriteSettings();
    engine::ChannelServiceDef channelDef;
    channelDef.channelName = opts.channelName;
    channelDef.adsMode = opts.channel;
    channelDef.flakyReadyChance = 1.0f;
    engine::AdServiceDef adDef;
    // Flaky gets its randomness removed: a fill chance of 1 always loads, and the tests that use
    // Flaky set the show failure chance to 1, so the result is the same on each run.
    adDef.fill = opts.fill;
    adDef.flakyFillChance = 1.0f;
    adDef.flakyShowFailChance = opts.flakyShowFailChance;
    adDef.internetReachable = opts.internetReachable;
    adDef.rewardedVideoSeconds = opts.videoSeconds;
    adDef.interstitialSeconds = opts.interstitialSeconds;
    adDef.bannerLoadSeconds = 0.5f;
    game::GameDef def = MakeGameDef();
    def.channelService = channelDef;
    def.adService = adDef;
    ConnectEngine(std::move(def));
    service = engine->GetModule<engine::AdService>();
    // Reads opts when it is called rather than copying the value now. It is installed before the
    // ad manager exists, so the manager finds the switch in place.
    AdManagerHooks::Of(*engine).adsEnabled = [this] { return opts.adsEnabled; };

    auto& loading = engine->Scenes().CreateScene("2_Loading");
    auto& accessor = loading.CreateObject("Resources").AddComponent<AssetAccessor>();
    accessor.gameSettings.SetPath(std::string(kGameSettingsPath));
    engine::AssetErrors ignored;  // the record leaves out the content lists
    accessor.gameSettings.Resolve(*assets, ignored);
    ASSERT_NE(accessor.GameSettings(), nullptr);

    scene = &engine->Scenes().CreateScene("2_Game");
    engine->Scenes().SetActiveScene(*scene);
    // The hub, and the player below, are made before the ad manager, so both are there when the
    // manager starts and looks for the events that trigger its interstitials.
    hub = &scene->CreateObject("GameEvents").AddComponent<GameEvents>();
    hub->onInterstitialFlowComplete.AddListener(nullptr, [this] { ++flowCompletions; });
    // The player's own creation needs the whole character; its events are enough here.
    auto& playerObject = scene->CreateObject("Player");
    // The object is switched off before the component is added; the other way round the component
    // would be created on an active object.
    playerObject.SetActive(false);
    player = &playerObject.AddComponent<PlayerCharacter>();
    MakeAdManager();
  }

  // Also used by a test to play the part of a scene reload. It overwrites ads, so the old manager
  // has to be destroyed through the pointer first.
  AdManager& MakeAdManager() {
    ads = &scene->CreateObject("AdManager").AddComponent<AdManager>();
    Record(*ads);
    return *ads;
  }

  // Logs an event as its name and the datum's event name, such as "started(BonusRV:home_qzrv)", or
  // "closed(none)" when the datum is null. It runs straight after the manager is made, so its
  // entries come ahead of listeners that a test adds later.
  void Record(AdManager& manager) {
    // The inner lambda keeps the bare pointer, which is fine for the string literals passed below
    // because they live as long as the program.
    auto note = [this](const char* what) {
      return [this, what](const RVDatum* datum) {
        log.push_back(std::string(what) + "(" + (datum ? datum->EventName() : "none") + ")");
      };
    };
    manager.onRewardedVideoAdStartedEvent.AddListener(nullptr, note("started"));
    manager.onRewardedVideoAdClickedEvent.AddListener(nullptr, note("clicked"));
    manager.onRewardedVideoAdEndedEvent.AddListener(nullptr, note("ended"));
    manager.onRewardedVideoAdShowFailedEvent.AddListener(nullptr, note("failed"));
    manager.onRewardedVideoAdRewarded.AddListener(nullptr, note("rewarded"));
    manager.onRewardedVideoAdClosed.AddListener(nullptr, note("closed"));
  }

  // Makes the offer without subscribing it. The handlers compare against type when an event
  // arrives, so it must be set before Listen() or Ask().
  Offer& MakeOffer(RewardedVideoType type, std::string placement) {
    auto& offer = scene->CreateObject("Offer").AddComponent<Offer>();
    offer.type = type;
    offer.placement = std::move(placement);
    return offer;
  }

  void WriteSettings() {
    GameSettings s;
    s.forceISTriggers = opts.forceISTriggers;
    // Without this flag the duration on the next line would not be the one in force, and the
    // cooldown figures in the tests would not hold.
    s.ISTriggerDurationOverrideEnabled = true;
    s.ISTriggerDurationOverride = opts.isTriggerDuration;
    s.showInterstitialTimeDelay = opts.showInterstitialTimeDelay;
    Write("data/settings.json", engine::WriteRecord(s));
  }

  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine->Step(dt);
  }
  // Steps real time; the engine cuts a long frame, so go in frames.
  void Seconds(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }
  float TimeScale() const { return engine->GetTime().TimeScale(); }
  void SetTimeScale(float scale) { engine->GetTime().SetTimeScale(scale); }

  AdOptions opts;
  engine::AdService* service = nullptr;
  engine::Scene* scene = nullptr;
  GameEvents* hub = nullptr;
  PlayerCharacter* player = nullptr;
  AdManager* ads = nullptr;
  int flowCompletions = 0;
  std::vector<std::string> log;
};

using Strings = std::vector<std::string>;

// ----------------------------------------------------- the rewarded-video pattern

TEST_F(AdManagerScene, EveryOutcomeOfTheRewardedVideoPatternReachesTheOfferAndItsListenersGo) {
  enum class Player { WatchesToTheEnd, ClosesEarly, Nothing };
  struct Case {
    const char* name;
    AdOptions options;
    Player player;
    // The expected result of Ask(). The no-fill and failed-to-play cases expect true, because the
    // failure comes after the request has been accepted.
    bool available;
    int rewards, closes, failures;
    Strings events;
  };
  AdOptions always;
  AdOptions channelNotReady;
  channelNotReady.channel = engine::AdsMode::Never;
  AdOptions noFill;
  noFill.fill = engine::AdsMode::Never;
  AdOptions failsToPlay;
  // Flaky rather than Never, so that the ad loads and then fails at the show step; the offer must
  // see the same failed event in both cases.
  failsToPlay.fill = engine::AdsMode::Flaky;
  failsToPlay.flakyShowFailChance = 1.0f;
  const Case cases[] = {
      {"rewarded",
       always,
       Player::WatchesToTheEnd,
       true,
       1,
       1,
       0,
       {"started(EndCoinsMultiplier:box_qzrv)", "ended(EndCoinsMultiplier:box_qzrv)",
        "rewarded(EndCoinsMultiplier:box_qzrv)", "closed(EndCoinsMultiplier:box_qzrv)"}},
      {"closed early",
       always,
       Player::ClosesEarly,
       true,
       0,
       1,
       0,
       {"started(EndCoinsMultiplier:box_qzrv)", "closed(EndCoinsMultiplier:box_qzrv)"}},
      {"not available", channelNotReady, Player::Nothing, false, 0, 0, 0, {}},
      {"no fill", noFill, Player::Nothing, true, 0, 0, 1, {"failed(EndCoinsMultiplier:box_qzrv)"}},
      {"failed to play",
       failsToPlay,
       Player::Nothing,
       true,
       0,
       0,
       1,
       {"failed(EndCoinsMultiplier:box_qzrv)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.options);
    // The ad manager subscribes to the service during its first frame, and until then it has no
    // video to offer.
    Frames(1);
    Offer& offer = MakeOffer(RewardedVideoType::EndCoinsMultiplier, "box_qzrv");
    EXPECT_EQ(offer.Ask(), c.available);
    EXPECT_TRUE(log.empty()) << "outcomes come from the service later, never inside the request";
    // One frame puts the ad on screen, which the early close below needs in order to have
    // something to close.
    Frames(1);
    if (c.player == Player::ClosesEarly) {
      ASSERT_TRUE(service->IsShowingFullScreenAd());
      service->CloseAd();
    }
    // Half a second beyond the video's length, 15 frames with the default of 1 s, so late events
    // would be logged too.
    Seconds(opts.videoSeconds + 0.5f);

    // Compares the order as well as the content: the reward must come before the close, as Offer
    // tidies up on the close.
    EXPECT_EQ(log, c.events);
    EXPECT_EQ(offer.rewards, c.rewards);
    EXPECT_EQ(offer.closes, c.closes);
    EXPECT_EQ(offer.failures, c.failures);
    EXPECT_FALSE(offer.Listening());
    EXPECT_TRUE(offer.buttonUsable) << "no outcome leaves the offer's button dead";
    // A request that ends in a failure still counts as one; a refused offer must not reach the
    // service at all.
    EXPECT_EQ(service->RewardedVideoRequestCount(), c.available ? 1 : 0);
  }
}

TEST_F(AdManagerScene, AnOfferActsOnlyOnItsOwnTypeAndAMissingDatumIsNobodys) {
  Start();
  Frames(1);
  Offer& multiplier = MakeOffer(RewardedVideoType::EndCoinsMultiplier, "box_qzrv");
  Offer& revive = MakeOffer(RewardedVideoType::ReviveAfterDeath, "dj_qzrv");
  multiplier.Listen();  // the multiplier panel is listening while the revive plays
  ASSERT_TRUE(revive.Ask());
  // No frame has passed since the revive asked, so availability drops with the request itself and
  // not when the video appears.
  EXPECT_FALSE(multiplier.Ask()) << "a second video while one plays is not offered";
  Seconds(2.0f);
  EXPECT_EQ(revive.rewards, 1);
  EXPECT_EQ(multiplier.rewards, 0);
  EXPECT_EQ(multiplier.closes, 0);
  EXPECT_TRUE(multiplier.Listening()) << "another offer's close is not the multiplier's";

  // A reload while the multiplier's video plays: the next scene's ad manager
  // hears the video's events without a request of its own.
  ASSERT_TRUE(multiplier.Ask());
  engine->Destroy(ads->Owner());
  Frames(1);
  // From here the log holds just what the new manager raises. The video's start belongs to the old
  // one, which is why "started" is absent from the expected list.
  log.clear();
  AdManager& next = MakeAdManager();
  // With no request of its own the new manager has no datum to pass on, so the events it relays
  // carry null.
  EXPECT_EQ(next.CurrentlyShowingRewardVideoType(), nullptr);
  std::vector<Offer*> nextOffers;
  // One offer for each type, so a null datum taken for any one of them would show up as a count.
  for (int i = 0; i < kRewardedVideoTypeCount; ++i) {
    const auto type = static_cast<RewardedVideoType>(i);
    nextOffers.push_back(&MakeOffer(type, std::string(RewardedVideoPlacement(type))));
    // Listens without asking, because a request would give the manager a datum and spoil the case.
    nextOffers.back()->Listen();
  }
  std::vector<std::string> closedNames;
  next.onRewardedVideoAdClosed.AddListener(nullptr, [&](const RVDatum* datum) {
    closedNames.push_back(RVEventNameOrNotAvailable(datum));
  });
  Seconds(2.0f);
  EXPECT_EQ(log, (Strings{"ended(none)", "rewarded(none)", "closed(none)"}));
  for (const Offer* offer : nextOffers) {
    SCOPED_TRACE(RewardedVideoTypeName(offer->type));
    EXPECT_EQ(offer->rewards + offer->closes, 0) << "a missing record is nobody's";
  }
  EXPECT_EQ(closedNames, Strings{"RVNameNotAvailable"});
}

TEST_F(AdManagerScene, AFailureOfAnotherTypeLeavesTheOfferWaitingAndItsOwnFreesItsButton) {
  AdOptions noFill;
  noFill.fill = engine::AdsMode::Never;
  Start(noFill);
  Frames(1);
  Offer& multiplier = MakeOffer(RewardedVideoType::EndCoinsMultiplier, "box_qzrv");
  Offer& revive = MakeOffer(RewardedVideoType::ReviveAfterDeath, "dj_qzrv");
  // Subscribed before the revive fails, so the failure does reach this offer and only the type
  // check keeps it waiting.
  multiplier.Listen();
  ASSERT_TRUE(revive.Ask());
  Frames(2);
  EXPECT_EQ(revive.failures, 1);
  EXPECT_EQ(multiplier.failures, 0);
  EXPECT_TRUE(multiplier.Listening());
  ASSERT_TRUE(multiplier.Ask());
  EXPECT_FALSE(multiplier.buttonUsable);
  Frames(2);
  // Exactly one also shows that Ask() did not add a second subscription to the one from the
  // earlier Listen().
  EXPECT_EQ(multiplier.failures, 1);
  EXPECT_TRUE(multiplier.buttonUsable) << "a failed video does what a close without reward does";
  EXPECT_FALSE(multiplier.Listening());
}

TEST_F(AdManagerScene, ARequestWithNoVideoReadyIsDroppedAndTheFirstDatumStays) {
  Start();
  Frames(1);
  ads->ShowRewardVideo(RewardedVideoType::BonusRV, "home_qzrv");
  Frames(1);
  // The channel stops having videos: the second request is dropped silently.
  engine::ChannelServiceDef never;
  never.adsMode = engine::AdsMode::Never;
  // Swaps the channel on the running engine while the first video is on screen; that video still
  // plays to its end.
  InstallChannelService(*engine, never);
  // If the manager stored the new datum before checking availability, the remaining events of the
  // first video would name Level2Upgrade.
  ads->ShowRewardVideo(RewardedVideoType::Level2Upgrade, "");
  Seconds(2.0f);
  EXPECT_EQ(log, (Strings{"started(BonusRV:home_qzrv)", "ended(BonusRV:home_qzrv)",
                          "rewarded(BonusRV:home_qzrv)", "closed(BonusRV:home_qzrv)"}));
  EXPECT_EQ(service->RewardedVideoRequestCount(), 1);
  // The datum outlives the close: the video has ended by now and its record can still be read.
  ASSERT_NE(ads->CurrentlyShowingRewardVideoType(), nullptr);
  EXPECT_EQ(ads->CurrentlyShowingRewardVideoType()->rewardedVideoType, RewardedVideoType::BonusRV);
}

TEST_F(AdManagerScene, AHandlerThatAsksForTheNextVideoDoesNotChangeWhatLaterHandlersRead) {
  Start();
  Frames(1);
  ads->onRewardedVideoAdClosed.AddListener(nullptr, [this](const RVDatum* datum) {
    // The request is made from inside the closed event and must be accepted there, so the first
    // video may no longer count as playing when its close is raised.
    if (IsRewardedVideoOfType(datum, RewardedVideoType::OfflineEarnings))
      ads->ShowRewardVideo(RewardedVideoType::CharacterUnlock, "");
  });
  std::vector<std::string> seenAfter;
  // Added after the asking listener, so it runs once the manager's current datum has already
  // changed. It must still be handed the datum of the video that closed.
  ads->onRewardedVideoAdClosed.AddListener(
      nullptr, [&](const RVDatum* datum) { seenAfter.push_back(datum->EventName()); });
  ads->ShowRewardVideo(RewardedVideoType::OfflineEarnings, "gift_qzrv");
  // The first video ends after about 1 s, so at 1.5 s the second one is on screen and has not
  // closed yet.
  Seconds(1.5f);
  EXPECT_EQ(seenAfter.front(), "OfflineEarnings:gift_qzrv");
  // An empty placement leaves just the type name, with no colon.
  EXPECT_EQ(ads->CurrentlyShowingRewardVideoType()->EventName(), "CharacterUnlock");
  Seconds(1.5f);
  EXPECT_EQ(seenAfter.back(), "CharacterUnlock");
}

TEST_F(AdManagerScene, TheLevelManagersHookHearsEveryRewardedVideo) {
  Start();
  Frames(1);
  // Serves as the owner of the subscription below. Its own type differs from both videos played,
  // so a hook that filtered by type would hear nothing.
  Offer& listener = MakeOffer(RewardedVideoType::BonusRV, "home_qzrv");
  int heard = 0;
  AdManager::AddRewardedListenerForAnyVideo(listener, [&] { ++heard; });
  ads->ShowRewardVideo(RewardedVideoType::CharSelectExtraCoins, "shop_qzrv");
  // The first video has to be over before the next request, which would otherwise be dropped.
  Seconds(1.5f);
  ads->ShowRewardVideo(RewardedVideoType::ReviveAfterDeath, "dj_qzrv");
  Seconds(1.5f);
  EXPECT_EQ(heard, 2);
}

// ----------------------------------------------------------- no network, ads off

TEST_F(AdManagerScene, WithoutTheNetworkOrWithAdsOffThePublisherIsLeftAlone) {
  struct Case {
    const char* name;
    bool internet;
    bool adsEnabled;
    bool subscribed;
  } cases[] = {
      {"no network", false, true, false},
      {"ads off", true, false, false},
      {"both on", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdOptions o;
    o.internetReachable = c.internet;
    o.adsEnabled = c.adsEnabled;
    Start(o);
    std::vector<bool> availability;
    // Added before the first frame, in which availability is announced. The comparison below
    // expects exactly one announcement, false when the manager stayed unsubscribed.
    ads->onRewardedVideoAdAvailabilityChanged.AddListener(
        nullptr, [&](bool a) { availability.push_back(a); });
    Frames(1);
    EXPECT_EQ(availability, std::vector<bool>{c.subscribed});
    EXPECT_EQ(ads->AreAdEventsSubscribed(), c.subscribed);
    EXPECT_EQ(ads->IsRewardVideoAvailable(), c.subscribed)
        << "a video whose outcome nobody would hear is not offered";
    EXPECT_EQ(service->BannerLoadRequestCount() > 0, c.subscribed);

    // The kick trigger is due (the cooldown was never set), yet nothing pauses.
    ads->ShowRewardVideo(RewardedVideoType::BonusRV, "home_qzrv");
    if (!c.subscribed) {
      DVR::INTERSTITIAL_TRIGGER_AFTER_KICKS = true;
      hub->onCharacterKickSlowMotionEndPointReached.Invoke();
      // A pause here would last for good: an unsubscribed manager would not hear the interstitial
      // end and could not restore the time scale.
      EXPECT_EQ(TimeScale(), 1.0f);
      EXPECT_EQ(service->InterstitialRequestCount(), 0);
      EXPECT_EQ(service->RewardedVideoRequestCount(), 0);
      // The trigger flags are static and outlive the engine, so they are put back before the next
      // case.
      DVR::Reset();
    }
  }
}

// ------------------------------------------------------------- interstitials

TEST_F(AdManagerScene, AKickTriggerWaitsForTheCooldownAndThePauseEndsWithTheInterstitial) {
  AdOptions o;
  o.isTriggerDuration = 40.0f;
  o.interstitialSeconds = 2.0f;
  Start(o);
  DVR::INTERSTITIAL_TRIGGER_AFTER_KICKS = true;
  Frames(1);
  // The first frame already counts: 40 - 0.1 = 39.9 s.
  EXPECT_FLOAT_EQ(ads->MinTimeToNextISTrigger(), 40.0f - kFrame);

  Seconds(10.0f);
  hub->onCharacterKickSlowMotionEndPointReached.Invoke();
  EXPECT_EQ(service->InterstitialRequestCount(), 0) << "10 s into the level";

  // A pause (time scale 0) does not run the cooldown down.
  SetTimeScale(0.0f);
  const float before = ads->MinTimeToNextISTrigger();
  // Five seconds of real time, which would leave about 25 s instead of 30 s if the cooldown ran on
  // real time.
  Seconds(5.0f);
  EXPECT_FLOAT_EQ(ads->MinTimeToNextISTrigger(), before);
  SetTimeScale(1.0f);

  // About 29.9 s were left after the first ten seconds, so 31 s takes the cooldown past its end.
  Seconds(31.0f);
  hub->onCharacterKickSlowMotionEndPointReached.Invoke();
  EXPECT_EQ(service->InterstitialRequestCount(), 1);
  EXPECT_EQ(TimeScale(), 0.0f);
  // Firing starts the cooldown over at 40 s, so another kick right afterwards would not bring up a
  // second interstitial.
  EXPECT_GT(ads->MinTimeToNextISTrigger(), 38.0f);
  Seconds(1.0f);
  EXPECT_EQ(TimeScale(), 0.0f) << "the interstitial plays on in real time while the game waits";
  EXPECT_EQ(flowCompletions, 0);
  // Together with the second before, 2.5 s have passed, more than the interstitial's 2 s.
  Seconds(1.5f);
  EXPECT_EQ(TimeScale(), 1.0f);
  EXPECT_EQ(flowCompletions, 1);
}

TEST_F(AdManagerScene, EveryEndOfATriggeredInterstitialRestoresTheTimeScale) {
  enum class End { PlaysOut, ClosedEarly, NoFill, FailsToShow, AnotherAdOn };
  struct Case {
    const char* name;
    End end;
    engine::AdsMode fill;
    float failChance;
  } cases[] = {
      {"plays out", End::PlaysOut, engine::AdsMode::Always, 0.0f},
      {"closed early", End::ClosedEarly, engine::AdsMode::Always, 0.0f},
      {"load failed", End::NoFill, engine::AdsMode::Never, 0.0f},
      {"show failed", End::FailsToShow, engine::AdsMode::Flaky, 1.0f},
      {"another ad on", End::AnotherAdOn, engine::AdsMode::Always, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdOptions o;
    o.fill = c.fill;
    o.flakyShowFailChance = c.failChance;
    o.forceISTriggers = false;  // the cooldown starts at 0: the first trigger fires
    Start(o);
    DVR::INTERSTITIAL_TRIGGER_CHEST = true;
    Frames(1);
    // Goes straight to the service, so the manager knows nothing of this video and still tries to
    // show its interstitial.
    if (c.end == End::AnotherAdOn) service->ShowRewardedVideo("elsewhere");
    hub->onChestCoinCollectioinComplete.Invoke();
    // The game is paused as soon as the trigger fires, even in the cases that are about to fail,
    // so each failure has a pause to undo.
    ASSERT_EQ(TimeScale(), 0.0f);
    if (c.end == End::ClosedEarly) {
      Frames(1);
      service->CloseAd();
    }
    // The wait runs on real time, which keeps passing while the time scale is 0.
    Seconds(opts.interstitialSeconds + 0.5f);
    EXPECT_EQ(TimeScale(), 1.0f);
    // A failed interstitial must complete the flow as well, and just once, or whatever waits for
    // it would be stuck.
    EXPECT_EQ(flowCompletions, 1);
    DVR::Reset();
  }
}

TEST_F(AdManagerScene, EachTriggerMomentFollowsItsOwnSettingAndOnlyTheFirstFiresWithoutTimers) {
  struct Moment {
    const char* name;
    bool* setting;
    // Takes the scene as an argument because Start() makes a new hub and player for each case; the
    // pointers are read when the moment is raised.
    std::function<void(AdManagerScene&)> raise;
  };
  const Moment moments[] = {
      {"kick", &DVR::INTERSTITIAL_TRIGGER_AFTER_KICKS,
       [](AdManagerScene& t) { t.hub->onCharacterKickSlowMotionEndPointReached.Invoke(); }},
      {"chest", &DVR::INTERSTITIAL_TRIGGER_CHEST,
       [](AdManagerScene& t) { t.hub->onChestCoinCollectioinComplete.Invoke(); }},
      {"evolution", &DVR::INTERSTITIAL_TRIGGER_EVOLUTION,
       [](AdManagerScene& t) { t.player->onCharacterLeveledUp.Invoke(2); }},
      {"bridge start", &DVR::INTERSTITIAL_TRIGGER_BRIDGE,
       [](AdManagerScene& t) { t.hub->onRunnerStateEntered.Invoke(); }},
      {"game lost", &DVR::INTERSTITIAL_TRIGGER_FAIL,
       [](AdManagerScene& t) { t.hub->onGameLost.Invoke(); }},
  };
  for (const Moment& on : moments) {
    SCOPED_TRACE(on.name);
    AdOptions o;
    o.forceISTriggers = false;  // no timer: the cooldown starts at 0 and never counts down
    Start(o);
    *on.setting = true;
    Frames(1);
    // All five moments are raised within one frame and with one flag set, so a single request
    // means the other four stayed silent.
    for (const Moment& other : moments) other.raise(*this);
    EXPECT_EQ(service->InterstitialRequestCount(), 1) << "only its own moment, once";
    Seconds(2.0f);
    EXPECT_EQ(TimeScale(), 1.0f);
    // Longer than the 40 s trigger duration, so a cooldown that did count down would have run out
    // by now.
    Seconds(60.0f);
    on.raise(*this);
    EXPECT_EQ(service->InterstitialRequestCount(), 1) << "the cooldown never counts down";
    EXPECT_EQ(TimeScale(), 1.0f);
    DVR::Reset();
  }
}

// ---------------------------------------------------------------- level end

TEST_F(AdManagerScene, TheLevelEndStepCompletesAfterTheDelayInScaledTime) {
  AdOptions o;
  o.showInterstitialTimeDelay = 1.5f;
  Start(o);
  Frames(1);
  hub->onBossHitWater.Invoke();
  // The second hit must neither start a wait of its own nor restart the first; the last check of
  // this test, 3 s later, would catch an extra completion.
  hub->onBossHitWater.Invoke();  // the boss bobbing in the water again
  Seconds(1.0f);
  EXPECT_EQ(flowCompletions, 0);
  SetTimeScale(0.0f);
  Seconds(3.0f);
  EXPECT_EQ(flowCompletions, 0) << "the wait stands still while the game is paused";
  SetTimeScale(1.0f);
  // Scaled time comes to 1.0 + 0.6 = 1.6 s, just past the 1.5 s delay; the 3 s of pause add
  // nothing.
  Seconds(0.6f);
  EXPECT_EQ(flowCompletions, 1);
  EXPECT_EQ(service->InterstitialRequestCount(), 0) << "this step shows no interstitial";
  Seconds(3.0f);
  EXPECT_EQ(flowCompletions, 1);
}

TEST_F(AdManagerScene, AfterAnUnlockIslandHitTheCollectionCompletesTheFlowAtOnce) {
  Start();
  Frames(1);
  hub->onUnlockIslandHit.Invoke(nullptr);
  hub->onBossHitWater.Invoke();
  // Well beyond the 1.5 s delay, so the water hit would have completed the flow if the island hit
  // had not ruled it out.
  Seconds(5.0f);
  EXPECT_EQ(flowCompletions, 0);
  EXPECT_FALSE(ads->HasBossFallenInWater());
  // No frame is stepped between this and the check, so the completion has to happen inside the
  // call.
  hub->onIslandUnlockCollected.Invoke();
  EXPECT_EQ(flowCompletions, 1);
}

// -------------------------------------------------------------------- banner

TEST_F(AdManagerScene, TheBannerIsShownOnceLoadedRetriedWhenItFailsAndHiddenWithTheScene) {
  Start();
  Seconds(1.0f);
  EXPECT_TRUE(ads->BannerLoaded());
  EXPECT_TRUE(service->IsBannerShown());
  engine->Destroy(ads->Owner());
  Frames(1);
  EXPECT_FALSE(service->IsBannerShown());
  // The service outlives the scene, so a listener left behind would be called on a destroyed
  // manager.
  EXPECT_EQ(service->ListenerCount(), 0);

  AdOptions noFill;
  noFill.fill = engine::AdsMode::Never;
  Start(noFill);
  Seconds(2.05f);
  EXPECT_FALSE(ads->BannerLoaded());
  // Each failure asks again at once; each load takes the service half a second.
  EXPECT_EQ(service->BannerLoadRequestCount(), 2 + 4);
}

}  // namespace
}  // namespace game
