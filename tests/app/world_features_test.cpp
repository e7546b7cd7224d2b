// The world of a real level, as the shipped game assembles it: the bosses of
// the roster in the arena, the gate arrow, the island's food from spawners,
// the markers' size and facing, and the pause of a triggered interstitial.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/bot.h"
#include "app/game_app.h"
#include "engine/base/random.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/services/ad_service.h"
#include "game/boss/boss.h"
#include "game/boss/boss_fight_state.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/flow/game_runner_state.h"
#include "game/level/level_segment.h"
#include "game/level/level_world_hooks.h"
#include "game/level/start_segment.h"
#include "game/presentation/camera_manager.h"
#include "game/world/food.h"
#include "game/world/food_data.h"
#include "game/world/food_spawner.h"
#include "game/world/point_to_gate_arrrow.h"
#include "tests/app/app_run.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The shipped game, headless, from a fresh save; the bot plays when asked.
class RealGame : public test_app::AppRun {
 public:
  explicit RealGame(const std::string& name, const std::string& remoteJson = "")
      : AppRun("world-" + name) {
    app::AppOptions options;
    if (!remoteJson.empty()) {
      options.remoteConfig = (DataDir() / "remote.json").string();
      std::ofstream(options.remoteConfig) << remoteJson;
    }
    Boot(options);
  }
  ~RealGame() { Quit(); }

  bool Saw(const std::string& event) const {
    return std::find(events_.begin(), events_.end(), event) != events_.end();
  }
  bool StepUntilEvent(const std::string& event, int frames) {
    return StepUntil([&] { return Saw(event); }, frames);
  }
  void ClearEvents() { events_.clear(); }

  game::PlayerCharacter* Player() { return Engine().FindObjectOfType<game::PlayerCharacter>(); }
};

constexpr int kBootFrames = 600;
constexpr int kLevelFrames = 60 * 60 * 4;  // four minutes of play

// The boss templates the game ships: every template under templates/boss.
std::set<std::string> ShippedBosses() {
  std::set<std::string> out;
  for (const auto& entry :
       fs::directory_iterator(fs::path(CHOMPION_SOURCE_DIR) / "assets" / "templates" / "boss"))
    if (entry.path().extension() == ".json")
      out.insert("templates/boss/" + entry.path().stem().string());
  return out;
}

// ------------------------------------------------------------------ bosses

TEST(BossRoster, EveryShippedBossCanBeChosenFromAFreshSave) {
  RealGame game("roster");
  ASSERT_TRUE(game.Booted());
  ASSERT_TRUE(game.StepUntilEvent("onLevelGenerationComplete", kBootFrames));
  auto* hooks = game.Engine().GetModule<game::LevelWorldHooks>();
  ASSERT_TRUE(hooks && hooks->chooseBossTemplate);
  std::set<std::string> chosen;
  for (int seed = 1; seed <= 200; ++seed) {
    engine::Random random(seed);
    chosen.insert(hooks->chooseBossTemplate(random));
  }
  EXPECT_EQ(chosen, ShippedBosses());
  EXPECT_EQ(game.Engine().GetLog().ErrorCount(), 0);
}

class BossInTheArena : public testing::TestWithParam<std::string> {};

// Each boss stands on the arena, takes the fight, flies as a ragdoll, lands
// and the level is won: the bot plays the level with that boss.
TEST_P(BossInTheArena, IsFoughtLaunchedAndTheLevelWon) {
  const std::string boss = GetParam();
  RealGame game("boss-" + fs::path(boss).stem().string());
  ASSERT_TRUE(game.Booted());
  // Stands in for the draw of the roster: this level's boss is the one under test.
  auto* hooks = game.Engine().GetModule<game::LevelWorldHooks>();
  ASSERT_NE(hooks, nullptr);
  hooks->chooseBossTemplate = [boss](engine::Random&) { return boss; };
  game.Play();
  ASSERT_TRUE(game.StepUntilEvent("onBossFightStarted", kLevelFrames));
  game::Boss* fighter = game::Boss::SceneInstance();
  ASSERT_NE(fighter, nullptr);
  const std::string name = fighter->Owner().Name();
  // Placed on the arena's boss pose, on its feet and still kinematic.
  ASSERT_NE(fighter->RagdollRoot(), nullptr);
  EXPECT_TRUE(fighter->RagdollRoot()->isKinematic) << name;
  EXPECT_GT(fighter->RagdollRootPosition().y, 0.0f) << name;

  ASSERT_TRUE(game.StepUntilEvent("onBossPushedBack", kLevelFrames)) << name;
  EXPECT_FALSE(fighter->RagdollRoot()->isKinematic) << name;
  ASSERT_TRUE(game.StepUntilEvent("onBossHitWater", kLevelFrames)) << name;
  EXPECT_TRUE(game.StepUntilEvent("onGameWonStateEntered", kLevelFrames)) << name;
  EXPECT_EQ(game.Engine().GetLog().ErrorCount(), 0) << name;
}

INSTANTIATE_TEST_SUITE_P(ShippedBosses, BossInTheArena, testing::ValuesIn([] {
                           std::set<std::string> bosses = ShippedBosses();
                           return std::vector<std::string>(bosses.begin(), bosses.end());
                         }()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return fs::path(info.param).stem().string();
                         });

// --------------------------------------------------------------- gate arrow

struct ArrowCase {
  const char* name;
  bool bridgeFirst;      // the bridge phase begins before any health change
  float healthFraction;  // of the maximum health, set on the island
  bool shown;
};

class GateArrow : public testing::TestWithParam<ArrowCase> {};

TEST_P(GateArrow, ShowsAtFullHealthOnTheIslandOnly) {
  const ArrowCase& c = GetParam();
  RealGame game(std::string("arrow-") + c.name);
  ASSERT_TRUE(game.Booted());
  ASSERT_TRUE(game.StepUntilEvent("onLevelGenerationComplete", kBootFrames));
  game.Step();
  game::StartSegment* start = game::StartSegment::SceneInstance();
  game::PlayerCharacter* player = game.Player();
  ASSERT_TRUE(start && player);
  engine::GameObject* arrow = start->pointToGateArrow.Get();
  ASSERT_NE(arrow, nullptr);
  EXPECT_FALSE(arrow->ActiveSelf());
  if (c.bridgeFirst) game::GameEvents::SceneInstance()->onRunnerStateEntered.Invoke();

  const int target = static_cast<int>(std::lround(c.healthFraction * player->MaxHealth()));
  player->AddHealth(target - player->CurrentHealth());
  for (int i = 0; i < 5; ++i) game.Step();
  EXPECT_EQ(arrow->ActiveSelf(), c.shown);
  EXPECT_EQ(start->GateArrowShown(), c.shown);
  if (!c.shown) return;

  // The arrow's own component runs while it is shown: it points at the exit.
  ASSERT_NE(arrow->GetComponent<game::PointToGateArrrow>(), nullptr);
  const glm::vec3 exit = start->GetLevelSegment()->Exit()->Position();
  const glm::vec3 at = arrow->GetTransform().Position();
  const glm::vec3 towards = glm::normalize(glm::vec3(exit.x - at.x, 0.0f, exit.z - at.z));
  EXPECT_GT(glm::dot(arrow->GetTransform().Forward(), towards), 0.99f);

  // More food at full health keeps it; the bridge hides it for good.
  player->AddHealth(1);
  game.Step();
  EXPECT_TRUE(arrow->ActiveSelf());
  game::GameEvents::SceneInstance()->onRunnerStateEntered.Invoke();
  player->onCharacterEnteredRunnerSegment.Invoke();
  player->AddHealth(-1);
  player->AddHealth(1);
  game.Step();
  EXPECT_FALSE(arrow->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, GateArrow,
                         testing::Values(ArrowCase{"full", false, 1.0f, true},
                                         ArrowCase{"lower_threshold", false, 0.5f, false},
                                         ArrowCase{"almost", false, 0.97f, false},
                                         ArrowCase{"bridge_first", true, 1.0f, false}),
                         [](const testing::TestParamInfo<ArrowCase>& info) {
                           return std::string(info.param.name);
                         });

// --------------------------------------------------------------------- food

std::vector<game::FoodSpawner*> IslandSpawners(engine::Engine& engine) {
  return engine.FindObjectsOfType<game::FoodSpawner>();
}

TEST(IslandFood, ComesFromSpawnersOfTheCurrentFoodTypeAndFollowsItsChanges) {
  RealGame game("food");
  ASSERT_TRUE(game.Booted());
  ASSERT_TRUE(game.StepUntilEvent("onLevelGenerationComplete", kBootFrames));
  game.Step();
  engine::Engine& engine = game.Engine();
  const std::vector<game::FoodSpawner*> spawners = IslandSpawners(engine);
  ASSERT_GT(spawners.size(), 10u);

  // Every food of the island is a spawner's, of the type and level it says.
  const game::GameSettings* settings = game::AssetAccessor::Instance()->GameSettings();
  auto* save = game::SaveDataManager::SceneInstance();
  ASSERT_TRUE(settings && save);
  auto expectFoodOf = [&](int foodID) {
    const game::FoodData* type = game::FindFoodData(*settings, foodID);
    ASSERT_NE(type, nullptr);
    std::size_t spawned = 0;
    for (game::FoodSpawner* spawner : IslandSpawners(engine)) {
      game::Food* food = spawner->SpawnedFood();
      if (!food) continue;  // eaten
      ++spawned;
      EXPECT_EQ(food->RequiredLevel(), spawner->level);
      const engine::TemplateRef* prefab = type->PrefabForLevel(spawner->level);
      ASSERT_NE(prefab, nullptr);
      engine::GameObject* object = &food->Owner();
      EXPECT_EQ(object->Parent(), &spawner->Owner());
      EXPECT_TRUE(engine.GetModule<engine::Assets>()->Exists(prefab->Path()));
    }
    EXPECT_EQ(spawned, IslandSpawners(engine).size());
    std::size_t foods = 0;
    for (game::Food* food : engine.FindObjectsOfType<game::Food>())
      if (!food->Used()) ++foods;
    EXPECT_EQ(foods, spawned) << "food that no spawner holds";
  };
  expectFoodOf(save->CurrentFoodID());

  // The food shop's choice replaces every spawner's food.
  std::set<std::string> before;
  for (game::FoodSpawner* s : spawners) before.insert(s->SpawnedFood()->Owner().Name());
  const int other = save->CurrentFoodID() == 302 ? 301 : 302;
  save->SetCurrentFoodID(other);
  game.Step();
  expectFoodOf(other);
  std::set<std::string> after;
  for (game::FoodSpawner* s : IslandSpawners(engine))
    after.insert(s->SpawnedFood()->Owner().Name());
  for (const std::string& name : after) EXPECT_EQ(before.count(name), 0u) << name;

  // The debug menu's food scale reaches every spawner.
  game::GameEvents::SceneInstance()->onFoodScaleChanged.Invoke(1.5f);
  for (game::FoodSpawner* s : IslandSpawners(engine))
    EXPECT_FLOAT_EQ(s->GetTransform().LocalScale().x, 1.5f);
  EXPECT_EQ(engine.GetLog().ErrorCount(), 0);
}

// ------------------------------------------------------------------ markers

TEST(Markers, ACoinsMarkerOnTheBridgeIsSizedByTheCameraAndFacesIt) {
  RealGame game("markers");
  ASSERT_TRUE(game.Booted());
  game.Play();
  ASSERT_TRUE(game.StepUntilEvent("onRunnerStateEntered", kLevelFrames));
  for (int i = 0; i < 30; ++i) game.Step();
  game::PlayerCharacter* player = game.Player();
  game::CameraManager* cameras = game::CameraManager::SceneInstance();
  ASSERT_TRUE(player && cameras && cameras->MainCamera());
  const std::string markerName =
      game::AssetAccessor::Instance()->GameSettings()->coinsCollectedUI.Path();
  std::set<std::uint64_t> existing;
  for (engine::GameObject* o : game.Engine().Scenes().ActiveScene()->RootObjects())
    existing.insert(o->InstanceId());

  player->SpawnCoinsCollectedText(3);
  engine::GameObject* marker = nullptr;
  for (engine::GameObject* o : game.Engine().Scenes().ActiveScene()->RootObjects())
    if (!existing.count(o->InstanceId())) marker = o;
  ASSERT_NE(marker, nullptr) << markerName;

  const glm::vec3 camera = cameras->MainCamera()->GetTransform().Position();
  const float distance = std::abs(camera.z - player->GetTransform().Position().z);
  EXPECT_GT(distance, 1.0f);
  EXPECT_NEAR(marker->GetTransform().LocalScale().x, 0.1f * distance, 1e-3f);
  // Turned away from the camera's ground point and back: its face looks at the camera.
  const glm::vec3 at = marker->GetTransform().Position();
  const glm::vec3 toCamera = glm::normalize(glm::vec3(camera.x - at.x, 0.0f, camera.z - at.z));
  EXPECT_LT(glm::dot(marker->GetTransform().Forward(), toCamera), -0.99f);
}

// ------------------------------------------------------------ interstitials

// With the kick interstitial on, the ad shows at the kick's end; while it
// shows, scaled time stands still and the launched boss does not move.
TEST(KickInterstitial, HoldsTheGameStillUntilItCloses) {
  RealGame game("kick-ad", R"({"B_INTERSTITIAL_TRIGGER_AFTER_KICKS": true})");
  ASSERT_TRUE(game.Booted());
  game.Play();
  ASSERT_TRUE(game.StepUntilEvent("onCharacterKickSlowMotionEndPointReached", kLevelFrames));
  auto* ads = game.Engine().GetModule<engine::AdService>();
  ASSERT_NE(ads, nullptr);
  ASSERT_TRUE(ads->IsShowingFullScreenAd())
      << "requests " << ads->InterstitialRequestCount() << " shown "
      << game.Saw("onInterstitialShowStarted") << " complete "
      << game.Saw("onInterstitialFlowComplete");
  EXPECT_EQ(ads->FullScreenAd()->kind, engine::AdView::Kind::Interstitial);
  EXPECT_TRUE(game.Saw("onInterstitialShowStarted"));
  game::Boss* boss = game::Boss::SceneInstance();
  ASSERT_NE(boss, nullptr);

  const double time = game.Engine().GetTime().time;
  const glm::vec3 bossAt = boss->RagdollRootPosition();
  int frames = 0;
  while (ads->IsShowingFullScreenAd() && frames < 60 * 10) {
    game.Step();
    ++frames;
    if (!ads->IsShowingFullScreenAd()) break;
    EXPECT_EQ(game.Engine().GetTime().time, time) << "frame " << frames;
    EXPECT_EQ(game.Engine().GetTime().TimeScale(), 0.0f);
  }
  EXPECT_GT(frames, 30);
  EXPECT_LT(glm::length(boss->RagdollRootPosition() - bossAt), 1e-3f);
  // Once it closes the boss flies, lands and the level is won.
  EXPECT_TRUE(game.StepUntilEvent("onInterstitialFlowComplete", 60));
  game.Step();
  EXPECT_EQ(game.Engine().GetTime().TimeScale(), 1.0f);
  EXPECT_TRUE(game.StepUntilEvent("onBossHitWater", kLevelFrames));
  EXPECT_TRUE(game.StepUntilEvent("onGameWonStateEntered", kLevelFrames));
  EXPECT_EQ(game.Engine().GetLog().ErrorCount(), 0);
}

}  // namespace
