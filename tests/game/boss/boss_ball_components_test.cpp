// Boss balls: the spawner's lanes and timing, balls rolling back along the
// bridge in their lane, bouncing on the bridge floor, hitting the player, and
// everything going when the boss fight starts.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/json_fields.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/particles/particles.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_def.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_components.h"
#include "engine/spline/spline_component.h"
#include "game/boss/boss_ball.h"
#include "game/boss/boss_ball_components.h"
#include "game/boss/boss_ball_spawner.h"
#include "game/character/character.h"
#include "game/character/character_components.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/dvr.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/level/level_components.h"
#include "game/level/runner_segment.h"
#include "game/util/util_components.h"
#include "game/world/obstacle.h"
#include "game/world/world_components.h"
#include "tests/support/scene_test.h"
#include "tests/support/small_world.h"

namespace boss_ball_test {
namespace {

namespace fs = std::filesystem;

// Differs from the damage of 1 authored on the ball's Obstacle in BallNode, so the health a player
// loses shows which of the two values was applied.
constexpr int kBallDamage = 7;
constexpr float kRunSpeed = 12.0f;
constexpr float kBridgeLength = 40.0f;
constexpr float kBallSpeed = 10.0f;       // path units a second
// On the 40 unit bridge this is 5 / 40 = 0.125 of the path, the value DestroyPercent returns.
constexpr float kDestroyDistance = 5.0f;  // from the start of the path
// Serves as both the fixed physics step and the default frame time, so by default one frame of
// Step stands for one physics step. A ball then covers 10 * 0.02 = 0.2 units, or 0.005 of the
// path, per frame.
constexpr float kStep = 0.02f;

// A ball template as a test wants it; one unit across.
struct BallDef {
  // The ball scales itself to twice this when it starts. At 0.5 the scale is 1, which leaves the
  // sphere collider's own radius of 0.5 as authored.
  float radius = 0.5f;
  float gravity = 0.0f;
  float minUp = 3.0f;
  float maxUp = 5.0f;
  std::string shellMaterial;  // a material asset for the recoloured shell
};

// Reads the ball's velocity after the ball's own physics-step work and
// before the physics runs, with the floor hits seen so far.
class BallProbe : public engine::Component {
 public:
  // Pairs a velocity with the number of floor hits at that moment, so a test can pick out the
  // first reading after a contact, or skip those taken before it.
  struct Reading {
    int groundHits;
    glm::vec3 velocity;
  };
  engine::Ref<game::BossBall> ball;
  int groundHits = 0;
  // Kept for comparing identity and not dereferenced, so it does no harm if the ball is gone by
  // the time a test looks.
  const game::BossBall* lastHit = nullptr;  // the ball the last report carried
  std::vector<Reading> readings;

  void OnCreate() override {
    // The event hub is used without a null check, so Boot must have created it before a probe is
    // added.
    game::GameEvents::SceneInstance()->onBossBallHitRunnerGround.AddListener(
        this, &BallProbe::HandleGroundHit);
  }
  void OnFixedUpdate() override {
    // The ball may be destroyed while the probe lives on, so it is looked up again in each step
    // and a null result is skipped. A ball without a rigidbody gives no reading either.
    game::BossBall* b = ball.Get();
    if (b && b->BallRigidbody()) readings.push_back({groundHits, b->BallRigidbody()->Velocity()});
  }
  void HandleGroundHit(game::BossBall* hit) {
    ++groundHits;
    lastHit = hit;
  }
};

// The bridge of the boss balls on an engine wired by the game's one wiring;
// the fixture stands in for the bridge phase (runnerState). Errors a test
// expects are taken with TakeErrors; any other is a failure.
class BallScene : public test_support::SceneTest {
 public:
  BallScene() : SceneTest("balls") {
    WriteContent();
    // These settings stay in memory until Boot writes them out. A test that wants other values
    // changes the fields first and boots afterwards.
    settings = MakeSettings();
  }

  void WriteContent() {
    CopyAssets("templates/boss_balls");
    CopyAssets("templates/sounds");
    // One character whose visual has the body collider world objects know the player by.
    Write(
        "templates/test/visual.json",
        {{"name", "Visual"},
         {"layer", "Player"},
         {"children",
          {{{"name", "Body"},
            {"layer", "Player"},
            {"position", {0, 0.93, 0}},
            {"components",
             {{{"type", "SphereCollider"}, {"radius", 0.6}}, {{"type", "CharacterCollider"}}}}}}}});
    // Each later level starts 2 above the previous threshold: the levels start at 0, 12 and 32 and
    // evolve at 10, 30 and 60. The hit test's player goes from 20 to 13 health, and both values
    // lie between the second level's 12 and 30.
    const int thresholds[] = {10, 30, 60};
    nlohmann::json levels = nlohmann::json::array();
    for (int i = 0; i < 3; ++i) {
      levels.push_back(
          test_support::CharacterLevel({.startingHealth = i == 0 ? 0 : thresholds[i - 1] + 2,
                                        .requiredHealthToEvolve = thresholds[i],
                                        .visual = "templates/test/visual",
                                        .startingMaxSpeed = 4.0f,
                                        .endingMaxSpeed = 5.0f}));
    }
    Write("data/characters/one.json",
          test_support::CharacterRecord(1, 1.0, levels, "templates/test/boss"));
    // A whole food record: the food kind, once installed, checks every field.
    Write("templates/test/apple.json", {{"name", "Apple"}});
    Write("data/foods/apple.json", test_support::FoodRecord(301, "Apple", "templates/test/apple"));
    // Bare objects with nothing but a name, enough to give the template paths in the settings,
    // characters and arena something to load.
    for (const char* name : {"boss", "pickup", "coins", "too_weak", "hit"}) {
      Write(std::string("templates/test/") + name + ".json", {{"name", name}});
    }
    // The material starts red, so the green and blue sent by the colour test cannot be mistaken
    // for the authored colour.
    Write("materials/ball.json",
          {{"shading", "Lit"}, {"colors", {{{"name", "_Color"}, {"value", {1, 0, 0, 1}}}}}});
  }

  static game::GameSettings MakeSettings() {
    game::GameSettings s =
        test_support::SmallWorldSettings("data/characters/one", "data/foods/apple");
    // Three lanes on a width of 4 give offsets of -1.75, -0.25 and 1.25. The spawner tests rely on
    // these numbers, so changing either setting changes their expected positions.
    s.numberOfBossBallLanes = 3;
    s.runnerTrackWidth = 4.0f;
    s.runnerSectionPlayerRunSpeed = kRunSpeed;
    s.bossBallDamage = kBallDamage;
    s.bossBallSpeed = kBallSpeed;
    s.bossBallDestroyDistanceSplineEnd = kDestroyDistance;
    s.foodPickupUIPrefab.SetPath("templates/test/pickup");
    s.coinsCollectedUI.SetPath("templates/test/coins");
    s.tooWeakUIPrefab.SetPath("templates/test/too_weak");
    s.bossBallHitUI.SetPath("templates/test/hit");
    return s;
  }

  // The engine, its modules and the scene singletons, from `settings`.
  void Boot(int seed = 0) {
    // Ends any earlier run first, so a test can boot several times in a loop and each run starts
    // with empty records and frame 0.
    Shutdown();
    Write("data/settings.json", engine::WriteRecord(settings));
    engineDef.fixedDeltaTime = kStep;
    engineDef.randomSeed = seed;
    ConnectEngine();
    // The hook reads the member each time it is called, so a test may change runnerState after
    // booting and the game sees the new value.
    game::CharacterHooks::Of(*engine).isRunnerStateEnabled = [this] { return runnerState; };

    auto& scene = engine->Scenes().CreateScene("2_Game");
    engine->Scenes().SetActiveScene(scene);
    hub = &engine->CreateGameObject("GameEvents").AddComponent<game::GameEvents>();
    hub->SetTrace([this](const std::string& event, const std::string& arg) {
      // An argument of "null" is dropped, leaving the bare event name; otherwise the record is the
      // name, a space and the argument. Count relies on this format.
      events.push_back(arg == "null" ? event : event + " " + arg);
    });
    auto& accessor = AddSettingsAccessor(engine->CreateGameObject("Accessor"));
    AddSaveData(engine->CreateGameObject("Save"), accessor);
  }

  void Shutdown() {
    ShutdownEngine();
    events.clear();
    spawns.clear();
    // The ids go together with the engine they came from. If they were kept, a ball in the next
    // run with a repeated id would be taken as already seen and not be recorded.
    seen.clear();
    frame = 0;
  }

  // A straight bridge along +Z from the origin: the runner segment with its
  // path and one wide floor, and (when asked) the end segment at its far end.
  enum class EndArena { With, Without };
  void BuildBridge(EndArena arena = EndArena::With) {
    // The floor box is 0.5 thick and centred at y -0.25, so its top lies at y 0, level with the
    // path. It is 44 long and centred at z 20, running from z -2 to 42, which leaves 2 units of
    // floor beyond each end of the path.
    Place("runner", {{"name", "Runner"},
                     {"components", {{{"type", "RunnerSegment"}, {"runnerPathSpline", "Path"}}}},
                     {"children",
                      {{{"name", "Path"},
                        {"components",
                         {{{"type", "SplineComponent"},
                           {"points", {{0, 0, 0}, {0, 0, kBridgeLength}}},
                           {"curve", "Linear"}}}}},
                       {{"name", "Floor"},
                        {"position", {0, -0.25, kBridgeLength / 2}},
                        {"components",
                         {{{"type", "BoxCollider"}, {"size", {8, 0.5, kBridgeLength + 4}}},
                          {{"type", "RunnerGround"}}}}}}}});
    if (arena == EndArena::Without) return;
    // The end segment stands where the path ends, at z 40. Its entrance is where the spawner
    // places itself, so leaving the segment out is how a test gets a spawner with nowhere to
    // stand.
    Place("end",
          test_support::ArenaEndSegment({.bossPrefab = "templates/test/boss",
                                         .exit = {0.0f, 0.0f, 20.0f},
                                         .playerPose = {0.0f, 0.0f, 8.0f},
                                         .bossPose = {0.0f, 0.0f, 12.0f},
                                         .bossYaw = 0.0f}),
          {0, 0, kBridgeLength});
  }

  static nlohmann::json BallNode(const BallDef& def) {
    nlohmann::json shell = {{"type", "MeshRenderer"}, {"mesh", "Sphere"}};
    // The key is left out altogether when no material is asked for, so the renderer is not given
    // an empty asset path.
    if (!def.shellMaterial.empty()) shell["material"] = def.shellMaterial;
    // Of the two child renderers, Shell is listed for colour changes and Stripe is not, which lets
    // the colour test check both sides of the rule.
    return {{"name", "Ball"},
            {"components",
             {{{"type", "BossBall"},
               {"radius", def.radius},
               {"gravity", def.gravity},
               {"bounceUpwardMinVelocity", def.minUp},
               {"bounceUpwardMaxVelocity", def.maxUp},
               {"colorChangeMeshRenderers", {"Shell"}}},
              {{"type", "Obstacle"}, {"damage", 1}, {"isBossBall", true}},
              {{"type", "Rigidbody"}, {"mass", 1.0}},
              {{"type", "SphereCollider"}, {"radius", 0.5}}}},
            {"children",
             {{{"name", "Shell"}, {"components", {shell}}},
              {{"name", "Stripe"},
               {"components",
                {{{"type", "MeshRenderer"}, {"mesh", "Torus"}, {"color", {1, 1, 1, 1}}}}}}}}};
  }

  // Writes the template that a spawner loads by path. PlaceBall instead puts a ball straight into
  // the scene and needs no file.
  void WriteBall(const BallDef& def = {}) { Write("templates/test/ball.json", BallNode(def)); }

  game::BossBall& PlaceBall(glm::vec3 at, const BallDef& def = {}) {
    return *Place("ball", BallNode(def), at).GetComponent<game::BossBall>();
  }

  BallProbe& Probe(game::BossBall& ball) {
    BallProbe& probe = engine->CreateGameObject("Probe").AddComponent<BallProbe>();
    probe.ball.Reset(&ball);
    return probe;
  }

  game::BossBallSpawner& AddSpawner(const std::string& prefab = "templates/test/ball",
                                    float interval = 1.5f) {
    engine::GameObject& object = engine->CreateGameObject("Spawner");
    auto& spawner = object.AddComponent<game::BossBallSpawner>();
    // The fields are set after the component is added but before any frame runs or the level is
    // reported complete, which is when the tests expect the spawner to act on them.
    spawner.bossBallPrefab.SetPath(prefab);
    spawner.ballSpawnInterval = interval;
    return spawner;
  }

  // A player at `position` (its root stands about 1 above its feet), facing
  // +Z, with `health`.
  game::PlayerCharacter& SpawnPlayer(glm::vec3 position, int health) {
    engine::GameObject& object = engine->CreateGameObject("Player");
    object.layer = engine->Layers().NameToLayer("Player");
    object.GetTransform().SetPosition(position);
    object.AddComponent<engine::Rigidbody>();
    object.AddComponent<engine::CapsuleCollider>();
    auto& player = object.AddComponent<game::PlayerCharacter>();
    // The value is set after the component exists and before the first frame, so a test knows the
    // player's health from the start.
    player.SetCurrentHealth(health);
    return player;
  }

  // Frames of `dt`; after each, every ball seen for the first time is
  // recorded with the frame number and where it was made.
  struct Spawn {
    int frame;
    glm::vec3 position;
  };
  void Step(int frames = 1, float dt = kStep) {
    for (int i = 0; i < frames; ++i) {
      engine->Step(dt);
      ++frame;
      for (game::BossBall* ball : engine->FindObjectsOfType<game::BossBall>()) {
        // insert reports true just for an id not met before, so a ball that lives for hundreds of
        // frames is recorded once. Ids are used and not addresses, because a new ball could be
        // given the memory of a destroyed one.
        if (seen.insert(ball->InstanceId()).second)
          spawns.push_back({frame, ball->GetTransform().Position()});
      }
    }
  }

  std::vector<game::BossBall*> LiveBalls() {
    std::vector<game::BossBall*> live;
    // A ball that was destroyed but not yet removed can still turn up in the search, so its
    // owner's flag is checked as well. The returned pointers do not keep the balls alive and
    // should not be used after a step that may remove them.
    for (game::BossBall* ball : engine->FindObjectsOfType<game::BossBall>())
      if (!ball->Owner().IsDestroyed()) live.push_back(ball);
    return live;
  }

  // Matches the bare name, or the name followed by a space and an argument. The space keeps a
  // shorter name from matching a longer one: "onBossBallHit" would not count
  // "onBossBallHitPlayer". rfind from position 0 is a test for a prefix.
  int Count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events)
      if (e == event || e.rfind(event + " ", 0) == 0) ++n;
    return n;
  }

  // The percent along the bridge's path at which balls go.
  static double DestroyPercent() { return kDestroyDistance / kBridgeLength; }

  game::GameSettings settings;
  // Belongs to the running engine, so it is valid from Boot until the next Shutdown.
  game::GameEvents* hub = nullptr;
  bool runnerState = false;
  int frame = 0;
  std::vector<std::string> events;
  std::vector<Spawn> spawns;
  std::set<std::uint64_t> seen;
};

// --- Lanes ---

TEST(BossBallLanes, LanesSpanTheTrackLessOneWithTheirMiddleLeftOfCentre) {
  struct Case {
    int lanes;
    float width;
    std::vector<float> offsets;  // lane 0, 1, ...
  };
  // The lanes span the width less 1, and the whole set is shifted by -0.25. For 3 lanes on a width
  // of 4 the span is 3 and the spacing 3 / 2 = 1.5, so -1.5, 0 and 1.5 become -1.75, -0.25 and
  // 1.25.
  const Case cases[] = {
      {3, 4.0f, {-1.75f, -0.25f, 1.25f}},
      {2, 6.0f, {-2.75f, 2.25f}},
      {5, 5.0f, {-2.25f, -1.25f, -0.25f, 0.75f, 1.75f}},
      // Too few lanes to space: the one lane is the lanes' middle.
      {1, 6.0f, {-0.25f}},
      {0, 6.0f, {-0.25f}},
  };
  for (const Case& c : cases) {
    // The loop runs over the expected offsets and not over the lane count, so the case with 0
    // lanes still asks for lane 0 and checks the fallback.
    for (int lane = 0; lane < static_cast<int>(c.offsets.size()); ++lane) {
      EXPECT_FLOAT_EQ(game::BossBallLaneOffset(lane, c.lanes, c.width), c.offsets[lane])
          << c.lanes << " lanes on " << c.width << ", lane " << lane;
    }
  }
}

// --- The spawner ---

TEST_F(BallScene, SpawnerWaitsForTheLevelThenStandsAtTheArenaFacingBack) {
  Boot();
  BuildBridge();
  WriteBall();
  game::BossBallSpawner& spawner = AddSpawner();
  Step(5);
  EXPECT_FALSE(spawner.Enabled());
  EXPECT_TRUE(spawns.empty()) << "no balls before the level is generated";

  hub->onLevelGenerationComplete.Invoke();
  // No frame runs between the report and this check, so the spawner has to switch itself on and
  // take its place inside the event call.
  EXPECT_TRUE(spawner.Enabled());
  const engine::Transform& t = spawner.GetTransform();
  EXPECT_NEAR(glm::distance(t.Position(), glm::vec3(0, 0, kBridgeLength)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(t.Forward(), glm::vec3(0, 0, -1)), 0.0f, 1e-5f)
      << "it looks back along the bridge";

  // Only the first generation report places it.
  spawner.GetTransform().SetPosition({5, 5, 5});
  hub->onLevelGenerationComplete.Invoke();
  EXPECT_EQ(spawner.GetTransform().Position(), glm::vec3(5, 5, 5));
}

TEST_F(BallScene, FirstBallAtOnceThenOneEveryIntervalOfScaledTime) {
  Boot();
  BuildBridge();
  WriteBall();
  AddSpawner("templates/test/ball", /*interval=*/1.5f);
  hub->onLevelGenerationComplete.Invoke();
  // Frames of 1/8 s: the countdown starts at -1, so the first ball comes in
  // the first frame and the second 0.5 s later; then every 1.5 s.
  const float dt = 0.125f;
  Step(30, dt);
  std::vector<int> frames;
  for (const Spawn& s : spawns) frames.push_back(s.frame);
  // An interval of 1.5 s is 12 frames of 1/8 s, so the balls after frame 5 come in frames 17 and
  // 29, and the next would be due in frame 41. Both 1/8 and 1.5 are exact in binary, so rounding
  // cannot move a ball to a neighbouring frame.
  EXPECT_EQ(frames, (std::vector<int>{1, 5, 17, 29}));

  // Lanes seen from the spawner, which faces -Z: its right is world -X.
  const float laneX[] = {1.75f, 0.25f, -1.25f};
  for (const Spawn& s : spawns) {
    EXPECT_TRUE(std::any_of(std::begin(laneX), std::end(laneX),
                            [&](float x) { return std::abs(x - s.position.x) < 1e-5f; }))
        << "x " << s.position.x;
    EXPECT_FLOAT_EQ(s.position.y, 2.0f) << "ballSpawnHeight above the spawner";
    EXPECT_FLOAT_EQ(s.position.z, kBridgeLength);
  }

  // Paused, the countdown stands still.
  engine->GetTime().SetTimeScale(0.0f);
  Step(40, dt);
  EXPECT_EQ(spawns.size(), 4u);
  engine->GetTime().SetTimeScale(1.0f);
  // Frame 30 had already used one frame of the countdown before the pause, so the fifth ball is
  // due in the 11th of these 12 frames. If the pause had reset the countdown or let it run, the
  // count could differ.
  Step(12, dt);
  EXPECT_EQ(spawns.size(), 5u);
}

TEST_F(BallScene, LanesFollowTheSeed) {
  auto laneRun = [this](int seed) {
    Boot(seed);
    BuildBridge();
    WriteBall();
    AddSpawner("templates/test/ball", /*interval=*/1.5f);
    hub->onLevelGenerationComplete.Invoke();
    // 250 frames are 31.25 s. With balls in frames 1 and 5 and then every 12 frames, that makes
    // 22, enough to pass the check for 20 and for a random choice to reach all three lanes.
    Step(250, 0.125f);
    std::vector<float> xs;
    for (const Spawn& s : spawns) xs.push_back(s.position.x);
    return xs;
  };
  const std::vector<float> first = laneRun(3);
  const std::vector<float> again = laneRun(3);
  const std::vector<float> other = laneRun(4);
  ASSERT_GE(first.size(), 20u);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  // Putting raw floats in a set works here because balls in the same lane get exactly the same x.
  EXPECT_EQ(std::set<float>(first.begin(), first.end()).size(), 3u) << "every lane is used";
}

TEST_F(BallScene, BadSetUpsAreReportedAndSpawnNothingUnsafe) {
  struct Case {
    const char* name;
    EndArena arena;
    const char* prefab;
    float interval;
    int lanes;
    std::vector<std::string> errors;
    bool spawns;
  };
  const Case cases[] = {
      {"NoArena",
       EndArena::Without,
       "templates/test/ball",
       1.5f,
       3,
       {"boss: ball spawner \"Spawner\" found no end segment entrance; no balls this level"},
       false},
      {"NoPrefab",
       EndArena::With,
       "",
       1.5f,
       3,
       {"boss: ball spawner \"Spawner\" has no bossBallPrefab; no balls this level"},
       false},
      {"IntervalNotAboveZero",
       EndArena::With,
       "templates/test/ball",
       0.0f,
       3,
       {"boss: ball spawner \"Spawner\" has ballSpawnInterval 0, it must be above 0; no balls "
        "this level"},
       false},
      {"OneLane",
       EndArena::With,
       "templates/test/ball",
       1.5f,
       1,
       {"boss: numberOfBossBallLanes is 1, at least 2 are needed; balls roll in one lane"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before Boot, which writes the settings for the new engine. The loop sets it for
    // every case, so the single lane of one case cannot leak into another.
    settings.numberOfBossBallLanes = c.lanes;
    Boot();
    BuildBridge(c.arena);
    WriteBall();
    game::BossBallSpawner& spawner = AddSpawner(c.prefab, c.interval);
    hub->onLevelGenerationComplete.Invoke();
    Step(40, 0.125f);
    // The whole list is compared, so a problem reported twice, or a second unexpected one, fails
    // the case too. Taking the errors also keeps the fixture from counting them as failures.
    EXPECT_EQ(TakeErrors(), c.errors);
    // A spawner that cannot work ends up disabled, while too few lanes is reported but leaves it
    // running.
    EXPECT_EQ(spawner.Enabled(), c.spawns);
    if (!c.spawns) {
      EXPECT_TRUE(spawns.empty());
      continue;
    }
    ASSERT_GE(spawns.size(), 3u);
    // A single lane has the offset -0.25. The spawner faces back along the bridge, so its right is
    // world -X and the ball appears at +0.25.
    for (const Spawn& s : spawns) EXPECT_FLOAT_EQ(s.position.x, 0.25f) << "the lanes' middle";
  }
}

// --- Rolling ---

TEST_F(BallScene, BallRollsBackInItsLaneAndGoesInTheStepItReachesTheDestroyPoint) {
  Boot();
  BuildBridge();
  game::BossBall& ball = PlaceBall({1.5f, 0.6f, 30.0f});
  // The reference turns false once the ball is destroyed. From then on the plain reference `ball`
  // must not be touched, which is why the loop tests `ref` before each use.
  engine::Ref<game::BossBall> ref(&ball);
  Step();  // it starts: projected onto the path, placed at its far end
  ASSERT_TRUE(ball.Started());
  EXPECT_FLOAT_EQ(ball.SpineHorizontalOffset(), 1.5f);
  // The ball was placed at z 30, three quarters of the way along, yet starts at 1.0: only its
  // sideways distance of 1.5 is taken from where it was put.
  EXPECT_EQ(ball.CurrentSplinePercent(), 1.0);
  EXPECT_EQ(ball.Owner().layer, engine->Layers().NameToLayer("Ball"));
  EXPECT_EQ(ball.GetTransform().LocalScale(), glm::vec3(1.0f)) << "2 x radius";
  const engine::RigidbodyConstraints& frozen = ball.BallRigidbody()->constraints;
  EXPECT_TRUE(frozen.freezePositionX && frozen.freezePositionZ && !frozen.freezePositionY);

  const double perStep = kBallSpeed * kStep / kBridgeLength;
  int steps = 0;
  while (ref && steps < 400) {
    // Read before the step, because a step places the ball at the current percent and then moves
    // the percent on. The position seen afterwards therefore belongs to this value, and the new
    // percent is 0.005 lower.
    const double percent = ball.CurrentSplinePercent();
    Step();
    ++steps;
    // The small tolerance covers rounding that builds up over many subtractions of 0.005, which
    // may leave the value a hair above 0.125 in the step that should end the ball.
    if (percent <= DestroyPercent() + 1e-12) {
      EXPECT_FALSE(ref) << "gone in the step that evaluated " << percent;
      break;
    }
    ASSERT_TRUE(ref) << "still on the bridge at " << percent;
    const glm::vec3 p = ball.GetTransform().Position();
    EXPECT_NEAR(p.x, 1.5f, 1e-4f) << "it keeps its lane";
    EXPECT_NEAR(p.z, kBridgeLength * percent, 1e-3f);
    EXPECT_NEAR(ball.CurrentSplinePercent(), percent - perStep, 1e-6);
  }
  EXPECT_FALSE(ref);
  // From 1.0 down to 0.125 takes 0.875 / 0.005 = 175 steps, plus the one that evaluates the end
  // point, so about 176. The margin of 1.5 allows for one step more or less through rounding.
  EXPECT_NEAR(steps, (1.0 - DestroyPercent()) / perStep + 1, 1.5);
}

TEST_F(BallScene, BallWithoutARunnerPathStaysPutWithAnError) {
  Boot();
  game::BossBall& ball = PlaceBall({3, 5, 7});
  Step(3);
  EXPECT_EQ(TakeErrors(), std::vector<std::string>{
                              "boss: ball \"Ball\" found no runner path; it stays where it is"});
  // Only x and z are compared, so the test makes no claim about the ball's height.
  EXPECT_FLOAT_EQ(ball.GetTransform().Position().x, 3.0f);
  EXPECT_FLOAT_EQ(ball.GetTransform().Position().z, 7.0f);
}

// --- Bouncing ---

TEST_F(BallScene, FirstTouchOfTheFloorThrowsTheBallUpAndReportsIt) {
  Boot();
  BuildBridge();
  BallDef def;
  def.minUp = 3.0f;
  def.maxUp = 5.0f;
  game::BossBall& ball = PlaceBall({0, 1.5f, 30}, def);
  BallProbe& probe = Probe(ball);
  Step(40);
  ASSERT_GE(probe.groundHits, 1);
  EXPECT_EQ(probe.lastHit, &ball) << "the report carries the ball";
  // The reading right after the touch sees the launch.
  const auto first = std::find_if(probe.readings.begin(), probe.readings.end(),
                                  [](const BallProbe::Reading& r) { return r.groundHits == 1; });
  ASSERT_NE(first, probe.readings.end());
  EXPECT_EQ(first->velocity.x, 0.0f);
  EXPECT_EQ(first->velocity.z, 0.0f);
  EXPECT_GE(first->velocity.y, 3.0f);
  EXPECT_LE(first->velocity.y, 5.0f);
  // A ball of radius 0.5 rests with its centre at y 0.5, so 0.7 is clearly off the floor.
  EXPECT_GT(ball.GetTransform().Position().y, 0.7f) << "in the air after the bounce";
}

TEST_F(BallScene, FloorContactThatGoesOnRelaunchesEveryStepWithoutReporting) {
  Boot();
  BuildBridge();
  // Pressed down hard, a small launch never lifts it off the floor.
  BallDef def;
  def.gravity = 100.0f;
  def.minUp = 1.0f;
  def.maxUp = 1.0f;
  // The centre starts at 0.55, just 0.05 above its resting height, so contact comes almost at once
  // and most of the 40 steps are left for relaunches.
  game::BossBall& ball = PlaceBall({0, 0.55f, 30}, def);
  BallProbe& probe = Probe(ball);
  Step(40);
  EXPECT_EQ(probe.groundHits, 1) << "one contact, one report";
  int relaunches = 0;
  for (const BallProbe::Reading& r : probe.readings) {
    if (r.groundHits == 0) continue;
    // The lowest and highest launch speeds are both 1, so the random choice has a single outcome
    // and the velocity can be compared exactly.
    EXPECT_EQ(r.velocity, glm::vec3(0, 1, 0));
    ++relaunches;
  }
  EXPECT_GE(relaunches, 30);
}

// --- Hitting the player ---

struct HitCase {
  const char* name;
  float ballX;
  bool runnerState;
  bool knockedAway;
  // Both are 0 in the case without a knock, where the test returns before it reads them.
  float minX, maxX;  // the sideways speed it flies off with
};

// GoogleTest finds this function by argument type and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const HitCase& c, std::ostream* os) {
  *os << c.name;
}

class BallHitsPlayer : public BallScene, public ::testing::WithParamInterface<HitCase> {};

TEST_P(BallHitsPlayer, HitsThePlayerAndIsKnockedAwayOnlyOnTheBridge) {
  const HitCase& c = GetParam();
  Boot();
  BuildBridge();
  game::PlayerCharacter& player = SpawnPlayer({0, 1, 25}, 20);
  runnerState = c.runnerState;
  game::BossBall& ball = PlaceBall({c.ballX, 0.5f, 39});
  engine::Ref<game::BossBall> ref(&ball);
  int frames = 0;
  // `ref` is tested first so that a destroyed ball is not read. The ball covers 0.2 units a frame
  // from z 40, so it needs about 100 frames to pass z 20, well within the limit of 200. That is 5
  // units beyond the player, so a ball that is not knocked away has finished its contact by then.
  while (ref && !ball.Used() && ball.GetTransform().Position().z > 20.0f && frames < 200) {
    Step();
    ++frames;
  }
  ASSERT_TRUE(ref);
  // The ball's obstacle costs the ball damage, once, in any phase.
  EXPECT_EQ(player.CurrentHealth(), 20 - kBallDamage);
  EXPECT_EQ(Count("onPlayerHitObstacle"), 1);

  if (!c.knockedAway) {
    EXPECT_FALSE(ball.Used());
    EXPECT_TRUE(ball.Enabled());
    const double percent = ball.CurrentSplinePercent();
    // 20 steps take 0.1 off the percent. From about 0.5 that leaves 0.4, far above the 0.125 at
    // which balls are destroyed, so the ball must still exist.
    Step(20);
    ASSERT_TRUE(ref);
    EXPECT_LT(ball.CurrentSplinePercent(), percent) << "it keeps rolling";
    EXPECT_EQ(Count("onBossBallHitPlayer"), 0);
    return;
  }

  ASSERT_TRUE(ball.Used());
  EXPECT_FALSE(ball.Enabled()) << "off the path";
  EXPECT_EQ(Count("onBossBallHitPlayer"), 1);
  engine::Rigidbody* body = ball.BallRigidbody();
  // All three axes have to be free. While rolling, x and z are frozen, and a freeze left on either
  // would stop the ball from flying off.
  EXPECT_EQ(body->constraints.freezePositionX || body->constraints.freezePositionY ||
                body->constraints.freezePositionZ,
            false);
  const glm::vec3 v = body->Velocity();  // as set: no step has run since
  EXPECT_GE(v.x, c.minX);
  EXPECT_LE(v.x, c.maxX);
  EXPECT_GE(v.y, 1.0f);
  EXPECT_LE(v.y, 10.0f);
  EXPECT_FLOAT_EQ(v.z, 2.0f * kRunSpeed);

  // Gone 3 seconds after the hit, still in flight.
  Step(145);
  // The 145 frames come to 2.9 s after the hit, and the 10 that follow bring it to 3.1 s, so the
  // two checks close in on the 3 second mark from both sides.
  ASSERT_TRUE(ref);
  EXPECT_EQ(Count("onBossBallHitPlayer"), 1);
  Step(10);
  EXPECT_FALSE(ref);
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    BossBall, BallHitsPlayer,
    ::testing::Values(HitCase{"LeftOfThePlayerFliesLeft", -0.5f, true, true, -10.0f, 0.0f},
                      HitCase{"RightOfThePlayerFliesRight", 0.5f, true, true, 0.0f, 10.0f},
                      HitCase{"OffTheBridgePhaseRollsOn", 0.5f, false, false, 0.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The fight, colours, content ---

TEST_F(BallScene, FightStartClearsEveryBallAndStopsTheSpawner) {
  Boot();
  BuildBridge();
  WriteBall();
  game::BossBallSpawner& spawner = AddSpawner("templates/test/ball", 1.5f);
  hub->onLevelGenerationComplete.Invoke();
  // At 1/8 s a frame, balls come in frames 1, 5 and 17, which gives the three that the next check
  // asks for.
  Step(20, 0.125f);
  const std::vector<game::BossBall*> balls = LiveBalls();
  ASSERT_GE(balls.size(), 3u);

  hub->onBossFightStarted.Invoke();
  // Checked before another frame runs, while the collected pointers can still be read. It also
  // shows that the balls are marked as destroyed inside the event call itself.
  for (game::BossBall* ball : balls) EXPECT_TRUE(ball->IsDestroyed());
  EXPECT_FALSE(spawner.Enabled());
  const std::size_t made = spawns.size();
  // Without the stop, these frames would bring more balls, due in frames 29, 41 and 53, so an
  // unchanged count means the spawner really ended.
  Step(40, 0.125f);
  EXPECT_TRUE(LiveBalls().empty());
  EXPECT_EQ(spawns.size(), made) << "no ball after the fight starts";
}

TEST_F(BallScene, ColourChangeReachesEveryBallDrawnWithTheSharedMaterial) {
  Boot();
  BuildBridge();
  BallDef def;
  def.shellMaterial = "materials/ball";
  game::BossBall& first = PlaceBall({0, 2, 30}, def);
  // Lets the first ball start before the colour is sent.
  Step();
  const glm::vec4 green(0.1f, 0.9f, 0.2f, 1.0f);
  hub->onBossBallColorChanged.Invoke(green);

  auto shell = [](game::BossBall& ball) {
    return ball.Owner().Find("Shell")->GetComponent<engine::MeshRenderer>();
  };
  auto stripe = [](game::BossBall& ball) {
    return ball.Owner().Find("Stripe")->GetComponent<engine::MeshRenderer>();
  };
  EXPECT_EQ(shell(first)->SharedMaterial()->BaseColor(), green);
  EXPECT_EQ(stripe(first)->SharedMaterial()->BaseColor(), glm::vec4(1.0f)) << "not listed";
  game::BossBall& later = PlaceBall({1, 2, 30}, def);
  // The later ball has not been through a frame yet, so its colour can only come from the material
  // it shares with the first one.
  EXPECT_EQ(shell(later)->SharedMaterial()->BaseColor(), green)
      << "a ball made after the change shares the changed material";

  // With the first ball gone, the later one is the only ball left to carry a change. The step lets
  // the destruction finish, so the blue that follows shows that colour changes do not depend on
  // the first ball.
  engine->Destroy(first.Owner());
  Step();
  hub->onBossBallColorChanged.Invoke(glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(shell(later)->SharedMaterial()->BaseColor(), glm::vec4(0, 0, 1, 1));
}

TEST_F(BallScene, ShippedBallTemplatesRollAndBounceOnTheBridge) {
  for (const char* prefab :
       {"templates/boss_balls/boss_ball", "templates/boss_balls/boss_ball_spiky"}) {
    SCOPED_TRACE(prefab);
    Boot();
    BuildBridge();
    AddSpawner(prefab, 1.5f);
    hub->onLevelGenerationComplete.Invoke();
    // 120 frames are 2.4 s. The oldest ball has then rolled about 24 units, short of the 35 at
    // which it would be destroyed, so there are live balls to inspect.
    Step(120);
    const std::vector<game::BossBall*> balls = LiveBalls();
    ASSERT_FALSE(balls.empty());
    for (game::BossBall* ball : balls) {
      EXPECT_GT(ball->radius, 0.0f);
      EXPECT_LE(ball->bounceUpwardMinVelocity, ball->bounceUpwardMaxVelocity);
      EXPECT_EQ(ball->GetTransform().LocalScale(), glm::vec3(2.0f * ball->radius));
      EXPECT_EQ(ball->Owner().layer, engine->Layers().NameToLayer("Ball"));
      ASSERT_FALSE(ball->colorChangeMeshRenderers.empty());
      // Checks that each renderer named in the template was resolved to a real component, since an
      // unresolved name would leave an empty reference in the list.
      for (const auto& renderer : ball->colorChangeMeshRenderers) EXPECT_TRUE(renderer);
      const game::Obstacle* obstacle = ball->GetComponent<game::Obstacle>();
      ASSERT_NE(obstacle, nullptr);
      EXPECT_TRUE(obstacle->isBossBall);
      EXPECT_FALSE(obstacle->instantKill);
      EXPECT_NE(ball->GetComponent<engine::SphereCollider>(), nullptr);
    }
    EXPECT_GE(Count("onBossBallHitRunnerGround"), 1);
    // Taking the errors inside the loop means each template answers for its own and the second
    // starts with an empty list.
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace boss_ball_test
