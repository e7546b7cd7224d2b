// What the player sees of ads in a window: the authored overlay of the local
// ad service, tapped as a player taps it, and the rewarded-video buttons
// that follow the availability.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/services/ad_service.h"
#include "engine/ui/ui.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/services/ad_manager.h"
#include "game/services/ads_components.h"
#include "game/services/sdk_manager.h"
#include "game/services/services_components.h"

namespace game {
namespace {

namespace fs = std::filesystem;

fs::path AssetsRoot() {
  if (const char* root = std::getenv("CHOMPION_ROOT"); root && *root)
    return fs::path(root) / "assets";
  return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "assets";
}

// The real assets, the UI, both services and a game scene with its hub and
// one ad manager (no settings: every trigger off).
class AdOverlayTest : public ::testing::Test {
 protected:
  AdOverlayTest() : e({.logToConsole = false}), capture(e.GetLog()) {
    engine::RegisterUiComponents(e.Registry());
    RegisterServicesComponents(e.Registry());
    RegisterAdsComponents(e.Registry());
    assets = &e.SetModule(std::make_shared<engine::Assets>(AssetsRoot(), e.GetLog()));
    templates = &e.SetModule(std::make_shared<engine::Templates>(e, *assets));
    ui = &engine::UiEventSystem::Install(e, {.screenSize = {540.0f, 960.0f}});
    engine::InstallInput(e);
    InstallChannelService(e, engine::ChannelServiceDef{});
    engine::AdServiceDef def;
    def.rewardedVideoSeconds = 3.0f;
    def.bannerLoadSeconds = 0.2f;
    service = &InstallAdService(e, def);

    e.Scenes().CreateScene("2_Loading").CreateObject("Resources").AddComponent<AssetAccessor>();
    game = &e.Scenes().CreateScene("2_Game");
    e.Scenes().SetActiveScene(*game);
    game->CreateObject("GameEvents").AddComponent<GameEvents>();
    ads = &game->CreateObject("AdManager").AddComponent<AdManager>();
    ads->onRewardedVideoAdRewarded.AddListener(nullptr, [this](const RVDatum*) { ++rewards; });
    ads->onRewardedVideoAdClosed.AddListener(nullptr, [this](const RVDatum*) { ++closes; });
    ads->onRewardedVideoAdClickedEvent.AddListener(nullptr, [this](const RVDatum*) { ++clicks; });
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Step(0.1f);
  }
  bool Active(const char* path) {
    engine::GameObject* object = engine::FindUiObject(e, path);
    return object && object->ActiveInHierarchy();
  }
  std::string TextAt(const char* path) {
    auto* text = engine::FindWidget<engine::Text>(e, path);
    return text ? text->text : "(none)";
  }

  engine::Engine e;
  engine::LogCapture capture;
  engine::Assets* assets = nullptr;
  engine::Templates* templates = nullptr;
  engine::UiEventSystem* ui = nullptr;
  engine::AdService* service = nullptr;
  engine::Scene* game = nullptr;
  AdManager* ads = nullptr;
  int rewards = 0, closes = 0, clicks = 0;
};

TEST_F(AdOverlayTest, TheOverlayShowsTheVideoWithItsCountdownAndClosingItEarlyGivesNoReward) {
  ASSERT_NE(templates->Instantiate("templates/ui/channel_overlay"), nullptr);
  ASSERT_NE(templates->Instantiate("templates/ui/ad_overlay"), nullptr);
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
  Frames(3);
  EXPECT_FALSE(Active("AdOverlay/Ad"));
  EXPECT_TRUE(Active("AdOverlay/Banner")) << "the ad manager loads and shows the banner";

  ASSERT_TRUE(ads->IsRewardVideoAvailable());
  ads->ShowRewardVideo(RewardedVideoType::ReviveAfterDeath, "dj_qzrv");
  SDKManager::ShowVideo(channel_names::kDoubleRewarded);  // the channel's own ad underneath
  Frames(1);
  ASSERT_TRUE(Active("AdOverlay/Ad"));
  EXPECT_EQ(TextAt("AdOverlay/Ad/Title"), "REWARDED VIDEO");
  EXPECT_EQ(TextAt("AdOverlay/Ad/Placement"), "\"dj_qzrv\"");
  EXPECT_EQ(TextAt("AdOverlay/Ad/Countdown/Seconds"), "3");
  Frames(10);
  EXPECT_EQ(TextAt("AdOverlay/Ad/Countdown/Seconds"), "2");
  EXPECT_GT(engine::FindWidget<engine::Image>(e, "AdOverlay/Ad/Progress/Fill")->fillAmount, 0.3f);

  EXPECT_EQ(engine::PressButton(*ui, "AdOverlay/Ad/LearnMore"), engine::PressResult::Clicked);
  EXPECT_EQ(engine::PressButton(*ui, "AdOverlay/Ad/Close"), engine::PressResult::Clicked)
      << "the overlay is above the channel's";
  Frames(1);
  EXPECT_FALSE(Active("AdOverlay/Ad"));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(rewards, 0);
  Frames(40);
  EXPECT_EQ(rewards, 0);

  ads->ShowRewardVideo(RewardedVideoType::ReviveAfterDeath, "dj_qzrv");
  Frames(31);
  EXPECT_FALSE(Active("AdOverlay/Ad")) << "played out, it goes by itself";
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(closes, 2);
}

// On the authored overlay, frame by frame through a whole video, the number
// the player reads is never more than half a second from the time the bar
// shows left, and it counts down without reaching 0 while shown.
TEST_F(AdOverlayTest, TheShownCountdownAndBarAgreeThroughTheVideo) {
  ASSERT_NE(templates->Instantiate("templates/ui/ad_overlay"), nullptr);
  Frames(3);
  ASSERT_TRUE(ads->IsRewardVideoAvailable());
  ads->ShowRewardVideo(RewardedVideoType::ReviveAfterDeath, "dj_qzrv");
  Frames(1);
  auto* fill = engine::FindWidget<engine::Image>(e, "AdOverlay/Ad/Progress/Fill");
  ASSERT_NE(fill, nullptr);
  int frames = 0;
  int last = 99;
  for (; Active("AdOverlay/Ad") && frames < 60; ++frames) {
    const int seconds = std::atoi(TextAt("AdOverlay/Ad/Countdown/Seconds").c_str());
    const float barLeft = (1.0f - fill->fillAmount) * 3.0f;
    SCOPED_TRACE(::testing::Message() << "frame " << frames << ": \"" << seconds << "\" with "
                                      << fill->fillAmount * 100.0f << " % played");
    // The last half second still reads 1: a countdown that shows 0 is over.
    if (barLeft >= 0.5f) {
      EXPECT_LE(std::abs(static_cast<float>(seconds) - barLeft), 0.5f + 1e-3f);
    } else {
      EXPECT_EQ(seconds, 1);
    }
    EXPECT_GE(seconds, 1);
    EXPECT_LE(seconds, last) << "it never counts up";
    last = seconds;
    Frames(1);
  }
  EXPECT_GE(frames, 25) << "the video played its three seconds";
  EXPECT_EQ(rewards, 1);
}

// The countdown and the bar read the same clock: the number is never more
// than half a second from the time the bar shows left.
TEST(AdCountdownClock, TheNumberAndTheBarAgree) {
  struct Case {
    float total, left;
    int seconds;
    float progress;
  };
  const Case cases[] = {
      {3.0f, 3.0f, 3, 0.0f},     // just started
      {3.0f, 2.55f, 3, 0.15f},   // 15 % played
      {3.0f, 1.6f, 2, 0.4667f},  //
      {3.0f, 1.11f, 1, 0.63f},   // 63 % played: about a second left
      {3.0f, 0.2f, 1, 0.9333f},  // the last moments still count "1"
      {3.0f, 0.0f, 0, 1.0f},     // over
      {3.0f, -0.5f, 0, 1.0f},    // overshoot reads as over
      {3.0f, 4.0f, 3, 0.0f},     // more left than the whole: as at the start
      {0.0f, 0.0f, 0, 1.0f},     // an ad of no length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " of " << c.total);
    engine::AdView view;
    view.totalSeconds = c.total;
    view.secondsLeft = c.left;
    const AdCountdown clock = ReadAdCountdown(view);
    EXPECT_EQ(clock.seconds, c.seconds);
    EXPECT_NEAR(clock.progress, c.progress, 1e-3f);
  }
}

TEST_F(AdOverlayTest, ARewardedVideoButtonFollowsTheAvailabilityAndKeepsListeningWhileHidden) {
  e.BeginBuild();
  engine::GameObject& offer = game->CreateObject("Offer");
  engine::GameObject& glow = game->CreateObject("Glow");
  engine::GameObject& spinner = game->CreateObject("Spinner");
  auto& button = game->CreateObject("Button", &offer).AddComponent<engine::Button>();
  auto& activate = offer.AddComponent<ActivateIfRewardVideoAvailable>();
  activate.rVAvailableUI.Reset(&glow);
  activate.loadingIcon.Reset(&spinner);
  activate.buttons = {engine::Ref<engine::Button>(&button)};
  e.EndBuild();
  for (engine::GameObject* root : {&glow, &spinner, &offer}) e.ActivateTree(*root);
  EXPECT_TRUE(offer.ActiveSelf()) << "videos are available at once";
  EXPECT_TRUE(glow.ActiveSelf());
  EXPECT_TRUE(button.interactable);
  EXPECT_FALSE(spinner.ActiveSelf());

  struct Step {
    bool available;
  } steps[] = {{false}, {true}, {false}};
  for (const Step& step : steps) {
    ads->onRewardedVideoAdAvailabilityChanged.Invoke(step.available);
    EXPECT_EQ(offer.ActiveSelf(), step.available);
    EXPECT_EQ(glow.ActiveSelf(), step.available);
    EXPECT_EQ(button.interactable, step.available);
  }

  // Without an ad manager there is nothing to offer.
  e.Destroy(ads->Owner());
  Frames(1);
  e.BeginBuild();
  engine::GameObject& lone = game->CreateObject("Lone");
  lone.AddComponent<ActivateIfRewardVideoAvailable>();
  e.EndBuild();
  e.ActivateTree(lone);
  EXPECT_FALSE(lone.ActiveSelf());
}

}  // namespace
}  // namespace game
