#pragma once
// A small boss fight for the boss tests: a scratch assets folder (one
// character of three levels, an arena with a floor and a row of score
// blocks, a test boss of two bodies, a tiny boss animator), the level
// generator, the won and lost states, the fight state, a player character
// whose punches land at once (no renderer), the input module for taps, and
// physics with the game's layer names.
//
// Boot() generates the level and creates the boss; StartFight() enables the
// fight state as the bridge state does at the end of the run.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/animation_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/json_fields.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_components.h"
#include "game/boss/boss.h"
#include "game/boss/boss_components.h"
#include "game/boss/boss_fight_state.h"
#include "game/character/character_components.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/dvr.h"
#include "game/core/event_trace.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/flow_components.h"
#include "game/flow/flow_hooks.h"
#include "game/flow/game_lost_state.h"
#include "game/flow/game_runner_state.h"
#include "game/flow/game_won_state.h"
#include "game/island/unlock_island.h"
#include "game/level/bonus_distance_block.h"
#include "game/level/end_segment.h"
#include "game/level/level_components.h"
#include "game/level/level_generator.h"
#include "game/util/util_components.h"
#include "game/world/food_data.h"
#include "tests/support/scene_test.h"
#include "tests/support/small_world.h"

namespace boss_test {

namespace fs = std::filesystem;

inline constexpr float kFrame = test_support::SceneTest::kFrame;
// The character's levels: thresholds 10 / 30 / 60 (so MaxHealth 60), damage
// per punch 5 / 10 / 15.
inline constexpr int kMaxHealth = 60;
inline constexpr int kLevel3DamagePerPunch = 15;
// The test boss's two bodies.
inline constexpr float kBodyMass = 2.0f;
inline constexpr float kTailMass = 1.0f;
// Score blocks behind the arena: four units each, from the exit on.
inline constexpr float kBlockLength = 4.0f;

// Stands in for the character's renderer: a punch's impact comes at once
// (the real one waits for the punch animation), a kick is only counted.
class InstantFighter : public engine::Component {
 public:
  int punches = 0;
  int kicks = 0;
  bool punchesLand = true;
  void Attach(game::PlayerCharacter& character) {
    character_ = &character;
    character.onPunch.AddListener(this, [this] {
      ++punches;
      if (punchesLand) character_->OnAnimationAttackPointReached();
    });
    character.onKick.AddListener(this, [this] { ++kicks; });
  }

 private:
  game::PlayerCharacter* character_ = nullptr;
};

struct BossOptions {
  int bossHealth = 100;
  int bossDamagePerPunch = 3;
  float exitYaw = 0.0f;  // degrees: the arena's exit (and the blocks) turned about +Y
  float bossLaunchForceMultiplier = 1.5f;
  bool turnOffBossFightDamage = false;
  float timeDelayForFinalTap = 0.5f;
  glm::vec3 minimumBossLaunchForce{0.0f, 30.0f, 40.0f};
  glm::vec3 maximumBossLaunchForce{0.0f, 90.0f, 220.0f};
};

class BossScene : public test_support::SceneTest {
 public:
  BossScene() : SceneTest("boss") {}

  void Shutdown() {
    ShutdownEngine();
    events.clear();
  }

  // --- Content ---
  // Three plain levels over the fixture's visuals, for characters that are
  // won rather than played (island characters).
  static nlohmann::json StandInCharacterLevels() {
    nlohmann::json levels = nlohmann::json::array();
    for (int level = 1; level <= 3; ++level)
      levels.push_back(
          test_support::CharacterLevel({.startingHealth = (level - 1) * 10,
                                        .requiredHealthToEvolve = level * 10,
                                        .visual = "templates/char/l" + std::to_string(level)}));
    return levels;
  }

  void WriteContent() {
    nlohmann::json levels = test_support::ThreeCharacterLevels("templates/char/l");
    const int damage[] = {5, 10, kLevel3DamagePerPunch};
    for (int i = 0; i < 3; ++i) {
      Write("templates/char/l" + std::to_string(i + 1) + ".json",
            {{"name", "Model" + std::to_string(i + 1)}});
      levels[i]["damagePerPunch"] = damage[i];
    }
    Write("data/characters/one.json",
          test_support::CharacterRecord(1, options.bossLaunchForceMultiplier, levels,
                                        "templates/test/boss"));
    Write("templates/food.json", {{"name", "Food"}});
    Write("data/foods/food_301.json", test_support::FoodRecord(301, "Apple", "templates/food"));
    WriteBossTemplate();
    Write("templates/test/final_tap.json", {{"name", "FinalTap"}});
    Write("templates/test/splash.json", {{"name", "Splash"}});
    test_support::WriteArenaLevel(*this, {.bossPrefab = "templates/test/boss",
                                          .exit = {0.0f, -1.0f, 10.0f},
                                          .exitYaw = options.exitYaw,
                                          .floor = true,
                                          .blockLength = kBlockLength,
                                          .bossDamagePerPunch = options.bossDamagePerPunch});
    WriteAnimator();
  }

  // A root with Boss and an Animator; the ragdoll root "Body" (2 kg, a box)
  // carries a second body "Tail" (1 kg, a ball) three units behind it, not
  // jointed, so each body's velocity shows the impulse it got.
  void WriteBossTemplate() const {
    auto body = [](float mass) {
      return nlohmann::json{
          {"type", "Rigidbody"}, {"mass", mass}, {"drag", 0.0}, {"angularDrag", 0.0}};
    };
    Write("templates/test/boss.json",
          {{"name", "TestBoss"},
           {"components",
            {{{"type", "Animator"}, {"controller", "animations/test_boss"}},
             {{"type", "Boss"},
              {"nameKey", "boss_test"},
              {"animator", "."},
              {"ragdollRoot", "Body"},
              {"punchParticleEffectSpawnTransform", "Body"}}}},
           {"children",
            {{{"name", "Body"},
              {"position", {0, 2, 0}},
              {"components", {body(kBodyMass), {{"type", "BoxCollider"}, {"size", {1, 1, 1}}}}},
              {"children",
               {{{"name", "Tail"},
                 {"position", {0, 0, -3}},
                 {"components",
                  {body(kTailMass), {{"type", "SphereCollider"}, {"radius", 0.3}}}}}}}}}}});
  }

  // Idle (with the idle handler and its start event) -> "Fight" -> Punch,
  // whose impact comes at 0.25 s of 0.5 s, then back to Idle; "Celebrate".
  void WriteAnimator() const {
    Write("animations/test_boss.json",
          {{"name", "test_boss"},
           {"parameters", {{{"name", "Fight"}, {"type", "trigger"}}}},
           {"clips",
            {{{"name", "idle"},
              {"length", 1.0},
              {"loop", true},
              {"parts", nlohmann::json::array()},
              {"events", {{{"time", 0.0}, {"method", "OnBossIdleAnimStarted"}}}}},
             {{"name", "punch"},
              {"length", kPunchLength},
              {"parts", nlohmann::json::array()},
              {"events", {{{"time", kPunchImpact}, {"method", "OnAnimationAttackPointReached"}}}}},
             {{"name", "celebrate"},
              {"length", 1.0},
              {"loop", true},
              {"parts", nlohmann::json::array()}}}},
           {"layers",
            {{{"name", "Base"},
              {"defaultState", "Idle"},
              {"states",
               {{{"name", "Idle"},
                 {"clip", "idle"},
                 {"handlers", {"BossIdleStateBehavior"}},
                 {"transitions",
                  {{{"to", "Punch"},
                    {"conditions", {{{"parameter", "Fight"}, {"mode", "If"}}}},
                    {"duration", 0}}}}},
                {{"name", "Punch"},
                 {"clip", "punch"},
                 {"transitions",
                  {{{"to", "Idle"}, {"hasExitTime", true}, {"exitTime", 1}, {"duration", 0}}}}},
                {{"name", "Celebrate"}, {"clip", "celebrate"}}}}}}}});
  }

  game::GameSettings MakeSettings() const {
    game::GameSettings s =
        test_support::SmallWorldSettings("data/characters/one", "data/foods/food_301");
    s.numberOfBonusScoreBlocks = 3;
    s.bonusDistanceBlockPrefab.SetPath("templates/block");
    s.numberOfBossBallLanes = 2;
    s.levelGenerationOverrideEnabled = true;
    s.levelGenerationDataOverride.SetPath("data/levels/test");
    s.runnerSectionPlayerRunSpeed = 5.0f;
    s.gameLostUIDelay = 0.5f;
    s.bossHealth = options.bossHealth;
    s.minimumBossLaunchForce = options.minimumBossLaunchForce;
    s.maximumBossLaunchForce = options.maximumBossLaunchForce;
    s.bossLaunchForceDecreasePerSecond = 0.5f;
    s.bossLaunchForceIncreasePerTap = 0.1f;
    s.bossFallGravity = 12.0f;
    s.timeDelayForFinalTap = options.timeDelayForFinalTap;
    s.playerKickSlowMotionTimeScale = 0.2f;
    s.turnOffBossFightDamage = options.turnOffBossFightDamage;
    s.finalTapParticleEffect.SetPath("templates/test/final_tap");
    s.bossWaterHitParticleEffect.SetPath("templates/test/splash");
    return s;
  }

  // --- The engine and the scene ---
  void Boot() {
    WriteContent();
    if (extraContent) extraContent();
    game::GameSettings settings = MakeSettings();
    if (tweakSettings) tweakSettings(settings);
    Write("data/settings.json", engine::WriteRecord(settings));
    // The fixture's fighter stands in for the renderer; the wiring is the game's.
    game::GameDef def = MakeGameDef();
    def.trace = [this](const std::string& event, const std::string&) { events.push_back(event); };
    ConnectEngine(std::move(def));
    physics = engine->GetModule<engine::PhysicsWorld>();
    input = engine->GetModule<engine::Input>();

    auto& scene = engine->Scenes().CreateScene("2_Game");
    engine->Scenes().SetActiveScene(scene);
    hub = &engine->CreateGameObject("GameEvents").AddComponent<game::GameEvents>();
    auto& accessor = AddSettingsAccessor(engine->CreateGameObject("Accessor"));
    AddSaveData(engine->CreateGameObject("Save"), accessor);

    engine::GameObject& water = engine->CreateGameObject("Water");
    water.GetTransform().SetLocalPosition({0.0f, kWaterHeight, 0.0f});
    generator = &engine->CreateGameObject("LevelGenerator").AddComponent<game::LevelGenerator>();
    generator->waterPlane.Reset(&water.AddComponent<engine::MeshRenderer>());
    generator->Setup({.settings = nullptr, .levelNumber = 1});
    engine::GameObject& states = engine->CreateGameObject("GameStates");
    states.AddComponent<game::GameWonState>();
    states.AddComponent<game::GameLostState>();
    fight = &states.AddComponent<game::BossFightState>();
    engine::GameObject& player = engine->CreateGameObject("Player");
    player.GetTransform().SetLocalPosition({0.0f, 1.0f, 4.0f});
    character = &player.AddComponent<game::PlayerCharacter>();
    fighter = &player.AddComponent<InstantFighter>();
    fighter->Attach(*character);

    generator->StartLevelGeneration();
    ASSERT_TRUE(StepUntil([this] { return generator->GenerationComplete(); }));
    hub->onLevelGenerationComplete.Invoke();
    Step();  // the boss's first frame sets its health
    boss = game::Boss::SceneInstance();
    ASSERT_NE(boss, nullptr);
  }

  // The player stands before the boss with `health`; the fight state is enabled.
  void StartFight(int health = 50) {
    character->SetCurrentHealth(health);
    ASSERT_TRUE(game::GameRunnerState::EnableBossFightState(*engine));
  }

  // --- Stepping and input ---
  void Step(int frames = 1, float dt = kFrame) { StepFrames(frames, dt); }
  // A press seen in the next frame, released in the one after: two frames.
  void Tap() {
    input->Program().Press({270.0f, 480.0f});
    Step();
    input->Program().Release();
    Step();
  }
  void Taps(int count) {
    for (int i = 0; i < count; ++i) Tap();
  }

  // The kick's animation points, as the character forwards them.
  void ReachKickSlowMotionPoint() { character->OnKickSlowMotionPointReached(); }
  void ReachKickEndPoint() { character->OnKickSlowMotionEndPointReached(); }
  // Punches until the boss's health is gone; the next tap kicks.
  void EmptyBossHealth() {
    for (int i = 0; i < 50 && !fight->MustKickNext(); ++i) Tap();
    ASSERT_TRUE(fight->MustKickNext());
  }
  // Kick, slow motion and launch with no taps in the window; returns once
  // the launch impulses have reached the bodies.
  void Launch() {
    EmptyBossHealth();
    Tap();
    ReachKickSlowMotionPoint();
    Step();
    ReachKickEndPoint();
    ASSERT_TRUE(boss->IsFalling());
    Step(2);
  }

  // --- What the tests look at ---
  engine::Rigidbody* Body() const { return boss->RagdollRoot(); }
  engine::Rigidbody* Tail() const {
    return Body()->Owner().Find("Tail")->GetComponent<engine::Rigidbody>();
  }
  float TimeScale() const { return engine->GetTime().TimeScale(); }
  int Count(const std::string& event) const { return test_support::CountOf(events, event); }
  std::vector<std::string> EventsSince(std::size_t mark,
                                       const std::vector<std::string>& keep) const {
    return test_support::EventsSince(events, mark, keep);
  }
  bool Enabled(engine::Component* state) const { return state && state->IsActiveAndEnabled(); }
  game::GameWonState* Won() const { return game::GameWonState::SceneInstance(); }
  game::GameLostState* Lost() const { return game::GameLostState::SceneInstance(); }
  // Where the score row starts along the track (the arena's exit).
  glm::vec3 RowStart() const {
    return generator->BonusDistanceBlocks().front()->StartPointTransform()->Position();
  }
  static constexpr float kWaterHeight = -0.6f;
  static constexpr float kPunchLength = 0.5f;
  static constexpr float kPunchImpact = 0.25f;

  BossOptions options;
  // Content and settings a test adds on top of the fixture's, before the boot.
  std::function<void()> extraContent;
  std::function<void(game::GameSettings&)> tweakSettings;
  engine::PhysicsWorld* physics = nullptr;
  engine::Input* input = nullptr;
  game::GameEvents* hub = nullptr;
  game::LevelGenerator* generator = nullptr;
  game::BossFightState* fight = nullptr;
  game::PlayerCharacter* character = nullptr;
  InstantFighter* fighter = nullptr;
  game::Boss* boss = nullptr;
  std::vector<std::string> events;
};

}  // namespace boss_test
