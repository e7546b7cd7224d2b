// The character's visual in a small scene: a visual per level made from
// templates with a CharacterRenderer, an animator playing a small test
// controller whose clips call the game's methods by name, and the hub.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_components.h"
#include "game/character/character_renderer.h"
#include "game/character/punch_anim_event_forwarder.h"
#include "game/character/renderer_components.h"
#include "game/character/runner_section_character_collider.h"
#include "game/character/steering_components.h"
#include "game/flow/flow_hooks.h"
#include "tests/game/character/character_fixture.h"
#include "tests/game/character/world_doubles.h"

namespace game::testing {
namespace {

// The default frame of Frames() and Seconds(). Tests that check curves or easing pass their own
// step to get round numbers.
constexpr float kFrame = 1.0f / 60.0f;
// Added by a fast tap after the first: three taps in a row give 1 + 2 x 0.3 = 1.6.
constexpr float kIncreasePerTap = 0.3f;
// A step of 0.1 s takes 0.15 off the multiplier, so 1.6 becomes 1.45.
constexpr float kDecreasePerSecond = 1.5f;
constexpr float kMaxMultiplier = 2.0f;
// A multiple of 0.125 s, so the bounce test covers it in exactly four steps without rounding.
constexpr float kBounceTime = 0.5f;
// Seconds into the test clips.
constexpr float kPunchLength = 0.5f;
// Halfway through the punch, which leaves a span in which the hit has landed but the state has not
// been left.
constexpr float kPunchHit = 0.25f;
// The two kick points lie 0.25 s apart, so the order of their events can be checked.
constexpr float kKickSlowMotion = 0.25f;
constexpr float kKickImpact = 0.5f;

// The worn-item records the test templates name, by path.
const Weapon kSword;
// The loader and the equipment hooks hand out the address of the same object, so a worn item and
// the record in a visual's slot are identical.
const Armour kPlate;

// Matches the start of the path, so an extension after the name does no harm. Any other path gives
// null and reports no error.
const Weapon* LoadWeapon(engine::Assets&, std::string_view path, engine::AssetErrors&) {
  return path.starts_with("data/test/sword") ? &kSword : nullptr;
}
const Armour* LoadArmour(engine::Assets&, std::string_view path, engine::AssetErrors&) {
  return path.starts_with("data/test/plate") ? &kPlate : nullptr;
}

// Stands for the world's mouth trigger, which the lost state removes by name.
class FakeFoodPickupTrigger : public engine::Component {};
// Stand for the phase states, found by their registered names.
class FakeBossFightState : public engine::Component {};
// Its being active and enabled is what the isIslandStateEnabled hook reports.
class FakeGameState : public engine::Component {};

// Builds the JSON of one clip that moves the Body part. Each event is a time in seconds and the
// name of the method to call then.
nlohmann::json Clip(const std::string& name, float length, bool loop,
                    std::vector<std::pair<float, std::string>> events = {}) {
  nlohmann::json clip = {{"name", name}, {"length", length}, {"loop", loop}};
  clip["parts"] = {{{"path", "Body"}, {"position", {{"y", {{0, 0}, {length, 0.1}}}}}}};
  // Made as an array from the start, so a clip without events gets an empty list and not a null
  // value.
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [time, method] : events) list.push_back({{"time", time}, {"method", method}});
  clip["events"] = list;
  return clip;
}

// A transition taken when the trigger is set. Its duration of 0 makes it a cut, so a test can read
// the new state as the current one without waiting for a fade.
nlohmann::json To(const std::string& state, const std::string& trigger) {
  return {
      {"to", state}, {"conditions", {{{"parameter", trigger}, {"mode", "If"}}}}, {"duration", 0}};
}

// Leaves when the clip has played once: exit time 1.0 is its whole length, so a punch of 0.5 s at
// normal speed ends after 0.5 s.
nlohmann::json AtEnd(const std::string& state) {
  return {{"to", state}, {"hasExitTime", true}, {"exitTime", 1.0}, {"duration", 0}};
}

// Punches, a kick and a fall, each straight from idle, with the clip events
// at known times.
nlohmann::json TestController() {
  nlohmann::json parameters = nlohmann::json::array();
  parameters.push_back({{"name", "Speed"}, {"type", "float"}});
  parameters.push_back({{"name", "FightSpeedMultiplier"}, {"type", "float"}, {"default", 1}});
  parameters.push_back({{"name", "WeaponEnabled"}, {"type", "float"}});
  parameters.push_back({{"name", "HasBossFightStarted"}, {"type", "bool"}});
  parameters.push_back({{"name", "IsFlying"}, {"type", "bool"}});
  // EatFood, Jump, ExitStrongGesture and GotPunched have no transition in this controller. Once
  // set they stay set until reset, and some tests read them that way.
  for (const char* trigger : {"EatFood", "Attack1", "Attack2", "Attack3", "Attack4", "Kick", "Jump",
                              "FallBack", "ExitStrongGesture", "GotPunched"})
    parameters.push_back({{"name", trigger}, {"type", "trigger"}});

  // Collects the ways out of idle. It must be complete before Idle and FightIdle are added,
  // because each of them gets its own copy.
  nlohmann::json fromIdle = {To("Kick", "Kick"), To("KnockedDown", "FallBack")};
  nlohmann::json states = nlohmann::json::array();
  // The four attacks share the punch clip, the speed parameter and the handler, so their timing is
  // the same: at a multiplier of 2 the hit comes after 0.125 s.
  for (int n = 1; n <= 4; ++n) {
    const std::string attack = "Attack" + std::to_string(n);
    // The state and its trigger have the same name, so one string serves for both.
    fromIdle.push_back(To(attack, attack));
    states.push_back({{"name", attack},
                      {"clip", "punch"},
                      {"speedParameter", "FightSpeedMultiplier"},
                      {"handlers", {"AttackAnimStateBehavior"}},
                      {"transitions", {AtEnd("Idle")}}});
  }
  // Attacks, kick and fall return to Idle and not to FightIdle, so both idle states need the same
  // transitions.
  states.push_back({{"name", "Idle"}, {"clip", "still"}, {"transitions", fromIdle}});
  states.push_back({{"name", "FightIdle"}, {"clip", "still"}, {"transitions", fromIdle}});
  states.push_back({{"name", "Kick"}, {"clip", "kick"}, {"transitions", {AtEnd("Idle")}}});
  states.push_back({{"name", "KnockedDown"},
                    {"clip", "fall"},
                    {"handlers", {"KnockedDownStateBehavior"}},
                    {"transitions", {AtEnd("Idle")}}});
  // Neither Die nor Celebrate has a way out, so a test still finds the state playing frames later.
  states.push_back({{"name", "Die"}, {"clip", "still"}});
  states.push_back({{"name", "Celebrate"}, {"clip", "still"}});

  // The second layer holds a single empty state. It is there so that layer 1 exists and its weight
  // can be read and changed.
  return {{"parameters", parameters},
          {"clips",
           {Clip("still", 1.0f, true), Clip("fall", 0.5f, false),
            Clip("punch", kPunchLength, false, {{kPunchHit, "OnAnimationAttackPointReached"}}),
            Clip("kick", 1.0f, false,
                 {{kKickSlowMotion, "OnKickSlowMotionPointReached"},
                  {kKickImpact, "OnKickSlowMotionEndPointReached"}})}},
          {"layers",
           {{{"name", "Base"}, {"defaultState", "Idle"}, {"states", states}},
            {{"name", "Island"}, {"states", {{{"name", "Empty"}}}}}}}};
}

// A one-shot effect; the built-in ones wait inactive in the visual.
nlohmann::json Effect(const std::string& name, bool active = false) {
  // Plays for 0.5 s and its particles live 0.3 s, so it is over after 0.8 s; the tests wait a full
  // second. The emission rate is 0, and they look at whether it plays, not at particles.
  return {{"name", name},
          {"active", active},
          {"components",
           {{{"type", "ParticleSystem"},
             {"looping", false},
             {"duration", 0.5},
             {"rateOverTime", 0.0},
             {"startLifetime", {{"min", 0.3}, {"max", 0.3}}}},
            {{"type", "ParticleEffectController"}}}}};
}

// The components key is left out when there are none, so a bare node is just a name.
nlohmann::json Node(const std::string& name, std::vector<nlohmann::json> components = {}) {
  nlohmann::json part = {{"name", name}};
  if (!components.empty()) part["components"] = components;
  return part;
}

// The outline flag is the template's own choice, which the renderer has to respect when it
// switches outlines on again.
nlohmann::json Mesh(bool outline) {
  return {{"type", "MeshRenderer"}, {"color", {1, 1, 1, 1}}, {"outline", outline}};
}

// A visual with every slot the renderer knows: two skins, a sword, a plate,
// a wing, a magnet effect, the built-in combat effects, the mouth and the
// bridge collider.
nlohmann::json Visual(const std::string& name) {
  // The slots name parts by their path from the visual's root. Skin 0 lists no materials and
  // stands for the template's look; skin 1 paints Body red and leaves Eye alone.
  nlohmann::json renderer = {
      {"type", "CharacterRenderer"},
      {"skinnedMeshRenderer", "Model"},
      {"animator", "Model"},
      {"punchParticleEffect", "Punch"},
      {"punchReceivedParticleEffect", "PunchReceived"},
      {"kickParticleEffect", "KickEffect"},
      {"leftFootParticleEffectTransform", "Model/LeftFoot"},
      {"rightFootParticleEffectTransform", "Model/RightFoot"},
      {"skinData",
       {{{"skinIcon", "base"}, {"materials", nlohmann::json::array()}},
        {{"skinIcon", "red"}, {"materials", {{{"part", "Body"}, {"color", {1, 0, 0, 1}}}}}}}},
      {"weaponRenderers",
       {{{"weaponBonusRV", "data/test/sword"}, {"weaponRenderers", {"Model/Sword"}}}}},
      {"armourRenderers",
       {{{"armorBonusRV", "data/test/plate"}, {"armourRenderers", {"Model/Plate"}}}}},
      {"magnetParticleEffects", {"Magnet"}},
      {"wingRenderers", {"Model/Wing"}},
      {"wingsAnimator", "Model/Wing"},
  };
  // Model and Wing both get this animator, so the wings play the same controller and have the same
  // parameters as the body.
  nlohmann::json animator = {{"type", "Animator"}, {"controller", "animations/test_character"}};
  nlohmann::json model = Node("Model", {animator});
  // Body is drawn with an outline and Eye without one, so a test can tell switching outlines back
  // on from switching them on everywhere.
  model["children"] = {Node("Body", {Mesh(true)}),
                       Node("Eye", {Mesh(false)}),
                       Node("LeftFoot"),
                       Node("RightFoot"),
                       Node("Sword", {Mesh(true)}),
                       Node("Plate", {Mesh(true)}),
                       Node("Wing", {Mesh(true), animator})};
  // Indexes 2 and 3 are LeftFoot and RightFoot in the list above. A part put in before them would
  // move the wrong node.
  model["children"][2]["position"] = {-0.3, 0.1, 0.2};
  model["children"][3]["position"] = {0.3, 0.1, 0.2};
  // The three combat effects use the default of inactive. Mouth and BridgeCollider carry the
  // components that the lost state takes away.
  return {{"name", name},
          {"components", {renderer}},
          {"children",
           {model, Effect("Punch"), Effect("PunchReceived"), Effect("KickEffect"), Node("Magnet"),
            Node("Mouth", {{{"type", "FoodPickupTrigger"}}}),
            Node("BridgeCollider",
                 {{{"type", "BoxCollider"}}, {{"type", "RunnerSectionCharacterCollider"}}})}}};
}

// Records what the hub and the boss hear.
struct Journal : engine::Component {
  // Names in the order they arrive. Some tests compare the whole list, so an unexpected signal
  // fails them too.
  std::vector<std::string> events;
  // Filled through the damageBoss hook and not by a hub event, so a punch can be checked both as a
  // signal and as damage.
  int bossDamage = 0;

  // The journal listens in its own name and writes down the name of the signal, which a test can
  // then count or compare.
  void Watch(GameEvents& hub) {
    auto note = [this](const char* name) { return [this, name] { events.push_back(name); }; };
    hub.onBossGotPunched.AddListener(this, note("onBossGotPunched"));
    hub.onCharacterKickSlowMotionPointReached.AddListener(
        this, note("onCharacterKickSlowMotionPointReached"));
    hub.onCharacterKickSlowMotionEndPointReached.AddListener(
        this, note("onCharacterKickSlowMotionEndPointReached"));
    hub.onPlayerCharacterAnimPunchStateExited.AddListener(
        this, note("onPlayerCharacterAnimPunchStateExited"));
    hub.onKnockedDownAnimStateExited.AddListener(this, note("onKnockedDownAnimStateExited"));
  }
  int Count(const std::string& name) const {
    return static_cast<int>(std::count(events.begin(), events.end(), name));
  }
};

// The constructor writes the content files, BootRenderer starts an engine on them and SpawnPlayer
// makes the player and starts its visual. Files have to be changed before the boot; hooks and
// saved choices that the visual reads at its start have to be set between the boot and the spawn.
class CharacterRendererScene : public CharacterScene {
 public:
  CharacterRendererScene() {
    // The root's name carries the character and the level, as in OneLevel2, so a test can tell by
    // name which visual was made.
    for (int i = 1; i <= 4; ++i) {
      Write("templates/test/one_l" + std::to_string(i) + ".json",
            Visual("OneLevel" + std::to_string(i)));
    }
    for (int i = 1; i <= 3; ++i) {
      Write("templates/test/two_l" + std::to_string(i) + ".json",
            Visual("TwoLevel" + std::to_string(i)));
    }
    // The animator in Visual() names this path without the extension.
    Write("animations/test_character.json", TestController());
    Write("data/test/sword.json", nlohmann::json::object());
    Write("data/test/plate.json", nlohmann::json::object());
    // Active from the start, unlike the built-in effects: a footstep is made at the moment it
    // should play.
    Write("templates/test/footstep.json", Effect("Footstep", /*active=*/true));
  }
  // The weapon and armour records' module is not in the game yet: these stand in.
  void OnConnected() override {
    // The kinds are installed on this engine's assets, so an engine booted after Reboot needs them
    // again.
    ContentKind<Weapon> weapon;
    weapon.load = LoadWeapon;
    ContentKind<Weapon>::Install(*assets, weapon);
    ContentKind<Armour> armour;
    armour.load = LoadArmour;
    ContentKind<Armour>::Install(*assets, armour);
  }

  // Starts from the shared settings and replaces the values these tests calculate with. A lerp
  // speed of 2 covers a fifth of the way back in a step of 0.1 s.
  GameSettings RendererSettings() {
    GameSettings s = MakeSettings();
    s.fightSpeedMultiplierIncreasePerTap = kIncreasePerTap;
    s.fightSpeedMultiplierDecreasePerSecond = kDecreasePerSecond;
    s.fightSpeedMultiplierMaxValue = kMaxMultiplier;
    s.animSpeedLerpBackSpeed = 2.0f;
    s.characterGrowBounceTime = kBounceTime;
    // Overshoots by half, then settles on the target.
    s.characterGrowBounceCurve.keys = {
        {0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 1.5f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};
    s.characterFootstepParticleEffect.SetPath("templates/test/footstep");
    return s;
  }

  // The settings are written before the boot so that the engine loads them. Hooks and journal
  // belong to the new engine and are set up after it.
  void BootRenderer(GameSettings settings) {
    WriteSettings(std::move(settings));
    Boot();
    // Stand-ins for the mouth and the two phase states; the rest is the game's wiring.
    auto& registry = engine->Registry();
    // Has to be registered before a visual is made, because the template names FoodPickupTrigger
    // as a component type.
    registry.Register<FakeFoodPickupTrigger>("FoodPickupTrigger");
    registry.Register<FakeBossFightState>("BossFightState");
    registry.Register<FakeGameState>("GameState");
    rendererHooks = &CharacterRendererHooks::Of(*engine);
    // The lookup runs when the hook is called, so a state made or switched off after the boot is
    // seen correctly.
    rendererHooks->isBossFightStateEnabled = [this] { return StateEnabled("BossFightState"); };
    rendererHooks->isIslandStateEnabled = [this] { return StateEnabled("GameState"); };
    // A new journal for each boot, so the cases of a table start with no events and no damage.
    journal = &engine->CreateGameObject("Journal").AddComponent<Journal>();
    journal->Watch(*hub);
    hooks->damageBoss = [this](int damage) { journal->bossDamage += damage; };
  }
  void BootRenderer() { BootRenderer(RendererSettings()); }

  // The player with its first visual started.
  PlayerCharacter& SpawnPlayer() {
    // The step starts the visual. Anything the renderer reads at its start must be in place before
    // this call.
    player = &Spawn();
    Step();
    return *player;
  }

  bool StateEnabled(std::string_view typeName) const {
    // A state that is missing, inactive or disabled counts as not running.
    engine::Component* state = FindSceneComponentNamed(*engine, typeName);
    return state && state->IsActiveAndEnabled();
  }
  // A phase state that the renderer finds by its registered name.
  template <class State>
  State& MakeState() {
    return engine->CreateGameObject("State").AddComponent<State>();
  }
  // Ends this engine so that a case of a table can boot its own.
  void Reboot() { ShutdownEngine(); }

  // Looks the renderer up at each call, because a level up replaces the visual. A reference kept
  // across a level change would point to the old one.
  CharacterRenderer& Renderer() const {
    CharacterRenderer* renderer = CharacterRenderer::Of(*player);
    EXPECT_NE(renderer, nullptr);
    return *renderer;
  }
  engine::Animator& Anim() const { return *Renderer().animator; }
  // The path starts at the current visual's root, so after a level up it leads into the new
  // visual.
  engine::GameObject& Part(const std::string& path) const {
    engine::GameObject* part = Renderer().Owner().Find(path);
    EXPECT_NE(part, nullptr) << path;
    return *part;
  }
  float Scale() const { return Renderer().GetTransform().LocalScale().x; }
  void Frames(int frames) { Step(frames, kFrame); }
  // Frames until `seconds` of animation have passed at `speed`, and one more.
  void Seconds(float seconds, float speed = 1.0f) {
    // The spare frame covers rounding. For 0.25 s at speed 2 this is 7.5 frames, rounded up to 8,
    // plus one: 9 frames.
    Frames(static_cast<int>(std::ceil(seconds / speed / kFrame)) + 1);
  }

  PlayerCharacter* player = nullptr;
  CharacterRendererHooks* rendererHooks = nullptr;
  Journal* journal = nullptr;
};

// --- The visual and its character ---

TEST_F(CharacterRendererScene, TheVisualKnowsItsCharacterAndStartsAtTheLevelsScale) {
  BootRenderer();
  SpawnPlayer();
  CharacterRenderer& renderer = Renderer();
  EXPECT_EQ(renderer.Character(), player);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);  // level 1's starting scale
  // The template's Model has no forwarder, so the one found was added as the visual came to life,
  // and no second one with it.
  EXPECT_EQ(renderer.animator->Owner().GetComponents<PunchAnimEventForwarder>().size(), 1u);
  EXPECT_TRUE(renderer.isNormalGameplay);
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(CharacterRendererScene, AVisualMadeAfterTheBridgeStartsAtItsEndingScale) {
  BootRenderer();
  // Set before the spawn, since the visual picks its first scale when it starts.
  rendererHooks->hasRunnerStateBeenEntered = [] { return true; };
  SpawnPlayer();
  EXPECT_FLOAT_EQ(Scale(), 1.4f);
}

TEST_F(CharacterRendererScene, ALevelUpRebuildsTheVisualAndItsEventsReachTheCharacter) {
  BootRenderer();
  SpawnPlayer();
  // The reference turns false when its component is destroyed, so it can still be tested after the
  // level up where a plain pointer could not.
  engine::Ref<CharacterRenderer> first(&Renderer());
  player->SetCurrentHealth(kThresholds[0]);  // into level 2
  EXPECT_FALSE(first) << "the level 1 visual is gone";
  Step();
  CharacterRenderer& second = Renderer();
  EXPECT_EQ(second.Owner().Name(), "OneLevel2");
  EXPECT_EQ(second.Character(), player);
  EXPECT_FLOAT_EQ(Scale(), 1.5f);  // level 2's starting scale: its successor starts fresh
  // The old visual has stopped listening. A listener left behind would make the character's events
  // act twice.
  EXPECT_EQ(player->onJump.ListenerCount(), 1);

  player->Punch();
  Seconds(kPunchHit);
  EXPECT_EQ(journal->Count("onBossGotPunched"), 1) << "only the new visual's punch lands";
  // Level 2 is index 1 of the damage table, so the damage must come from the level after the
  // change.
  EXPECT_EQ(journal->bossDamage, kDamagePerPunch[1]);
}

TEST_F(CharacterRendererScene, AnArmouredCharacterRevivedGetsTheVisualOfItsLastLevel) {
  BootRenderer();
  hooks->getArmour = [](int id) { return id == 8 ? &kPlate : nullptr; };
  save->SetCurrentArmourID(1, 8);
  // This and the worn armour are in place before the spawn, so the visual made by the revival
  // finds both when it starts.
  rendererHooks->hasRunnerStateBeenEntered = [] { return true; };
  SpawnPlayer();
  player->KillInstantly();  // armour does not stop an instant-kill volume
  player->ReviveCharacter();
  // Starts the visual made by the revival, which sets its scale and shows the plate.
  Step();
  EXPECT_EQ(player->CurrentLevel(), 3);
  EXPECT_EQ(Renderer().Owner().Name(), "OneLevel3");
  EXPECT_FLOAT_EQ(Scale(), 2.4f) << "level 3 full grown: the bridge was entered before";
  EXPECT_TRUE(Part("Model/Plate").ActiveSelf());
  EXPECT_TRUE(TakeErrors().empty());
}

// --- Animation events by name ---

struct EventCase {
  const char* name;
  // A plain function, not a member pointer: GCC's null check misreads a call
  // through a member pointer here as an access through a null fixture.
  void (*order)(Character&);
  float secondsToLast;  // into the clip, of the last expected event
  // The complete list in order: a missing, extra or swapped event fails the case.
  std::vector<std::string> expected;
  int damage;
};

TEST_F(CharacterRendererScene, ClipEventsByNameReachTheCharacterAndTheHub) {
  const EventCase cases[] = {
      {"punch",
       [](Character& c) { c.Punch(); },
       kPunchHit,
       {"onBossGotPunched"},
       kDamagePerPunch[0]},
      {"kick",
       [](Character& c) { c.Kick(); },
       kKickImpact,
       {"onCharacterKickSlowMotionPointReached", "onCharacterKickSlowMotionEndPointReached"},
       kDamagePerPunch[0]},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs on its own engine, so neither the journal nor the animator carries over from
    // the case before.
    BootRenderer();
    SpawnPlayer();
    c.order(*player);
    // Two frames are about 0.03 s, well before the earliest point at 0.25 s.
    Frames(2);
    EXPECT_TRUE(journal->events.empty()) << "nothing lands before the clip's point";
    EXPECT_EQ(journal->bossDamage, 0);
    // This wait comes on top of the two frames, so the point is passed by a few frames. The punch
    // still has not reached its end at 0.5 s, whose exit event would otherwise be in the list.
    Seconds(c.secondsToLast);
    EXPECT_EQ(journal->events, c.expected);
    EXPECT_EQ(journal->bossDamage, c.damage);
    Reboot();
  }
}

TEST_F(CharacterRendererScene, ThePunchAndKickPointsPlayTheirEffects) {
  BootRenderer();
  SpawnPlayer();
  CharacterRenderer& renderer = Renderer();
  auto* punch = renderer.punchParticleEffect->GetComponent<engine::ParticleSystem>();
  auto* kick = renderer.kickParticleEffect->GetComponent<engine::ParticleSystem>();
  // The template has this object inactive and with an effect controller. After the start it is
  // active, not playing, and the controller is gone.
  EXPECT_TRUE(renderer.punchParticleEffect->ActiveSelf());
  EXPECT_FALSE(punch->IsPlaying()) << "built-in effects wait for their point";
  EXPECT_EQ(renderer.punchParticleEffect->GetComponent<ParticleEffectController>(), nullptr)
      << "and never remove themselves";

  player->Punch();
  Seconds(kPunchHit);
  EXPECT_TRUE(punch->IsPlaying());
  EXPECT_FALSE(kick->IsPlaying());
  Seconds(1.0f);  // the punch effect ends; the effect object stays
  EXPECT_FALSE(renderer.punchParticleEffect->IsDestroyed());

  // Raises the playback speed to 3, so the check at the end can tell a reset from slow easing.
  renderer.AddAnimSpeed(2.0f);
  player->Kick();
  Seconds(kKickImpact, 1.5f);
  EXPECT_TRUE(kick->IsPlaying());
  // About 0.35 s have passed, after which easing alone would have left the speed near 2. Exactly 1
  // means that the impact set it.
  EXPECT_FLOAT_EQ(Anim().Speed(), 1.0f) << "the impact puts the playback speed back";
}

TEST_F(CharacterRendererScene, LeavingTheAttackAndKnockedDownStatesTellsTheHub) {
  BootRenderer();
  SpawnPlayer();
  player->Punch();
  Seconds(kPunchHit);
  // The hit at 0.25 s is past, but the state lasts until 0.5 s.
  EXPECT_EQ(journal->Count("onPlayerCharacterAnimPunchStateExited"), 0);
  Seconds(kPunchLength - kPunchHit);
  Frames(2);
  EXPECT_EQ(journal->Count("onPlayerCharacterAnimPunchStateExited"), 1);

  hub->onLowLevelCharacterCollisionEnter.Invoke(engine::Collision{});  // a gate door
  // The event sets a trigger; the frames let the animator take it and enter the state.
  Frames(2);
  EXPECT_TRUE(Anim().GetCurrentAnimatorStateInfo().IsName("KnockedDown"));
  EXPECT_EQ(journal->Count("onKnockedDownAnimStateExited"), 0);
  // As long as the fall clip; the two frames after it leave room for the exit to be reported.
  Seconds(0.5f);
  Frames(2);
  EXPECT_EQ(journal->Count("onKnockedDownAnimStateExited"), 1);
}

TEST_F(CharacterRendererScene, AFootstepPointMakesTheSettingsEffectAtThatFoot) {
  BootRenderer();
  SpawnPlayer();
  auto& forwarder = *Renderer().animator->GetComponent<PunchAnimEventForwarder>();
  const glm::vec3 foot = Part("Model/LeftFoot").GetTransform().Position();
  // The test clips hold no footstep point, so the method is called through the table by name, as a
  // clip event would call it.
  EXPECT_TRUE(forwarder.AnimationMethods().Call(
      forwarder, "OnLeftFootstepParticleEffectPointReached", engine::AnimationEvent{}));
  std::vector<ParticleEffectController*> effects =
      engine->FindObjectsOfType<ParticleEffectController>();
  // The built-in effects have lost their controllers by now, so the one found belongs to the
  // footstep.
  ASSERT_EQ(effects.size(), 1u);
  const glm::vec3 at = effects[0]->GetTransform().Position();
  EXPECT_NEAR(glm::length(at - foot), 0.0f, 1e-5f);
  // Longer than the effect's 0.5 s plus the 0.3 s its last particle could live.
  Seconds(1.0f);
  EXPECT_TRUE(engine->FindObjectsOfType<ParticleEffectController>().empty())
      << "a footstep removes itself once played";
}

// --- The grow bounce ---

TEST_F(CharacterRendererScene, HealthGrowsTheModelByTheBounceCurveAndNeverShrinksIt) {
  BootRenderer();
  SpawnPlayer();
  player->SetCurrentHealth(5);  // 4 of level 1's 9 points between 1 and 10
  // Scale grows with the share of the level's health: 1 + 0.4 x 4/9 is about 1.178.
  const float target = 1.0f + 0.4f * 4.0f / 9.0f;
  EXPECT_FLOAT_EQ(Renderer().targetScale, target);
  EXPECT_TRUE(Renderer().IsBouncing());

  // The same keys as in RendererSettings; both have to be changed together.
  const engine::AnimationCurve curve(
      {{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 1.5f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
  const float dt = 0.125f;  // four frames of the bounce, exactly
  float peak = 0.0f;
  for (int frame = 1; frame <= 4; ++frame) {
    Step(1, dt);
    // The curve scales the distance to the target, not the target itself. In frame 2 half the time
    // is over and the curve gives 1.5, so the scale is 1 + 0.178 x 1.5, about 1.267.
    const float expected = 1.0f + (target - 1.0f) * curve.Evaluate(frame * dt / kBounceTime);
    EXPECT_NEAR(Scale(), expected, 1e-4f) << "frame " << frame;
    peak = std::max(peak, Scale());
  }
  EXPECT_GT(peak, target) << "the curve overshoots";
  EXPECT_FALSE(Renderer().IsBouncing());
  EXPECT_NEAR(Scale(), target, 1e-5f);

  player->RemoveHealth(3);
  // Five steps are longer than a whole bounce, so a shrinking one would have run to its end.
  Step(5, dt);
  EXPECT_NEAR(Scale(), target, 1e-5f) << "a loss leaves the model as large as it was";
  EXPECT_FALSE(Renderer().IsBouncing());
}

TEST_F(CharacterRendererScene, ABounceOfNoLengthLandsAtOnce) {
  GameSettings settings = RendererSettings();
  // With a length of 0 the elapsed share of the bounce cannot be found by division, so this checks
  // that the scale is finite and on target after one frame.
  settings.characterGrowBounceTime = 0.0f;
  BootRenderer(settings);
  SpawnPlayer();
  player->SetCurrentHealth(kThresholds[0] - 1);
  Frames(1);
  EXPECT_FALSE(Renderer().IsBouncing());
  // Health is one point below the next level, 8 of 9 points up, so the target is 1 + 0.4 x 8/9,
  // about 1.356.
  EXPECT_NEAR(Scale(), 1.0f + 0.4f * 8.0f / 9.0f, 1e-5f);
}

// --- Punches and fast taps ---

TEST_F(CharacterRendererScene, FastTapsCycleTheAttacksAndSpeedThePunchesUp) {
  BootRenderer();
  SpawnPlayer();
  hub->onBossFightStarted.Invoke();
  const char* expected[] = {"Attack1", "Attack2", "Attack3", "Attack4", "Attack1"};
  // The five punches come without a frame between them, so the multiplier does not decay and the
  // animator takes none of the triggers yet.
  for (int i = 0; i < 5; ++i) {
    player->Punch();
    EXPECT_TRUE(Anim().GetBool(expected[i])) << "punch " << i + 1;
    if (i == 0) {
      EXPECT_FLOAT_EQ(Renderer().CurrentFightSpeedMultiplier(), 1.0f) << "the first: no rise";
    }
  }
  // After the fourth attack the number went back to 1, and the fifth punch used it.
  EXPECT_EQ(Renderer().NextAttackNumber(), 2);
  // The stored value may pass the maximum: 1 + 4 x 0.3 = 2.2. The cap is checked on the animator
  // after the next frame.
  EXPECT_FLOAT_EQ(Renderer().CurrentFightSpeedMultiplier(), 1.0f + 4 * kIncreasePerTap);

  Frames(1);
  EXPECT_FLOAT_EQ(Anim().GetFloat("FightSpeedMultiplier"), kMaxMultiplier) << "never above the top";
  const engine::AnimatorStateInfo state = Anim().GetCurrentAnimatorStateInfo();
  // The four attack triggers are all waiting; the transition of Attack1 is listed before those of
  // the others.
  EXPECT_TRUE(state.IsName("Attack1"));
  EXPECT_FLOAT_EQ(state.speed, kMaxMultiplier) << "the punch plays faster";

  // The sped-up punch lands in half the time.
  Seconds(kPunchHit, kMaxMultiplier);
  // Nine frames are 0.15 s. At normal speed the hit would have needed 0.25 s.
  EXPECT_EQ(journal->Count("onBossGotPunched"), 1);

  // From 2.2 down to 1 takes 1.2 / 1.5 = 0.8 s, so the decay has long reached its lower limit.
  Seconds(2.0f);
  EXPECT_FLOAT_EQ(Anim().GetFloat("FightSpeedMultiplier"), 1.0f) << "never below 1";
}

TEST_F(CharacterRendererScene, ThePunchMultiplierDecaysByTheSecond) {
  BootRenderer();
  SpawnPlayer();
  hub->onBossFightStarted.Invoke();
  player->Punch();
  player->Punch();
  player->Punch();  // 1 + 2 x 0.3
  // A single step of 0.1 s takes 0.15 off, so 1.45 is left. Decay by the frame instead of by time
  // would give another number.
  Step(1, 0.1f);
  EXPECT_NEAR(Renderer().CurrentFightSpeedMultiplier(), 1.6f - kDecreasePerSecond * 0.1f, 1e-5f);
}

// --- Outlines and the fight pose ---

struct OutlineCase {
  const char* name;
  void (*setUp)(CharacterRendererScene&);   // before the visual starts
  void (*action)(CharacterRendererScene&);  // after it started
  bool outlined;
  bool fightPose;
  // False from the bridge on. It separates the bridge, which has no fight pose, from the island.
  bool normalGameplay;
};

TEST_F(CharacterRendererScene, OutlinesGoOffFromTheBridgeOnAndInTheFight) {
  using S = CharacterRendererScene;
  const OutlineCase cases[] = {
      {"island", [](S&) {}, [](S&) {}, true, false, true},
      {"bridge entered", [](S&) {}, [](S& s) { s.hub->onRunnerStateEntered.Invoke(); }, false,
       false, false},
      {"fight started", [](S&) {}, [](S& s) { s.hub->onBossFightStarted.Invoke(); }, false, true,
       false},
      {"made during the fight", [](S& s) { s.MakeState<FakeBossFightState>(); }, [](S&) {}, false,
       true, false},
      {"made during the fight while an island unlocks",
       [](S& s) {
         // The fight state runs, but while an island unlock character is set the visual is treated
         // as one on the island.
         s.MakeState<FakeBossFightState>();
         s.rendererHooks->isIslandUnlockCharacterSet = [] { return true; };
       },
       [](S&) {}, true, false, true},
      {"made while the fight state is off",
       [](S& s) { s.MakeState<FakeBossFightState>().SetEnabled(false); }, [](S&) {}, true, false,
       true},
  };
  for (const OutlineCase& c : cases) {
    SCOPED_TRACE(c.name);
    BootRenderer();
    // Needs the booted engine and has to come before the spawn, as the visual looks for a running
    // fight when it starts.
    c.setUp(*this);
    SpawnPlayer();
    c.action(*this);
    // Lets the animator apply the new pose before the current state is read.
    Frames(1);
    auto* body = Part("Model/Body").GetComponent<engine::MeshRenderer>();
    auto* eye = Part("Model/Eye").GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(body->OutlineEnabled(), c.outlined);
    EXPECT_FALSE(eye->OutlineEnabled());
    EXPECT_EQ(Anim().GetBool("HasBossFightStarted"), c.fightPose);
    EXPECT_EQ(Anim().GetCurrentAnimatorStateInfo().IsName("FightIdle"), c.fightPose);
    EXPECT_EQ(Renderer().isNormalGameplay, c.normalGameplay);

    // Switching on again brings back the outlines the template had, whatever the case did before.
    Renderer().SetOutlinesEnabled(true);
    EXPECT_TRUE(body->OutlineEnabled());
    EXPECT_FALSE(eye->OutlineEnabled()) << "a part drawn without an outline never gets one";
    Reboot();
  }
}

TEST_F(CharacterRendererScene, OnTheIslandSpeedIsTheShareOfTheTopSpeed) {
  // A remote speed multiplier of 0 gives a top speed of 0: that reads as standing.
  for (const double remote : {1.0, 0.0}) {
    SCOPED_TRACE(remote);
    BootRenderer();
    // This value is global and outlives the engine, so it is reset at the end of each case.
    DVR::CHARACTER_SPEED = remote;
    engine::GameObject& object = engine->CreateGameObject("Player");
    // The object stays inactive until body and collider are attached, so that the player component
    // wakes with both present.
    object.SetActive(false);
    auto& body = object.AddComponent<engine::Rigidbody>();
    object.AddComponent<engine::CapsuleCollider>();
    player = &object.AddComponent<PlayerCharacter>();
    object.SetActive(true);
    player->AddHealth(1);  // the top speed again, now with the remote multiplier
    const float top = player->MaxSidewaysSpeed();
    body.SetVelocity({1.5f, 0.0f, 0.0f});
    Frames(1);
    const float speed = Anim().GetFloat("Speed");
    EXPECT_TRUE(std::isfinite(speed));
    // With a top speed of 0 the share would be a division by zero; standing still, 0, is expected
    // instead.
    EXPECT_NEAR(speed, top > 0.0f ? player->CurrentSpeed() / top : 0.0f, 1e-5f);
    if (remote > 0.0) {
      EXPECT_GT(speed, 0.0f);
    }
    Reboot();
    DVR::Reset();
  }
}

TEST_F(CharacterRendererScene, TheBridgeRunsTheModelAndSwitchesTheIslandLayerOff) {
  BootRenderer();
  SpawnPlayer();
  EXPECT_FLOAT_EQ(Anim().GetLayerWeight(1), 1.0f);
  hub->onRunnerStateEntered.Invoke();
  Frames(1);
  EXPECT_FALSE(Renderer().isNormalGameplay);
  // The player's body is not moved here: on the bridge the speed is a fixed 1 and not a share of
  // the top speed.
  EXPECT_FLOAT_EQ(Anim().GetFloat("Speed"), 1.0f);
  EXPECT_FLOAT_EQ(Anim().GetLayerWeight(1), 0.0f);
}

// --- Eating, chests, the lost state ---

TEST_F(CharacterRendererScene, TwoFoodsWithinHalfASecondPlayTheEatingAnimationOnce) {
  BootRenderer();
  SpawnPlayer();
  player->onFoodEaten.Invoke();
  EXPECT_TRUE(Anim().GetBool("EatFood"));
  // No transition takes this trigger, so it is cleared by hand. Otherwise the next check would
  // still see the first food.
  Anim().ResetTrigger("EatFood");
  Step(1, 0.3f);
  player->onFoodEaten.Invoke();
  EXPECT_FALSE(Anim().GetBool("EatFood")) << "still cooling down";
  // Now 0.55 s after the first food but 0.25 s after the second. The ignored food therefore did
  // not start the cooldown again.
  Step(1, 0.25f);
  player->onFoodEaten.Invoke();
  EXPECT_TRUE(Anim().GetBool("EatFood"));
}

TEST_F(CharacterRendererScene, EatingOnlyOnLevelUpPlaysItAsTheVisualStartsOnTheIsland) {
  GameSettings settings = RendererSettings();
  settings.playEatAnimOnlyOnLevelUp = true;
  BootRenderer(settings);
  // The island state must be running before the visual starts, because the eating animation is
  // decided at that moment.
  MakeState<FakeGameState>();
  SpawnPlayer();
  // Nothing in the test controller takes the trigger, so it stays set.
  EXPECT_TRUE(Anim().GetBool("EatFood"));
  Anim().ResetTrigger("EatFood");
  player->onFoodEaten.Invoke();
  EXPECT_FALSE(Anim().GetBool("EatFood")) << "a food alone plays nothing";
}

struct ChestCase {
  int level;
  const char* strike;
  const char* notStrike;
};

TEST_F(CharacterRendererScene, AChestHitPlaysTheStrikeOrTheFallByLevel) {
  // Level 2 is still too weak and falls back; level 3 strikes the chest.
  const ChestCase cases[] = {{2, "FallBack", "Attack1"}, {3, "Attack1", "FallBack"}};
  for (const ChestCase& c : cases) {
    SCOPED_TRACE(c.level);
    BootRenderer();
    // Declared outside the engine and still alive when Reboot ends it, so the listening renderers
    // go before the event does.
    engine::EventWrapper<CoinChest*> chestHits;
    // Set before the spawn, as the renderers subscribe through this hook. The visual made by the
    // level up uses it as well.
    rendererHooks->subscribeCoinChestHits = [&chestHits](CharacterRenderer& r,
                                                         engine::GameObject&) {
      chestHits.AddListener(&r, &CharacterRenderer::OnCoinChestHit<CoinChest>);
    };
    SpawnPlayer();
    // The first threshold leads into level 2, so level 2 uses index 0 and level 3 uses index 1.
    player->SetCurrentHealth(kThresholds[c.level - 2]);
    Step();
    CoinChest& chest = engine->CreateGameObject("Chest").AddComponent<CoinChest>();
    chestHits.Invoke(&chest);
    // The triggers are read before a frame runs, so the animator has not taken them yet.
    EXPECT_TRUE(Anim().GetBool("ExitStrongGesture"));
    EXPECT_TRUE(Anim().GetBool(c.strike));
    EXPECT_FALSE(Anim().GetBool(c.notStrike));
    Reboot();
  }
}

TEST_F(CharacterRendererScene, TheLostStatePlaysDieAndTakesTheMouthAndTheBridgeColliderAway) {
  BootRenderer();
  SpawnPlayer();
  Renderer().AddAnimSpeed(1.0f);
  hub->onGameLostStateEntered.Invoke();
  // Checked without a step: the speed goes from 2 to 1 at once and does not ease back.
  EXPECT_FLOAT_EQ(Anim().Speed(), 1.0f);
  Frames(1);
  EXPECT_TRUE(Anim().GetCurrentAnimatorStateInfo().IsName("Die"));
  EXPECT_EQ(Part("Mouth").GetComponent<FakeFoodPickupTrigger>(), nullptr);
  EXPECT_EQ(Part("BridgeCollider").GetComponent<RunnerSectionCharacterCollider>(), nullptr);
  // The object and its collider stay; just the component that handles the bridge's collisions is
  // removed.
  EXPECT_NE(Part("BridgeCollider").GetComponent<engine::BoxCollider>(), nullptr);
}

TEST_F(CharacterRendererScene, APunchFromTheBossPlaysTheHitEffectAndTheFlinch) {
  BootRenderer();
  SpawnPlayer();
  auto* hit = Renderer().punchReceivedParticleEffect->GetComponent<engine::ParticleSystem>();
  EXPECT_FALSE(hit->IsPlaying());
  hub->onCharacterGotPunched.Invoke();
  EXPECT_TRUE(hit->IsPlaying());
  EXPECT_TRUE(Anim().GetBool("GotPunched"));
}

TEST_F(CharacterRendererScene, PlaybackSpeedEasesBackToOne) {
  BootRenderer();
  SpawnPlayer();
  Renderer().AddAnimSpeed(2.0f);
  EXPECT_FLOAT_EQ(Anim().Speed(), 3.0f);
  Step(1, 0.1f);
  // The step covers 2 x 0.1 = 0.2 of the way from 3 to 1, which leaves 2.6.
  EXPECT_NEAR(Anim().Speed(), 3.0f + (1.0f - 3.0f) * 0.2f, 1e-5f);
  // Each step covers 0.6 of the remaining way, so after 20 of them practically nothing is left.
  Step(20, 0.3f);
  EXPECT_GE(Anim().Speed(), 1.0f) << "it eases towards 1 without passing it";
  EXPECT_NEAR(Anim().Speed(), 1.0f, 1e-3f);
}

// --- Skins and worn items ---

glm::vec4 BodyColor(engine::GameObject& body) {
  return body.GetComponent<engine::MeshRenderer>()->SharedMaterial()->BaseColor();
}

TEST_F(CharacterRendererScene, SkinsRecolourTheModelAndABadIndexKeepsTheLook) {
  BootRenderer();
  SpawnPlayer();
  // Skin changes recolour the same visual, so this reference holds for the whole test.
  engine::GameObject& body = Part("Model/Body");
  EXPECT_EQ(BodyColor(body), glm::vec4(1.0f));

  // The first number is the character and the second the skin. The change reaches the model
  // without a frame.
  save->SetCurrentCharacterSkinIndex(1, 1);
  EXPECT_EQ(BodyColor(body), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(BodyColor(Part("Model/Eye")), glm::vec4(1.0f)) << "parts the skin leaves alone";

  // The visual has skins 0 and 1, so index 2 is the first one past the end.
  save->SetCurrentCharacterSkinIndex(1, 2);
  EXPECT_EQ(BodyColor(body), glm::vec4(1, 0, 0, 1)) << "no skin 2: nothing changes";
  EXPECT_EQ(TakeErrors(),
            std::vector<std::string>{"Not enough skins on the character renderer - OneLevel1"});
  save->SetCurrentCharacterSkinIndex(1, -1);
  // A negative index is refused like one that is too high. Reading the errors above emptied the
  // list, so this one is new.
  EXPECT_EQ(TakeErrors().size(), 1u);

  save->SetCurrentCharacterSkinIndex(1, 0);
  EXPECT_EQ(BodyColor(body), glm::vec4(1.0f)) << "skin 0 is the template's look again";
}

TEST_F(CharacterRendererScene, TheWornWeaponArmourAndWingsShowOnTheModel) {
  BootRenderer();
  // The ids 7 and 8 stand for the sword and the plate; any other id gives no item.
  hooks->getWeapon = [](int id) { return id == 7 ? &kSword : nullptr; };
  hooks->getArmour = [](int id) { return id == 8 ? &kPlate : nullptr; };
  SpawnPlayer();
  CharacterRenderer& renderer = Renderer();
  EXPECT_FALSE(Part("Model/Sword").ActiveSelf());
  EXPECT_FALSE(Part("Model/Plate").ActiveSelf());
  EXPECT_FALSE(Part("Model/Wing").ActiveSelf());
  EXPECT_TRUE(renderer.WingsAvailable());

  // The saved choice shows on the model at once, with no frame in between.
  save->SetCurrentWeaponID(1, 7);
  EXPECT_TRUE(Part("Model/Sword").ActiveSelf());
  EXPECT_FLOAT_EQ(Anim().GetFloat("WeaponEnabled"), 1.0f);
  save->SetCurrentArmourID(1, 8);
  EXPECT_TRUE(Part("Model/Plate").ActiveSelf());
  save->SetWingsEnabled(1, true);
  EXPECT_TRUE(Part("Model/Wing").ActiveSelf());
  EXPECT_TRUE(Anim().GetBool("IsFlying"));
  EXPECT_TRUE(renderer.WingsEnabled());

  // A new visual shows what is worn from its first frame.
  player->SetCurrentHealth(kThresholds[0]);
  // From here on `renderer` belongs to the replaced visual. Part() looks up the new one.
  Step();
  EXPECT_TRUE(Part("Model/Sword").ActiveSelf());
  EXPECT_TRUE(Part("Model/Plate").ActiveSelf());
  EXPECT_TRUE(Part("Model/Wing").ActiveSelf());
}

TEST_F(CharacterRendererScene, ACharacterWithoutWeaponAnimsShowsTheWeaponOnly) {
  // The character's file is changed before the boot, so the engine loads it with the flag set.
  nlohmann::json two = nlohmann::json::parse(std::ifstream(root / "data/characters/two.json"));
  two["shouldNotUseWeaponAnims"] = true;
  Write("data/characters/two.json", two);
  BootRenderer();
  save->SetCurrentCharacterID(2);
  // The weapon is saved for character 2 before the spawn, so the visual meets it at its start and
  // not through a change.
  save->SetCurrentWeaponID(2, 7);
  hooks->getWeapon = [](int id) { return id == 7 ? &kSword : nullptr; };
  SpawnPlayer();
  EXPECT_EQ(Renderer().Owner().Name(), "TwoLevel1");
  EXPECT_TRUE(Part("Model/Sword").ActiveSelf());
  // The sword is visible, but the animator keeps the poses without a weapon.
  EXPECT_FLOAT_EQ(Anim().GetFloat("WeaponEnabled"), 0.0f);
}

TEST_F(CharacterRendererScene, MagnetEffectsFollowTheLevelManagerUntilTheFight) {
  BootRenderer();
  rendererHooks->playerMagnetEnabled = [] { return true; };
  SpawnPlayer();
  EXPECT_TRUE(Part("Magnet").ActiveSelf());
  hub->onBossFightStarted.Invoke();
  // The hook still answers true, so it is the start of the fight that hides the effect.
  EXPECT_FALSE(Part("Magnet").ActiveSelf());
}

// --- Menu models ---

TEST_F(CharacterRendererScene, AMenuModelShowsTheBaseLookAndAnswersTheUnlockScreens) {
  BootRenderer();
  save->SetCurrentCharacterSkinIndex(1, 1);  // the player's skin is not the menu model's
  // Made straight from the template and not by a player, so the renderer finds no character to
  // follow.
  engine::GameObject* model = engine::Instantiate(*engine, "templates/test/one_l1");
  ASSERT_NE(model, nullptr);
  Step();
  auto& renderer = *model->GetComponent<CharacterRenderer>();
  EXPECT_EQ(renderer.Character(), nullptr);
  EXPECT_EQ(BodyColor(*model->Find("Model/Body")), glm::vec4(1.0f));
  for (const char* hidden : {"Model/Sword", "Model/Plate", "Model/Wing", "Magnet"})
    EXPECT_FALSE(model->Find(hidden)->ActiveSelf()) << hidden;
  EXPECT_FALSE(renderer.animator->GetBool("IsFlying"));

  hub->onNewCharacterUnlockedInUnlockScreen.Invoke();
  EXPECT_FALSE(model->ActiveSelf());
  // The model is inactive at this point and must still hear the event, or nothing would bring it
  // back.
  hub->onNewCharacterCollectedInUnlockScreen.Invoke();
  EXPECT_TRUE(model->ActiveSelf());
  // The celebration shows as the current state after the animator has had a frame.
  Frames(1);
  EXPECT_TRUE(renderer.animator->GetCurrentAnimatorStateInfo().IsName("Celebrate"));

  Step(1, 0.5f);  // no character: the frame step leaves the model alone
  // With no character there is no health to grow by, so the template's scale remains.
  EXPECT_FLOAT_EQ(model->GetTransform().LocalScale().x, 1.0f);
  EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace
}  // namespace game::testing
