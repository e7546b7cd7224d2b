/*
 * Exercises small scene components on a running engine: some remove or choose objects at random,
 * others clean up finished effects, spawn copies, count activators in a zone, filter by screen
 * shape or pass on an interaction. Most act when their object becomes active, so the tests create
 * the object inactive, add and set up the component, and only then activate it. What follows is
 * read from the surviving objects, through references that turn false once their target is
 * destroyed, or from counters fed by events.
 */
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/particles/particles.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/util/destroy_if_not_on_screen_shape.h"
#include "game/util/interactable.h"
#include "game/util/object_spawner.h"
#include "game/util/particle_effect_controller.h"
#include "game/util/random_destroy.h"
#include "game/util/random_transform.h"
#include "game/util/select_random_child.h"
#include "game/util/trigger_events.h"
#include "game/util/util_components.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// An engine with one active scene and particles installed; templates are added only by the tests
// that spawn.
class SceneHelpersTest : public ::testing::Test {
 protected:
  SceneHelpersTest() {
    engine::EngineDef def;
    def.logToConsole = false;
    engine = std::make_unique<engine::Engine>(def);
    engine->Scenes().SetActiveScene(engine->Scenes().CreateScene("Test"));
    engine::InstallParticles(*engine);
  }
  ~SceneHelpersTest() override {
    engine->Quit();
    engine.reset();
    if (!root.empty()) fs::remove_all(root);
  }

  // A template library over a temporary folder holding one template.
  void UseTemplate(const std::string& name, const std::string& json) {
    static std::atomic<int> counter{0};
    root = fs::temp_directory_path() /
           ("chompion-util-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(root / "templates");
    std::ofstream(root / "templates" / (name + ".json")) << json;
    auto& assets = engine->SetModule(std::make_shared<engine::Assets>(root, engine->GetLog()));
    // Takes the asset module by reference, so that one has to be installed first.
    engine->SetModule(std::make_shared<engine::Templates>(*engine, assets));
  }

  void Step(int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) engine->Step(dt);
  }

  // Looks at root objects only, so a copy placed under a parent would not be counted. Destroyed
  // objects can still be in the list and are skipped.
  int Count(const std::string& name) {
    int n = 0;
    for (engine::GameObject* o : engine->Scenes().ActiveScene()->RootObjects())
      if (o->Name() == name && !o->IsDestroyed()) ++n;
    return n;
  }

  std::unique_ptr<engine::Engine> engine;
  fs::path root;
};

// Excluding 100 matters at the ends of the scale: a strict comparison of draw with chance then
// holds for every draw at 100 percent and for none at 0.
TEST(RandomDestroyDraw, StaysWithinZeroToOneHundredExcludingOneHundred) {
  for (int seed : {0, 1, 7, 12345}) {
    engine::Random random(seed);
    double lowest = 100.0;
    double highest = 0.0;
    for (int i = 0; i < 200000; ++i) {
      const double draw = RandomDestroy::DrawPercent(random);
      ASSERT_GE(draw, 0.0);
      ASSERT_LT(draw, 100.0);
      lowest = std::min(lowest, draw);
      highest = std::max(highest, draw);
    }
    // If draws are even, about 20 of 200000 fall below 0.01 and as many above 99.99, so missing
    // either end by chance is practically impossible.
    EXPECT_LT(lowest, 0.01);  // the whole range is reached
    EXPECT_GT(highest, 99.99);
  }
}

TEST_F(SceneHelpersTest, RandomDestroyAlwaysRemovesItselfAndTheObjectByItsChance) {
  struct Case {
    float percent;
    // For the random case a range is checked: at 50 percent about 50 of 100 go, with a standard
    // deviation of 5, so the limits 20 and 80 lie six deviations away.
    int destroyedOf100;  // -1: some, not all
  };
  for (Case c : {Case{0.0f, 0}, Case{100.0f, 100}, Case{50.0f, -1}}) {
    SCOPED_TRACE(c.percent);
    int destroyed = 0;
    for (int i = 0; i < 100; ++i) {
      engine::GameObject& object = engine->CreateGameObject("Crate");
      object.SetActive(false);
      auto& helper = object.AddComponent<RandomDestroy>();
      helper.percentageChanceToDestroy = c.percent;
      // Activation makes the draw at once; the result is read without stepping a frame.
      object.SetActive(true);
      if (object.IsDestroyed()) {
        ++destroyed;
      } else {
        // When the object survives, the helper still removes itself, and GetComponent stops
        // finding it immediately.
        EXPECT_TRUE(helper.IsDestroyed());
        EXPECT_EQ(object.GetComponent<RandomDestroy>(), nullptr);
      }
    }
    if (c.destroyedOf100 >= 0) {
      EXPECT_EQ(destroyed, c.destroyedOf100);
    } else {
      EXPECT_GT(destroyed, 20);
      EXPECT_LT(destroyed, 80);
    }
    Step(1);
  }
}

TEST_F(SceneHelpersTest, EffectGoesTheFrameAfterItsSystemsStopped) {
  engine::GameObject& effect = engine->CreateGameObject("Effect");
  effect.SetActive(false);
  auto& sparks = engine->CreateGameObject("Sparks", &effect).AddComponent<engine::ParticleSystem>();
  // A system that does not loop, lasting 0.2 s. The six frames stepped before Stop are only 0.1 s,
  // so it has not run out by itself when it is stopped.
  sparks.looping = false;
  sparks.duration = 0.2f;
  sparks.rateOverTime = 0.0f;
  auto& controller = effect.AddComponent<ParticleEffectController>();
  effect.SetActive(true);
  engine::Ref<engine::GameObject> ref(&effect);
  Step(1);
  ASSERT_EQ(controller.ParticleSystems().size(), 1u);
  EXPECT_TRUE(sparks.IsPlaying());
  Step(5);
  EXPECT_TRUE(ref);
  sparks.Stop();
  // Stopping does not remove the effect by itself; the controller notices on the next frame.
  EXPECT_TRUE(ref);
  Step(1);
  EXPECT_FALSE(ref);
}

TEST_F(SceneHelpersTest, EffectWithoutSystemsOrWithItsSystemDestroyedGoesAtOnce) {
  engine::Ref<engine::GameObject> empty(&engine->CreateGameObject("Empty"));
  // With no system to wait for, the object goes on the first frame.
  empty->AddComponent<ParticleEffectController>();

  engine::GameObject& effect = engine->CreateGameObject("Effect");
  effect.SetActive(false);
  auto& loop = engine->CreateGameObject("Loop", &effect).AddComponent<engine::ParticleSystem>();
  effect.AddComponent<ParticleEffectController>();
  effect.SetActive(true);
  engine::Ref<engine::GameObject> looping(&effect);
  Step(1);
  EXPECT_FALSE(empty);
  EXPECT_TRUE(looping);  // a looping system plays on
  // Destroys the particle system component, not the object holding it. The controller must treat a
  // system that is gone like one that has finished, or the effect would stay for good.
  engine->Destroy(loop);
  Step(1);
  EXPECT_FALSE(looping);
}

TEST_F(SceneHelpersTest, SpawnerFollowsItsIntervalAndCatchesUpAfterALongFrame) {
  UseTemplate("ball", R"({"name": "Ball"})");
  engine::GameObject& at = engine->CreateGameObject("SpawnPoint");
  at.GetTransform().SetLocalPosition({2.0f, 1.0f, 0.0f});
  at.GetTransform().SetLocalScale(glm::vec3(0.5f));
  engine::GameObject& object = engine->CreateGameObject("Spawner");
  object.SetActive(false);
  auto& spawner = object.AddComponent<ObjectSpawner>();
  spawner.objectToSpawn.SetPath("templates/ball");
  spawner.spawnTransform.Reset(&at);
  spawner.spawnInterval = 1.0f;
  spawner.destroyEnabled = true;
  spawner.spawnedObjectsDestroyTime = 1.5f;
  object.SetActive(true);

  std::vector<int> counts;  // live balls after each quarter second
  // A copy due at 1 s appears in the following frame, the fifth, at 1.25 s. It goes 1.5 s later,
  // in the eleventh frame, where the count drops from 2 to 1; the third copy brings it back to 2
  // in the thirteenth.
  for (int i = 0; i < 14; ++i) {
    Step(1, 0.25f);
    counts.push_back(Count("Ball"));
  }
  // Copies at about 1, 2 and 3 seconds, each gone 1.5 s after it came.
  EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 1, 1, 2, 2}));
  engine::GameObject* ball = nullptr;
  for (engine::GameObject* o : engine->Scenes().ActiveScene()->RootObjects())
    if (o->Name() == "Ball" && !o->IsDestroyed()) ball = o;
  ASSERT_NE(ball, nullptr);
  // Copies take both position and scale from the spawn point, not from the spawner.
  EXPECT_EQ(ball->GetTransform().Position(), glm::vec3(2.0f, 1.0f, 0.0f));
  EXPECT_EQ(ball->GetTransform().LocalScale(), glm::vec3(0.5f));
}

TEST_F(SceneHelpersTest, SpawnerMakesUpTheCopiesALongFrameCovered) {
  UseTemplate("ball", R"({"name": "Ball"})");
  engine::GameObject& object = engine->CreateGameObject("Spawner");
  object.SetActive(false);
  auto& spawner = object.AddComponent<ObjectSpawner>();
  spawner.objectToSpawn.SetPath("templates/ball");
  spawner.spawnTransform.Reset(&object);
  // Shorter than a frame, so one frame has to make several copies: none in the first, those for
  // 0.1 to 0.3 s in the second and those for 0.4 to 0.6 s in the third.
  spawner.spawnInterval = 0.1f;
  object.SetActive(true);
  // Frames of a third of a second: the copies due by the end of the previous
  // frame (0.1 .. 0.6 s), not one a frame.
  Step(3, 1.0f / 3.0f);
  EXPECT_EQ(Count("Ball"), 6);
}

TEST_F(SceneHelpersTest, TriggerZoneReportsTheFirstActivatorInAndTheLastOneOut) {
  engine::GameObject& zone = engine->CreateGameObject("Zone");
  zone.SetActive(false);
  auto& box = zone.AddComponent<engine::BoxCollider>();
  auto& body = zone.AddComponent<engine::Rigidbody>();
  auto& events = zone.AddComponent<TriggerEvents>();
  zone.SetActive(true);
  // The collider and body were added with their defaults; activating the component turned them
  // into a frozen trigger.
  EXPECT_TRUE(box.isTrigger);
  EXPECT_EQ(body.constraints, engine::RigidbodyConstraints::FreezeAll());

  // Only objects with a TriggerEventActivator count for the zone; the others stand for scenery
  // passing through.
  auto makeCollider = [&](const char* name, bool activator) -> engine::Collider& {
    engine::GameObject& o = engine->CreateGameObject(name);
    if (activator) o.AddComponent<TriggerEventActivator>();
    return o.AddComponent<engine::SphereCollider>();
  };
  engine::Collider& a = makeCollider("A", true);
  engine::Collider& b = makeCollider("B", true);
  engine::Collider& rock = makeCollider("Rock", false);
  int enters = 0;
  int exits = 0;
  events.onActivatorEnter.AddListener(&events, [&] { ++enters; });
  events.onActivatorExit.AddListener(&events, [&] { ++exits; });

  // The callbacks are called directly, without physics, so the order of entries and exits is
  // exact. The count goes 1, 1, 2 and only the step from 0 to 1 raises the enter event.
  events.OnTriggerEnter(a);
  events.OnTriggerEnter(rock);
  events.OnTriggerEnter(b);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(events.NumberOfTriggerActivatorsIntersecting(), 2);
  events.OnTriggerExit(a);
  events.OnTriggerExit(rock);
  EXPECT_EQ(exits, 0);
  // The last activator leaves and the count reaches 0, which raises the exit event.
  events.OnTriggerExit(b);
  EXPECT_EQ(exits, 1);
  events.OnTriggerExit(b);  // an unmatched exit changes nothing
  // A count of -1 would make the next activator arrive at 0 and its entry go unreported.
  EXPECT_EQ(events.NumberOfTriggerActivatorsIntersecting(), 0);
  EXPECT_EQ(exits, 1);
}

// 1080 / 2340 and 9 / 19.5 are both about 0.462, while 9 / 16 is 0.5625 and far outside the
// tolerance of 0.01. One matching entry is enough, an empty list keeps nothing, and a ratio with a
// height of 0 matches no screen.
TEST(AspectRatioFilter, KeepsOnlyListedScreenShapes) {
  struct Case {
    std::vector<glm::vec2> ratios;
    glm::vec2 screen;
    bool keep;
  };
  const std::vector<Case> cases = {
      {{{9.0f, 19.5f}}, {1080.0f, 2340.0f}, true},
      {{{9.0f, 16.0f}}, {1080.0f, 2340.0f}, false},
      {{{9.0f, 16.0f}, {9.0f, 19.5f}}, {1080.0f, 2340.0f}, true},
      {{}, {1080.0f, 1920.0f}, false},
      {{{9.0f, 0.0f}}, {1080.0f, 1920.0f}, false},
  };
  for (const Case& c : cases) {
    // Needs no engine, since Matches works from the two fields and the screen size passed in.
    DestroyIfNotOnAspectRatio filter;
    filter.aspectRatios = c.ratios;
    filter.tolerance = 0.01f;
    EXPECT_EQ(filter.Matches(c.screen), c.keep) << c.screen.x << "x" << c.screen.y;
  }
}

TEST_F(SceneHelpersTest, RandomChoicesKeepOneChildAndOnePose) {
  engine::GameObject& parent = engine->CreateGameObject("Variants");
  parent.SetActive(false);
  for (const char* name : {"A", "B", "C"}) engine->CreateGameObject(name, &parent);
  parent.AddComponent<SelectRandomChild>();
  auto& pose = parent.AddComponent<RandomTransform>();
  pose.transforms = {{{1, 0, 0}, {0, 90, 0}, {2, 2, 2}}, {{0, 0, 5}, {0, 0, 0}, {1, 1, 1}}};
  parent.SetActive(true);
  int alive = 0;
  // Counts a child only if it is neither destroyed nor switched off, so the check holds whichever
  // way the others are put away.
  for (engine::GameObject* child : parent.Children())
    if (!child->IsDestroyed() && child->ActiveSelf()) ++alive;
  EXPECT_EQ(alive, 1);
  const glm::vec3 p = parent.GetTransform().LocalPosition();
  // Either pose may be drawn, but it has to be one of the two as given, not a mixture.
  EXPECT_TRUE(p == glm::vec3(1, 0, 0) || p == glm::vec3(0, 0, 5));
}

// Counts its calls, so a test can tell how often a trigger reached it.
struct Counter : Interactable {
  int calls = 0;
  void Interact() override { ++calls; }
};

TEST_F(SceneHelpersTest, LightToggleSwitchesItsOwnLight) {
  engine::GameObject& lamp = engine->CreateGameObject("Lamp");
  lamp.SetActive(false);
  auto& light = lamp.AddComponent<engine::Light>();
  // No light is assigned to the toggle; it works on the one on its own object.
  auto& toggle = lamp.AddComponent<LightToggle>();
  lamp.SetActive(true);
  auto& trigger = engine->CreateGameObject("Switch").AddComponent<InteractableTrigger>();
  trigger.interactables = {engine::Ref<Interactable>(&toggle)};
  trigger.Activate();
  // The light starts enabled, so the first activation turns it off and the second turns it on
  // again.
  EXPECT_FALSE(light.Enabled());
  trigger.Activate();
  EXPECT_TRUE(light.Enabled());
}

TEST_F(SceneHelpersTest, InteractableTriggerCallsEveryLiveEntryInOrder) {
  engine::GameObject& object = engine->CreateGameObject("Lever");
  auto& first = engine->CreateGameObject("One").AddComponent<Counter>();
  auto& gone = engine->CreateGameObject("Two").AddComponent<Counter>();
  auto& trigger = object.AddComponent<InteractableTrigger>();
  // One live entry, one destroyed before the trigger is used and one never set. The last two must
  // be passed over without keeping the first from being called.
  trigger.interactables = {engine::Ref<Interactable>(&first), engine::Ref<Interactable>(&gone),
                           engine::Ref<Interactable>()};
  engine->Destroy(gone.Owner());
  trigger.Activate();
  trigger.Activate();
  EXPECT_EQ(first.calls, 2);
  EXPECT_EQ(gone.calls, 0);
}

}  // namespace
}  // namespace game
