/*
 * Drives the static SDKManager calls against a channel service that plays ads by a set mode
 * instead of a real platform. Each test first installs a service on the fixture's engine, or
 * leaves it out on purpose, and then calls SDKManager, which finds that service by itself. Results
 * are read back from three places: the service's own records of requests, shown ads and sent
 * events, the captured log, and the engine's time scale and quit flag. Videos finish only as
 * frames are stepped, so a test has to run frames before it expects a delayed result. Installing
 * again replaces the current service, which lets a table of cases run on one engine.
 */
#include "game/services/sdk_manager.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "game/services/exit_game_panel.h"
#include "tests/support/scratch_dir.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Holds a fresh engine for each test, with its log captured rather than printed. No channel
// service is installed here, so a test that needs one must call Channel() before it uses
// SDKManager.
class SdkManagerTest : public ::testing::Test {
 protected:
  SdkManagerTest() : e({.logToConsole = false}), capture(e.GetLog()) {
    e.Scenes().CreateScene("2_Game");
  }

  // Installs a service whose outcome is fixed by its arguments. The reference belongs to the
  // service just installed, so a loop takes a new one on each pass.
  engine::ChannelService& Channel(const std::string& name, engine::AdsMode mode,
                                  float failChance = 0.0f) {
    engine::ChannelServiceDef def;
    def.channelName = name;
    def.adsMode = mode;
    // Half a second is five steps of Frames(), so Frames(10) runs well past the end of a video.
    def.videoSeconds = 0.5f;
    // With readiness certain in the Flaky mode, failChance alone decides the outcome: 1.0 gives a
    // video that opens and then fails.
    def.flakyReadyChance = 1.0f;
    def.flakyFailChance = failChance;
    return InstallChannelService(e, def);
  }
  // Each step is 0.1 seconds, so Frames(10) is one second of engine time.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Step(0.1f);
  }
  // Counts over the current service's whole event list, so the number starts from zero after each
  // install. The pointer is used unchecked: a service must be installed first.
  int ReadyEvents() const {
    int n = 0;
    for (const auto& s : SDKManager::Channel()->SentEvents())
      if (s.name == channel_names::kAdVideoReady) ++n;
    return n;
  }

  // The engine must stay declared before the capture: members are built in this order, the capture
  // is made from the engine's log, and it has to be destroyed first.
  engine::Engine e;
  engine::LogCapture capture;
};

// ------------------------------------------------------------ readiness and videos

TEST_F(SdkManagerTest, ReadinessFollowsTheChannelAndEveryPositiveCheckIsReported) {
  struct Case {
    const char* channel;
    engine::AdsMode mode;
    bool ready;
    int readyEvents;
  } cases[] = {
      {"default", engine::AdsMode::Always, true, 1},
      {"default", engine::AdsMode::Never, false, 0},
      {"oppo", engine::AdsMode::Always, true, 1},
      {"common", engine::AdsMode::Never, true, 0},  // never asks the channel
      {"sucai", engine::AdsMode::Never, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.channel) + " " + std::string(engine::AdsModeName(c.mode)));
    Channel(c.channel, c.mode);
    EXPECT_EQ(SDKManager::IsAdReady(channel_names::kNative), c.ready);
    // A positive answer from the channel sends exactly one event and a negative one sends none.
    // "common" and "sucai" answer true with no event, since their answer doesn't come from the
    // channel.
    EXPECT_EQ(ReadyEvents(), c.readyEvents);
    // The guard also keeps back() off an empty list, which would be undefined.
    if (c.readyEvents) {
      EXPECT_EQ(SDKManager::Channel()->SentEvents().back().label,
                std::string(channel_names::kNative));
    }
  }
}

TEST_F(SdkManagerTest, AVideoReportsSuccessOnlyWhenItPlayedToTheEnd) {
  struct Case {
    const char* channel;
    engine::AdsMode mode;
    float failChance;
    // True when the callback runs inside ShowVideo itself, before any frame is stepped.
    bool reportedAtOnce;
    bool success;
    int opened;
  } cases[] = {
      {"default", engine::AdsMode::Always, 0.0f, false, true, 1},
      {"default", engine::AdsMode::Flaky, 1.0f, false, false, 1},  // played, then failed
      {"default", engine::AdsMode::Never, 0.0f, true, false, 0},
      {"common", engine::AdsMode::Never, 0.0f, true, true, 0},  // nothing is shown
      {"sucai", engine::AdsMode::Never, 0.0f, true, false, 0},  // asks the channel after all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.channel) + " " + std::string(engine::AdsModeName(c.mode)));
    auto& channel = Channel(c.channel, c.mode, c.failChance);
    // A list rather than a flag, so that a callback run twice fails the size check below instead
    // of passing unseen.
    std::vector<bool> results;
    SDKManager::ShowVideo(channel_names::kDoubleRewarded, [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results.size(), c.reportedAtOnce ? 1u : 0u);
    Frames(10);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], c.success);
    // Separates the two kinds of failure: the Flaky case was opened once and failed later, while
    // the Never case was refused without being opened.
    EXPECT_EQ(channel.OpenRequestCount(channel_names::kDoubleRewarded), c.opened);
  }
}

TEST_F(SdkManagerTest, AVideoResultForADestroyedOwnerIsDropped) {
  Channel("default", engine::AdsMode::Always);
  auto& owner = e.CreateGameObject("Panel");
  bool called = false;
  SDKManager::ShowVideo(
      channel_names::kLevelWinRewarded, [&](bool) { called = true; }, &owner);
  // The owner goes while the video is still playing; the frames after it carry the video past its
  // end, where the callback would otherwise have run.
  e.Destroy(owner);
  Frames(10);
  EXPECT_FALSE(called);
}

TEST_F(SdkManagerTest, VideosPlayOnWhileTheGameIsPaused) {
  Channel("default", engine::AdsMode::Always);
  // At scale 0 scaled time stands still, so the video can only end if its length is measured in
  // unscaled time. Otherwise success would stay false after the ten frames.
  e.GetTime().SetTimeScale(0.0f);
  bool success = false;
  SDKManager::ShowVideo(channel_names::kDoubleRewarded, [&](bool ok) { success = ok; });
  Frames(10);
  EXPECT_TRUE(success);
}

// ShowVideo still has to answer here, with false and at once, or a caller waiting for its result
// would hang. The three calls share a single warning.
TEST_F(SdkManagerTest, WithoutAChannelServiceNothingIsReadyAndItIsSaidOnce) {
  std::vector<bool> results;
  EXPECT_FALSE(SDKManager::IsAdReady(channel_names::kNative));
  SDKManager::ShowVideo(channel_names::kNative, [&](bool ok) { results.push_back(ok); });
  SDKManager::ShowGameMenu();
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(SDKManager::ChannelName(), "default");
  int warnings = 0;
  for (const auto& m : capture.Messages())
    if (m.text.find("sdk: no channel service installed") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
}

// ------------------------------------------------------------ placements and statistics

TEST_F(SdkManagerTest, EachCallUsesItsPlacement) {
  auto& channel = Channel("default", engine::AdsMode::Always);
  SDKManager::ShowBanner();
  EXPECT_TRUE(channel.IsShowing(channel_names::kBanner)) << "the banner stays";
  // Two seconds, four times the length of a video: a banner has no running time and stays until it
  // is closed.
  Frames(20);
  EXPECT_TRUE(channel.IsShowing(channel_names::kBanner));
  SDKManager::CloseBanner();
  EXPECT_FALSE(channel.IsShowing(channel_names::kBanner));

  SDKManager::ShowInterstitial(channel_names::kLevelFail);
  EXPECT_TRUE(channel.IsShowing(channel_names::kLevelFail));
  SDKManager::ShowNative();
  EXPECT_TRUE(channel.IsShowing(channel_names::kNative));
  SDKManager::CloseNative();
  EXPECT_FALSE(channel.IsShowing(channel_names::kNative));

  auto& strip = e.CreateGameObject("MiniVideo");
  SDKManager::OpenAdMore(strip.AddComponent<engine::RectTransform>());
  EXPECT_TRUE(channel.IsShowing(channel_names::kMiniVideo));
  SDKManager::CloseAdMore();
  EXPECT_FALSE(channel.IsShowing(channel_names::kMiniVideo));
  EXPECT_TRUE(capture.Contains("打开互推"));
  EXPECT_TRUE(capture.Contains("关闭互推"));
}

TEST_F(SdkManagerTest, TheAppsSetUpWritesStatisticsToTheDataFolder) {
  test_support::ScratchDir dir("sdk");
  ChannelSetup setup;
  setup.channel = "vivo";
  setup.ads = "never";
  setup.dataDir = dir.Path().string();
  setup.seed = 5;
  auto& channel = InstallChannelService(e, setup);
  EXPECT_EQ(channel.Mode(), engine::AdsMode::Never);
  SDKManager::ShowLoadingTj();
  SDKManager::ShowGameMenu();
  // Called for its side effect: with ads set to "never" the check is negative, so the file must
  // keep just the two lines written before it.
  SDKManager::IsAdReady(channel_names::kNative);  // not ready: nothing sent

  // The service is still installed while the file is read, so each event must have reached the
  // disk by the time its call returns.
  std::ifstream in(dir.Path() / engine::kChannelStatisticsFile);
  std::vector<nlohmann::json> lines;
  // Each line is parsed as a JSON document of its own; a broken line throws and fails the test.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "app_loading_show");
  EXPECT_EQ(lines[1]["event"], "app_home_show");
  EXPECT_EQ(lines[1]["channel"], "vivo");

  // An unknown mode name is not fatal: it is logged and the service falls back to Always,
  // replacing the "never" of the first install.
  setup.ads = "sometimes";
  InstallChannelService(e, setup);
  EXPECT_TRUE(capture.Contains("sdk: unknown ads mode \"sometimes\""));
  EXPECT_EQ(SDKManager::Channel()->Mode(), engine::AdsMode::Always);
}

TEST_F(SdkManagerTest, OppoAndVivoDiffer) {
  struct Case {
    const char* channel;
    bool ownExitDialog, feedback, qq;
  } cases[] = {{"oppo", true, false, true},
               {"vivo", true, true, false},
               {"default", false, false, false},
               {"common", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    Channel(c.channel, engine::AdsMode::Always);
    EXPECT_EQ(SDKManager::Channel()->HasOwnExitDialog(), c.ownExitDialog);
    EXPECT_EQ(SDKManager::ShowsFeedbackItem(), c.feedback);
    EXPECT_EQ(SDKManager::ShowsQQItem(), c.qq);
  }
}

// ------------------------------------------------------------ native ad geometry

TEST_F(SdkManagerTest, TheNativeAdIsLaidOutOnceFromTheScreen) {
  auto& ui = engine::UiEventSystem::Install(e, {.screenSize = {1080.0f, 2340.0f}});
  auto& channel = Channel("default", engine::AdsMode::Always);
  const auto geometry = SDKManager::GetNativeAdPosAndSize();
  // The order is width, height, x, y. On a screen 1080 wide the ad takes nine tenths, 972, and the
  // remaining 108 is split evenly, which puts x at 54.
  EXPECT_EQ(geometry, (std::array<std::int32_t, 4>{972, 544, 54, 1398}));
  EXPECT_TRUE(capture.Contains("屏幕宽度:1080屏幕高度:2340"));

  ui.SetScreenSize({720.0f, 1280.0f});
  EXPECT_EQ(SDKManager::GetNativeAdPosAndSize(), geometry) << "computed once";
  // The new width shows here: nine tenths of 720 is 648. The position and size above keep the
  // values from the first call, so a later change of screen doesn't move the ad.
  EXPECT_EQ(SDKManager::GetNativeAdSize(), glm::vec2(648.0f, 362.0f))
      << "the helper itself is not cached";

  SDKManager::OpenNativeAd();
  const auto shown = channel.AdsOnShow();
  ASSERT_EQ(shown.size(), 1u);
  // ChannelRect puts the position first, so the same four numbers appear in another order than in
  // the array above.
  EXPECT_EQ(shown[0].rect, (engine::ChannelRect{54, 1398, 972, 544}));
  // The logged width and height are 1.2 times the ones passed on: 972 gives 1166.4 and 544 gives
  // 652.8. The position is logged unscaled.
  EXPECT_TRUE(capture.Contains("打开信息流,宽：1166.4高652.8X坐标54Y坐标1398"));
}

// ------------------------------------------------------------ exit game

TEST_F(SdkManagerTest, TheExitDialogIsTheChannelsOwnWhenItHasOne) {
  for (const char* name : {"default", "vivo"}) {
    SCOPED_TRACE(name);
    auto& channel = Channel(name, engine::AdsMode::Always);
    bool panelShown = false;
    // The callback is the fallback for showing the game's own panel. It runs only when the channel
    // has no dialog, so exactly one of the two appears.
    SDKManager::ShowExitGame([&] { panelShown = true; });
    EXPECT_EQ(panelShown, !channel.HasOwnExitDialog());
    EXPECT_EQ(channel.IsExitDialogOpen(), channel.HasOwnExitDialog());
  }
}

TEST_F(SdkManagerTest, ThePauseKeepsTheTimeScaleAside) {
  auto& time = e.GetTime();
  struct Case {
    const char* what;
    float before;
    float changedMeanwhile;  // -1: nothing else touched it
    float after;
  } cases[] = {
      {"slow motion comes back", 0.3f, -1.0f, 0.3f},
      {"a pause of the game stays a pause", 0.0f, -1.0f, 0.0f},
      {"a new level started under the dialog", 1.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    time.SetTimeScale(c.before);
    ASSERT_TRUE(SDKManager::PauseForExitDialog());
    EXPECT_FLOAT_EQ(time.TimeScale(), 0.0f);
    // The refused second pause must leave the stored scale alone. Had it stored the current 0, the
    // slow motion case would come back as 0 instead of 0.3.
    EXPECT_FALSE(SDKManager::PauseForExitDialog()) << "a second back press";
    // Stands for other code setting the scale while the dialog is open; a negative entry skips
    // this.
    if (c.changedMeanwhile >= 0.0f) time.SetTimeScale(c.changedMeanwhile);
    SDKManager::ResumeAfterExitDialog();
    EXPECT_FLOAT_EQ(time.TimeScale(), c.after);
    EXPECT_FALSE(SDKManager::IsPausedForExitDialog());
  }
  time.SetTimeScale(0.0f);
  SDKManager::ResumeAfterExitDialog();  // no pause of ours: the panel's stay sets 1
  EXPECT_FLOAT_EQ(time.TimeScale(), 1.0f);
}

TEST_F(SdkManagerTest, TheExitPanelTellsItsListenersAndShowsTheNativeAd) {
  auto& channel = Channel("default", engine::AdsMode::Always);
  e.BeginBuild();
  auto& panelObject = e.CreateGameObject("ExitGamePanel");
  // The panel is kept inactive while it is built, so both button slots are filled before it is
  // first shown.
  panelObject.SetActive(false);
  auto& panel = panelObject.AddComponent<ExitGamePanel>();
  // slot points at the panel's own button reference, so Reset wires the new button straight into
  // the panel.
  for (auto [name, slot] : {std::pair{"Stay", &panel.stayBtn}, {"Exit", &panel.exitBtn}}) {
    auto& button = e.CreateGameObject(name, &panelObject);
    slot->Reset(&button.AddComponent<engine::Button>());
  }
  e.EndBuild();
  e.ActivateTree(panelObject);

  auto& listener = e.CreateGameObject("MainMenu");
  std::vector<bool> notified;
  SDKManager::ExitGameNotify()->AddListener(&listener,
                                            [&](bool open) { notified.push_back(open); });

  // A scale other than 1 shows that Stay brings back the stored value and not just normal speed.
  e.GetTime().SetTimeScale(0.5f);
  ASSERT_TRUE(SDKManager::PauseForExitDialog());
  panelObject.SetActive(true);
  Frames(1);
  EXPECT_EQ(notified, std::vector<bool>{true});
  EXPECT_EQ(channel.OpenRequestCount(channel_names::kExitGame), 1);
  EXPECT_TRUE(channel.IsShowing(channel_names::kNative));

  // Stay undoes all that showing the panel did: listeners hear false, the native ad closes, the
  // panel hides and the time scale returns to 0.5.
  panel.stayBtn->onClick.Invoke();
  EXPECT_EQ(notified, (std::vector<bool>{true, false}));
  EXPECT_FALSE(channel.IsShowing(channel_names::kNative));
  EXPECT_FALSE(panelObject.ActiveSelf());
  EXPECT_FLOAT_EQ(e.GetTime().TimeScale(), 0.5f);

  // A listener of a destroyed object is skipped.
  e.Destroy(listener);
  panelObject.SetActive(true);
  // Exit raises the engine's quit request rather than ending the process, so the test can go on
  // and read it.
  panel.exitBtn->onClick.Invoke();
  EXPECT_EQ(notified.size(), 2u);
  EXPECT_TRUE(e.QuitRequested());
}

}  // namespace
}  // namespace game
