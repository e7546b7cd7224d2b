/*
 * Drives the coin collection widget through a real engine, stepped by hand in frames of 1/16 s,
 * and checks where the coins' worth ends up. Boot builds the world, SpawnCoins starts a burst, and
 * Frame or LandAll moves time on until the coins have landed and been banked. The tests observe
 * this through three channels: the coin objects found in the engine, the event names recorded in
 * `events`, and the totals in the save data or its store. The save data lives in a kept scene
 * apart from the game scene, so it can still be read after that scene is unloaded. Later tests
 * cover coins cut short by an unload, a quit or a removal, and the float-up texts.
 */
#include "game/ui/coin_collection_anim_ui.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/json_fields.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui.h"
#include "game/character/character_components.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/event_trace.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/ui/collection_coin_ui.h"
#include "game/ui/float_up_ui.h"
#include "game/ui/level_end_components.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/small_world.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Exact binary fractions, so the coins' stages end on frame boundaries.
constexpr float kFrame = 1.0f / 16.0f;
// The burst table below is worked out for this cap: 47 coins make 20 images, 7 worth 3 and 13
// worth 2, which is 21 + 26 = 47.
constexpr int kMaxCoins = 20;

// The coin shower in a small world: a scratch assets folder with the real
// coin template, the save data and settings in a kept scene, and a game
// scene with the hub, the player character and the widget on a canvas.
class CoinCollectionTest : public ::testing::Test {
 protected:
  // `root` is built from `scratch`, so `scratch` has to stay declared ahead of it.
  CoinCollectionTest() : scratch("coins"), root(scratch / "assets") {}
  // Shutdown runs while the members still exist. `events` is declared last and would be destroyed
  // first, yet the trace callback writes to it for as long as the engine lives.
  ~CoinCollectionTest() override { Shutdown(); }

  // The parent folders are made first because an ofstream does not create them. The stream is a
  // temporary, so the file is closed and complete when the statement ends.
  void Write(const std::string& relative, const nlohmann::json& json) const {
    const fs::path file = root / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << json.dump(2);
  }

  // Writes what Boot loads. The scratch folder must not already hold the two copied templates,
  // since copy_file without options fails on an existing target.
  void WriteContent() {
    for (int i = 1; i <= 3; ++i)
      Write("templates/char/l" + std::to_string(i) + ".json",
            {{"name", "Model" + std::to_string(i)}});
    Write("data/characters/one.json",
          test_support::CharacterRecord(1, 1.0,
                                        test_support::ThreeCharacterLevels("templates/char/l")));
    Write("data/foods/food.json", nlohmann::json::object());
    fs::create_directories(root / "templates/ui/coins");
    fs::copy_file(test_support::RepoRoot() / "assets/templates/ui/coins/collection_coin.json",
                  root / "templates/ui/coins/collection_coin.json");
    fs::copy_file(
        test_support::RepoRoot() / "assets/templates/ui/coins/coin_collected_float_up.json",
        root / "templates/ui/coins/coin_collected_float_up.json");
    GameSettings s = test_support::SmallWorldSettings("data/characters/one", "data/foods/food");
    // `maxCoins` is read here, so a test that wants another cap must set it before Boot.
    s.coinCollectionAnimMaxCoins = maxCoins;
    // The three stages take 4, 4 and 8 frames: 0.25 + 0.25 + 0.5 = 1 s. The frame counts in the
    // tests are chosen against these values.
    s.coinCollectionAnimBurstTime = 0.25f;
    s.coinCollectionAnimWaitAfterBurstTime = 0.25f;
    s.coinCollectionAnimFlyUpTime = 0.5f;
    Write("data/settings.json", engine::WriteRecord(s));
  }

  // Builds the world from the bottom up: content, engine, modules, component types, save data,
  // then the game scene. `prefab` lets a test give the widget a coin template path that does not
  // exist.
  void Boot(const std::string& prefab = "templates/ui/coins/collection_coin") {
    WriteContent();
    engine = std::make_unique<engine::Engine>(engine::EngineDef{.logToConsole = false});
    // The capture listens to the engine's log, so it is made after the engine and must be released
    // before it.
    capture = std::make_unique<engine::LogCapture>(engine->GetLog());
    assets = &engine->SetModule(std::make_shared<engine::Assets>(root, engine->GetLog()));
    engine->SetModule(std::make_shared<engine::Templates>(*engine, *assets));
    engine::RegisterUiComponents(engine->Registry());
    engine::RegisterRenderComponents(engine->Registry());
    RegisterLevelEndComponents(engine->Registry());
    RegisterCharacterContent(*assets);
    // Only the event names are kept, in the order they fire; Count reads them back.
    engine->SetModule(std::make_shared<EventTrace>(
        [this](const std::string& event, const std::string&) { events.push_back(event); }));

    // The store writes to a log of its own, so its messages do not mix with the engine errors that
    // `capture` collects.
    storeLog.SetConsoleEnabled(false);
    store = engine::PreferenceStore::OpenInMemory(storeLog);
    auto& kept = engine->Scenes().KeptScene();
    accessor = &kept.CreateObject("Accessor").AddComponent<AssetAccessor>();
    accessor->gameSettings.SetPath(std::string(kGameSettingsPath));
    engine::AssetErrors errors;
    // The settings are resolved by hand before the save data is bound to them below. A failed load
    // is reported as a test failure with its own message.
    accessor->gameSettings.Resolve(*assets, errors);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    save = &kept.CreateObject("SaveData").AddComponent<SaveDataManager>();
    save->Bind(*store, engine->GetLog(), accessor->GameSettings());

    game = &engine->Scenes().CreateScene("2_Game");
    engine->Scenes().SetActiveScene(*game);
    hub = &game->CreateObject("GameEvents").AddComponent<GameEvents>();
    player = &game->CreateObject("Player").AddComponent<PlayerCharacter>();
    engine->BeginBuild();
    canvasObject = &game->CreateObject("UI");
    canvasObject->AddComponent<engine::RectTransform>();
    canvasObject->AddComponent<engine::Canvas>();
    auto& levelTarget = game->CreateObject("LevelCounter", canvasObject);
    // The two counters stand at opposite sides, x = -400 and x = 400, so a coin sent to the wrong
    // one is told apart by its target position.
    levelTarget.AddComponent<engine::RectTransform>().SetAnchoredPosition({-400.0f, 900.0f});
    auto& totalTarget = game->CreateObject("TotalCounter", canvasObject);
    totalTarget.AddComponent<engine::RectTransform>().SetAnchoredPosition({400.0f, 900.0f});
    auto& widgetObject = game->CreateObject("CoinCollectionAnim", canvasObject);
    widgetObject.AddComponent<engine::RectTransform>();
    widget = &widgetObject.AddComponent<CoinCollectionAnimUI>();
    // The template path and both targets are set between BeginBuild and EndBuild, before
    // ActivateTree brings the canvas and the widget to life.
    widget->collectionCoinUIPrefab.SetPath(prefab);
    widget->levelCoinsFlyUpTarget.Reset(&levelTarget);
    widget->totalCoinsFlyUpTarget.Reset(&totalTarget);
    engine->EndBuild();
    engine->ActivateTree(*canvasObject);
  }

  // Quits, then releases the capture ahead of the engine it listens to. A second call does
  // nothing, as both pointers are then null. Raw pointers such as `save` and `widget` must not be
  // used again until the next Boot sets them.
  void Shutdown() {
    if (engine) engine->Quit();
    capture.reset();
    engine.reset();
  }

  // Each step moves the game on by 1/16 s, so Frame(8) is half a second at normal time scale.
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Step(kFrame);
  }
  // Counts since `events` was last cleared, so a test that boots more than once has to clear the
  // list itself.
  int Count(const std::string& event) const { return test_support::CountOf(events, event); }
  // Looks the coins up afresh on each call. The pointers hold only while those coins exist, and a
  // landed coin drops out of the list.
  std::vector<CollectionCoinUI*> Coins() const {
    return engine->FindObjectsOfType<CollectionCoinUI>();
  }
  int WorthInTheAir() const {
    int worth = 0;
    for (const CollectionCoinUI* coin : Coins()) worth += coin->numberOfCoins;
    return worth;
  }
  // Steps until every coin has landed (at most `maxFrames`).
  void LandAll(int maxFrames = 100) {
    // The limit of 100 frames is 6.25 s, far beyond the 1 s the stages take. With no coins left
    // the loop ends at once; a coin that never lands fails the check below instead of hanging the
    // test.
    for (int i = 0; i < maxFrames && !Coins().empty(); ++i) Frame();
    EXPECT_TRUE(Coins().empty());
  }

  int maxCoins = kMaxCoins;
  test_support::ScratchDir scratch;
  fs::path root;
  engine::Log storeLog;
  // Declared before the engine, so it is destroyed after it, and still readable once a test has
  // released the engine.
  std::unique_ptr<engine::PreferenceStore> store;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::LogCapture> capture;
  engine::Assets* assets = nullptr;
  AssetAccessor* accessor = nullptr;
  SaveDataManager* save = nullptr;
  engine::Scene* game = nullptr;
  GameEvents* hub = nullptr;
  PlayerCharacter* player = nullptr;
  engine::GameObject* canvasObject = nullptr;
  CoinCollectionAnimUI* widget = nullptr;
  std::vector<std::string> events;
};

// ------------------------------------------------------------ bursts

TEST_F(CoinCollectionTest, ABurstSplitsItsWorthOverAtMostTheMaximumImages) {
  struct Case {
    int coins;
    int images;
    int firstWorth, lastWorth;  // shared evenly; the first ones carry what does not divide
  };
  // With 21 coins, 21 / 20 = 1 with 1 left over, so the first image is worth 2 and the last 1. Up
  // to 20 coins, each image is worth 1.
  const Case cases[] = {{100, 20, 5, 5}, {20, 20, 1, 1}, {7, 7, 1, 1},
                        {21, 20, 2, 1},  {1, 1, 1, 1},   {47, 20, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    Boot();
    // Starting from 5 shows that landing coins are added to the total and do not replace it.
    save->SetNumberOfPlayerCoins(5);
    widget->SpawnCoins({0.0f, 0.0f, 0.0f}, c.coins, /*levelCoins=*/false);
    const auto coins = Coins();
    ASSERT_EQ(static_cast<int>(coins.size()), c.images);
    EXPECT_EQ(coins.front()->numberOfCoins, c.firstWorth);
    EXPECT_EQ(coins.back()->numberOfCoins, c.lastWorth);
    EXPECT_EQ(WorthInTheAir(), c.coins);
    EXPECT_EQ(widget->NumberOfUncollectedCoins(), c.images);
    // The spawn is announced once for the burst, while completion is reported per image and then
    // once more for all of them.
    EXPECT_EQ(Count("onUICoinsSpawnedForCollection"), 1);
    EXPECT_EQ(save->NumberOfPlayerCoins(), 5) << "nothing is banked before a coin lands";

    LandAll();
    EXPECT_EQ(save->NumberOfPlayerCoins(), 5 + c.coins);
    EXPECT_EQ(Count("onCoinCollectionAnimComplete"), c.images);
    EXPECT_EQ(Count("onAllCoinCollectionAnimsComplete"), 1);
    EXPECT_EQ(capture->Errors(), std::vector<std::string>{});
    Shutdown();
    // Shutdown leaves the event list and the files alone. Without these two lines the next case
    // would count old events, and its Boot would fail to copy the templates over the existing
    // ones.
    events.clear();
    fs::remove_all(root);
  }
}

TEST_F(CoinCollectionTest, ABurstOfNoCoinsSendsNothingButIsAnnounced) {
  Boot();
  save->SetNumberOfPlayerCoins(9);
  widget->SpawnCoins({0.0f, 0.0f, 0.0f}, 0, /*levelCoins=*/false);
  EXPECT_TRUE(Coins().empty());
  EXPECT_EQ(widget->NumberOfUncollectedCoins(), 0);
  EXPECT_EQ(Count("onUICoinsSpawnedForCollection"), 1);
  // 30 frames are 1.875 s, longer than a coin's whole way, so a late completion event or a stray
  // payment would have shown up by now.
  Frame(30);
  EXPECT_EQ(save->NumberOfPlayerCoins(), 9);
  EXPECT_EQ(Count("onAllCoinCollectionAnimsComplete"), 0);
}

TEST_F(CoinCollectionTest, CoinsBurstInTheScreenPlaneRestAndLandOnTheirCounter) {
  Boot();
  // A start away from the origin makes sure the burst distance is measured from the start point
  // and not from zero.
  const glm::vec3 start(100.0f, 200.0f, 0.0f);
  widget->SpawnCoins(start, 3, /*levelCoins=*/true);
  const auto coins = Coins();
  ASSERT_EQ(coins.size(), 3u);
  const glm::vec3 counter = widget->levelCoinsFlyUpTarget->GetTransform().Position();
  for (const CollectionCoinUI* coin : coins) {
    const float distance = glm::length(coin->burstEndPosition - start);
    EXPECT_GE(distance, 10.0f - 1e-3f);
    EXPECT_LE(distance, 300.0f + 1e-3f);
    EXPECT_FLOAT_EQ(coin->burstEndPosition.z, start.z);
    EXPECT_EQ(coin->flyUpEndPosition, counter);
  }
  // A Ref is taken because the same coin is looked at again after more frames have run.
  engine::Ref<CollectionCoinUI> first(coins.front());
  const glm::vec3 burstEnd = first->burstEndPosition;
  Frame(6);  // 0.375 s: past the burst, resting
  EXPECT_LT(glm::distance(first->GetTransform().Position(), burstEnd), 1e-3f);
  EXPECT_EQ(player->CoinsCollectedInThisLevel(), 0);
  LandAll();
  EXPECT_EQ(player->CoinsCollectedInThisLevel(), 3) << "level coins go to the player character";
  EXPECT_EQ(save->NumberOfPlayerCoins(), 0);
}

TEST_F(CoinCollectionTest, TheCounterClimbsAsEachCoinLands) {
  Boot();
  std::vector<int> seen;
  // The listener reads the total at the moment the event fires. Four coins worth 1 each must give
  // 1, 2, 3, 4; banking the burst in one go would leave a single entry.
  hub->onPlayerCoinsUpdated.AddListener(
      nullptr, [this, &seen] { seen.push_back(save->NumberOfPlayerCoins()); });
  widget->SpawnCoins({0.0f, 0.0f, 0.0f}, 4, /*levelCoins=*/false);
  LandAll();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

// A level's coins arrive one after another over the spread, in even steps,
// not all in one frame with the counter jumping.
TEST_F(CoinCollectionTest, TheCoinsLandOneAfterAnotherOverTheSpread) {
  Boot();
  // Twenty images have 19 gaps between them: 1.25 / 19 is about 0.066 s against a frame of 0.0625
  // s. A shorter spread could put two landings into one frame.
  widget->arrivalSpreadTime = 1.25f;  // a little over a frame between two landings
  std::vector<int> seen;
  std::vector<int> frames;
  int frame = 0;
  hub->onPlayerCoinsUpdated.AddListener(nullptr, [&] {
    seen.push_back(save->NumberOfPlayerCoins());
    frames.push_back(frame);
  });
  widget->SpawnCoins({0.0f, 0.0f, 0.0f}, 100, /*levelCoins=*/false);
  // `frame` goes up only after the step, so the listener records the number of the frame in which
  // the coin landed.
  for (; frame < 100 && !Coins().empty(); ++frame) Frame();
  ASSERT_EQ(seen.size(), 20u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i], 5 * static_cast<int>(i + 1));
    if (i == 0) continue;
    EXPECT_GT(frames[i], frames[i - 1]) << "coin " << i << " lands in a frame of its own";
  }
  const float span = static_cast<float>(frames.back() - frames.front()) * kFrame;
  // Landings are seen only on frame boundaries, so the measured span may be off by up to a frame
  // and a half, about 0.094 s.
  EXPECT_NEAR(span, 1.25f, 1.5f * kFrame);
  EXPECT_EQ(Count("onAllCoinCollectionAnimsComplete"), 1);
}

TEST_F(CoinCollectionTest, TwoBurstsShareOneCountAndCompleteOnce) {
  Boot();
  widget->SpawnCoins({0.0f, 0.0f, 0.0f}, 3, /*levelCoins=*/false);
  // Half a second in, the first three coins have not landed yet, so the second burst raises the
  // awaited count to 3 + 2 = 5.
  Frame(8);
  widget->SpawnCoins({0.0f, 0.0f, 0.0f}, 2, /*levelCoins=*/false);
  EXPECT_EQ(widget->NumberOfUncollectedCoins(), 5);
  int completions = 0;
  // The -1 stands for an event that never fired, which a total of 0 would not tell apart.
  int landedWhenComplete = -1;
  hub->onAllCoinCollectionAnimsComplete.AddListener(nullptr, [&] {
    ++completions;
    landedWhenComplete = save->NumberOfPlayerCoins();
  });
  LandAll();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(landedWhenComplete, 5) << "the last coin is banked before all are reported landed";
}

TEST_F(CoinCollectionTest, CoinsStandStillWhileTheGameIsPaused) {
  Boot();
  widget->SpawnCoins({0.0f, 0.0f, 0.0f}, 2, /*levelCoins=*/false);
  Frame(3);
  engine->GetTime().SetTimeScale(0.0f);
  Frame();  // the step already under way
  const glm::vec3 before = Coins().front()->GetTransform().Position();
  // At normal speed 60 frames would be 3.75 s, enough to land both coins.
  Frame(60);
  EXPECT_EQ(Coins().size(), 2u);
  EXPECT_EQ(Coins().front()->GetTransform().Position(), before);
  EXPECT_EQ(save->NumberOfPlayerCoins(), 0);
  engine->GetTime().SetTimeScale(1.0f);
  LandAll();
  EXPECT_EQ(save->NumberOfPlayerCoins(), 2);
}

// ------------------------------------------------------------ coins never lost

TEST_F(CoinCollectionTest, CoinsInTheAirAreBankedOnceWhenTheirSceneGoes) {
  Boot();
  save->SetNumberOfPlayerCoins(10);
  // 40 coins fly as 20 images worth 2 and the 60 below as 20 worth 3. The total goes from 10 to 50
  // with the first burst, and to 110 once the second is banked by the unload.
  widget->SpawnCoins({0.0f, 0.0f, 0.0f}, 40, /*levelCoins=*/false);
  Frame(8);
  widget->SpawnCoins({0.0f, 0.0f, 0.0f}, 60, /*levelCoins=*/false);
  Frame(10);  // the first burst has landed, the second is on its way
  ASSERT_EQ(save->NumberOfPlayerCoins(), 50);
  ASSERT_EQ(widget->NumberOfUncollectedCoins(), 20);
  engine->Scenes().UnloadSceneAsync(*game);
  Frame(2);
  EXPECT_EQ(engine->Scenes().SceneByName("2_Game"), nullptr);
  EXPECT_EQ(save->NumberOfPlayerCoins(), 110);
  // The store is checked as well as the manager, so the coins are known to be written through and
  // not just held in memory.
  EXPECT_EQ(store->GetInt(save_keys::kNumberOfPlayerCoins, 0), 110);
}

TEST_F(CoinCollectionTest, CoinsInTheAirAreBankedOnceWhenTheGameQuits) {
  Boot();
  widget->SpawnCoins({0.0f, 0.0f, 0.0f}, 30, /*levelCoins=*/false);
  // Four frames are 0.25 s, the length of the burst, so all 30 coins are still unbanked when the
  // quit comes.
  Frame(4);
  engine->Quit();
  EXPECT_EQ(store->GetInt(save_keys::kNumberOfPlayerCoins, 0), 30);
  capture.reset();  // it listens to the engine's log, so it goes first
  engine.reset();   // the scenes go after the quit: nothing is banked twice
  EXPECT_EQ(store->GetInt(save_keys::kNumberOfPlayerCoins, 0), 30);
}

TEST_F(CoinCollectionTest, ACoinRemovedOnItsOwnIsBankedAndNoLongerAwaited) {
  Boot();
  widget->SpawnCoins({0.0f, 0.0f, 0.0f}, 3, /*levelCoins=*/false);
  // Removes one coin from outside, ahead of its landing. Its worth of 1 must still be banked, and
  // the widget must wait for two coins only, or the final completion event would never come.
  engine->Destroy(Coins().front()->Owner());
  Frame();
  EXPECT_EQ(save->NumberOfPlayerCoins(), 1);
  EXPECT_EQ(widget->NumberOfUncollectedCoins(), 2);
  LandAll();
  EXPECT_EQ(save->NumberOfPlayerCoins(), 3);
  EXPECT_EQ(Count("onAllCoinCollectionAnimsComplete"), 1);
}

TEST_F(CoinCollectionTest, WithoutACoinImageTheCoinsAreBankedAtOnce) {
  Boot("templates/ui/coins/missing");
  // Drops whatever Boot logged, so the error checked at the end comes from the spawn itself. No
  // frame is stepped: the 50 coins have to be banked inside the call.
  capture->Clear();
  widget->SpawnCoins({0.0f, 0.0f, 0.0f}, 50, /*levelCoins=*/false);
  EXPECT_EQ(save->NumberOfPlayerCoins(), 50);
  EXPECT_EQ(widget->NumberOfUncollectedCoins(), 0);
  EXPECT_FALSE(capture->Errors().empty());
}

TEST_F(CoinCollectionTest, AMaximumBelowOneStillSendsEveryCoin) {
  // Set before Boot, which writes it into the settings. The widget must still use one image,
  // carrying all 12 coins.
  maxCoins = 0;
  Boot();
  widget->SpawnCoins({0.0f, 0.0f, 0.0f}, 12, /*levelCoins=*/false);
  ASSERT_EQ(Coins().size(), 1u);
  EXPECT_EQ(WorthInTheAir(), 12);
  LandAll();
  EXPECT_EQ(save->NumberOfPlayerCoins(), 12);
}

// ------------------------------------------------------------ float-up texts

TEST_F(CoinCollectionTest, FloatUpTextsRiseOverTheirFadeTimeThenGo) {
  Boot();
  engine::InstantiateOptions options;
  options.position = glm::vec3(1.0f, 2.0f, 3.0f);
  engine::GameObject* marker =
      engine::Instantiate(*engine, "templates/ui/coins/coin_collected_float_up", options);
  ASSERT_NE(marker, nullptr);
  // The Ref turns false once the text has removed itself; the loop tests it before it touches the
  // raw pointers again.
  engine::Ref<engine::GameObject> ref(marker);
  SetFloatUpMarkerValue(*marker, 7);
  EXPECT_EQ(marker->GetComponent<engine::TextLabel>()->text, "+7");
  auto* floatUp = marker->GetComponent<FloatUpUI>();
  Frame();  // starts
  EXPECT_EQ(floatUp->targetPosition, glm::vec3(1.0f, 2.0f + floatUp->fadeDistance, 3.0f));
  const float authoredAlpha = marker->GetComponent<engine::TextLabel>()->color.a;
  ASSERT_GT(floatUp->fadeOutFraction, 0.0f) << "the coin text fades as it rises";
  int frames = 1;
  float lastAlpha = authoredAlpha;
  while (ref && frames < 100) {
    // The share of the fade time shown so far. The alpha must stay as authored until the last
    // `fadeOutFraction` of it begins.
    const float shownFor = static_cast<float>(frames) * kFrame / floatUp->fadeTime;
    const float alpha = marker->GetComponent<engine::TextLabel>()->color.a;
    if (shownFor < 1.0f - floatUp->fadeOutFraction) {
      EXPECT_FLOAT_EQ(alpha, authoredAlpha);
    }
    EXPECT_LE(alpha, lastAlpha) << "it only ever fades out";
    lastAlpha = alpha;
    Frame();
    ++frames;
  }
  EXPECT_LT(lastAlpha, 0.2f * authoredAlpha) << "nearly clear just before it goes";
  EXPECT_FALSE(ref) << "the text removes itself";
  // 0.8 / 0.0625 is 12.8, cut to 12, plus 2 gives 14, so 13 to 15 frames pass.
  EXPECT_NEAR(frames, static_cast<int>(0.8f / kFrame) + 2, 1);
}

TEST_F(CoinCollectionTest, AFoodPickupShowsOnlyTheElementOfItsLevel) {
  Boot();
  engine::GameObject& marker = game->CreateObject("FoodPickup");
  auto& pickup = marker.AddComponent<FoodPickupUI>();
  engine::GameObject* levels[] = {&game->CreateObject("L1", &marker),
                                  &game->CreateObject("L2", &marker),
                                  &game->CreateObject("L3", &marker)};
  pickup.level1FoodUI.Reset(levels[0]);
  pickup.level2FoodUI.Reset(levels[1]);
  pickup.level3FoodUI.Reset(levels[2]);
  struct Case {
    int health;
    bool shown[3];
  };
  // The cases share one marker and run in order. 0 and 4 must leave level 2 showing from the case
  // before, so these rows cannot be moved freely.
  const Case cases[] = {{2, {false, true, false}},
                        {0, {false, true, false}},  // other values change nothing
                        {4, {false, true, false}},
                        {3, {false, false, true}},
                        {1, {true, false, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    SetFloatUpMarkerValue(marker, c.health);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(levels[i]->ActiveSelf(), c.shown[i]) << i;
  }
}

}  // namespace
}  // namespace game
