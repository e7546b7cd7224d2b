/*
 * Drives a character through health changes, hits, pickups, deaths, revives and save or hub
 * events, and checks the numbers, event order, visuals and physics state that result. Every test
 * takes its engine, hub, save data and hooks from the booted scene fixture, installs the hooks or
 * remote values it needs, spawns a character, and then acts on it directly or through a hub event.
 * Results are read from getters, from listeners that fill local variables, or from an event log
 * attached after spawning. Anything the character reads while it is being created must therefore
 * be in place before the spawn. Tests that loop over a case table destroy their character and step
 * the engine between cases.
 */
#include "game/character/character.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "tests/game/character/character_fixture.h"
#include "tests/game/character/world_doubles.h"

namespace game::testing {
namespace {

using ::testing::ElementsAre;

class CharacterTest : public CharacterScene {
 protected:
  // Boots with the default settings. A fixture that needs other settings has to write them before
  // booting, so it overrides this method and calls Boot itself rather than calling this one first.
  void SetUp() override { Boot(); }

  // The log lives on its own object and records only from this call on, so events raised by
  // spawning or by earlier steps are missing from it. Tests rely on that when they compare the
  // complete event list.
  EventLog& Watch(Character& c) {
    EventLog& log = engine->CreateGameObject("EventLog").AddComponent<EventLog>();
    log.Watch(c);
    return log;
  }
  // A character with its body and capsule, tilted and scaled as an author might leave it.
  PlayerCharacter& SpawnWithBody() {
    engine::GameObject& object = engine->CreateGameObject("Player");
    // The object stays inactive while its components are added and the character's fields are
    // filled in. Set-up then runs on activation with the final mass, height and radius instead of
    // the defaults.
    object.SetActive(false);
    object.GetTransform().SetLocalRotation(engine::EulerDegrees({20.0f, 90.0f, 10.0f}));
    object.GetTransform().SetLocalScale(glm::vec3(2.0f));
    object.AddComponent<engine::Rigidbody>();
    // Starts as a trigger on purpose: the set-up test expects the flag to be cleared, which would
    // prove nothing if the capsule were already solid.
    object.AddComponent<engine::CapsuleCollider>().isTrigger = true;
    PlayerCharacter& character = object.AddComponent<PlayerCharacter>();
    character.mass = 70.0f;
    character.height = 1.8f;
    character.radius = 0.4f;
    object.SetActive(true);
    return character;
  }
  std::string VisualName(const Character& c) const {
    // The renderer may be null, so it is checked before its name is read; a missing visual then
    // shows up as a failed name comparison rather than a crash.
    auto* visual = c.CurrentCharacterRenderer();
    return visual ? visual->Name() : "";
  }
};

// Health changes and where they leave the character (thresholds 10 / 30 / 60).
struct HealthCase {
  const char* name;
  // Applied in order to one character, so each value is judged against the health and level the
  // previous one left. {35, 25} is a rise to level 3 followed by a loss, not two separate trials.
  std::vector<int> assignments;  // health rule calls after creation (health 1, level 1)
  int health;
  int level;
  // One entry per rise, holding the level reached. A jump from level 1 to 3 gives a single 3 with
  // no 2 before it, and falling adds nothing.
  std::vector<int> levelUps;  // onCharacterLeveledUp arguments, after creation
  int deaths;
  // The visual built by the latest rise, which can be ahead of the level: after {35, 25} the level
  // is 2 but the level 3 visual is still shown.
  const char* visual;
};

TEST_F(CharacterTest, HealthRuleMovesTheLevelByTheThresholds) {
  // The maximum is a special case. 129 is clamped to 60, and although 60 is also a threshold,
  // reaching it leaves the level alone: from 29 the character stays in level 2, from 35 it stays
  // in level 3.
  const std::vector<HealthCase> cases = {
      {"reaching the first threshold evolves", {10}, 10, 2, {2}, 0, "OneLevel2"},
      {"just below a threshold stays", {9}, 9, 1, {}, 0, "OneLevel1"},
      {"a big meal skips a level", {41}, 41, 3, {3}, 0, "OneLevel3"},
      {"the maximum keeps the level it came from", {29, 129}, 60, 2, {2}, 0, "OneLevel2"},
      {"reaching the maximum from level 3 keeps level 3", {35, 60}, 60, 3, {3}, 0, "OneLevel3"},
      {"a loss across a threshold devolves quietly", {35, 25}, 25, 2, {3}, 0, "OneLevel3"},
      {"rising again after a devolution rebuilds", {35, 25, 31}, 31, 3, {3, 3}, 0, "OneLevel3"},
      {"zero kills in level 1", {20, 0}, 0, 1, {2}, 1, "OneLevel2"},
      {"below zero clamps to zero", {-5}, 0, 1, {}, 1, "OneLevel1"},
  };
  for (const HealthCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerCharacter& character = Spawn();
    EXPECT_EQ(character.CurrentHealth(), 1);
    EXPECT_EQ(character.CurrentLevel(), 1);
    std::vector<int> levelUps;
    int deaths = 0;
    // Added after the spawn, so the level and health set during creation are not counted. The
    // lambdas hold references to this iteration's locals, which is why the character has to be
    // gone before the iteration ends.
    character.onCharacterLeveledUp.AddListener(&character, [&](int l) { levelUps.push_back(l); });
    character.onCharacterDied.AddListener(&character, [&] { ++deaths; });
    for (int h : c.assignments) character.SetCurrentHealth(h);
    EXPECT_EQ(character.CurrentHealth(), c.health);
    EXPECT_EQ(character.CurrentLevel(), c.level);
    EXPECT_EQ(levelUps, c.levelUps);
    EXPECT_EQ(deaths, c.deaths);
    EXPECT_EQ(VisualName(character), c.visual);
    // Destroying and stepping here keeps one case's character from living on into the next, where
    // it could still answer events.
    engine->Destroy(character.Owner());
    Step();
  }
  EXPECT_THAT(TakeErrors(), ::testing::IsEmpty());
}

TEST_F(CharacterTest, LevelUpRunsBeforeTheHealthUpdateAndDeathComesLast) {
  PlayerCharacter& character = Spawn();
  EventLog& log = Watch(character);
  // 1 + 9 lands exactly on the threshold of 10. The level-up listener already sees the new health,
  // hence "at 10", and the general health update follows it.
  character.AddHealth(9);
  character.SetCurrentHealth(0);
  EXPECT_THAT(log.events, ElementsAre("leveledUp 2 at 10", "health 10", "health 0", "died"));
}

TEST_F(CharacterTest, RisingReplacesTheVisualAndFallingKeepsIt) {
  PlayerCharacter& character = Spawn();
  engine::GameObject* first = character.CurrentCharacterRenderer();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Parent(), &character.Owner());
  EXPECT_EQ(first->GetTransform().LocalPosition(), glm::vec3(0.0f, -0.93f, 0.0f));
  EXPECT_EQ(first->GetTransform().LocalScale(), glm::vec3(1.0f));  // level 1's starting scale

  character.SetCurrentHealth(12);
  engine::GameObject* second = character.CurrentCharacterRenderer();
  // The old visual is marked destroyed within the health call itself; no engine step is needed in
  // between.
  EXPECT_TRUE(first->IsDestroyed());
  EXPECT_EQ(second->Name(), "OneLevel2");
  EXPECT_EQ(second->GetTransform().LocalScale(), glm::vec3(1.5f));

  // 3 is below the threshold of 10, so the level drops to 1, yet the same object stays in place.
  // Comparing pointers rather than names also rules out a rebuilt visual with the same name.
  character.SetCurrentHealth(3);
  EXPECT_EQ(character.CurrentLevel(), 1);
  EXPECT_EQ(character.CurrentCharacterRenderer(), second);
  EXPECT_FALSE(second->IsDestroyed());
}

TEST_F(CharacterTest, EvolvingPlaysTheLevelsEffectWhichRemovesItselfOncePlayed) {
  PlayerCharacter& character = Spawn();
  character.SetCurrentHealth(10);
  engine::GameObject* visual = character.CurrentCharacterRenderer();
  ASSERT_EQ(visual->Children().size(), 1u);
  engine::GameObject* effect = visual->Children().front();
  EXPECT_EQ(effect->Name(), "Evolve");
  EXPECT_NE(effect->GetComponent<ParticleEffectController>(), nullptr);
  // A Ref turns false once its object is gone, so the end of the effect can be checked without
  // touching the raw pointer, which must not be used after the long step.
  engine::Ref<engine::GameObject> ref(effect);
  Step(3);
  EXPECT_TRUE(ref) << "still playing";
  Step(30);  // the 0.1 s cycle and its 0.05 s particles are over
  EXPECT_FALSE(ref);
}

// Who sees which speed: before the first touch any change recomputes the top
// speed; after it, only gains do.
TEST_F(CharacterTest, TopSpeedFollowsHealthButLossesAfterTheFirstTouchKeepIt) {
  PlayerCharacter& character = Spawn();
  // Health 1 in level 1: the band 1..10 starts at 2 units per second.
  EXPECT_FLOAT_EQ(character.MaxSidewaysSpeed(), 2.0f);
  character.SetCurrentHealth(20);  // level 2, halfway through 10..30: 3 .. 4
  EXPECT_FLOAT_EQ(character.MaxSidewaysSpeed(), 3.5f);
  // A quarter of the way through 10..30: 3 + (15 - 10) / 20 = 3.25. Before the first touch a loss
  // lowers the speed as well.
  character.SetCurrentHealth(15);
  EXPECT_FLOAT_EQ(character.MaxSidewaysSpeed(), 3.25f);

  hub->onMainMenuFirstTouchReceived.Invoke();
  // Recomputed, 11 would give 3 + 1 / 20 = 3.05; the unchanged 3.25 shows that the loss was
  // ignored for speed although health did fall.
  character.SetCurrentHealth(11);
  EXPECT_FLOAT_EQ(character.MaxSidewaysSpeed(), 3.25f);
  character.SetCurrentHealth(30);  // level 3 at its lower end
  EXPECT_FLOAT_EQ(character.MaxSidewaysSpeed(), 4.0f);
}

TEST_F(CharacterTest, RemoteSpeedMultiplierAppliesFromTheNextUpdateAndZeroReadsAsStanding) {
  DVR::CHARACTER_SPEED = 2.0;
  PlayerCharacter& fast = Spawn();
  EXPECT_FLOAT_EQ(fast.MaxSidewaysSpeed(), 2.0f);  // computed with the default 1
  EXPECT_FLOAT_EQ(fast.MaxSidewaysSpeedMultiplier(), 2.0f);
  // Health 10 is the lower end of level 2, worth 3 units per second, and the multiplier of 2 now
  // applies: 3 * 2 = 6.
  fast.SetCurrentHealth(10);
  EXPECT_FLOAT_EQ(fast.MaxSidewaysSpeed(), 6.0f);

  DVR::CHARACTER_SPEED = 0.0;
  PlayerCharacter& still = Spawn();
  still.SetCurrentHealth(5);
  EXPECT_FLOAT_EQ(still.MaxSidewaysSpeed(), 0.0f);
  // The normalized speed is a share of the top speed, which is zero here. The result has to be a
  // plain 0 and not the outcome of dividing by zero.
  EXPECT_FLOAT_EQ(still.CurrentSidewaysSpeedNormalized(), 0.0f);
}

// Armour drops every loss without a word, except right after a reset.
struct ArmourCase {
  const char* name;
  // Gets the fixture as well as the character, because some cases act through the hub, the hooks
  // or a newly created obstacle instead of calling the character.
  std::function<void(CharacterTest&, PlayerCharacter&)> act;
  int health;
  int level;
  // Counts updates raised by the act alone; the listener is added after the character has been
  // brought to 35. Zero means the loss was dropped without notifying anyone.
  int healthEvents;
};

TEST_F(CharacterTest, ArmourBlocksLossesButNotTheResets) {
  // Static, so the captureless hook below can return its address, and the pointer stays valid for
  // as long as a character may hold it.
  static game::Armour plate;
  hooks->getArmour = [](int id) -> const game::Armour* { return id == 7 ? &plate : nullptr; };
  // The armour is stored for character 1 before any spawn, so each case starts already wearing it.
  save->SetCurrentArmourID(1, 7);

  const std::vector<ArmourCase> cases = {
      {"a plain loss", [](CharacterTest&, PlayerCharacter& c) { c.RemoveHealth(20); }, 35, 3, 0},
      {"a lethal obstacle",
       [](CharacterTest& t, PlayerCharacter&) {
         Obstacle& spikes = t.engine->CreateGameObject("Spikes").AddComponent<Obstacle>();
         spikes.instantKill = true;
         t.hooks->isInstantKill = [](const Obstacle& o) { return o.instantKill; };
         t.hub->onPlayerHitObstacle.Invoke(&spikes);
       },
       35, 3, 0},
      {"a gain still counts", [](CharacterTest&, PlayerCharacter& c) { c.AddHealth(5); }, 40, 3, 1},
      {"a revive after an instant kill",
       [](CharacterTest&, PlayerCharacter& c) {
         c.KillInstantly();
         c.ReviveCharacter();
       },
       60, 3, 3},
      {"a character change",
       [](CharacterTest& t, PlayerCharacter&) { t.hub->onCharacterChanged.Invoke(); }, 1, 1, 1},
  };
  for (const ArmourCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerCharacter& character = Spawn();
    character.SetCurrentHealth(35);
    ASSERT_NE(character.Armour(), nullptr);
    EXPECT_FALSE(character.CanTakeDamage());
    int healthEvents = 0;
    character.onCharacterHealthUpdated.AddListener(&character, [&](Character*) { ++healthEvents; });
    c.act(*this, character);
    EXPECT_EQ(character.CurrentHealth(), c.health);
    EXPECT_EQ(character.CurrentLevel(), c.level);
    EXPECT_EQ(healthEvents, c.healthEvents);
    // The last case raises a hub event, so characters from earlier cases must be gone by then or
    // they would react to it too.
    engine->Destroy(character.Owner());
    Step();
  }
}

TEST_F(CharacterTest, ObstaclesCostTheBallDamageOrKillAndShowTheirMarker) {
  DVR::BOSS_BALLS_DAMAGE_MULTIPLIER = 1.5;  // 7 * 1.5 = 10.5, rounds to even: 10
  hooks->isInstantKill = [](const Obstacle& o) { return o.instantKill; };
  PlayerCharacter& character = Spawn();
  character.SetCurrentHealth(35);
  EventLog& log = Watch(character);
  Obstacle& rock = engine->CreateGameObject("Rock").AddComponent<Obstacle>();
  hub->onPlayerHitObstacle.Invoke(&rock);
  // 35 - 10 = 25, which is below the threshold of 30, so the hit also costs a level. The log shows
  // no entry for that drop, only the health update.
  EXPECT_EQ(character.CurrentHealth(), 25);
  EXPECT_EQ(character.CurrentLevel(), 2);

  // The hook reads the flag at the moment of the hit, so the same rock that only did damage before
  // is now lethal.
  rock.instantKill = true;
  hub->onPlayerHitObstacle.Invoke(&rock);
  EXPECT_EQ(character.CurrentHealth(), 0);
  EXPECT_EQ(character.CurrentLevel(), 1);
  EXPECT_THAT(log.events, ElementsAre("health 25", "health 0", "died"));
  EXPECT_NE(engine->Scenes().ActiveScene()->Find("hit"), nullptr);
}

struct ReviveCase {
  const char* name;
  bool level4Unlocked;
  // Brings the character to its death; the cases differ in the health, level and visual they leave
  // behind, while the revive must end the same way for all of them.
  std::function<void(PlayerCharacter&)> die;
  int maxHealth;
  int level;
};

TEST_F(CharacterTest, ReviveEndsAtFullHealthInTheLastLevelWithAFreshVisual) {
  const std::vector<ReviveCase> cases = {
      {"dead at zero", false, [](PlayerCharacter& c) { c.SetCurrentHealth(0); }, 60, 3},
      {"killed in a volume at level 2", false,
       [](PlayerCharacter& c) {
         c.SetCurrentHealth(20);
         c.KillInstantly();
       },
       60, 3},
      {"killed at full health still in level 1", false,
       [](PlayerCharacter& c) {
         // Going from 1 straight to the maximum keeps level 1. Health alone therefore says nothing
         // about the level here, and the revive still has to end in level 3.
         c.SetCurrentHealth(60);
         c.KillInstantly();
       },
       60, 3},
      {"with level 4 unlocked", true, [](PlayerCharacter& c) { c.SetCurrentHealth(0); }, 100, 4},
  };
  for (const ReviveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Written for every case, false included, and before the spawn, so the unlock is known when
    // the character is created and never carries over from another case.
    save->SetCharacterLevel4Unlocked(1, c.level4Unlocked);
    PlayerCharacter& character = Spawn();
    c.die(character);
    // Taken after the death and before the revive. It must turn false even if the character
    // already showed a visual, since a revive builds a new one instead of keeping the old.
    engine::Ref<engine::GameObject> before(character.CurrentCharacterRenderer());
    EventLog& log = Watch(character);
    character.ReviveCharacter();
    EXPECT_EQ(character.CurrentHealth(), c.maxHealth);
    EXPECT_EQ(character.CurrentLevel(), c.level);
    EXPECT_FALSE(before);
    EXPECT_EQ(VisualName(character), "OneLevel" + std::to_string(c.level));
    EXPECT_EQ(log.Count("revived"), 1);
    // Listeners of the revive event may rely on health, level and visual being final, because no
    // other logged event follows it.
    EXPECT_EQ(log.events.back(), "revived");
    engine->Destroy(character.Owner());
    Step();
  }
}

TEST_F(CharacterTest, CharacterChangeResetsUnlessTheBossFightHasStarted) {
  PlayerCharacter& character = Spawn();
  character.SetCurrentHealth(35);
  save->SetCurrentCharacterID(2);  // raises onCharacterChanged
  EXPECT_EQ(character.CurrentCharacterData()->characterID, 2);
  EXPECT_EQ(character.CurrentHealth(), 1);
  EXPECT_EQ(character.CurrentLevel(), 1);
  EXPECT_EQ(VisualName(character), "TwoLevel1");
  EXPECT_EQ(character.MaxHealth(), 40);

  // From here on a change of character no longer resets anything. The character keeps health 20
  // and the second character's level 3 visual even though the save names character 1 again.
  hub->onBossFightStarted.Invoke();
  character.SetCurrentHealth(20);
  save->SetCurrentCharacterID(1);
  EXPECT_EQ(character.CurrentHealth(), 20);
  EXPECT_EQ(VisualName(character), "TwoLevel3");
}

TEST_F(CharacterTest, Level2RewardHoldsAcrossACharacterChangeUntilTheFirstTouch) {
  PlayerCharacter& character = Spawn();
  // The reward acts as a lasting state and not as a single gain: each character change before the
  // first touch restarts in level 2, with a health that depends on the character (12 for the
  // first, 7 for the second).
  hub->onMainMenuLevel2RVRewarded.Invoke();
  EXPECT_EQ(character.CurrentHealth(), 12);
  EXPECT_EQ(character.CurrentLevel(), 2);

  save->SetCurrentCharacterID(2);
  EXPECT_EQ(character.CurrentHealth(), 7);  // the second character's level 2 start
  EXPECT_EQ(character.CurrentLevel(), 2);

  hub->onMainMenuFirstTouchReceived.Invoke();
  save->SetCurrentCharacterID(1);
  EXPECT_EQ(character.CurrentHealth(), 1);
  EXPECT_EQ(character.CurrentLevel(), 1);
}

TEST_F(CharacterTest, StoredCharacterIDWithoutARecordPlaysTheFirstCommonOneAndKeepsTheKey) {
  // Written straight to the store, with an ID that has no record, before the character is created
  // and looks it up.
  store->SetInt(save_keys::kCurrentCharacterID, 42);
  PlayerCharacter& character = Spawn();
  ASSERT_NE(character.CurrentCharacterData(), nullptr);
  EXPECT_EQ(character.CurrentCharacterData()->characterID, 1);
  EXPECT_EQ(VisualName(character), "OneLevel1");
  // Rises to level 3 and falls back to level 1, so the character data is needed again several
  // times. A lookup that reported the bad ID each time would leave more than one error.
  character.SetCurrentHealth(35);
  character.SetCurrentHealth(5);
  EXPECT_EQ(character.CurrentLevel(), 1);
  // Reported once, not at every health change; the key is left for the player.
  auto errors = TakeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("42"), std::string::npos) << errors[0];
  EXPECT_EQ(store->GetInt(save_keys::kCurrentCharacterID, 0), 42);
}

TEST_F(CharacterTest, FoodGivesHealthBelowTheMaximumAndACoinAtIt) {
  PlayerCharacter& character = Spawn();
  EventLog& log = Watch(character);
  int coinUpdates = 0;
  hub->onPlayerLevelCoinsUpdated.AddListener(&character, [&] { ++coinUpdates; });
  std::vector<int> markerValues;
  hooks->setMarkerValue = [&](engine::GameObject& marker, int value) {
    markerValues.push_back(value);
    EXPECT_TRUE(marker.Name() == "pickup" || marker.Name() == "coins") << marker.Name();
  };

  character.ApplyFoodGain(9, 1);
  EXPECT_EQ(character.CurrentHealth(), 10);
  character.SetCurrentHealth(60);
  log.events.clear();
  // At the maximum the food pays one flat coin: neither the gain of 5 nor the second argument 3
  // changes the amount, and the marker shows 1.
  character.ApplyFoodGain(5, 3);
  EXPECT_EQ(character.CurrentHealth(), 60);
  EXPECT_EQ(character.CoinsCollectedInThisLevel(), 1);
  EXPECT_EQ(coinUpdates, 1);
  character.ApplyFoodGain(0, 2);  // a food that could not be eaten
  EXPECT_EQ(character.CoinsCollectedInThisLevel(), 1);
  EXPECT_THAT(markerValues, ElementsAre(1, 1));
  // The log was cleared after reaching 60, so these two entries belong to the last two calls. Each
  // raises a health update although health did not move, even the one with a gain of 0.
  EXPECT_THAT(log.events, ElementsAre("health 60", "health 60"));
}

TEST_F(CharacterTest, FoodHitEatsOnceAnnouncesItAndRefusesFoodAboveTheLevel) {
  PlayerCharacter& character = Spawn();
  std::vector<Food*> announced;
  hub->onFoodAboutToBeEaten.AddListener(&character, [&](Food* f) { announced.push_back(f); });
  EventLog& log = Watch(character);
  Food& cake = engine->CreateGameObject("Cake").AddComponent<Food>();
  cake.health = 4;
  // Above the character's level 1, so the cake is refused before it is announced and gives no
  // health.
  cake.requiredLevel = 2;
  character.OnFoodHit(&cake);
  EXPECT_EQ(character.CurrentHealth(), 1);
  EXPECT_TRUE(announced.empty());

  Food& apple = engine->CreateGameObject("Apple").AddComponent<Food>();
  apple.health = 3;
  character.OnFoodHit(&apple);
  character.OnFoodHit(&apple);  // the second contact of the same frame
  EXPECT_EQ(character.CurrentHealth(), 4);
  EXPECT_THAT(announced, ElementsAre(&apple));
  EXPECT_EQ(log.Count("foodEaten"), 1);
  // Three updates for three contacts, although health changed only once, from 1 to 4. Listeners
  // must not take an update as proof of a change.
  EXPECT_EQ(log.Count("health"), 3);
}

TEST_F(CharacterTest, CoinsAndTheBossCoinsAddToTheLevelsTally) {
  PlayerCharacter& character = Spawn();
  int updates = 0;
  hub->onPlayerLevelCoinsUpdated.AddListener(&character, [&] { ++updates; });
  Coins& coins = engine->CreateGameObject("Coins").AddComponent<Coins>();
  coins.value = 5;
  character.OnCoinsHit(&coins);
  // The same coins again: the tally gets 5 only once, 5 + 30 = 35, while the update event is
  // raised for all three calls.
  character.OnCoinsHit(&coins);
  hub->onBossHitCoins.Invoke(30);
  EXPECT_EQ(character.CoinsCollectedInThisLevel(), 35);
  EXPECT_EQ(updates, 3);

  // The boss's coins go to the player's character only; a plain Character hears the same event and
  // its tally stays at 0.
  Character& plain = Spawn<Character>();
  hub->onBossHitCoins.Invoke(30);
  EXPECT_EQ(plain.CoinsCollectedInThisLevel(), 0);
}

TEST_F(CharacterTest, TooBigFoodRespondsOnlyAfterTheFirstTouch) {
  PlayerCharacter& character = Spawn();
  int tooWeak = 0;
  hub->onTooWeakFoodHit.AddListener(&character, [&](FoodCollider*) { ++tooWeak; });
  FoodCollider& melon = engine->CreateGameObject("Melon").AddComponent<FoodCollider>();
  // Before the first touch the hit is swallowed whole, with neither the hub event nor the marker.
  character.OnTooWeakFoodHit(&melon);
  EXPECT_EQ(tooWeak, 0);
  EXPECT_EQ(engine->Scenes().ActiveScene()->Find("too_weak"), nullptr);
  hub->onMainMenuFirstTouchReceived.Invoke();
  character.OnTooWeakFoodHit(&melon);
  EXPECT_EQ(tooWeak, 1);
  EXPECT_NE(engine->Scenes().ActiveScene()->Find("too_weak"), nullptr);
}

TEST_F(CharacterTest, PunchesAndTheKickHitTheBossWithTheLevelsDamage) {
  std::vector<int> damage;
  hooks->damageBoss = [&](int d) { damage.push_back(d); };
  int punched = 0;
  int kickStart = 0;
  int kickEnd = 0;
  PlayerCharacter& character = Spawn();
  hub->onBossGotPunched.AddListener(&character, [&] { ++punched; });
  hub->onCharacterKickSlowMotionPointReached.AddListener(&character, [&] { ++kickStart; });
  hub->onCharacterKickSlowMotionEndPointReached.AddListener(&character, [&] { ++kickEnd; });
  character.SetCurrentHealth(35);
  character.OnAnimationAttackPointReached();
  // The start point of the kick only announces itself. The damage comes with the end point, so the
  // three calls produce two hits of 15, the level 3 amount.
  character.OnKickSlowMotionPointReached();
  character.OnKickSlowMotionEndPointReached();
  EXPECT_THAT(damage, ElementsAre(15, 15));
  EXPECT_EQ(punched, 1);
  EXPECT_EQ(kickStart, 1);
  EXPECT_EQ(kickEnd, 1);
}

class CharacterWithoutFightDamageTest : public CharacterTest {
 protected:
  void SetUp() override {
    // The settings have to be written before Boot, which is why the base SetUp is not called: it
    // would boot with the defaults first.
    GameSettings off = MakeSettings();
    off.turnOffBossFightDamage = true;
    WriteSettings(off);
    Boot();
  }
};

TEST_F(CharacterWithoutFightDamageTest, PunchesLeaveTheBossButTheKickStillLands) {
  std::vector<int> damage;
  hooks->damageBoss = [&](int d) { damage.push_back(d); };
  int punched = 0;
  PlayerCharacter& character = Spawn();
  hub->onBossGotPunched.AddListener(&character, [&] { ++punched; });
  character.OnAnimationAttackPointReached();
  character.OnKickSlowMotionEndPointReached();
  // The single hit is the kick's, with 5 for level 1. The setting takes away the punch's damage
  // but not its event, so reactions to a punch still run.
  EXPECT_THAT(damage, ElementsAre(5));
  EXPECT_EQ(punched, 1);
}

TEST_F(CharacterTest, WornItemsReloadOnEveryRiseAndOnTheirHubEvents) {
  static game::Armour plate;
  static game::Weapon hammer;
  hammer.launchForceMultiplier = 0.25f;
  hooks->getArmour = [](int id) -> const game::Armour* { return id == 3 ? &plate : nullptr; };
  hooks->getWeapon = [](int id) -> const game::Weapon* { return id == 4 ? &hammer : nullptr; };
  hooks->weaponLaunchForceMultiplier = [](const game::Weapon& w) {
    return w.launchForceMultiplier;
  };
  PlayerCharacter& character = Spawn();
  EXPECT_EQ(character.Armour(), nullptr);
  EXPECT_FLOAT_EQ(character.BossLaunchForceMultiplier(), 1.5f);

  std::vector<std::string> seen;
  character.onArmourChanged.AddListener(&character,
                                        [&](const game::Armour*) { seen.push_back("armour"); });
  character.onWeaponChanged.AddListener(&character,
                                        [&](const game::Weapon*) { seen.push_back("weapon"); });
  character.onWingsEnabledChanged.AddListener(&character, [&] { seen.push_back("wings"); });
  save->SetCurrentArmourID(1, 3);
  save->SetCurrentWeaponID(1, 4);
  save->SetWingsEnabled(1, true);
  EXPECT_THAT(seen, ElementsAre("armour", "weapon", "wings"));
  EXPECT_EQ(character.Armour(), &plate);
  EXPECT_EQ(character.CurrentWeapon(), &hammer);
  EXPECT_TRUE(character.WingsEnabled());
  // The weapon's share is added to the base and not multiplied with it: 1.5 + 0.25 = 1.75.
  EXPECT_FLOAT_EQ(character.BossLaunchForceMultiplier(), 1.75f);

  seen.clear();
  character.SetCurrentHealth(10);  // rising reloads all three
  EXPECT_THAT(seen, ElementsAre("armour", "weapon", "wings"));
  seen.clear();
  save->SetCurrentArmourID(1, -1);  // an empty armour is stored without an event
  // The getter answers null at once although no listener ran, so code that only follows the change
  // event would still hold the old armour.
  EXPECT_EQ(character.Armour(), nullptr);
  EXPECT_TRUE(seen.empty());
}

TEST_F(CharacterTest, SetUpMakesAnUprightSolidBodyThatOnlySlidesAndTurns) {
  PlayerCharacter& character = SpawnWithBody();
  engine::Rigidbody* body = character.CharacterRigidbody();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->mass, 70.0f);
  EXPECT_FLOAT_EQ(body->angularDrag, 0.0f);
  EXPECT_EQ(body->constraints,
            (engine::RigidbodyConstraints{false, true, false, true, true, true}));
  EXPECT_EQ(body->interpolation, engine::RigidbodyInterpolation::Interpolate);
  auto* capsule = character.Owner().GetComponent<engine::CapsuleCollider>();
  EXPECT_FALSE(capsule->isTrigger);
  EXPECT_FLOAT_EQ(capsule->height, 1.8f);
  EXPECT_FLOAT_EQ(capsule->radius, 0.4f);
  const engine::Transform& t = character.GetTransform();
  EXPECT_EQ(t.LocalScale(), glm::vec3(1.0f));
  EXPECT_NEAR(t.Up().y, 1.0f, 1e-5f);       // no tilt left
  // The starting rotation had a heading of 90 degrees along with its tilt. Only the tilt is
  // removed, so forward still points along x.
  EXPECT_NEAR(t.Forward().x, 1.0f, 1e-5f);  // the heading kept

  // Horizontally this is sqrt(9 + 16) = 5. Divided by the top speed of 2 at health 1 it gives 2.5,
  // so the normalized speed is not capped at 1.
  body->SetVelocity({3.0f, 5.0f, 4.0f});
  EXPECT_FLOAT_EQ(character.CurrentSpeed(), 5.0f);  // the vertical part does not count
  EXPECT_FLOAT_EQ(character.CurrentSidewaysSpeedNormalized(), 2.5f);
}

TEST_F(CharacterTest, ChestsPushAWeakCharacterBackAndOpenForAStrongOne) {
  PlayerCharacter& character = SpawnWithBody();
  character.GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
  CoinChest& chest = engine->CreateGameObject("Chest").AddComponent<CoinChest>();
  // Two units ahead and one lower than the character. The push below has no vertical part, so the
  // height difference is left out of its direction.
  chest.GetTransform().SetPosition({0.0f, 0.0f, 2.0f});
  EventLog& log = Watch(character);
  std::vector<CoinChest*> reported;
  character.onLevel3CharacterHitCoinChest.AddListener(&character,
                                                      [&](CoinChest* c) { reported.push_back(c); });

  character.SetCurrentHealth(20);  // level 2: too weak
  character.OnCoinChestHit(&chest);
  EXPECT_TRUE(character.IsFalling());
  EXPECT_EQ(character.CharacterRigidbody()->Velocity(), glm::vec3(0.0f, 0.0f, -4.0f));
  EXPECT_NE(engine->Scenes().ActiveScene()->Find("too_weak"), nullptr);
  EXPECT_EQ(log.Count("chestOpened"), 0);
  EXPECT_TRUE(reported.empty());

  character.SetCurrentHealth(35);  // level 3 clears the fall and opens chests
  EXPECT_FALSE(character.IsFalling());
  character.OnCoinChestHit(&chest);
  // Opening a chest stops the character, which also clears the speed of -4 left over from the
  // push.
  EXPECT_EQ(character.CharacterRigidbody()->Velocity(), glm::vec3(0.0f));
  EXPECT_NEAR(character.GetTransform().Forward().z, 1.0f, 1e-5f);  // facing the chest
  EXPECT_EQ(log.Count("chestOpened"), 1);
  EXPECT_THAT(reported, ElementsAre(&chest));
}

TEST_F(CharacterTest, MarkersStandAboveTheVisualSizedByTheCameraDistance) {
  hooks->mainCameraPosition = [] {
    return std::optional<glm::vec3>(glm::vec3(3.0f, 8.0f, -20.0f));
  };
  bool onBridge = false;
  // Reads the local by reference at each call, so flipping it later switches the state for the
  // second marker only.
  hooks->isRunnerStateEnabled = [&] { return onBridge; };
  PlayerCharacter& character = Spawn();
  character.GetTransform().SetPosition({1.0f, 0.0f, 10.0f});
  character.SetCurrentHealth(12);  // level 2: visual scale 1.5
  character.SpawnCollectibleText(2);
  engine::GameObject* pickup = engine->Scenes().ActiveScene()->Find("pickup");
  ASSERT_NE(pickup, nullptr);
  // Measured from the visual, which hangs 0.93 below the character, and not from the character's
  // own position.
  const glm::vec3 expected = glm::vec3(1.0f, -0.93f, 10.0f) + glm::vec3(0.0f, 3.0f, 0.0f);
  EXPECT_NEAR(glm::length(pickup->GetTransform().Position() - expected), 0.0f, 1e-4f);
  // Only the distance along z counts. The camera is also 2 units aside and 8 above, and a
  // straight-line distance would come out larger than 30.
  EXPECT_FLOAT_EQ(pickup->GetTransform().LocalScale().x, 3.0f);  // 0.1 * |-20 - 10|

  onBridge = true;
  character.SpawnCoinsCollectedText(4);
  engine::GameObject* coins = engine->Scenes().ActiveScene()->Find("coins");
  ASSERT_NE(coins, nullptr);
  // Turned away from the camera's point at its own height, so its text reads right.
  const glm::vec3 forward = coins->GetTransform().Forward();
  // Both points are put at height 0 before subtracting, so the camera's height of 8 does not tilt
  // the expected direction. A dot product of -1 then means facing exactly away.
  const glm::vec3 toCamera = glm::normalize(
      glm::vec3(3.0f, 0.0f, -20.0f) -
      glm::vec3(coins->GetTransform().Position().x, 0.0f, coins->GetTransform().Position().z));
  EXPECT_NEAR(glm::dot(forward, toCamera), -1.0f, 1e-4f);
}

}  // namespace
}  // namespace game::testing
