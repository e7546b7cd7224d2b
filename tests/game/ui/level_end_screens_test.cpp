#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/assets/assets.h"
#include "engine/assets/json_fields.h"
#include "engine/assets/templates.h"
#include "engine/audio/audio.h"
#include "engine/camera/camera_system.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/services/ad_service.h"
#include "engine/services/channel_service.h"
#include "engine/ui/ui.h"
#include "game/character/character_components.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/core_components.h"
#include "game/core/event_trace.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/flow_components.h"
#include "game/flow/level_manager.h"
#include "game/flow/loading_scene_manager.h"
#include "game/meta/character_collect_buttons_ui.h"
#include "game/meta/progression_unlock.h"
#include "game/meta/rare_character_unlock_ui.h"
#include "game/presentation/camera_manager.h"
#include "game/presentation/presentation_components.h"
#include "game/services/ad_manager.h"
#include "game/services/ads_components.h"
#include "game/services/sdk_manager.h"
#include "game/ui/coin_collection_anim_ui.h"
#include "game/ui/collection_coin_ui.h"
#include "game/ui/end_coins_multiplier_ui.h"
#include "game/ui/game_lost_ui_controller.h"
#include "game/ui/game_won_ui_controller.h"
#include "game/ui/level_end_components.h"
#include "game/ui/revive_after_death_ui.h"
#include "game/ui/ui_components.h"
#include "game/ui/ui_manager.h"
#include "tests/support/scene_test.h"
#include "tests/support/small_world.h"

namespace game {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 16.0f;
constexpr const char* kWon = "UI/Screens/GameWon";
constexpr const char* kContinue = "UI/Screens/GameWon/ContinueButton";
constexpr const char* kVideo = "UI/Screens/GameWon/Multiplier/VideoButton";
constexpr const char* kNoThanks = "UI/Screens/GameWon/Multiplier/NoThanksButton";
constexpr const char* kRestart = "UI/Screens/GameLost/Panel/RestartButton";
constexpr const char* kRevive = "UI/Screens/GameLost/Panel/ReviveButton";
// The authored blocks, left to right.
constexpr int kBlockMultipliers[] = {2, 3, 5, 3, 2};

// What a test varies.
struct LevelEndOptions {
  bool multiplierDue = false;
  engine::AdsMode fill = engine::AdsMode::Always;
  // The app-store channel and its ads, which decide whether a video is
  // offered at all ("common" offers one always).
  std::string channel = "common";
  engine::AdsMode channelAds = engine::AdsMode::Always;
  bool internetReachable = true;
  int levelCoins = 120;
  // Where the hand's authored sweep holds the fingertip: over this block.
  int handBlock = 1;
  // The hand sweeps over the row as authored for the game, instead of holding still.
  bool handSweeps = false;
  // A camera manager with a won and a lost camera.
  bool withCameras = false;
  // A second character ("two", ID 2, common at 1000 coins) as the next
  // progression unlock, reached after this many levels since the last.
  int unlockInterval = 0;
  // The remote unlock UI type (which collect set shows).
  int unlockUIType = 1;
  // The second character is a rare one (the panel shows its badge).
  bool unlockRare = false;
  // The window in pixels (the native ad's rectangle follows it).
  glm::vec2 screen{1080.0f, 1920.0f};
};

// The level end as the player meets it: the real won and lost screens and
// flying coin, in a game scene with the hub, the ad manager (over the local
// ad service and the "common" channel), the screen manager, the player
// character and the level manager; the loading scene holds the save data and
// the loader, so a level end really reloads the game scene. The engine is
// wired by the game's one wiring; the fixture stands in for the ad service
// (its fill and reachability) and the channel ("common").
class LevelEndTest : public test_support::SceneTest {
 protected:
  LevelEndTest() : SceneTest("levelend") {
    // The scene has no level generator and no food: the level manager says so.
    expectedErrorPrefixes = {"LevelManager:"};
    storeLog.SetConsoleEnabled(false);
  }
  ~LevelEndTest() override { ShutdownEngine(); }  // before the store's log goes

  void Shutdown() {
    ShutdownEngine();
    events.clear();
  }

  void Copy(const std::string& relative) const { CopyAssets(relative); }

  static nlohmann::json Fill() {
    return {{"type", "RectTransform"},
            {"anchorMin", {0, 0}},
            {"anchorMax", {1, 1}},
            {"sizeDelta", {0, 0}}};
  }

  void WriteContent() {
    const nlohmann::json levels = test_support::ThreeCharacterLevels("templates/char/l");
    for (int i = 1; i <= 3; ++i)
      Write("templates/char/l" + std::to_string(i) + ".json",
            {{"name", "Model" + std::to_string(i)}});
    nlohmann::json one = test_support::CharacterRecord(1, 1.0, levels);
    one["level3RevivalRVIcon"] = "icons/one_revive";
    Write("data/characters/one.json", one);
    Write("templates/food.json", {{"name", "Food"}});
    Write("data/foods/food.json", test_support::FoodRecord(301, "Apple", "templates/food"));
    Copy("templates/screens/game_won.json");
    Copy("templates/screens/game_lost.json");
    Copy("sounds/click.json");  // the buttons' click
    Copy("templates/ui/coins/collection_coin.json");
    if (options.handSweeps) {
      // The game's sweep: across the whole row and back in 2.4 seconds.
      Write("animations/ui/multiplier_hand.json", nlohmann::json::parse(R"({
        "name": "multiplier_hand",
        "clips": [
          {"name": "sweep", "length": 2.4, "loop": true,
           "parts": [{"path": "Hand", "position": {"x": [[0, -380], [1.2, 380], [2.4, -380]]}}]}
        ],
        "layers": [{"name": "Base", "defaultState": "Sweep", "states": [
          {"name": "Sweep", "clip": "sweep"}
        ]}]
      })"));
    }
    // The hand holds still over one block, so a test knows what it pays.
    const float x = static_cast<float>(options.handBlock - 2) * 190.0f;
    if (!options.handSweeps)
      Write("animations/ui/multiplier_hand.json",
            {{"name", "multiplier_hand"},
             {"clips",
              {{{"name", "hold"},
                {"length", 1.0},
                {"loop", true},
                {"parts", {{{"path", "Hand"}, {"position", {{"x", {{0, x}}}}}}}}}}},
             {"layers",
              {{{"name", "Base"},
                {"defaultState", "Hold"},
                {"states", {{{"name", "Hold"}, {"clip", "hold"}}}}}}}});

    GameSettings s = test_support::SmallWorldSettings("data/characters/one", "data/foods/food");
    if (options.unlockInterval > 0) {
      nlohmann::json two = test_support::CharacterRecord(2, 1.0, levels);
      two["characterNameLocalizationKey"] = "CHARACTER_NAME_TWO";
      Write("data/characters/two.json", two);
      Write("data/progression/characters/two.json",
            {{"kind", "ProgressionCharacterUnlock"}, {"characterData", "data/characters/two"}});
      (options.unlockRare ? s.rareCharacters : s.commonCharacters)
          .push_back(ContentRef<CharacterLevelsData>("data/characters/two"));
      ProgressionUnlockDatum entry;
      entry.progressionUnlock = ContentRef<ProgressionUnlock>("data/progression/characters/two");
      entry.numberOfLevelsToUnlock = options.unlockInterval;
      s.progressionUnlocks = {entry};
      s.unlockRandomCommonCharacterCost = 1000;
      s.characterUnlockFillTime = 0.5f;
      s.rareCharacterUnlockUIShowTimeAfterFill = 0.25f;
      s.progressionUnlockUITypeOverrideEnabled = true;
      s.progressionUnlockUITypeOverrideValue = options.unlockUIType;
    }
    s.coinCollectionAnimMaxCoins = 20;
    s.coinCollectionAnimBurstTime = 0.25f;
    s.coinCollectionAnimWaitAfterBurstTime = 0.25f;
    s.coinCollectionAnimFlyUpTime = 0.5f;
    s.waitTimeBeforeRareCharacterUnlockUI = 0.5f;
    s.gameWonScreenWaitTimeForAllCharsUnlockedNoMultiplier = 1.0f;
    s.endMultiplierScreenEnabledOverrideEnabled = true;
    s.endMultiplierScreenEnabledOverride = options.multiplierDue;
    s.endMultiplierScreenStartLevelOverrideEnabled = true;
    s.endMultiplierScreenStartLevelOverride = 1;
    s.endMultiplierScreenIntervalLevelOverrideEnabled = true;
    s.endMultiplierScreenIntervalLevelOverride = 0;
    Write("data/settings.json", engine::WriteRecord(s));

    nlohmann::json screens = {
        {{"screenType", "Loading"}, {"screenRectTransform", "Screens/Loading"}},
        {{"screenType", "Game"}, {"screenRectTransform", "Screens/Game"}},
        {{"screenType", "GameLost"}, {"screenRectTransform", "Screens/GameLost"}},
        {{"screenType", "GameWon"}, {"screenRectTransform", "Screens/GameWon"}}};
    using json = nlohmann::json;
    auto node = [](const char* name, json components, json children = json::array()) {
      json n = {{"name", name}, {"components", std::move(components)}};
      if (!children.empty()) n["children"] = std::move(children);
      return n;
    };
    auto instance = [](const char* name, const char* path) {
      return json{{"name", name}, {"template", path}};
    };
    json coinWidget = {{"type", "CoinCollectionAnimUI"},
                       {"collectionCoinUIPrefab", "templates/ui/coins/collection_coin"},
                       {"levelCoinsFlyUpTarget", "Screens/Game/LevelCoins"},
                       {"totalCoinsFlyUpTarget", "Screens/GameWon/TotalCoins/Icon"}};
    json manager = {{"type", "UIManager"},
                    {"screens", screens},
                    {"coinCollectionAnimUI", "CoinCollectionAnim"}};
    json canvas = {{"type", "Canvas"}, {"referenceResolution", {1080, 1920}}};
    json gameScreen =
        node("Game", json::array({Fill()}),
             json::array({node("LevelCoins", json::array({{{"type", "RectTransform"}}}))}));
    json screensNode = node("Screens", json::array({Fill()}),
                            json::array({node("Loading", json::array({Fill()})), gameScreen,
                                         instance("GameLost", "templates/screens/game_lost"),
                                         instance("GameWon", "templates/screens/game_won")}));
    json ui = node(
        "UI", json::array({json{{"type", "RectTransform"}}, canvas, manager}),
        json::array({screensNode, node("CoinCollectionAnim", json::array({Fill(), coinWidget}))}));
    json objects = json::array({node("GameEvents", json::array({{{"type", "GameEvents"}}})),
                                node("AdManager", json::array({{{"type", "AdManager"}}})), ui,
                                node("Player", json::array({{{"type", "PlayerCharacter"}}}))});
    if (options.withCameras)
      objects.push_back(node(
          "Cameras",
          json::array(
              {{{"type", "CameraManager"}, {"cameraData", {{"won", "Won"}, {"lost", "Lost"}}}}}),
          json::array({node("Won", json::array({{{"type", "VirtualCamera"}}})),
                       node("Lost", json::array({{{"type", "VirtualCamera"}}}))})));
    objects.push_back(node(
        "LevelManager", json::array({{{"type", "LevelManager"}, {"playerCharacter", "/Player"}}})));
    Write("scenes/game.json", {{"objects", objects}});
  }

  // Makes everything and loads the game scene.
  void Boot() {
    WriteContent();
    game::GameDef def = MakeGameDef();
    engine::ChannelServiceDef channel;
    channel.channelName = options.channel;
    channel.adsMode = options.channelAds;
    def.channelService = channel;
    engine::AdServiceDef ads;
    ads.fill = options.fill;
    ads.internetReachable = options.internetReachable;
    ads.rewardedVideoSeconds = 0.5f;
    def.adService = ads;
    def.trace = [this](const std::string& event, const std::string& arg) {
      events.push_back(event);
      recorder.Record(event, arg);
    };
    // The store outlives the engine: a test reads it after the quit.
    keptStore = engine::PreferenceStore::OpenInMemory(storeLog);
    def.store = ::game::GameDef::Store::Given;
    def.givenStore = keptStore;
    ConnectEngine(std::move(def));
    engine->GetModule<engine::Input>()->SetScreenSize(options.screen);
    ui = engine->GetModule<engine::UiEventSystem>();
    ui->SetScreenSize(options.screen);
    adService = engine->GetModule<engine::AdService>();

    auto& kept = engine->Scenes().KeptScene();
    accessor = &AddSettingsAccessor(kept.CreateObject("Accessor"));

    engine->Scenes().SetBuildList(
        {{"0_Preload", {}},
         {"1_Splash", {}},
         {"2_Loading", [this](engine::Engine&, engine::Scene& s) { BuildLoadingScene(s); }},
         {"2_Game", templates->SceneBuilder("scenes/game")}});
    engine->Scenes().LoadScene(2);
    ASSERT_TRUE(StepUntil([] { return LevelManager::SceneInstance() != nullptr; }));
    Save()->SetCurrentLevel(4);
    Player()->SetCoinsCollectedInThisLevel(options.levelCoins);
    Frame();
    baseVideoListeners = 0;
    baseVideoListeners = VideoListeners();
  }

  void BuildLoadingScene(engine::Scene& scene) {
    scene.CreateObject("GameSessionEvents").AddComponent<GameSessionEvents>();
    AddSaveData(scene.CreateObject("SaveDataManager"), *accessor);
    scene.CreateObject("Loader").AddComponent<LoadingSceneManager>();
  }

  // --- Stepping ---
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Step(kFrame);
  }
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 400) {
    return SceneTest::StepUntil(done, maxFrames, kFrame);
  }
  // Steps until the game scene has been loaded again (a new level manager).
  bool StepUntilReloaded() {
    engine::Ref<LevelManager> old(LevelManager::SceneInstance());
    return StepUntil([&] { return !old && LevelManager::SceneInstance(); });
  }

  // --- The screens ---
  void WinLevel() {
    Hub()->onGameWonStateEntered.Invoke();
    ASSERT_TRUE(
        StepUntil([] { return UIManager::SceneInstance()->IsShowing(ScreenType::GameWon); }));
  }
  void LoseLevel() {
    Hub()->onGameLostStateEnteredTimeDelayComplete.Invoke();
    ASSERT_TRUE(
        StepUntil([] { return UIManager::SceneInstance()->IsShowing(ScreenType::GameLost); }));
  }
  // Wins and waits, as a player does, for the multiplier panel.
  void ReachMultiplier() {
    WinLevel();
    ASSERT_TRUE(StepUntil([this] { return Multiplier()->Owner().ActiveInHierarchy(); }));
    ASSERT_TRUE(StepUntil([this] { return Visible(kNoThanks); })) << "the decline button appears";
  }
  engine::PressResult Press(const char* path) { return engine::PressButton(*ui, path); }
  bool Visible(const char* path) const {
    engine::GameObject* object = engine::FindUiObject(*engine, path);
    return object && object->ActiveInHierarchy();
  }
  bool Interactable(const char* path) const {
    engine::Button* button = engine::FindButton(*engine, path);
    return button && button->IsInteractable();
  }
  std::string TextAt(const char* path) const {
    auto* text = engine::FindWidget<engine::Text>(*engine, path);
    return text ? text->text : "<none>";
  }

  // --- What the tests look at ---
  SaveDataManager* Save() const { return SaveDataManager::SceneInstance(); }
  GameEvents* Hub() const { return GameEvents::SceneInstance(); }
  AdManager* Ads() const { return AdManager::SceneInstance(); }
  PlayerCharacter* Player() const { return LevelManager::SceneInstance()->PlayerCharacter(); }
  EndCoinsMultiplierUI* Multiplier() const {
    return engine->FindObjectOfType<EndCoinsMultiplierUI>(/*includeInactive=*/true);
  }
  ReviveAfterDeathUI* Revive() const {
    return engine->FindObjectOfType<ReviveAfterDeathUI>(/*includeInactive=*/true);
  }
  bool HandMoving() const {
    auto* hand = engine::FindWidget<engine::Animator>(
        *engine, "UI/Screens/GameWon/Multiplier/Choice/HandRig");
    return hand && hand->Enabled();
  }
  // Listeners on the ad manager's video outcome events.
  int VideoListeners() const {
    AdManager* ads = Ads();
    return ads->onRewardedVideoAdRewarded.ListenerCount() +
           ads->onRewardedVideoAdClosed.ListenerCount() +
           ads->onRewardedVideoAdShowFailedEvent.ListenerCount() - baseVideoListeners;
  }
  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }
  int StoredCoins() const { return keptStore->GetInt(save_keys::kNumberOfPlayerCoins, 0); }
  int StoredLevel() const { return keptStore->GetInt(save_keys::kCurrentLevel, 0); }
  // Errors but the level manager's about its missing generator and first food.
  std::vector<std::string> UnexpectedErrors() const {
    std::vector<std::string> out;
    for (const std::string& e : capture->Errors())
      if (e.rfind("LevelManager:", 0) != 0) out.push_back(e);
    return out;
  }

  LevelEndOptions options;
  engine::Log storeLog;  // outlives the engine, as the store does
  std::shared_ptr<engine::PreferenceStore> keptStore;
  int baseVideoListeners = 0;  // the level manager's own, always there
  engine::UiEventSystem* ui = nullptr;
  engine::AdService* adService = nullptr;
  AssetAccessor* accessor = nullptr;
  std::vector<std::string> events;
};

// ------------------------------------------------------------ the rule

TEST(EndMultiplierScreenRule, IsDueFromTheStartLevelEveryIntervalPlusOneLevels) {
  struct Case {
    bool enabled;
    int start, interval, level;
    bool due;
  };
  const Case cases[] = {
      {true, 3, 1, 2, false},
      {true, 3, 1, 3, true},
      {true, 3, 1, 4, false},
      {true, 3, 1, 5, true},
      {true, 3, 0, 3, true},
      {true, 3, 0, 9, true},
      {false, 3, 0, 3, false},
      // An interval of -1 divides by nothing: only the start level itself.
      {true, 3, -1, 3, true},
      {true, 3, -1, 4, false},
      {true, 3, -1, 2, false},
      {true, 1, 2, 7, true},
      {true, 1, 2, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "start " << c.start << " interval " << c.interval << " level " << c.level);
    EXPECT_EQ(ShouldShowEndMultiplierScreen(c.enabled, c.start, c.interval, c.level), c.due);
  }
}

// ------------------------------------------------------------ won, no multiplier

TEST_F(LevelEndTest, WithoutTheMultiplierTheWonScreenBanksTheCoinsAndLoadsTheNextLevel) {
  Boot();
  Save()->SetNumberOfPlayerCoins(30);
  WinLevel();
  EXPECT_EQ(TextAt("UI/Screens/GameWon/Reward/Coins"), "+120");
  EXPECT_EQ(TextAt("UI/Screens/GameWon/TotalCoins/Count"), "30");
  EXPECT_FALSE(Visible(kContinue)) << "hidden until the unlock step is over";

  // Every unlock is done and no multiplier is due: the short wait, then on.
  Frame(static_cast<int>(1.0f / kFrame) - 1);
  EXPECT_EQ(Count("onLevelComplete"), 0);
  Frame(2);
  EXPECT_EQ(Count("onLevelComplete"), 1);
  EXPECT_EQ(StoredCoins(), 150);
  EXPECT_EQ(StoredLevel(), 5);
  EXPECT_EQ(engine->GetTime().TimeScale(), 0.0f) << "the game stands still until the reload";
  ASSERT_TRUE(StepUntilReloaded());
  EXPECT_EQ(engine->GetTime().TimeScale(), 1.0f) << "the new level manager set it back";
  EXPECT_EQ(StoredCoins(), 150);
  EXPECT_EQ(StoredLevel(), 5);
  EXPECT_EQ(UnexpectedErrors(), std::vector<std::string>{});
}

TEST_F(LevelEndTest, TheWonScreensButtonsGoOnOnceWhicheverIsPressed) {
  constexpr const char* kShowAd = "UI/Screens/GameWon/ShowAdButton";
  for (const char* first : {kContinue, kShowAd}) {
    SCOPED_TRACE(first);
    options = {};
    Boot();
    Save()->SetNumberOfPlayerCoins(30);
    GameWonUIController* won = engine->FindObjectOfType<GameWonUIController>(true);
    ASSERT_NE(won, nullptr);
    WinLevel();
    // Both are up after the unlock step; press one twice and the other once,
    // all in one frame.
    engine::FindUiObject(*engine, kContinue)->SetActive(true);
    EXPECT_EQ(Press(first), engine::PressResult::Clicked);
    EXPECT_FALSE(engine::FindButton(*engine, kContinue)->interactable);
    EXPECT_FALSE(engine::FindButton(*engine, kShowAd)->interactable);
    EXPECT_NE(Press(first), engine::PressResult::Clicked);
    engine::FindButton(*engine, kContinue)->onClick.Invoke();
    engine::FindButton(*engine, kShowAd)->onClick.Invoke();
    won->ShowCoinMultiplierScreen(false);  // and the wait running out meanwhile
    won->CollectCharacterAndShowCoinMultiplierScreen();
    ASSERT_TRUE(StepUntilReloaded());
    EXPECT_EQ(StoredCoins(), 150) << "banked exactly once";
    EXPECT_EQ(StoredLevel(), 5) << "raised exactly once";
    EXPECT_EQ(Count("onLevelComplete"), 1);
    Shutdown();
    ResetAssets();
  }
}

TEST_F(LevelEndTest, TheWonFlowStartsOnceAfterTheLaterOfScreenAndWonCamera) {
  options.withCameras = true;
  Boot();
  CameraManager* cameras = CameraManager::SceneInstance();
  ASSERT_NE(cameras, nullptr);
  engine::VirtualCamera* won = cameras->CameraData().Won();
  engine::VirtualCamera* lost = cameras->CameraData().Lost();
  auto* controller = engine->FindObjectOfType<GameWonUIController>(/*includeInactive=*/true);

  // The screen first: the flow waits for the won camera, and only that one.
  WinLevel();
  EXPECT_TRUE(controller->UITransitionComplete());
  cameras->onTransitionComplete.Invoke(lost);
  EXPECT_FALSE(controller->CameraTransitionComplete()) << "another camera's blend is ignored";
  EXPECT_FALSE(controller->WonSequenceStarted());
  ASSERT_TRUE(StepUntil([&] { return controller->WonSequenceStarted(); }, 10))
      << "the won camera's blend ends";
  cameras->onTransitionComplete.Invoke(won);
  UIManager::SceneInstance()->onTransitionComplete.Invoke(ScreenType::GameWon);
  ASSERT_TRUE(StepUntilReloaded());
  EXPECT_EQ(Count("onLevelComplete"), 1) << "the flow ran once";
}

TEST_F(LevelEndTest, AWonCameraThatArrivedBeforeTheScreenCounts) {
  options.withCameras = true;
  Boot();
  CameraManager* cameras = CameraManager::SceneInstance();
  cameras->SwitchToCamera(cameras->CameraData().Won());
  ASSERT_TRUE(StepUntil([&] { return !cameras->IsTransitioning(); }, 10));
  WinLevel();
  auto* controller = engine->FindObjectOfType<GameWonUIController>(/*includeInactive=*/true);
  EXPECT_TRUE(controller->CameraTransitionComplete());
  EXPECT_TRUE(controller->WonSequenceStarted());
  ASSERT_TRUE(StepUntilReloaded());
  EXPECT_EQ(StoredLevel(), 5);
}

// ------------------------------------------------------------ the multiplier

TEST_F(LevelEndTest, TheMultiplierPaysTheLevelCoinsTimesTheHighlightedBlock) {
  options.multiplierDue = true;
  options.handBlock = 1;  // x3
  Boot();
  Save()->SetNumberOfPlayerCoins(30);
  WinLevel();
  EXPECT_FALSE(Multiplier()->Owner().ActiveInHierarchy());
  ASSERT_TRUE(StepUntil([this] { return Multiplier()->Owner().ActiveInHierarchy(); }));
  EXPECT_EQ(Count("onEndCoinMultiplierScreenShown"), 1);
  EXPECT_FALSE(Visible(kContinue));
  EXPECT_FALSE(Visible(kNoThanks)) << "the decline button comes after a delay";
  Frame(2);
  ASSERT_NE(Multiplier()->CurrentClosestMultiplierDatum(), nullptr);
  EXPECT_EQ(Multiplier()->CurrentClosestMultiplierDatum()->Multiplier(), 3);
  EXPECT_EQ(TextAt("UI/Screens/GameWon/Multiplier/VideoButton/Amount"), "360");

  EXPECT_EQ(Press(kVideo), engine::PressResult::Clicked);
  EXPECT_FALSE(Visible(kVideo));
  EXPECT_FALSE(HandMoving());
  ASSERT_TRUE(StepUntil([this] { return Multiplier()->RVRewarded(); }));
  EXPECT_EQ(TextAt("UI/Screens/GameWon/Reward/Coins"), "+360");
  EXPECT_EQ(Count("onNextLevelButtonClicked"), 1);
  EXPECT_FALSE(Visible("UI/Screens/GameWon/Multiplier/Choice"));
  ASSERT_TRUE(StepUntil([this] { return Count("onAllCoinCollectionAnimsComplete") == 1; }));
  EXPECT_EQ(StoredCoins(), 30 + 360) << "the reward replaces the level's coins, it does not add";
  EXPECT_EQ(VideoListeners(), 0);
  EXPECT_EQ(Count("onLevelComplete"), 0) << "a second passes first";
  ASSERT_TRUE(StepUntilReloaded());
  EXPECT_EQ(Count("onLevelComplete"), 1);
  EXPECT_EQ(StoredCoins(), 390);
  EXPECT_EQ(StoredLevel(), 5);
  EXPECT_EQ(UnexpectedErrors(), std::vector<std::string>{});
}

// The channel's native ad covers the middle of the screen, where the
// multiplier card's blocks are: it is closed while the card is up.
TEST_F(LevelEndTest, NoNativeAdCoversTheMultiplierCard) {
  options.multiplierDue = true;
  Boot();
  const auto nativeOnShow = [] {
    engine::ChannelService* channel = SDKManager::Channel();
    if (!channel) return false;
    for (const engine::ChannelAdView& ad : channel->AdsOnShow())
      if (ad.kind == engine::ChannelAdView::Kind::Native) return true;
    return false;
  };
  WinLevel();
  EXPECT_TRUE(StepUntil(nativeOnShow, 8)) << "the won screen shows the native ad";
  ASSERT_TRUE(StepUntil([this] { return Multiplier()->Owner().ActiveInHierarchy(); }));
  EXPECT_FALSE(nativeOnShow()) << "the moment the card opens";
  Frame(8);
  EXPECT_FALSE(nativeOnShow()) << "nor does it come back while the card is up";
}

TEST_F(LevelEndTest, TheSweepingHandHighlightsEveryBlockInTurn) {
  options.multiplierDue = true;
  options.handSweeps = true;
  Boot();
  ReachMultiplier();
  std::vector<int> seen;
  for (int i = 0; i < static_cast<int>(2.4f / kFrame); ++i) {
    Frame();
    const MultiplierDatum* closest = Multiplier()->CurrentClosestMultiplierDatum();
    ASSERT_NE(closest, nullptr);
    if (seen.empty() || seen.back() != closest->Multiplier()) seen.push_back(closest->Multiplier());
  }
  // Out and back again along the row (starting wherever the sweep was).
  for (int m : kBlockMultipliers)
    EXPECT_NE(std::find(seen.begin(), seen.end(), m), seen.end()) << m;
  EXPECT_GE(seen.size(), 8u);
  // The highlighted block grows; the others go back to their size.
  const MultiplierDatum* closest = Multiplier()->CurrentClosestMultiplierDatum();
  EXPECT_FLOAT_EQ(closest->EndCoinMultiplierAmountTextUI()->TargetLocalScale(),
                  1.5f * closest->EndCoinMultiplierAmountTextUI()->StartingLocalScale());
  EXPECT_EQ(TextAt("UI/Screens/GameWon/Multiplier/VideoButton/Amount"),
            std::to_string(120 * closest->Multiplier()));
  EXPECT_EQ(UnexpectedErrors(), std::vector<std::string>{});
}

// Each outcome of the video, then the player's way on from there.
struct VideoOutcomeCase {
  const char* name;
  engine::AdsMode fill;
  bool internetReachable;
  bool closeEarly;
  bool rewarded;
};
constexpr VideoOutcomeCase kVideoOutcomes[] = {
    {"rewarded", engine::AdsMode::Always, true, false, true},
    {"closed early", engine::AdsMode::Always, true, true, false},
    {"unavailable", engine::AdsMode::Always, false, false, false},
    {"failed to show", engine::AdsMode::Never, true, false, false},
};

TEST_F(LevelEndTest, EveryOutcomeOfTheMultiplierVideoLeavesAWayOnAndNoListeners) {
  for (const VideoOutcomeCase& c : kVideoOutcomes) {
    SCOPED_TRACE(c.name);
    options = {};
    options.multiplierDue = true;
    options.fill = c.fill;
    options.internetReachable = c.internetReachable;
    options.handBlock = 2;  // x5
    Boot();
    Save()->SetNumberOfPlayerCoins(0);
    ReachMultiplier();
    const bool available = Ads()->IsRewardVideoAvailable();
    EXPECT_EQ(available, c.internetReachable);

    Press(kVideo);
    if (available) {
      EXPECT_TRUE(Multiplier()->IsWaitingForVideo());
      EXPECT_FALSE(Interactable(kNoThanks)) << "no decline while the video is out";
      EXPECT_EQ(Press(kNoThanks), engine::PressResult::NotInteractable);
    }
    if (c.closeEarly) {
      Frame(2);
      ASSERT_TRUE(adService->IsShowingFullScreenAd());
      adService->CloseAd();
    }
    Frame(static_cast<int>(1.0f / kFrame));  // the video's time and then some

    EXPECT_EQ(VideoListeners(), 0);
    EXPECT_FALSE(Multiplier()->IsWaitingForVideo());
    EXPECT_EQ(Multiplier()->RVRewarded(), c.rewarded);
    if (c.rewarded) {
      ASSERT_TRUE(StepUntilReloaded());
      EXPECT_EQ(StoredCoins(), 600);
    } else {
      // Unavailable: nothing happened; else the video button is gone for good.
      EXPECT_EQ(Visible(kVideo), !available);
      EXPECT_TRUE(HandMoving());
      EXPECT_TRUE(Interactable(kNoThanks));
      EXPECT_EQ(StoredCoins(), 0);
      EXPECT_EQ(Press(kNoThanks), engine::PressResult::Clicked);
      EXPECT_EQ(Press(kNoThanks), engine::PressResult::Hidden);
      EXPECT_FALSE(HandMoving());
      ASSERT_TRUE(StepUntilReloaded());
      EXPECT_EQ(StoredCoins(), 120) << "declining pays the level's coins once";
    }
    EXPECT_EQ(StoredLevel(), 5);
    EXPECT_EQ(Count("onLevelComplete"), 1);
    EXPECT_EQ(Count("onNextLevelButtonClicked"), 1);
    EXPECT_EQ(UnexpectedErrors(), std::vector<std::string>{});
    Shutdown();
    ResetAssets();
  }
}

TEST_F(LevelEndTest, AMultiplierVideoOfAnotherOfferIsIgnored) {
  options.multiplierDue = true;
  Boot();
  ReachMultiplier();
  Press(kVideo);
  ASSERT_TRUE(Multiplier()->IsWaitingForVideo());
  const RVDatum revive{RewardedVideoType::ReviveAfterDeath, "dj_qzrv"};
  Ads()->onRewardedVideoAdRewarded.Invoke(&revive);
  Ads()->onRewardedVideoAdClosed.Invoke(&revive);
  Ads()->onRewardedVideoAdRewarded.Invoke(nullptr);  // a late event of the scene before
  EXPECT_FALSE(Multiplier()->RVRewarded());
  EXPECT_TRUE(Multiplier()->IsWaitingForVideo());
  EXPECT_EQ(VideoListeners(), 3);
}

TEST_F(LevelEndTest, AMultiplierPaymentOfNoCoinsGoesStraightToTheNextLevel) {
  options.multiplierDue = true;
  options.levelCoins = 0;
  Boot();
  ReachMultiplier();
  Press(kNoThanks);
  EXPECT_EQ(Count("onUICoinsSpawnedForCollection"), 1);
  Frame(static_cast<int>(1.0f / kFrame) - 1);
  EXPECT_EQ(Count("onLevelComplete"), 0);
  Frame(2);
  EXPECT_EQ(Count("onLevelComplete"), 1) << "one second after the choice";
  ASSERT_TRUE(StepUntilReloaded());
  EXPECT_EQ(StoredLevel(), 5);
}

TEST_F(LevelEndTest, MultipliedCoinsAreBankedExactlyOnceWhenTheSceneReloadsMidFlight) {
  options.multiplierDue = true;
  options.handBlock = 2;  // x5: 600 coins on 20 images, the last worth 581
  Boot();
  Save()->SetNumberOfPlayerCoins(7);
  ReachMultiplier();
  Press(kVideo);
  ASSERT_TRUE(StepUntil([this] { return Multiplier()->RVRewarded(); }));
  auto* shower = FindCoinCollectionAnimUI();
  ASSERT_EQ(shower->NumberOfUncollectedCoins(), 20);
  Frame(4);  // in the air
  EXPECT_EQ(StoredCoins(), 7);
  // Something else ends the level now (a restart, the debug menu).
  LevelManager::SceneInstance()->ReloadLevel(false);
  ASSERT_TRUE(StepUntilReloaded());
  EXPECT_EQ(StoredCoins(), 7 + 600);
  Frame(40);
  EXPECT_EQ(StoredCoins(), 7 + 600) << "nothing is banked twice";
  EXPECT_EQ(StoredLevel(), 4);
}

TEST_F(LevelEndTest, MultipliedCoinsStillInTheAirAtQuitAreBankedOnce) {
  options.multiplierDue = true;
  options.handBlock = 0;  // x2
  Boot();
  Save()->SetNumberOfPlayerCoins(1);
  ReachMultiplier();
  Press(kVideo);
  ASSERT_TRUE(StepUntil([this] { return Multiplier()->RVRewarded(); }));
  Frame(3);
  Shutdown();
  EXPECT_EQ(StoredCoins(), 1 + 240);
}

// ------------------------------------------------------------ the lost screen

TEST_F(LevelEndTest, TheRestartButtonComesAfterTwoSecondsAndRestartsTheSameLevelOnce) {
  Boot();
  Save()->SetNumberOfPlayerCoins(30);
  LoseLevel();
  EXPECT_FALSE(Visible(kRestart));
  Frame(static_cast<int>(2.0f / kFrame) - 2);
  EXPECT_FALSE(Visible(kRestart));
  ASSERT_TRUE(StepUntil([this] { return Visible(kRestart); }, 4));
  EXPECT_EQ(Press(kRestart), engine::PressResult::Clicked);
  EXPECT_FALSE(engine::FindButton(*engine, kRestart)->interactable);
  EXPECT_NE(Press(kRestart), engine::PressResult::Clicked);
  engine::FindButton(*engine, kRestart)->onClick.Invoke();  // a click however it comes
  EXPECT_EQ(Count("onGameLost"), 1);
  ASSERT_TRUE(StepUntilReloaded());
  EXPECT_EQ(StoredLevel(), 4) << "the same level again";
  EXPECT_EQ(StoredCoins(), 30) << "a lost level banks nothing";
  EXPECT_EQ(Count("onGameLost"), 1);
  EXPECT_EQ(UnexpectedErrors(), std::vector<std::string>{});
}

// Without a video to watch the revive offer is hidden and the restart button
// takes its place in the panel; with one, the restart sits at its own place
// below the panel.
TEST_F(LevelEndTest, TheRestartButtonTakesTheReviveOffersPlaceWhenThereIsNoVideo) {
  for (const engine::AdsMode fill : {engine::AdsMode::Always, engine::AdsMode::Never}) {
    SCOPED_TRACE(fill == engine::AdsMode::Always ? "always" : "never");
    options.fill = fill;
    options.channel = "default";  // the game's own channel
    options.channelAds = fill;    // as --ads sets both
    Boot();
    auto* restart = engine::FindWidget<engine::RectTransform>(*engine, kRestart);
    auto* revive = engine::FindWidget<engine::RectTransform>(*engine, kRevive);
    ASSERT_TRUE(restart && revive);
    const glm::vec2 authored = restart->AnchoredPosition();
    const glm::vec2 authoredAnchor = restart->anchorMin;
    LoseLevel();
    // The button waits out its delay first.
    ASSERT_TRUE(StepUntil([this] { return Visible(kRestart); },
                          static_cast<int>((kRestartButtonDelaySeconds + 0.5f) / kFrame)));
    if (fill == engine::AdsMode::Never) {
      EXPECT_FALSE(Visible(kRevive));
      EXPECT_EQ(restart->anchorMin, revive->anchorMin);
      EXPECT_EQ(restart->pivot, revive->pivot);
      EXPECT_EQ(restart->AnchoredPosition(), revive->AnchoredPosition());
    } else {
      EXPECT_TRUE(Visible(kRevive));
      EXPECT_EQ(restart->anchorMin, authoredAnchor);
      EXPECT_EQ(restart->AnchoredPosition(), authored);
    }
    EXPECT_EQ(Press(kRestart), engine::PressResult::Clicked);
    Shutdown();
  }
}

TEST_F(LevelEndTest, EveryOutcomeOfTheReviveVideoLeavesNoListeners) {
  for (const VideoOutcomeCase& c : kVideoOutcomes) {
    SCOPED_TRACE(c.name);
    options = {};
    options.fill = c.fill;
    options.internetReachable = c.internetReachable;
    Boot();
    int revived = 0;
    Player()->onCharacterRevived.AddListener(nullptr, [&revived] { ++revived; });
    LoseLevel();
    Frame();
    const bool available = Ads()->IsRewardVideoAvailable();
    // The button shows only while a video can be had.
    EXPECT_EQ(Visible(kRevive), available);
    if (available) {
      EXPECT_EQ(Press(kRevive), engine::PressResult::Clicked);
      EXPECT_EQ(Press(kRevive), engine::PressResult::NotInteractable) << "one video at a time";
    } else {
      Revive()->Revive();  // whatever calls it, nothing happens
      EXPECT_EQ(adService->RewardedVideoRequestCount(), 0);
    }
    if (c.closeEarly) {
      Frame(2);
      adService->CloseAd();
    }
    Frame(static_cast<int>(1.0f / kFrame));

    EXPECT_EQ(VideoListeners(), 0);
    EXPECT_FALSE(Revive()->IsWaitingForVideo());
    EXPECT_EQ(revived, c.rewarded ? 1 : 0);
    if (c.rewarded) {
      EXPECT_TRUE(
          StepUntil([] { return UIManager::SceneInstance()->IsShowing(ScreenType::Game); }));
    } else {
      EXPECT_TRUE(UIManager::SceneInstance()->IsShowing(ScreenType::GameLost));
      if (available) {
        EXPECT_TRUE(Interactable(kRevive)) << "the offer stands";
      }
    }
    EXPECT_EQ(UnexpectedErrors(), std::vector<std::string>{});
    Shutdown();
    ResetAssets();
  }
}

// The lost screen is still up for a moment after the reward while it
// leaves: a second press there must not play another video and revive the
// living player again (in the middle of the boss's fall, say). The next
// death brings a fresh offer.
TEST_F(LevelEndTest, OneRewardedVideoRevivesOncePerDeath) {
  Boot();
  int revived = 0;
  Player()->onCharacterRevived.AddListener(nullptr, [&revived] { ++revived; });
  LoseLevel();
  Frame();
  ASSERT_EQ(Press(kRevive), engine::PressResult::Clicked);
  ASSERT_TRUE(StepUntil([&revived] { return revived == 1; }));
  ASSERT_TRUE(StepUntil([this] { return !Revive()->IsWaitingForVideo(); }, 8));
  // This fixture's screens switch at once; the game's lost screen fades out
  // and its button still takes a press: the button's action, as it comes.
  EXPECT_FALSE(Interactable(kRevive));
  Revive()->Revive();
  Frame(static_cast<int>(1.0f / kFrame));
  EXPECT_EQ(adService->RewardedVideoRequestCount(), 1);
  EXPECT_EQ(revived, 1);

  LoseLevel();
  Frame();
  EXPECT_TRUE(Interactable(kRevive)) << "a new death, a new offer";
  EXPECT_EQ(Press(kRevive), engine::PressResult::Clicked);
  ASSERT_TRUE(StepUntil([&revived] { return revived == 2; }));
  EXPECT_EQ(VideoListeners(), 0);
  EXPECT_EQ(UnexpectedErrors(), std::vector<std::string>{});
}

TEST_F(LevelEndTest, ARewardOfAnotherOfferDoesNotRevive) {
  Boot();
  int revived = 0;
  Player()->onCharacterRevived.AddListener(nullptr, [&revived] { ++revived; });
  LoseLevel();
  Frame();
  Press(kRevive);
  ASSERT_TRUE(Revive()->IsWaitingForVideo());
  const RVDatum multiplier{RewardedVideoType::EndCoinsMultiplier, "box_qzrv"};
  Ads()->onRewardedVideoAdRewarded.Invoke(&multiplier);
  Ads()->onRewardedVideoAdRewarded.Invoke(nullptr);
  EXPECT_EQ(revived, 0);
  ASSERT_TRUE(StepUntil([&revived] { return revived == 1; }));
  Frame(20);
  EXPECT_EQ(revived, 1);
  EXPECT_EQ(VideoListeners(), 0);
}

TEST_F(LevelEndTest, TheReviveIconIsTheCharactersOwn) {
  Boot();
  LoseLevel();
  auto* icon = engine::FindWidget<engine::Image>(
      *engine, "UI/Screens/GameLost/Panel/ReviveButton/Level3Icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->sprite, "icons/one_revive");
}

// --- The unlock progress panel and the collect buttons ---

constexpr const char* kCollect = "UI/Screens/GameWon/Collect";
constexpr const char* kUnlockVideo = "UI/Screens/GameWon/UnlockPanel/VideoButton";

TEST_F(LevelEndTest, AReachedUnlockShowsTheCollectSetOfTheRemoteType) {
  struct Case {
    int type;
    int set;  // 0-based
    bool error;
  };
  const Case cases[] = {{1, 0, false}, {2, 1, false}, {3, 2, false}, {0, 0, true}, {7, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    options = {};
    options.unlockInterval = 1;
    options.unlockUIType = c.type;
    expectedErrorPrefixes = {"LevelManager:", "collect:"};
    Boot();
    Save()->SetCurrenSkintLevel(1);
    WinLevel();
    auto* collect = engine->FindObjectOfType<CharacterCollectButtonsUI>(true);
    ASSERT_NE(collect, nullptr);
    ASSERT_TRUE(StepUntil([&] { return collect->Owner().ActiveInHierarchy(); }));
    EXPECT_EQ(collect->ShownSet(), c.set);
    const char* sets[] = {"/Plain", "/CoinOrVideo", "/Discount"};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Visible((std::string(kCollect) + sets[i]).c_str()), i == c.set) << sets[i];
    EXPECT_FALSE(Visible(kContinue)) << "the collect set is the way on";
    const std::vector<std::string> errors = UnexpectedErrors();
    const bool logged = std::any_of(errors.begin(), errors.end(), [](const std::string& e) {
      return e.find("collect: the unlock UI type") != std::string::npos;
    });
    EXPECT_EQ(logged, c.error);
    Shutdown();
    ResetAssets();
  }
}

TEST_F(LevelEndTest, CoinCollectChargesOnceAndNothingAfterTheLevelEndStep) {
  options.unlockInterval = 1;
  options.unlockUIType = 2;
  Boot();
  Save()->SetCurrenSkintLevel(1);
  Save()->SetNumberOfPlayerCoins(2500);
  WinLevel();
  auto* collect = engine->FindObjectOfType<CharacterCollectButtonsUI>(true);
  ASSERT_TRUE(StepUntil([&] { return collect->Owner().ActiveInHierarchy(); }));
  const std::string coin = std::string(kCollect) + "/CoinOrVideo/CoinButton";
  EXPECT_EQ(TextAt((coin + "/Cost").c_str()), "1000");
  EXPECT_EQ(Press(coin.c_str()), engine::PressResult::Clicked);
  // 1000 paid; the level's 120 banked as the won screen goes on.
  EXPECT_EQ(Save()->NumberOfPlayerCoins(), 1500 + 120);
  EXPECT_TRUE(Save()->GetCharacterUnlocked(2));
  EXPECT_EQ(Save()->CurrentCharacterID(), 2) << "a paid collect also selects";
  // A second press, and the pay actions called straight after the step was taken.
  EXPECT_NE(Press(coin.c_str()), engine::PressResult::Clicked);
  collect->CoinCollect();
  collect->DiscountCoinCollect();
  EXPECT_EQ(Save()->NumberOfPlayerCoins(), 1500 + 120);
  ASSERT_TRUE(StepUntilReloaded());
  EXPECT_EQ(StoredLevel(), 5);
  EXPECT_EQ(StoredCoins(), 1500 + 120);
}

TEST_F(LevelEndTest, TooFewCoinsDimTheCoinButtonAndTakeNothing) {
  // 999 coins: the full price of 1000 is dimmed and refused; half (500) is not.
  for (int type : {2, 3}) {
    SCOPED_TRACE(type);
    options = {};
    options.unlockInterval = 1;
    options.unlockUIType = type;
    Boot();
    Save()->SetCurrenSkintLevel(1);
    Save()->SetNumberOfPlayerCoins(999);
    WinLevel();
    auto* collect = engine->FindObjectOfType<CharacterCollectButtonsUI>(true);
    ASSERT_TRUE(StepUntil([&] { return collect->Owner().ActiveInHierarchy(); }));
    const std::string set = std::string(kCollect) + (type == 2 ? "/CoinOrVideo" : "/Discount");
    auto* image =
        engine::FindUiObject(*engine, (set + "/CoinButton").c_str())->GetComponent<engine::Image>();
    EXPECT_FLOAT_EQ(image->color.a, type == 2 ? 0.5f : 1.0f);
    EXPECT_EQ(Press((set + "/CoinButton").c_str()), engine::PressResult::Clicked);
    // The discounted payment goes on and banks the level's 120 coins.
    EXPECT_EQ(Save()->NumberOfPlayerCoins(), type == 2 ? 999 : 499 + 120);
    EXPECT_EQ(Save()->GetCharacterUnlocked(2), type == 3);
    Shutdown();
    ResetAssets();
  }
}

TEST_F(LevelEndTest, AProgressVideoThatReachesTheUnlockShowsTheCollectButtons) {
  // Interval 4, one level of progress short of half: the bar fills 0 -> 25 %.
  options.unlockInterval = 4;
  Boot();
  Save()->SetCurrenSkintLevel(1);
  WinLevel();
  auto* panel = engine->FindObjectOfType<RareCharacterUnlockUI>(true);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(StepUntil([&] { return Visible(kContinue); }));
  EXPECT_EQ(TextAt("UI/Screens/GameWon/UnlockPanel/Bar/Percent"), "25%");
  auto* collect = engine->FindObjectOfType<CharacterCollectButtonsUI>(true);
  EXPECT_FALSE(collect->Owner().ActiveInHierarchy());
  // The video adds half the interval (2): progress 3 of 4, still short.
  ASSERT_EQ(Press(kUnlockVideo), engine::PressResult::Clicked);
  EXPECT_FALSE(engine::FindButton(*engine, kContinue)->interactable) << "locked while refilling";
  ASSERT_TRUE(StepUntil([&] { return panel->FillComplete(); }));
  EXPECT_EQ(TextAt("UI/Screens/GameWon/UnlockPanel/Bar/Percent"), "75%");
  ASSERT_TRUE(StepUntil([&] { return engine::FindButton(*engine, kContinue)->interactable; }));
  EXPECT_FALSE(collect->Owner().ActiveInHierarchy());
  // A second video reaches it (5 >= 4): checked again, the collect set comes.
  ASSERT_EQ(Press(kUnlockVideo), engine::PressResult::Clicked);
  ASSERT_TRUE(StepUntil([&] { return collect->Owner().ActiveInHierarchy(); }));
  EXPECT_FALSE(Visible(kContinue));
  EXPECT_EQ(TextAt("UI/Screens/GameWon/UnlockPanel/Bar/Percent"), "100%");
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST_F(LevelEndTest, AReachedUnlockShowsTheCharactersLevelOneModelInThePanelsModelView) {
  options.unlockInterval = 1;
  Boot();
  Save()->SetCurrenSkintLevel(1);
  engine::GameObject* spot =
      engine::FindUiObject(*engine, "UI/Screens/GameWon/UnlockPanel/Preview");
  ASSERT_NE(spot, nullptr);
  ASSERT_NE(spot->GetComponent<engine::UiModelView>(), nullptr)
      << "the preview spot shows its models in the panel";
  EXPECT_TRUE(spot->Children().empty()) << "nothing to show before the unlock";
  WinLevel();
  auto* collect = engine->FindObjectOfType<CharacterCollectButtonsUI>(true);
  ASSERT_TRUE(StepUntil([&] { return collect->Owner().ActiveInHierarchy(); }));
  ASSERT_EQ(spot->Children().size(), 1u);
  EXPECT_EQ(spot->Children()[0]->Name(), "Model1") << "the character's level-1 visual";
  EXPECT_TRUE(spot->ActiveInHierarchy());
  EXPECT_FALSE(Save()->GetCharacterUnlocked(2)) << "shown, not yet granted";
}

// Every shown rectangle under `root` that draws something, by its path from
// the won screen (the screen's own full-screen tint left out).
std::vector<std::pair<std::string, engine::ScreenRect>> DrawnRects(engine::GameObject& screen,
                                                                   engine::GameObject& root) {
  std::vector<std::pair<std::string, engine::ScreenRect>> out;
  std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& object) {
    if (!object.ActiveInHierarchy()) return;
    auto* rect = object.GetComponent<engine::RectTransform>();
    if (rect && &object != &screen && object.GetComponent<engine::Graphic>())
      out.emplace_back(object.PathFrom(&screen), rect->GetScreenRect());
    for (engine::GameObject* child : object.Children()) walk(*child);
  };
  walk(root);
  return out;
}

bool Overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string Describe(const engine::ScreenRect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) +
         " x " + std::to_string(r.height);
}

// While the won screen shows the native ad, nothing the player reads or
// presses lies under it, on the window the UI is authored for and on a
// taller phone; the collect buttons that come once the unlock is reached
// (the ad closed) cover none of the rest.
TEST_F(LevelEndTest, TheWonScreensShownElementsLieClearOfTheNativeAd) {
  const glm::vec2 screens[] = {{540.0f, 960.0f}, {1080.0f, 2340.0f}};
  const char* const mustShow[] = {
      "Banner/Title",       "Stars/StarMiddle",        "Reward/Coins",
      "ShowAdButton",       "ContinueButton",          "UnlockPanel/Preview",
      "UnlockPanel/Bar/Bg", "UnlockPanel/Bar/Percent", "UnlockPanel/VideoButton/Label"};
  for (const glm::vec2 screen : screens) {
    SCOPED_TRACE(std::to_string(screen.x) + " x " + std::to_string(screen.y));
    options = {};
    options.screen = screen;
    options.unlockInterval = 4;
    Boot();
    Save()->SetCurrenSkintLevel(1);
    WinLevel();
    ASSERT_TRUE(StepUntil([&] { return Visible(kContinue); }));
    bool nativeShown = false;
    for (const engine::ChannelAdView& ad : SDKManager::Channel()->AdsOnShow())
      nativeShown = nativeShown || ad.kind == engine::ChannelAdView::Kind::Native;
    ASSERT_TRUE(nativeShown);
    const auto [w, h, x, y] = SDKManager::GetNativeAdPosAndSize();
    const engine::ScreenRect native{static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(w), static_cast<float>(h)};
    ASSERT_GT(native.width * native.height, 0.0f);

    engine::GameObject* won = engine::FindUiObject(*engine, kWon);
    ASSERT_NE(won, nullptr);
    const auto shown = DrawnRects(*won, *won);
    for (const char* path : mustShow)
      EXPECT_TRUE(
          std::any_of(shown.begin(), shown.end(), [&](const auto& e) { return e.first == path; }))
          << path << " is shown";
    for (const auto& [path, rect] : shown)
      EXPECT_FALSE(Overlap(rect, native))
          << path << " at " << Describe(rect) << " under the native ad at " << Describe(native);

    // Two progress videos reach the unlock: the collect set replaces the
    // way-on buttons, beside the panel and the rest.
    ASSERT_EQ(Press(kUnlockVideo), engine::PressResult::Clicked);
    auto* panel = engine->FindObjectOfType<RareCharacterUnlockUI>(true);
    ASSERT_TRUE(StepUntil([&] { return panel->FillComplete(); }));
    ASSERT_TRUE(StepUntil([&] { return engine::FindButton(*engine, kContinue)->interactable; }));
    ASSERT_EQ(Press(kUnlockVideo), engine::PressResult::Clicked);
    auto* collect = engine->FindObjectOfType<CharacterCollectButtonsUI>(true);
    ASSERT_TRUE(StepUntil([&] { return collect->Owner().ActiveInHierarchy(); }));
    const auto buttons = DrawnRects(*won, collect->Owner());
    ASSERT_FALSE(buttons.empty());
    for (const auto& [path, rect] : DrawnRects(*won, *won)) {
      if (path.rfind("Collect", 0) == 0) continue;
      for (const auto& [buttonPath, buttonRect] : buttons)
        EXPECT_FALSE(Overlap(rect, buttonRect)) << buttonPath << " at " << Describe(buttonRect)
                                                << " covers " << path << " at " << Describe(rect);
    }
    Shutdown();
    ResetAssets();
  }
}

// Once the unlock is reached the panel shows what was unlocked and nothing of
// the filling bar: no progress video, no more-games button, and none of its
// shown parts lies over another (the rare badge beside the title).
TEST_F(LevelEndTest, TheUnlockedViewShowsTheUnlockAloneWithNothingOverlapping) {
  struct Case {
    const char* channel;  // "oppo" offers the more-games button
    bool rare;
  };
  constexpr const char* kPanel = "UI/Screens/GameWon/UnlockPanel";
  for (const Case c : {Case{"common", true}, Case{"oppo", true}, Case{"common", false}}) {
    SCOPED_TRACE(std::string(c.channel) + (c.rare ? " rare" : " common"));
    options = {};
    options.channel = c.channel;
    options.unlockInterval = 1;
    options.unlockRare = c.rare;
    Boot();
    Save()->SetCurrenSkintLevel(1);
    WinLevel();
    auto* collect = engine->FindObjectOfType<CharacterCollectButtonsUI>(true);
    ASSERT_TRUE(StepUntil([&] { return collect->Owner().ActiveInHierarchy(); }));
    Frame();
    EXPECT_TRUE(Visible("UI/Screens/GameWon/UnlockPanel/Unlocked/Header"));
    EXPECT_EQ(Visible("UI/Screens/GameWon/UnlockPanel/RareBadge"), c.rare);
    EXPECT_FALSE(Visible(kUnlockVideo)) << "the progress video has nothing left to fill";
    EXPECT_FALSE(Visible("UI/Screens/GameWon/UnlockPanel/MoreGameButton"));
    EXPECT_FALSE(Visible("UI/Screens/GameWon/UnlockPanel/Bar"));

    engine::GameObject* won = engine::FindUiObject(*engine, kWon);
    engine::GameObject* panel = engine::FindUiObject(*engine, kPanel);
    ASSERT_NE(panel, nullptr);
    auto shown = DrawnRects(*won, *panel);
    std::erase_if(shown, [](const auto& e) { return e.first == "UnlockPanel"; });
    ASSERT_GE(shown.size(), 3u);
    auto inside = [](const std::string& path, const std::string& parent) {
      return path.rfind(parent + "/", 0) == 0;
    };
    for (std::size_t i = 0; i < shown.size(); ++i)
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        const auto& [a, ra] = shown[i];
        const auto& [b, rb] = shown[j];
        if (inside(a, b) || inside(b, a)) continue;
        EXPECT_FALSE(Overlap(ra, rb))
            << a << " at " << Describe(ra) << " overlaps " << b << " at " << Describe(rb);
      }
    Shutdown();
    ResetAssets();
  }
}

// The "level_win" interstitial the won flow asks for on its way to the
// multiplier plays first, over the won screen: the card comes up once the ad
// has closed, and its decline button's wait starts with the card. With no ad
// to play the card comes at once.
TEST_F(LevelEndTest, TheLevelWinInterstitialPlaysBeforeTheMultiplierCardComesUp) {
  for (const engine::AdsMode channelAds : {engine::AdsMode::Always, engine::AdsMode::Never}) {
    const bool adPlays = channelAds == engine::AdsMode::Always;
    SCOPED_TRACE(adPlays ? "an interstitial plays" : "no interstitial");
    options = {};
    options.multiplierDue = true;
    options.channelAds = channelAds;
    Boot();
    engine::ChannelService* channel = SDKManager::Channel();
    ASSERT_NE(channel, nullptr);
    WinLevel();
    ASSERT_TRUE(StepUntil([&] { return channel->OpenRequestCount(channel_names::kLevelWin) > 0; }))
        << "the flow asks for it";
    int adFrames = 0;
    for (; channel->IsShowing(channel_names::kLevelWin) && adFrames < 400; ++adFrames) {
      ASSERT_FALSE(Multiplier()->Owner().ActiveInHierarchy()) << "under the ad, frame " << adFrames;
      Frame();
    }
    EXPECT_EQ(adFrames > 0, adPlays);
    ASSERT_TRUE(StepUntil([this] { return Multiplier()->Owner().ActiveInHierarchy(); }, 2));
    EXPECT_NE(TextAt("UI/Screens/GameWon/Multiplier/VideoButton/Amount"), "0")
        << "the card's first frame offers no video of 0 coins";
    EXPECT_EQ(Count("onEndCoinMultiplierScreenShown"), 1);
    EXPECT_FALSE(Visible(kNoThanks)) << "its wait starts with the card";
    Frame(static_cast<int>(2.0f / kFrame));
    EXPECT_FALSE(Visible(kNoThanks));
    ASSERT_TRUE(StepUntil([this] { return Visible(kNoThanks); }, static_cast<int>(1.0f / kFrame)));
    Shutdown();
    ResetAssets();
  }
}

// The multiplier card comes after the unlock was collected: the collect
// buttons have gone with the unlock panel and nothing of them shows round
// the card.
TEST_F(LevelEndTest, TheCollectButtonsGoWhenTheMultiplierCardComes) {
  options.multiplierDue = true;
  options.unlockInterval = 1;
  Boot();
  Save()->SetCurrenSkintLevel(1);
  WinLevel();
  auto* collect = engine->FindObjectOfType<CharacterCollectButtonsUI>(true);
  ASSERT_TRUE(StepUntil([&] { return collect->Owner().ActiveInHierarchy(); }));
  const std::string button = std::string(kCollect) + "/Plain/Only/CollectButton";
  ASSERT_TRUE(StepUntil([&] { return Press(button.c_str()) == engine::PressResult::Clicked; }));
  ASSERT_TRUE(StepUntil([this] { return Multiplier()->Owner().ActiveInHierarchy(); }));
  EXPECT_FALSE(collect->Owner().ActiveInHierarchy());
  EXPECT_FALSE(Visible("UI/Screens/GameWon/UnlockPanel"));
  EXPECT_FALSE(Visible(kContinue));
}

// The unlock panel comes up showing this level's progress from its first
// drawn frame: never the unlocked view or the badge it is authored with.
TEST_F(LevelEndTest, TheUnlockPanelsFirstFrameShowsTheProgressView) {
  options.unlockInterval = 4;
  Boot();
  Save()->SetCurrenSkintLevel(1);
  WinLevel();
  ASSERT_TRUE(StepUntil([this] { return Visible("UI/Screens/GameWon/UnlockPanel"); }));
  EXPECT_FALSE(Visible("UI/Screens/GameWon/UnlockPanel/Unlocked"));
  EXPECT_FALSE(Visible("UI/Screens/GameWon/UnlockPanel/RareBadge")) << "a common character";
  EXPECT_TRUE(Visible("UI/Screens/GameWon/UnlockPanel/Bar"));
  EXPECT_EQ(TextAt("UI/Screens/GameWon/UnlockPanel/Bar/Percent"), "0%");
}

// The won screen shows the level's coins from the moment it slides in.
TEST_F(LevelEndTest, TheWonScreenSlidesInWithTheLevelsCoins) {
  options.withCameras = true;  // the won camera is still on its way
  Boot();
  Hub()->onGameWonStateEntered.Invoke();
  ASSERT_TRUE(StepUntil([this] { return Visible(kWon); }));
  EXPECT_EQ(TextAt("UI/Screens/GameWon/Reward/Coins"), "+120");
}

}  // namespace
}  // namespace game
