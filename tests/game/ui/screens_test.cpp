// The authored screens: the templates load clean, the screen manager finds
// every screen, and the parts of the screens that have logic of their own.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/animation_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/ui.h"
#include "game/character/steering_components.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/flow/flow_components.h"
#include "game/services/ads_components.h"
#include "game/services/sdk_manager.h"
#include "game/services/services_components.h"
#include "game/ui/level_end_components.h"
#include "game/ui/loading_progress_bar.h"
#include "game/ui/ui_components.h"
#include "game/ui/ui_manager.h"
#include "tests/support/scene_test.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The game's own assets on an engine wired as the shipped game is.
class AuthoredScreensTest : public test_support::SceneTest {
 protected:
  // The reference e has to be bound here, so Connect runs as soon as the base is built. The
  // pointers declared after e receive their null defaults only once Connect has returned, so they
  // are filled in the body and must not be set inside Connect.
  AuthoredScreensTest() : SceneTest("screens"), e(Connect()) {
    ui = e.GetModule<engine::UiEventSystem>();
    input = e.GetModule<engine::Input>();
    // Save data and assets sit in the loading scene, while the event hub sits in the game scene,
    // which is made active before a test creates any screens.
    auto& loading = e.Scenes().CreateScene("2_Loading");
    save = &loading.CreateObject("SaveData").AddComponent<SaveDataManager>();
    save->Bind(*store, e.GetLog(), nullptr);
    accessor = &loading.CreateObject("Resources").AddComponent<AssetAccessor>();
    game = &e.Scenes().CreateScene("2_Game");
    e.Scenes().SetActiveScene(*game);
    hub = &game->CreateObject("GameEvents").AddComponent<GameEvents>();
  }

  engine::Engine& Connect() {
    ::game::GameDef def = MakeGameDef();
    // The path is built from the repository root, so the assets are found whatever the working
    // directory is.
    def.assetsDir = test_support::RepoRoot() / "assets";
    ConnectEngine(std::move(def));
    return *engine;
  }

  // Steps have a fixed length, so frame counts read as time: 60 is one second and 4 * 60 is four.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Step(1.0f / 60.0f);
  }

  engine::Engine& e;
  engine::UiEventSystem* ui = nullptr;
  engine::Input* input = nullptr;
  engine::Scene* game = nullptr;
  SaveDataManager* save = nullptr;
  AssetAccessor* accessor = nullptr;
  GameEvents* hub = nullptr;
};

TEST_F(AuthoredScreensTest, TheGameUiLoadsCleanAndPlaysALevelStart) {
  // Both values are saved before the UI exists, so the first labels must already read LEVEL 7 and
  // 1234.
  save->SetCurrentLevel(7);
  save->SetNumberOfPlayerCoins(1234);
  engine::GameObject* root = templates->Instantiate("templates/ui/game_ui");
  ASSERT_NE(templates->Instantiate("templates/ui/channel_overlay"), nullptr);
  ASSERT_NE(root, nullptr);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(capture->Errors().empty()) << capture->Errors().front();

  UIManager* manager = UIManager::SceneInstance();
  ASSERT_NE(manager, nullptr);
  for (const ScreenDatum& datum : manager->screens)
    EXPECT_TRUE(datum.screenRectTransform) << ScreenTypeName(datum.screenType);
  EXPECT_TRUE(manager->IsShowing(ScreenType::Loading)) << "the start-up switch is instant";
  EXPECT_EQ(SDKManager::Channel()->SentEvents().back().name, channel_names::kAppHomeShow);

  auto* bar = engine::FindWidget<LoadingProgressBar>(e, "UI/Screens/Loading");
  ASSERT_NE(bar, nullptr);
  Frames(10);
  EXPECT_GT(bar->Progress(), 0.0f);

  hub->onLevelGenerationComplete.Invoke();
  // No frame passes between the event and this check, so the bar must fill at once. The change of
  // screen takes time, which the 60 frames below allow for.
  EXPECT_FLOAT_EQ(bar->Progress(), 1.0f);
  Frames(60);
  EXPECT_TRUE(manager->IsShowing(ScreenType::Game));
  EXPECT_FALSE(engine::FindUiObject(e, "UI/Screens/Loading")->ActiveSelf());
  EXPECT_EQ(engine::FindWidget<engine::Text>(e, "UI/Screens/Game/TopBar/Level/Label")->text,
            "LEVEL 7");
  EXPECT_EQ(engine::FindWidget<engine::Text>(e, "UI/Screens/Game/TopBar/Coins/Count")->text,
            "1234");
  save->SetNumberOfPlayerCoins(1240);
  // No frame has been stepped since the save changed, so the old total still shows. One second
  // later the climb of 6 must be complete.
  EXPECT_EQ(engine::FindWidget<engine::Text>(e, "UI/Screens/Game/TopBar/Coins/Count")->text, "1234")
      << "the total ticks up to a new value, it does not jump";
  Frames(60);
  EXPECT_EQ(engine::FindWidget<engine::Text>(e, "UI/Screens/Game/TopBar/Coins/Count")->text,
            "1240");

  // The main menu part of the screen goes at the first touch.
  engine::GameObject* menu = engine::FindUiObject(e, "UI/Screens/Game/MainMenu");
  EXPECT_TRUE(menu->ActiveInHierarchy());
  hub->onMainMenuFirstTouchReceived.Invoke();
  EXPECT_FALSE(menu->ActiveSelf());

  // Lost, then won: every authored screen can be reached and shown.
  for (ScreenType type : {ScreenType::GameLost, ScreenType::Game, ScreenType::GameWon}) {
    // Each switch gets a second to finish before the next. Passing through Game keeps the won
    // screen from following straight on the lost one.
    manager->SwitchToScreen(type);
    Frames(60);
    EXPECT_TRUE(manager->IsShowing(type)) << ScreenTypeName(type);
  }
  // This fixture has no level manager: the won screen says so, and nothing else may complain.
  for (const auto& error : TakeErrors())
    if (error.find("no LevelManager") == std::string::npos) ADD_FAILURE() << error;
}

TEST_F(AuthoredScreensTest, TheExitPanelIsOnTopAndItsButtonsTakeTheTap) {
  templates->Instantiate("templates/ui/game_ui");
  Frames(2);
  // The key is held for one frame and released for another, so that the input system sees both the
  // press and the release.
  input->Program().KeyDown(engine::Key::Back);
  Frames(1);
  input->Program().KeyUp(engine::Key::Back);
  Frames(1);
  ASSERT_TRUE(engine::FindUiObject(e, "UI/ExitGamePanel")->ActiveSelf());
  EXPECT_FLOAT_EQ(e.GetTime().TimeScale(), 0.0f);
  // The tap goes through the UI event system, so Clicked also shows that nothing lying over the
  // panel took it. No frame is stepped before the next checks, so time must resume and the panel
  // close within the click itself.
  EXPECT_EQ(engine::PressButton(*ui, "UI/ExitGamePanel/Panel/Stay"), engine::PressResult::Clicked);
  EXPECT_FLOAT_EQ(e.GetTime().TimeScale(), 1.0f);
  EXPECT_FALSE(engine::FindUiObject(e, "UI/ExitGamePanel")->ActiveSelf());
}

TEST_F(AuthoredScreensTest, TheChannelOverlayShowsWhatTheChannelShows) {
  templates->Instantiate("templates/ui/channel_overlay");
  // The lookup is used unchecked, so each path given must exist in the overlay, even while its
  // object is inactive.
  auto active = [&](const char* path) { return engine::FindUiObject(e, path)->ActiveSelf(); };
  Frames(1);
  for (const char* path : {"ChannelOverlay/Document", "ChannelOverlay/Ad", "ChannelOverlay/Banner",
                           "ChannelOverlay/NativeBox", "ChannelOverlay/ExitDialog"})
    EXPECT_FALSE(active(path)) << path;

  SDKManager::ShowPrivacy();
  // The overlay takes up the channel's state as frames run, so one is stepped after each change
  // before looking.
  Frames(1);
  ASSERT_TRUE(active("ChannelOverlay/Document"));
  EXPECT_EQ(engine::FindWidget<engine::Text>(e, "ChannelOverlay/Document/Header/Title")->text,
            "Privacy policy");
  EXPECT_EQ(engine::PressButton(*ui, "ChannelOverlay/Document/Header/Close"),
            engine::PressResult::Clicked);
  Frames(1);
  EXPECT_FALSE(active("ChannelOverlay/Document"));

  // The video, banner and native ad are requested together to show that none of them hides
  // another. The video's result is not needed here, so its callback ignores it.
  SDKManager::ShowVideo(channel_names::kDoubleRewarded, [](bool) {});
  SDKManager::ShowBanner();
  SDKManager::ShowNative();
  Frames(1);
  EXPECT_TRUE(active("ChannelOverlay/Ad"));
  EXPECT_TRUE(active("ChannelOverlay/Banner"));
  EXPECT_TRUE(active("ChannelOverlay/NativeBox"));
  // The native box sits where the channel put the ad, in the overlay's units.
  const auto rect =
      engine::FindWidget<engine::RectTransform>(e, "ChannelOverlay/NativeBox")->GetScreenRect();
  // The order matters: size comes first, then position. Swapping the pairs would compile and
  // compare the wrong numbers.
  const auto [w, h, x, y] = SDKManager::GetNativeAdPosAndSize();
  EXPECT_NEAR(rect.x, x, 1.0f);
  EXPECT_NEAR(rect.y, y, 1.0f);
  EXPECT_NEAR(rect.width, w, 1.0f);
  EXPECT_NEAR(rect.height, h, 1.0f);
  Frames(4 * 60);
  EXPECT_FALSE(active("ChannelOverlay/Ad")) << "the video played out";
}

TEST_F(AuthoredScreensTest, TheLoadingBarWaitsNearTheEndUntilTheLevelIsReady) {
  // The bar is added to a bare object without the authored screen, so the hold point comes only
  // from the value set below.
  engine::GameObject& object = game->CreateObject("Bar");
  auto& bar = object.AddComponent<LoadingProgressBar>();
  bar.holdFraction = 0.8f;
  // These frames make ten seconds, long enough to show that the bar stops at 0.8 and does not
  // creep on while the level is unfinished.
  Frames(600);  // no minimum loading time without settings: straight to the hold point
  EXPECT_FLOAT_EQ(bar.Progress(), 0.8f);
  // A value below the current one is ignored: 0.5 against 0.8 leaves 0.8.
  bar.SetProgress(0.5f);
  EXPECT_FLOAT_EQ(bar.Progress(), 0.8f) << "never back";
  hub->onLevelGenerationComplete.Invoke();
  // The finished level overrides the hold point, so the bar goes from 0.8 to full without another
  // frame.
  EXPECT_FLOAT_EQ(bar.Progress(), 1.0f);
  // Switching the object off and on is the one way shown here for the bar to go back. The check
  // follows with no frame between, so the reset must happen in the switching itself.
  object.SetActive(false);
  object.SetActive(true);
  EXPECT_FLOAT_EQ(bar.Progress(), 0.0f) << "a new showing starts empty";
}

}  // namespace
}  // namespace game
