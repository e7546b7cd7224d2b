// One frame of the boss fight on level 1 of the game's content, as a
// fraction of the 16.7 ms frame budget ("budget" counter). Goal: under 0.05.
//   RagdollInFlight: the boss's eight-body ragdoll launched at full power,
//     flying over the score blocks and coming down on them (a new boss is
//     made and launched, outside the timing, whenever one has landed).
//   Punching: the boss standing on the arena, animated, on its punch timer.
// The level is the whole generated level (island, bridge, arena, blocks);
// there are no screens, cameras or sounds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/animation/animation_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/particles/particles.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_components.h"
#include "engine/spline/spline_component.h"
#include "game/boss/boss.h"
#include "game/boss/boss_components.h"
#include "game/boss/boss_fight_state.h"
#include "game/boss/water_collider.h"
#include "game/character/character_components.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/dvr.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/flow_components.h"
#include "game/flow/flow_hooks.h"
#include "game/flow/game_lost_state.h"
#include "game/flow/game_runner_state.h"
#include "game/flow/game_won_state.h"
#include "game/level/bonus_distance_block.h"
#include "game/level/end_segment.h"
#include "game/level/level_components.h"
#include "game/level/level_generator.h"
#include "game/level/level_world_hooks.h"
#include "game/util/util_components.h"
#include "game/world/food_data.h"
#include "game/world/world_components.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;
constexpr float kFrame = 1.0f / 60.0f;
// Four seconds at 60 frames a second.
constexpr int kLongestFlightFrames = 240;

// One iteration is one frame, so the counter reads directly as a share of the budget: 50
// microseconds a frame give 0.003.
void ReportBudget(benchmark::State& state) {
  state.counters["budget"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudgetSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Builds the level and brings it to the start of the fight in its constructor, so a benchmark just
// has to step the engine. The order matters: modules and registrations first, then the scene and
// its objects, then generation, then the fight. The raw pointers refer to things the engine owns;
// the store alone is owned here.
struct Fight {
  Fight() : engine({.fixedDeltaTime = 0.02f, .randomSeed = 1, .logToConsole = false}) {
    storeLog.SetConsoleEnabled(false);
    assets = &engine.SetModule(std::make_shared<engine::Assets>(
        std::string(CHOMPION_SOURCE_DIR) + "/assets", engine.GetLog()));
    engine.SetModule(std::make_shared<engine::Templates>(engine, *assets));
    physics = &engine::InstallPhysics(engine, engine::LoadPhysicsDef(*assets));
    engine::InstallAnimation(engine);
    engine::InstallInput(engine);
    engine::InstallParticles(engine);
    game::RegisterCharacterContent(*assets);
    game::RegisterLevelContentKinds(*assets);
    auto& registry = engine.Registry();
    game::RegisterFoodContent(*assets, registry);
    engine::RegisterRenderComponents(registry);
    engine::RegisterSplineComponents(registry);
    engine::RegisterAnimationComponents(registry);
    engine::RegisterParticleComponents(registry);
    game::RegisterCharacterComponents(registry);
    game::RegisterLevelComponents(registry);
    game::RegisterFlowComponents(registry);
    game::RegisterUtilComponents(registry);
    game::RegisterWorldComponents(registry);
    game::RegisterBossComponents(registry);
    game::InstallWorldHooks(engine);
    game::InstallFlowHooks(engine);
    game::InstallBossHooks(engine);
    // Ignores the random it is given and names one fixed boss, so runs measure the same body and
    // can be compared.
    engine.SetModule(std::make_shared<game::LevelWorldHooks>(
        game::LevelWorldHooks{.chooseBossTemplate = [](engine::Random&) {
          return std::string("templates/boss/boss_brute");
        }}));

    auto& scene = engine.Scenes().CreateScene("2_Game");
    engine.Scenes().SetActiveScene(scene);
    hub = &engine.CreateGameObject("GameEvents").AddComponent<game::GameEvents>();
    // An in-memory store starts without a player's saved progress and leaves nothing behind on
    // disk.
    store = engine::PreferenceStore::OpenInMemory(storeLog);
    auto& accessor = engine.CreateGameObject("Accessor").AddComponent<game::AssetAccessor>();
    accessor.gameSettings.SetPath(std::string(game::kGameSettingsPath));
    engine::AssetErrors ignored;
    accessor.gameSettings.Resolve(*assets, ignored);
    auto& save = engine.CreateGameObject("Save").AddComponent<game::SaveDataManager>();
    // Comes after the settings have been resolved, because Bind is given them.
    save.Bind(*store, engine.GetLog(), accessor.GameSettings());
    engine::GameObject& water = engine.CreateGameObject("Water");
    water.GetTransform().SetLocalPosition({0.0f, -0.6f, 60.0f});
    auto& generator =
        engine.CreateGameObject("LevelGenerator").AddComponent<game::LevelGenerator>();
    generator.waterPlane.Reset(&water.AddComponent<engine::MeshRenderer>());
    generator.Setup({.settings = nullptr, .levelNumber = 1});
    engine::GameObject& states = engine.CreateGameObject("GameStates");
    states.AddComponent<game::GameWonState>();
    states.AddComponent<game::GameLostState>();
    fight = &states.AddComponent<game::BossFightState>();
    character = &engine.CreateGameObject("Player").AddComponent<game::PlayerCharacter>();

    generator.StartLevelGeneration();
    // Generation is spread over frames, so the engine is stepped until it reports completion, for
    // at most 120 frames, or two seconds of game time.
    for (int i = 0; i < 120 && !generator.GenerationComplete(); ++i) engine.Step(kFrame);
    // The score blocks' tops are where the boss comes down into the water.
    for (game::BonusDistanceBlock* block : generator.BonusDistanceBlocks())
      if (engine::GameObject* top = block->Owner().Find("Top"))
        if (!top->GetComponent<game::WaterCollider>()) top->AddComponent<game::WaterCollider>();
    // Raised by hand once the water colliders are in place, so listeners meet the blocks in their
    // final form.
    hub->onLevelGenerationComplete.Invoke();
    arena = game::EndSegment::SceneInstance();
    // Puts the player one unit above the arena's marked spot. Without an arena or a spot the
    // player stays where it was created.
    if (engine::Transform* pose = arena ? arena->BossFightPlayerTransform() : nullptr)
      character->GetTransform().SetPosition(pose->Position() + glm::vec3(0, 1, 0));
    // One frame passes before the fight is enabled and one after it, so this set-up work stays out
    // of the timed loop.
    engine.Step(kFrame);
    character->SetCurrentHealth(character->MaxHealth());
    game::GameRunnerState::EnableBossFightState(engine);
    engine.Step(kFrame);
  }

  game::Boss* CurrentBoss() const { return game::Boss::SceneInstance(); }

  // A fresh boss on the arena, launched at full power with the fall gravity.
  void Relaunch() {
    // The old boss gets a frame to go away before the next is created, so that CurrentBoss below
    // finds the new one.
    if (game::Boss* old = CurrentBoss()) {
      engine.Destroy(old->Owner());
      engine.Step(kFrame);
    }
    arena->CreateBoss();
    engine.Step(kFrame);
    game::Boss* boss = CurrentBoss();
    if (!boss) return;
    const game::GameSettings* settings = accessor();
    // The setting is a positive strength and is negated to point down: 9.81 becomes -9.81 on y. It
    // is set before the push so the whole flight falls under it, and it applies to the whole
    // physics world from then on.
    physics->SetGravity({0.0f, -(settings ? settings->BossFallGravity() : 9.81f), 0.0f});
    boss->PushBack(1.0f);
    // Restarts the count that Landed compares with its limit.
    flightFrames = 0;
  }

  // A flight is over when the boss is gone, when it is disabled, or when it has lasted too long:
  // 240 frames still count as flying, 241 do not. The limit keeps a ragdoll that is never disabled
  // from filling the measurement with frames of lying still.
  bool Landed() const {
    game::Boss* boss = CurrentBoss();
    return !boss || !boss->Enabled() || flightFrames > kLongestFlightFrames;
  }

  static const game::GameSettings* accessor() {
    game::AssetAccessor* a = game::AssetAccessor::Instance();
    return a ? a->GameSettings() : nullptr;
  }

  // Runs before the members are destroyed, so the engine quits while the store and its log still
  // exist.
  ~Fight() { engine.Quit(); }

  // The store outlives the engine, whose save data writes to it when it goes.
  engine::Log storeLog;
  std::unique_ptr<engine::PreferenceStore> store;
  // Members are destroyed in reverse order: engine, store, then log. Moving this line above the
  // store would break that.
  engine::Engine engine;
  engine::Assets* assets = nullptr;
  engine::PhysicsWorld* physics = nullptr;
  game::GameEvents* hub = nullptr;
  game::BossFightState* fight = nullptr;
  game::PlayerCharacter* character = nullptr;
  game::EndSegment* arena = nullptr;
  int flightFrames = 0;
};

void BM_FightFrameRagdollInFlight(benchmark::State& state) {
  Fight fight;
  fight.Relaunch();
  // Starts at one because the first launch happens before the loop.
  int flights = 1;
  for (auto _ : state) {
    // Checked before the step, so each iteration times exactly one step. Replacing the boss takes
    // steps of its own, which is why the clock is paused for it.
    if (fight.Landed()) {
      state.PauseTiming();
      fight.Relaunch();
      ++flights;
      state.ResumeTiming();
    }
    fight.engine.Step(kFrame);
    ++fight.flightFrames;
  }
  state.counters["flights"] = flights;
  ReportBudget(state);
}
BENCHMARK(BM_FightFrameRagdollInFlight)->Unit(benchmark::kMicrosecond);

void BM_FightFramePunching(benchmark::State& state) {
  // A static value, set before the level is built so that set-up code reading it sees it too. It
  // is not put back afterwards.
  game::DVR::BOSS_PUNCH_DELAY = 0.5;
  // No Relaunch here: the boss must stay standing, so the fight goes on from where the constructor
  // left it.
  Fight fight;
  for (auto _ : state) {
    // The player stays alive however long the benchmark runs.
    if (fight.character->CurrentHealth() < 10) {
      // The refill is kept out of the timing. It comes below 10 health rather than at zero, so
      // there is still a margin when the next punch lands.
      state.PauseTiming();
      fight.character->SetCurrentHealth(fight.character->MaxHealth());
      state.ResumeTiming();
    }
    fight.engine.Step(kFrame);
  }
  ReportBudget(state);
}
BENCHMARK(BM_FightFramePunching)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
