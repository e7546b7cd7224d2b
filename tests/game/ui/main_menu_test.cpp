// The main menu and the settings drop-down on the game's own screens: the
// shops opening and closing, the cross-promotion strip and the exit dialog,
// the level-2 offer, the settings' animations, switches and channel items.
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/services/ad_service.h"
#include "engine/services/channel_service.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_event_system.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/services/ad_manager.h"
#include "game/services/sdk_manager.h"
#include "game/ui/localization_manager.h"
#include "game/ui/main_menu_panel.h"
#include "game/ui/settings_menu_panel.h"
#include "tests/game/ui/game_ui_fixture.h"
#include "tests/support/scene_test.h"

namespace game {
namespace {

// Each test calls Start to build the screens, then drives them by pressing buttons or raising hub
// events. What it checks comes from three places: the panels' own state, the recorder's event
// counts, and counters kept by the SDK and ad services.
class MainMenuTest : public testing::GameUiScene {
 protected:
  MainMenuTest() : GameUiScene("main-menu") {}

  // The game's screens over its own assets, on a channel, at a level.
  void Start(const std::string& channel = "default", const std::string& ads = "always",
             int level = 1, bool consentRegion = false) {
    // The channel, ad and region choices must go into the definition before ConnectEngine, because
    // it is moved away there.
    game::GameDef def = MakeShippedAssetsDef();
    def.channel.channel = channel;
    def.channel.ads = ads;
    if (consentRegion) {
      engine::AdServiceDef adDef;
      adDef.privacyConsentRegion = true;
      def.adService = adDef;
    }
    ConnectEngine(std::move(def));
    engine::Scene& loading = CreateLoadingScene();
    // The level, and the settings record if asked for, must be in place before CreateGameUi so
    // that the screens start from them. A test that wants the record sets withSettings before it
    // calls Start.
    save->SetCurrentLevel(level);
    if (withSettings) AddSettingsAccessor(loading.CreateObject("Resources"));
    ASSERT_NO_FATAL_FAILURE(CreateGameUi());
    // Some tests call Start more than once, so both pointers are looked up anew in the engine just
    // connected.
    menu = engine->FindObjectOfType<MainMenuPanel>();
    settings = engine->FindObjectOfType<SettingsMenuPanel>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(settings, nullptr);
  }

  bool TouchAreaShown() {
    return engine::FindUiObject(*engine, "UI/Screens/Game/MainMenu/TouchArea")->ActiveSelf();
  }
  // The event belongs to SDKManager and can carry listeners other than the menu's. Tests therefore
  // take a count after Start and compare against it instead of expecting a fixed number.
  int ExitListeners() { return SDKManager::ExitGameNotify()->ListenerCount(); }
  // This total only tells something as a difference. An unchanged total shows that no second open
  // was requested, which IsCrossPromotionOpen alone could not tell for a strip that is already
  // open.
  int StripOpens() { return SDKManager::Channel()->OpenRequestCount(channel_names::kMiniVideo); }

  bool withSettings = false;  // the settings record, which the bonus offers read
  MainMenuPanel* menu = nullptr;
  SettingsMenuPanel* settings = nullptr;
};

TEST_F(MainMenuTest, AShopOpensAloneAndTheSettingsCloseItRestoringTheMenu) {
  Start();
  EXPECT_TRUE(menu->IsCrossPromotionOpen());
  const int listeners = ExitListeners();
  // A bonus offer that was up before the shop opened.
  auto& offer = engine->Scenes().ActiveScene()->CreateObject("BonusOffer");
  // A plain active object takes the place of the panel's own offer, so the test knows its state
  // before the shop opens.
  menu->bonusRVPanel = offer;

  Press("Panel/CharacterButton");
  EXPECT_TRUE(menu->IsCharacterShopOpen());
  EXPECT_FALSE(menu->IsFoodShopOpen());
  EXPECT_FALSE(Shown("Panel/CharacterButton"));
  EXPECT_FALSE(Shown("Panel/FoodButton"));
  EXPECT_FALSE(Shown("Panel/Tutorial"));
  EXPECT_FALSE(offer.ActiveSelf());
  EXPECT_FALSE(TouchAreaShown()) << "a touch in the shop must not start the level";
  EXPECT_FALSE(menu->IsCrossPromotionOpen());
  // While a shop is open the menu's one listener is off the exit event, so closing the exit dialog
  // cannot bring the strip back over the shop.
  EXPECT_EQ(ExitListeners(), listeners - 1);
  EXPECT_EQ(recorder.Count("onCharacterSelectionPanelOpened"), 1);

  // The first shop has already hidden the offer. If the menu noted the offer's state again at this
  // second opening, it would note it as hidden, and the offer would not come back when the
  // settings close the shop.
  Press("Panel/FoodButton");  // hidden, but pressed anyway: one shop at a time
  EXPECT_TRUE(menu->IsFoodShopOpen());
  EXPECT_FALSE(menu->IsCharacterShopOpen());

  Press("Settings/SettingsButton");
  EXPECT_EQ(recorder.Count("onSettingsMenuOpened"), 1);
  EXPECT_FALSE(menu->IsFoodShopOpen());
  EXPECT_FALSE(menu->IsCharacterShopOpen());
  EXPECT_TRUE(offer.ActiveSelf()) << "the offer is back as it was before the first shop";
  EXPECT_TRUE(TouchAreaShown());
  EXPECT_TRUE(Shown("Panel/CharacterButton"));
  EXPECT_TRUE(Shown("Panel/Tutorial"));
  EXPECT_TRUE(menu->IsCrossPromotionOpen());
  EXPECT_EQ(ExitListeners(), listeners);
  // The character shop gave way to the food shop earlier, so a count of 0 also shows that swapping
  // shops raises no closed event.
  EXPECT_EQ(recorder.Count("onCharacterSelectionPanelClosed"), 0) << "the food shop was open";
}

TEST_F(MainMenuTest, TheShopsCloseButtonsCloseOnceAndTheExitDialogListenerIsNeverDoubled) {
  Start();
  const int listeners = ExitListeners();
  Press("Panel/CharacterButton");
  Press("CharacterShop/CloseButton");
  EXPECT_FALSE(menu->IsCharacterShopOpen());
  EXPECT_EQ(recorder.Count("onCharacterSelectionPanelClosed"), 1);
  // Taken after the first close has reopened the strip, so the two extra closes below must leave
  // it unchanged.
  const int opens = StripOpens();
  menu->CloseCharacterSelectionMenu();  // a double close
  menu->CloseFoodSelectionMenu();
  EXPECT_EQ(recorder.Count("onCharacterSelectionPanelClosed"), 1) << "closing no shop does nothing";
  EXPECT_EQ(StripOpens(), opens);
  EXPECT_EQ(ExitListeners(), listeners);

  Press("Panel/FoodButton");
  EXPECT_TRUE(menu->IsFoodShopOpen());
  Press("FoodShop/CloseButton");
  EXPECT_FALSE(menu->IsFoodShopOpen());
  EXPECT_EQ(ExitListeners(), listeners);

  // The exit dialog hides the strip and brings it back while the menu is up.
  SDKManager::OnExitGamePanelChange(true);
  // True means the dialog has come up and false that it has gone. The menu learns of both through
  // its exit listener, which is why that listener must be back after a shop closes.
  EXPECT_FALSE(menu->IsCrossPromotionOpen());
  SDKManager::OnExitGamePanelChange(false);
  EXPECT_TRUE(menu->IsCrossPromotionOpen());

  // During play it stays closed.
  hub->onMainMenuFirstTouchReceived.Invoke();
  EXPECT_FALSE(menu->IsActiveAndEnabled());
  EXPECT_FALSE(menu->IsCrossPromotionOpen());
  // The strip could be opened and closed again within the dialog's round trip, so the request
  // total is compared as well as the final state.
  const int playOpens = StripOpens();
  SDKManager::OnExitGamePanelChange(true);
  SDKManager::OnExitGamePanelChange(false);
  EXPECT_FALSE(menu->IsCrossPromotionOpen());
  EXPECT_EQ(StripOpens(), playOpens);

  // The panel goes with its scene; nothing of it stays on the run-long event.
  engine->Destroy(menu->Owner());
  // A frame is stepped so that the destruction has been carried through before the listeners are
  // counted.
  StepFrames(1);
  EXPECT_EQ(ExitListeners(), listeners - 1);
}

TEST_F(MainMenuTest, TheTipShowsOnlyDuringTheFirstLevelUntilTheBridge) {
  // Each pass builds a fresh UI. At level 1 the tip goes hidden, shown, hidden across the menu,
  // the first touch and the runner state; at level 2 it is hidden throughout. The reward part
  // shows at both levels until the runner state.
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    Start("default", "always", level);
    EXPECT_FALSE(Shown("GameTip"));
    EXPECT_TRUE(Shown("GameReward"));
    hub->onMainMenuFirstTouchReceived.Invoke();
    EXPECT_EQ(Shown("GameTip"), level == 1);
    hub->onRunnerStateEntered.Invoke();
    EXPECT_FALSE(Shown("GameTip"));
    EXPECT_FALSE(Shown("GameReward"));
  }
}

TEST_F(MainMenuTest, TheBonusOffersShowFromTheirLevelAndNoTouchStartsTheLevelMidGrant) {
  // The flag stays set for both Starts, so the level is the only difference between them: 1 hides
  // the offers and 3 shows them.
  withSettings = true;
  Start("default", "always", 1);
  EXPECT_FALSE(Shown("BonusOffers/Panel")) << "before the level the offers start at";

  Start("default", "always", 3);
  ASSERT_TRUE(Shown("BonusOffers/Panel"));
  ASSERT_TRUE(TouchAreaShown());
  Press("BonusOffers/Panel/Offer1");
  // The limit of 600 frames turns a grant that never starts into a failure instead of an endless
  // wait.
  ASSERT_TRUE(StepUntil([&] { return recorder.Count("onBonusRVGrantedFlowStarted") > 0; }, 600));
  EXPECT_FALSE(Shown("BonusOffers/Panel"));
  EXPECT_FALSE(TouchAreaShown()) << "a first touch mid-grant would cut it off";
  ASSERT_TRUE(StepUntil([&] { return recorder.Count("onBonusRVGrantedFlowComplete") > 0; }, 600));
  EXPECT_TRUE(TouchAreaShown());
  EXPECT_EQ(recorder.Count("onBonusRVRewarded"), 1);
}

TEST_F(MainMenuTest, TheLevel2OfferPaysOnceAndWithoutAVideoOnlyReportsTheClick) {
  // With no ads to be had, the click is still counted but no wait begins, and 300 frames later
  // there is still no reward.
  Start("default", "never");
  menu->ShowLevel2UpgradeRV();
  EXPECT_EQ(recorder.Count("onMainMenuLevel2RVClicked"), 1);
  EXPECT_FALSE(menu->IsWaitingForLevel2Video());
  StepFrames(300);
  EXPECT_EQ(recorder.Count("onMainMenuLevel2RVRewarded"), 0);

  Start("default", "always");
  ASSERT_TRUE(Shown("Panel/Level2Offer"));
  Press("Settings/SettingsButton");
  // The drop-down is given time to finish its intro, so that the offer has a settled, open panel
  // to hide.
  StepFrames(20);
  ASSERT_TRUE(settings->IsShown());
  Press("Panel/Level2Offer");
  EXPECT_FALSE(settings->IsShown()) << "the offer hides the drop-down at once";
  EXPECT_TRUE(menu->IsWaitingForLevel2Video());
  // The button is locked while the video is out, so the second press below calls the method
  // directly to reach the menu's own guard.
  EXPECT_FALSE(At("Panel/Level2Offer")->GetComponent<engine::Button>()->interactable);
  menu->ShowLevel2UpgradeRV();  // a second press while the video is out asks for nothing
  EXPECT_TRUE(StepUntil([&] { return recorder.Count("onMainMenuLevel2RVRewarded") > 0; }, 600));
  // Stepping on past the first reward gives a late second payout the chance to appear before the
  // count is checked.
  StepFrames(120);
  EXPECT_EQ(recorder.Count("onMainMenuLevel2RVRewarded"), 1);
  EXPECT_FALSE(menu->IsWaitingForLevel2Video());
  EXPECT_FALSE(Shown("Panel/Level2Offer")) << "a taken offer is not offered again";
  // One request for two presses shows that the second was turned away before it reached the ad
  // service.
  EXPECT_EQ(engine->GetModule<engine::AdService>()->RewardedVideoRequestCount(), 1);
}

TEST_F(MainMenuTest, TheSettingsAnimateRefuseTheButtonMeanwhileAndSwitchSoundAndVibration) {
  Start();
  Press("Settings/SettingsButton");
  EXPECT_TRUE(settings->IsShown());
  EXPECT_TRUE(settings->IsTweening());
  Press("Settings/SettingsButton");  // during the intro: ignored
  EXPECT_TRUE(settings->IsShown());
  StepFrames(20);
  EXPECT_FALSE(settings->IsTweening());

  const char* row = "Settings/Dropdown/Body/Content/";
  Press(std::string(row) + "Sound");
  // Sound starts switched on, so one press turns it off. The saved setting and the On and Off
  // marks are checked separately, since either could change without the other.
  EXPECT_FALSE(save->AudioEnabled());
  EXPECT_FALSE(Shown(std::string(row) + "Sound/On"));
  EXPECT_TRUE(Shown(std::string(row) + "Sound/Off"));
  Press(std::string(row) + "Vibration");
  EXPECT_FALSE(save->HapticsEnabled());
  EXPECT_TRUE(Shown(std::string(row) + "Vibration/Off"));

  Press(std::string(row) + "Language");
  EXPECT_TRUE(Shown("Settings/LanguagePanel"));
  Press("Settings/LanguagePanel/Close");
  EXPECT_FALSE(Shown("Settings/LanguagePanel"));

  Press(std::string(row) + "PrivacyPolicy");
  Press(std::string(row) + "UserAgreement");

  Press("Settings/SettingsButton");
  EXPECT_TRUE(settings->IsTweening());
  EXPECT_TRUE(settings->IsShown()) << "hidden when the outro ends";
  StepFrames(20);
  EXPECT_FALSE(settings->IsShown());
  EXPECT_FALSE(settings->IsTweening());

  // The block is set while the drop-down is hidden and idle, so a refused press can only be due to
  // the block and not to a running animation.
  settings->SetToggleBlocked(true);
  Press("Settings/SettingsButton");
  EXPECT_FALSE(settings->IsShown()) << "blocked";
  settings->SetToggleBlocked(false);

  // Shown again: the outro's pose is undone.
  Press("Settings/SettingsButton");
  StepFrames(20);
  // The path ends in a slash for joining row names, so its last character is cut off to reach the
  // Content object itself.
  EXPECT_FLOAT_EQ(
      At(std::string(row).substr(0, std::string(row).size() - 1))->GetTransform().LocalScale().x,
      1.0f);
}

TEST_F(MainMenuTest, ChannelItemsAndPrivacySettingsFollowTheChannelAndRegion) {
  struct Case {
    const char* channel;
    bool consentRegion;
    bool feedback, qq;
  };
  // The region is passed separately from the channel, yet only the oppo row sets it. That row
  // therefore expects the QQ item, the privacy entry and the GDPR background together, while the
  // default row expects none of them.
  const Case cases[] = {
      {"vivo", false, true, false},
      {"oppo", true, false, true},
      {"default", false, false, false},
  };
  const std::string content = "Settings/Dropdown/Body/Content/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    Start(c.channel, "always", 1, c.consentRegion);
    Press("Settings/SettingsButton");
    StepFrames(20);
    EXPECT_EQ(Shown(content + "Feedback"), c.feedback);
    EXPECT_EQ(Shown(content + "QQ"), c.qq);
    EXPECT_EQ(Shown(content + "PrivacySettings"), c.consentRegion);
    EXPECT_EQ(Shown(content + "WithGDPRBg"), c.consentRegion);
    EXPECT_EQ(Shown(content + "WithoutGDPRBg"), !c.consentRegion);
    // The privacy-settings entry does nothing outside a consent region.
    settings->GDPRButton->onClick.Invoke();
    // The entry is hidden outside a consent region, so its click event is raised directly. The
    // expected counts run 0, 1, 0, which also relies on each pass having its own engine: a count
    // carried over would make the last one 1.
    EXPECT_EQ(engine->GetModule<engine::AdService>()->PrivacySettingsShownCount(),
              c.consentRegion ? 1 : 0);
  }
}

}  // namespace
}  // namespace game
