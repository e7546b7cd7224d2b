// The analytics manager in a small game scene on the game's one wiring: the
// hub, the stored level, a player character, the ad manager and the local
// publisher analytics service, whose file the tests read. The fixture
// stands in for the screen manager (its transition-complete hook) and plays
// a level by raising the phase events in the order the phase states raise
// them, with real time passing between them.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/json_fields.h"
#include "engine/core/engine.h"
#include "engine/services/publisher_analytics.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/flow_hooks.h"
#include "game/services/ad_manager.h"
#include "game/services/analytics_manager.h"
#include "tests/support/scene_test.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;

constexpr float kStep = 0.25f;  // real seconds per frame; sums stay exact

class AnalyticsScene : public test_support::SceneTest {
 public:
  AnalyticsScene() : SceneTest("analytics") {}

  void SetUp() override { Start(); }

  // A fresh engine, scene and file (the previous engine quits first).
  void Start() {
    onTransitionComplete.RemoveAllListeners();
    ConnectEngine();
    std::filesystem::remove(dataDir / std::string(engine::kPublisherAnalyticsFile));
    FlowHooks::Of(*engine).addTransitionCompleteListener =
        [this](engine::Component& listener, std::function<void(bool)> handler) {
          onTransitionComplete.AddListener(&listener, std::move(handler));
        };
    auto& loading = engine->Scenes().CreateScene("2_Loading");
    // The ad manager reads the settings when it is made.
    GameSettings settings;
    Write("data/settings.json", engine::WriteRecord(settings));
    auto& accessor = loading.CreateObject("Resources").AddComponent<AssetAccessor>();
    accessor.gameSettings.SetPath(std::string(kGameSettingsPath));
    engine::AssetErrors ignored;  // the record leaves out the content lists
    accessor.gameSettings.Resolve(*assets, ignored);
    save = &loading.CreateObject("SaveData").AddComponent<SaveDataManager>();
    save->Bind(*store, engine->GetLog(), nullptr);
    save->SetCurrentLevel(3);
    auto& scene = CreateGameScene();
    hub = &scene.CreateObject("GameEvents").AddComponent<GameEvents>();
    // The player's own creation needs the whole character; its events are enough here.
    auto& playerObject = scene.CreateObject("Player");
    playerObject.SetActive(false);
    player = &playerObject.AddComponent<PlayerCharacter>();
    ads = &scene.CreateObject("AdManager").AddComponent<AdManager>();
    analytics = &scene.CreateObject("AnalyticsManager").AddComponent<AnalyticsManager>();
  }

  // Real seconds pass, at whatever time scale is set.
  void Seconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) engine->Step(kStep);
  }
  void ShowScreen(bool game) { onTransitionComplete.Invoke(game); }

  // The phases of a level up to the arena, as the states raise them.
  void PlayIsland(int food, float seconds) {
    hub->onGameStateEntered.Invoke();
    for (int i = 0; i < food; ++i) player->onFoodEaten.Invoke();
    Seconds(seconds);
  }
  void EnterBridge() { hub->onRunnerStateEntered.Invoke(); }
  void EnterArena() {
    hub->onBossFightStarted.Invoke();
    hub->onRunnerStateExited.Invoke();
  }

  // The file's lines, each as "<event>" or "<design name> = <value>".
  Strings Reports() const {
    Strings out;
    std::ifstream in(dataDir / std::string(engine::kPublisherAnalyticsFile));
    for (std::string text; std::getline(in, text);) {
      const nlohmann::json line = nlohmann::json::parse(text);
      const std::string event = line["event"];
      if (event == "design")
        out.push_back(line["name"].get<std::string>() + " = " + line["value"].dump());
      else if (event == "level_started")
        out.push_back("level_started " + line["level"].get<std::string>());
      else
        out.push_back(event);
    }
    return out;
  }
  // Only the names of the reports after the first `skip`.
  Strings Names(std::size_t skip = 0) const {
    Strings out;
    Strings all = Reports();
    for (std::size_t i = skip; i < all.size(); ++i)
      out.push_back(all[i].substr(0, all[i].find(" = ")));
    return out;
  }

  engine::EventWrapper<bool> onTransitionComplete;
  SaveDataManager* save = nullptr;
  GameEvents* hub = nullptr;
  PlayerCharacter* player = nullptr;
  AdManager* ads = nullptr;
  AnalyticsManager* analytics = nullptr;
};

TEST_F(AnalyticsScene, AWonLevelReportsEveryPhaseInOrderWithRealTimeDurations) {
  ShowScreen(false);  // the loading screen: no report
  ShowScreen(true);
  Seconds(1.0f);  // the main menu: the clock has not started
  PlayIsland(/*food=*/3, /*seconds=*/2.5f);
  EnterBridge();
  Seconds(1.0f);
  hub->onBossBallHitPlayer.Invoke();
  hub->onBossBallHitPlayer.Invoke();
  Seconds(0.5f);
  EnterArena();
  // The kick's slow motion and an interstitial's pause do not slow the clock.
  engine->GetTime().SetTimeScale(0.1f);
  Seconds(1.0f);
  engine->GetTime().SetTimeScale(0.0f);
  Seconds(1.0f);
  engine->GetTime().SetTimeScale(1.0f);
  hub->onBossPushedBack.Invoke();
  Seconds(0.5f);
  // The won state raises its entry before the fight state says it has left.
  hub->onGameWonStateEntered.Invoke();
  hub->onBossFightStateExited.Invoke();
  Seconds(1.0f);
  hub->onLevelComplete.Invoke();

  const Strings expected = {
      "main_menu_loaded",
      "gameplay_started",
      "level_started 3",
      "Level:3:RunnerSegmentEntered = 0.0",
      "FruitsCollected:Level:3 = 3.0",
      "Island:Level:3:Duration = 2.5",
      "Bridge:Level:3:Duration = 1.5",
      "Level:3:Duration = 6.0",
      "ProjectileHits:Level:3 = 2.0",
      "Arena:Level:3:Duration = 2.5",
      "level_completed",
      "Level:3:TotalDuration = 7.5",
  };
  EXPECT_EQ(Reports(), expected);
}

TEST_F(AnalyticsScene, ALostLevelNamesWhereItWasLostAndTheRestartReportsTheFailure) {
  struct Case {
    const char* where;
    std::function<void(AnalyticsScene&)> play;
    Strings reports;  // after gameplay started and level started
  };
  const Case cases[] = {
      {"island", [](AnalyticsScene&) {}, {"Fail_projectiles:Level:3", "level_failed"}},
      {"bridge",
       [](AnalyticsScene& t) {
         t.EnterBridge();
         t.Seconds(1.0f);
       },
       {"Level:3:RunnerSegmentEntered", "FruitsCollected:Level:3", "Island:Level:3:Duration",
        "Fail_projectiles:Level:3", "level_failed"}},
      {"arena",
       [](AnalyticsScene& t) {
         t.EnterBridge();
         t.Seconds(1.0f);
         t.EnterArena();
         t.Seconds(1.0f);
       },
       {"Level:3:RunnerSegmentEntered", "FruitsCollected:Level:3", "Island:Level:3:Duration",
        "Bridge:Level:3:Duration", "Fail_combat:Level:3", "Arena:Level:3:Duration",
        "level_failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Start();
    PlayIsland(/*food=*/1, /*seconds=*/1.0f);
    c.play(*this);
    hub->onGameLostStateEntered.Invoke();
    if (std::string(c.where) == "arena") hub->onBossFightStateExited.Invoke();
    Seconds(1.0f);
    hub->onGameLost.Invoke();
    EXPECT_EQ(Names(/*skip=*/2), c.reports);
  }
}

TEST_F(AnalyticsScene, ARevivedLevelReportsThePhaseItReturnsToAgainAsItStands) {
  PlayIsland(/*food=*/2, /*seconds=*/2.0f);
  hub->onGameLostStateEntered.Invoke();
  Seconds(1.0f);
  // Revived on the island: the island state is entered again, the clock restarts.
  ShowScreen(true);
  PlayIsland(/*food=*/1, /*seconds=*/1.0f);
  EnterBridge();
  const Strings expected = {
      "gameplay_started",
      "level_started 3",
      "Fail_projectiles:Level:3 = 0.0",
      "main_menu_loaded",
      "gameplay_started",
      "level_started 3",
      "Level:3:RunnerSegmentEntered = 0.0",
      "FruitsCollected:Level:3 = 3.0",
      "Island:Level:3:Duration = 1.0",
  };
  EXPECT_EQ(Reports(), expected);
}

TEST_F(AnalyticsScene, QuittingBeforeTheBridgeReportsItAndQuittingElsewhereDoesNot) {
  struct Case {
    const char* when;
    std::function<void(AnalyticsScene&)> play;
    bool reported;
  };
  const Case cases[] = {
      {"on the main menu", [](AnalyticsScene&) {}, false},
      {"on the island", [](AnalyticsScene& t) { t.PlayIsland(0, 1.0f); }, true},
      {"lost on the island",
       [](AnalyticsScene& t) {
         t.PlayIsland(0, 1.0f);
         t.hub->onGameLostStateEntered.Invoke();
       },
       true},
      {"on the bridge",
       [](AnalyticsScene& t) {
         t.PlayIsland(0, 1.0f);
         t.EnterBridge();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    Start();
    c.play(*this);
    const std::size_t before = Reports().size();
    engine->Quit();
    Strings after = Names(before);
    EXPECT_EQ(after, c.reported ? Strings{"Level:3:RunnerSegmentNotEntered"} : Strings{});
  }
}

TEST_F(AnalyticsScene, RewardedVideoFailuresAndClosesNameTheVideoOrSayThereWasNone) {
  const RVDatum revive{RewardedVideoType::ReviveAfterDeath, "dj_qzrv"};
  ads->onRewardedVideoAdShowFailedEvent.Invoke(nullptr);
  ads->onRewardedVideoAdShowFailedEvent.Invoke(&revive);
  ads->onRewardedVideoAdClosed.Invoke(&revive);
  ads->onRewardedVideoAdClosed.Invoke(nullptr);
  const Strings expected = {
      "RV:ShowFailed:RVNameNotAvailable = 0.0",
      "RV:ShowFailed:ReviveAfterDeath:dj_qzrv = 0.0",
      "RV:Closed:ReviveAfterDeath:dj_qzrv = 0.0",
      "RV:Closed:RVNameNotAvailable = 0.0",
  };
  EXPECT_EQ(Reports(), expected);
}

}  // namespace
}  // namespace game
