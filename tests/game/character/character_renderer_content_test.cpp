// The game's own character animator and visuals: the controller speaks the
// renderer's vocabulary, its clips call only methods the forwarder has, and a
// real visual punches, chains punches, switches to the quick jabs and kicks
// with its two points in order.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics_def.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "game/character/character_renderer.h"
#include "game/character/punch_anim_event_forwarder.h"
#include "game/character/renderer_components.h"
#include "game/character/steering_components.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/util/util_components.h"
#include "tests/support/scene_test.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Each engine step is given this many seconds; Seconds() adds it up until the asked time is
// reached, so a wait is rounded up to whole frames.
constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kController = "animations/character";

// Warnings count as problems too, so a test that expects an empty list fails on a warning as well
// as on an error.
std::vector<std::string> Problems(const engine::LogCapture& capture) {
  std::vector<std::string> out;
  for (const engine::LogMessage& m : capture.Messages())
    if (m.level >= engine::LogLevel::Warning) out.push_back(m.text);
  return out;
}

// The game's own assets on an engine wired as the shipped game is, and the hub.
class CharacterRendererContent : public test_support::SceneTest {
 protected:
  // The asset folder is set before the definition is moved into the engine, and the scene exists
  // before the hub and the accessor are made in it.
  CharacterRendererContent() : SceneTest("renderer-content") {
    game::GameDef def = MakeGameDef();
    def.assetsDir = test_support::RepoRoot() / "assets";
    ConnectEngine(std::move(def));
    CreateGameScene();
    hub = &engine->CreateGameObject("GameEvents").AddComponent<GameEvents>();
    // An accessor without settings: the renderer runs on its defaults.
    engine->CreateGameObject("Accessor").AddComponent<AssetAccessor>();
  }

  // The fixture keeps the shared pointer, so the returned reference stays valid after this call.
  const engine::AnimatorController& Controller() {
    controller = engine::AnimationSystem::Of(*engine).LoadController(kController);
    EXPECT_NE(controller, nullptr) << ::testing::PrintToString(Problems(*capture));
    return *controller;
  }

  // A menu model of the first common monster, started, counting its clip points.
  CharacterRenderer& Visual() {
    engine::GameObject* visual =
        engine::Instantiate(*engine, "templates/characters/monster_1/level_3");
    EXPECT_NE(visual, nullptr);
    renderer = visual->GetComponent<CharacterRenderer>();
    EXPECT_NE(renderer, nullptr);
    // This frame starts the visual; the forwarder is looked up and listened to after it.
    engine->Step(kFrame);
    auto* forwarder = renderer->animator->GetComponent<PunchAnimEventForwarder>();
    EXPECT_NE(forwarder, nullptr);
    // Makes a listener that appends one name. All four signals share one list, so a test can check
    // their order as well as their number.
    auto note = [this](const char* name) { return [this, name] { points.push_back(name); }; };
    forwarder->onAnimationAttackPointReached.AddListener(renderer, note("attack"));
    forwarder->onKickSlowMotionPointReached.AddListener(renderer, note("slow motion"));
    forwarder->onKickSlowMotionEndPointReached.AddListener(renderer, note("impact"));
    hub->onPlayerCharacterAnimPunchStateExited.AddListener(renderer, note("punch exited"));
    return *renderer;
  }
  engine::Animator& Anim() { return *renderer->animator; }
  // The state playing, or the one being faded to.
  std::string State() {
    // During a fade the target state counts, so a test sees the new state from the frame in which
    // the transition begins.
    engine::Animator& a = Anim();
    return std::string(a.IsInTransition() ? a.GetNextAnimatorStateInfo().name
                                          : a.GetCurrentAnimatorStateInfo().name);
  }
  // Steps by real frames whatever the time scale is, so slowed time covers less of a clip in the
  // same call. Seconds(kFrame) runs exactly one step.
  void Seconds(float seconds) {
    for (float t = 0.0f; t < seconds; t += kFrame) engine->Step(kFrame);
  }
  int Count(const std::string& point) const {
    return static_cast<int>(std::count(points.begin(), points.end(), point));
  }

  GameEvents* hub = nullptr;
  std::shared_ptr<const engine::AnimatorController> controller;
  CharacterRenderer* renderer = nullptr;
  std::vector<std::string> points;
};

// Compares names and types with the controller as loaded. A trigger declared as a bool fails here,
// even though its name is found.
TEST_F(CharacterRendererContent, TheControllerHasTheRenderersVocabulary) {
  const engine::AnimatorController& c = Controller();
  using Type = engine::AnimatorParameterType;
  const std::pair<const char*, Type> parameters[] = {
      {"Speed", Type::Float},
      {"HasBossFightStarted", Type::Bool},
      {"FightSpeedMultiplier", Type::Float},
      {"EatFood", Type::Trigger},
      {"Attack1", Type::Trigger},
      {"Attack2", Type::Trigger},
      {"Attack3", Type::Trigger},
      {"Attack4", Type::Trigger},
      {"Kick", Type::Trigger},
      {"Jump", Type::Trigger},
      {"FallBack", Type::Trigger},
      {"ExitStrongGesture", Type::Trigger},
      {"WeaponEnabled", Type::Float},
      {"IsFlying", Type::Bool},
      {"GotPunched", Type::Trigger},
  };
  for (const auto& [name, type] : parameters) {
    const int index = c.FindParameter(name);
    // A missing name gives a negative index. The assertion stops the test before that index is
    // cast to an unsigned one and used.
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(c.parameters[static_cast<std::size_t>(index)].type, type) << name;
  }
  ASSERT_GE(c.layers.size(), 2u) << "layer 1 holds the island's gestures";
  for (const char* state : {"FightIdle", "Die", "Celebrate", "Kick", "KnockedDown"})
    EXPECT_GE(c.FindState(0, state), 0) << state;

  // A missing state gives the list {"missing"}, so the comparison fails with a readable value and
  // nothing is indexed with a negative number.
  auto handlers = [&c](const char* state) {
    const int index = c.FindState(0, state);
    return index < 0 ? std::vector<std::string>{"missing"}
                     : c.layers[0].states[static_cast<std::size_t>(index)].handlers;
  };
  for (const char* attack : {"Attack1", "Attack2", "Attack3", "Attack4", "Attack1Fast",
                             "Attack2Fast", "Attack3Fast", "Attack4Fast"}) {
    // The whole list is compared, so an extra handler on an attack fails just like a missing one.
    EXPECT_EQ(handlers(attack), std::vector<std::string>{"AttackAnimStateBehavior"}) << attack;
  }
  EXPECT_EQ(handlers("KnockedDown"), std::vector<std::string>{"KnockedDownStateBehavior"});
}

TEST_F(CharacterRendererContent, EveryClipEventIsAForwarderMethodAndTheKickPointsComeInOrder) {
  const engine::AnimatorController& c = Controller();
  const engine::AnimationMethodTable& methods = PunchAnimEventForwarder().AnimationMethods();
  // Counts attack point events, not clips: a clip with two such events adds two.
  int attackClips = 0;
  for (const engine::AnimationClip& clip : c.clips) {
    for (const engine::AnimationEvent& e : clip.events) {
      EXPECT_TRUE(methods.Has(e.method)) << clip.name << ": " << e.method;
      // An event may lie exactly on the clip's end but not after it.
      EXPECT_LE(e.time, clip.length) << clip.name;
      if (e.method == "OnAnimationAttackPointReached") ++attackClips;
    }
  }
  EXPECT_GE(attackClips, 4);
  const int kick = c.FindClip("kick");
  // FindClip gives a negative index for an unknown clip, which must not reach the cast below.
  ASSERT_GE(kick, 0);
  const auto& events = c.clips[static_cast<std::size_t>(kick)].events;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].method, "OnKickSlowMotionPointReached");
  EXPECT_EQ(events[1].method, "OnKickSlowMotionEndPointReached");
  // Equal times would fail too: the slow motion has to begin before the impact.
  EXPECT_LT(events[0].time, events[1].time);
}

// Makes the visuals one after another, checks the slots the renderer needs and starts each. The
// log is read once after the loop, so it covers making, starting and removing all of them.
TEST_F(CharacterRendererContent, EveryCharacterVisualCarriesARendererOnTheCharacterAnimator) {
  int visuals = 0;
  for (const std::string& path : assets->List("templates/characters")) {
    // Other templates in the folder are skipped and not counted.
    if (path.find("/level_") == std::string::npos) continue;
    SCOPED_TRACE(path);
    ++visuals;
    engine::GameObject* visual = engine::Instantiate(*engine, path);
    ASSERT_NE(visual, nullptr);
    auto* r = visual->GetComponent<CharacterRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->animator);
    EXPECT_EQ(r->animator->ControllerPath(), kController);
    EXPECT_TRUE(r->skinnedMeshRenderer);
    EXPECT_TRUE(r->punchParticleEffect && r->punchReceivedParticleEffect && r->kickParticleEffect);
    EXPECT_TRUE(r->leftFootParticleEffectTransform && r->rightFootParticleEffectTransform);
    EXPECT_FALSE(r->skinData.empty()) << "skin 0 is the base look";
    engine->Step(kFrame);  // starts it: every part the clips key must be found
    engine->Destroy(*visual);
    // A frame runs after the removal and before the next visual is made, so a warning it raises is
    // in the log read at the end.
    engine->Step(kFrame);
  }
  // Without this the test would pass with an empty folder, since the loop would check nothing.
  EXPECT_GT(visuals, 0);
  EXPECT_EQ(Problems(*capture), std::vector<std::string>{});
}

TEST_F(CharacterRendererContent, ARealVisualPunchesChainsAndKicks) {
  Visual();
  // No boss fight runs in this scene, so the flag and the pose that go with one are set by hand.
  Anim().SetBool("HasBossFightStarted", true);
  Anim().Play("FightIdle");
  Seconds(0.1f);

  Anim().SetTrigger("Attack1");
  Seconds(0.1f);
  Anim().SetTrigger("Attack2");  // tapped while the first punch is out
  Seconds(1.5f);
  EXPECT_EQ(Count("attack"), 2) << "both punches land";
  EXPECT_EQ(Count("punch exited"), 2);
  EXPECT_EQ(State(), "FightIdle");

  // Fast tapping switches to the quick jabs, which land sooner.
  Anim().SetFloat("FightSpeedMultiplier", 2.0f);
  // The multiplier is already 2 when the trigger is set, so the quick state is the one chosen on
  // the next frame.
  Anim().SetTrigger("Attack3");
  Seconds(kFrame);
  EXPECT_EQ(State(), "Attack3Fast");
  Seconds(0.1f);
  // Two points came from the chained punches and the third from this jab, little more than 0.1 s
  // after its trigger.
  EXPECT_EQ(Count("attack"), 3);

  // Normal speed and a second of waiting let the jab finish before the kick is asked for.
  Anim().SetFloat("FightSpeedMultiplier", 1.0f);
  Seconds(1.0f);
  Anim().SetTrigger("Kick");
  // Long enough to pass the kick's first point and short enough to stay before its second.
  Seconds(0.45f);
  EXPECT_EQ(points.back(), "slow motion");
  engine->GetTime().SetTimeScale(0.2f);  // the fight state's slow motion
  // At a time scale of 0.2 these 0.5 s of steps move the kick on by about 0.1 s, which does not
  // reach the impact.
  Seconds(0.5f);
  EXPECT_EQ(points.back(), "slow motion") << "the impact waits for the slowed kick";
  engine->GetTime().SetTimeScale(1.0f);
  Seconds(1.5f);
  EXPECT_EQ(points.back(), "impact");
  EXPECT_EQ(Count("slow motion"), 1);
  EXPECT_EQ(Count("impact"), 1);

  // The first kick has had its impact by now, so a second one would show as a count of 2.
  Anim().SetTrigger("Kick");  // more taps after the launch
  Seconds(1.5f);
  EXPECT_EQ(Count("impact"), 1) << "the kick is not repeated";
  EXPECT_EQ(Problems(*capture), std::vector<std::string>{});
}

// Takes the visual through a fall by trigger, a weak chest strike and a strong one, and checks
// that it ends in Locomotion each time it is asked.
TEST_F(CharacterRendererContent, ARealVisualRecoversFromAFallAndAChestStrike) {
  int knockedDownExits = 0;
  Visual();
  hub->onKnockedDownAnimStateExited.AddListener(renderer, [&] { ++knockedDownExits; });
  Anim().SetTrigger("FallBack");
  Seconds(kFrame);
  EXPECT_EQ(State(), "KnockedDown");
  Seconds(1.5f);
  EXPECT_EQ(knockedDownExits, 1) << "the steering gets the player back";
  EXPECT_EQ(State(), "Locomotion");

  renderer->OnCoinChestHit(renderer);  // any component stands for the chest here
  // Read before the next step, while the trigger still waits for a transition to take it.
  EXPECT_TRUE(Anim().GetBool("FallBack")) << "no character: a weak strike";
  Seconds(1.5f);
  EXPECT_EQ(knockedDownExits, 2);

  // Both triggers are set in the same frame and go to different layers: the base layer plays the
  // punch and the island layer leaves its gesture.
  Anim().SetTrigger("ExitStrongGesture");
  Anim().SetTrigger("Attack1");  // a strong character's chest strike on the island
  Seconds(1.5f);
  // The falls above add no attack point, so the single one counted belongs to this strike.
  EXPECT_EQ(Count("attack"), 1);
  EXPECT_EQ(Count("punch exited"), 1);
  EXPECT_EQ(State(), "Locomotion");
  EXPECT_FALSE(Anim().GetBool("ExitStrongGesture")) << "the island layer takes it";
}

}  // namespace
}  // namespace game
