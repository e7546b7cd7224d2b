// Coins and chests: collection once, the boss's pick-ups, the magnet, the
// end-of-level targets, and the chest's bumps, strike, opening and burst.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/particles/particle_system.h"
#include "game/core/target_save_data_controller.h"
#include "game/level/level_world_hooks.h"
#include "game/world/chest_collected_coins.h"
#include "game/world/coin_chest.h"
#include "game/world/coin_magnet_component.h"
#include "game/world/coins.h"
#include "world_fixture.h"

namespace world_test {
namespace {

using game::Coins;

// A coin pickup; a top-level one shows its value on a label.
nlohmann::json CoinNode(int value, bool twoColliders = false, bool label = true) {
  nlohmann::json coins = {{"type", "Coins"}, {"numberOfCoins", value}};
  // This refers by name to the child added further down, so the reference and the child depend on
  // the same flag.
  if (label) coins["numberOfCoinsText"] = "Label";
  nlohmann::json components = {coins, {{"type", "SphereCollider"}, {"radius", 0.4}}};
  // A second collider on the same object lets one pass of the player produce two contacts with a
  // single coin.
  if (twoColliders) {
    components.push_back({{"type", "BoxCollider"}, {"size", {0.6, 0.6, 0.6}}, {"isTrigger", true}});
  }
  nlohmann::json node = {{"name", "Coin"}, {"components", components}};
  if (label) node["children"] = {{{"name", "Label"}, {"components", {{{"type", "TextLabel"}}}}}};
  return node;
}

TEST_F(WorldScene, CoinsGoOntoTheCoinsLayerAsATriggerShowingTheirValue) {
  BootWithPlayer();
  Coins* coins = Place("coin", CoinNode(7), {5, 0, 5}).GetComponent<Coins>();
  EXPECT_EQ(coins->Owner().layer, engine->Layers().NameToLayer("Coins"));
  // CoinNode sets no isTrigger on its sphere, so the trigger state is not something the node asked
  // for.
  EXPECT_TRUE(coins->CoinsCollider()->isTrigger);
  EXPECT_EQ(coins->numberOfCoinsText->text, "7");
}

TEST_F(WorldScene, CoinsAreCollectedOnceEvenWhenTouchedTwiceInOneStep) {
  BootWithPlayer();
  FirstTouch();
  // Collecting destroys the coin, so the test holds a Ref, which turns false, where a plain
  // pointer would dangle.
  engine::Ref<Coins> coins(
      Place("coin", CoinNode(5, /*twoColliders=*/true), {0, 0, 3}).GetComponent<Coins>());
  events.clear();
  // A step is 0.02 seconds, so 40 steps at speed 4 cover 3.2 units and carry the player over the
  // coin at z = 3.
  Drive({0, 0, 4}, 40);
  EXPECT_FALSE(coins) << "collected and gone";
  EXPECT_EQ(player->CoinsCollectedInThisLevel(), 5);
  EXPECT_EQ(Count("onCoinsCollected"), 1);
}

TEST_F(WorldScene, CoinsStayWhereTheyAreBeforeTheFirstTouch) {
  BootWithPlayer();
  Coins* coins = Place("coin", CoinNode(5), {0, 0, 3}).GetComponent<Coins>();
  Drive({0, 0, 4}, 40);
  EXPECT_FALSE(coins->IsDestroyed());
  EXPECT_FALSE(coins->Used());
  EXPECT_EQ(player->CoinsCollectedInThisLevel(), 0);
}

TEST_F(WorldScene, TheFlyingBossCollectsCoinsForThePlayer) {
  BootWithPlayer();
  engine::Ref<Coins> coins(Place("coin", CoinNode(25), {10, 0, 10}).GetComponent<Coins>());
  // The boss part starts 4 units short of the coin and has gravity off, so it stays at the coin's
  // height. FirstTouch is not called here, so this pick-up does not depend on it.
  engine::GameObject& boss = Place("boss",
                                   {{"name", "BossPart"},
                                    {"layer", "Boss"},
                                    {"components",
                                     {{{"type", "Rigidbody"}, {"useGravity", false}},
                                      {{"type", "SphereCollider"}, {"radius", 0.5}}}}},
                                   {10, 0, 6});
  events.clear();
  for (int i = 0; i < 40; ++i) {
    // The velocity is set again before each step to keep the speed constant: 40 steps of 0.02
    // seconds at 5 give 4 units, from z = 6 to the coin at z = 10.
    boss.GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 5});
    Step();
  }
  EXPECT_FALSE(coins) << "collected and gone";
  EXPECT_EQ(Count("onBossHitCoins 25"), 1);
  EXPECT_EQ(player->CoinsCollectedInThisLevel(), 25) << "banked without the player touching them";
}

TEST_F(WorldScene, CoinsKnowWhenTheHighlightVolumeIsOverThem) {
  BootWithPlayer();
  // The coin is about 2.83 units from the player, just inside the highlight radius of 3, and too
  // far away to be touched.
  Coins* coins = Place("coin", CoinNode(1), {2, 0, 2}).GetComponent<Coins>();
  Step(2);
  EXPECT_TRUE(coins->IsInFoodHighlightTrigger());
  player->GetTransform().SetPosition({-20, 0, 0});
  Step(2);
  EXPECT_FALSE(coins->IsInFoodHighlightTrigger());
}

TEST_F(WorldScene, CoinMagnetPullsFromTheFirstTouchWhileInTheHighlightVolume) {
  BootWithPlayer();
  engine::GameObject& object = Place("coin", CoinNode(1), {2, 0.8f, 2});
  auto& magnet = object.AddComponent<game::CoinMagnetComponent>();
  EXPECT_FALSE(magnet.Enabled()) << "disabled on creation";
  magnet.SetMagnetSpeed(0.5f);
  magnet.SetMagnetRange(3.0f);
  // Speed and range are set before ManualAwake. The range is then read back squared, 3 * 3 = 9.
  magnet.ManualAwake();
  EXPECT_FLOAT_EQ(magnet.MagnetRangeSquared(), 9.0f);
  Step(3);
  // Exact equality is intended: before the first touch the magnet must not move the coin at all,
  // although the coin is already inside the highlight volume.
  EXPECT_EQ(object.GetTransform().Position(), glm::vec3(2, 0.8f, 2));
  FirstTouch();
  EXPECT_TRUE(magnet.Enabled());
  Step();  // starts
  Step();
  const glm::vec3 p = object.GetTransform().Position();
  // One pull at speed 0.5 covers half of the way to the player at the origin, so 2 becomes 1. A
  // second pull would give 0.5, so this also pins down that the starting step did not pull.
  EXPECT_NEAR(p.x, 1.0f, 1e-4f);
  EXPECT_NEAR(p.z, 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(p.y, 0.8f) << "keeps its own height";
}

TEST_F(WorldScene, EndLevelTargetsMarkTheirCoinsAndRememberABossHit) {
  BootWithPlayer();
  engine::GameObject& arena =
      Place("arena",
            {{"name", "Arena"},
             {"children",
              {{{"name", "Target0"}, {"children", {CoinNode(3, false, false)}}},
               {{"name", "Target1"}, {"children", {CoinNode(4, false, false)}}},
               {{"name", "Empty"}}}}},
            {0, 0, 20});
  auto* hooks = engine->GetModule<game::LevelWorldHooks>();
  ASSERT_NE(hooks, nullptr);
  hooks->markEndLevelTargetCoins(arena);
  for (Coins* coins : arena.GetComponentsInChildren<Coins>())
    EXPECT_TRUE(coins->IsOnEndLevelTarget());
  EXPECT_TRUE(hooks->addTargetController(*arena.Find("Target1"), 1));
  // A target without coins has nothing to carry a controller, and the call reports that by
  // returning false.
  EXPECT_FALSE(hooks->addTargetController(*arena.Find("Empty"), 2));
  Coins* target = arena.Find("Target1")->GetComponentInChildren<Coins>();
  // The controller is looked up on the object of the coins, not on Target1 itself, because it has
  // to notice those coins being collected.
  ASSERT_NE(target->GetComponent<game::TargetSaveDataController>(), nullptr);
  // The target must start out enabled, or the check after Collect would prove nothing.
  ASSERT_TRUE(save->GetTargetEnabled(1));
  target->Collect();
  EXPECT_FALSE(save->GetTargetEnabled(1));
}

// --- Chests ---

class ChestScene : public WorldScene {
 public:
  void BootChest(int playerHealth, bool withAttackHook = true, bool animated = true) {
    BootWithPlayer();
    player->SetCurrentHealth(playerHealth);
    FirstTouch();
    if (withAttackHook) {
      attack = &engine->CreateGameObject("Renderer").AddComponent<FakeAttackPoint>();
      // The hook hands out the fake's own event, so a test decides when the strike lands by
      // invoking it. Without the hook, attack stays null and must not be used.
      game::WorldHooks::Of(*engine).attackPointReached = [this](game::Character&) {
        return &attack->onAnimationAttackPointReached;
      };
    }
    nlohmann::json model = {{"name", "Model"},
                            {"components",
                             {{{"type", "Animator"}, {"controller", "animations/world/coin_chest"}},
                              {{"type", "CoinChestAnimEventForwarder"}}}},
                            {"children", {{{"name", "Body"}}, {{"name", "Lid"}}}}};
    nlohmann::json chestComponent = {{"type", "CoinChest"},
                                     {"chestCollider", "."},
                                     {"chestCoinPrefab", "templates/test/chest_coin"},
                                     {"numberOfChestCoinsFormed", 5},
                                     {"chestOpenParticleEffects", {"Burst"}}};
    // An unanimated chest gets neither the references nor the Model child, so no reference is left
    // pointing at a missing object.
    if (animated) {
      chestComponent["coinChestAnimator"] = "Model";
      chestComponent["coinChestAnimEventForwarder"] = "Model";
    }
    // The outer braces make this an array with one child, which is what lets the model be pushed
    // onto it below. Burst is authored inactive so that a test can see the chest switch it on.
    nlohmann::json children = {
        {{"name", "Burst"},
         {"active", false},
         {"components", {{{"type", "ParticleSystem"}, {"looping", false}, {"duration", 0.2}}}}}};
    if (animated) children.push_back(model);
    chest = Place("chest",
                  {{"name", "Chest"},
                   {"components", {chestComponent, {{"type", "BoxCollider"}, {"size", {2, 1, 1}}}}},
                   {"children", children}},
                  {0, 0, 3})
                .GetComponent<game::CoinChest>();
    ASSERT_NE(chest, nullptr);
    // Booting, setting the health and the first touch can all be recorded, so the logs are emptied
    // to make later counts start from the finished chest.
    events.clear();
    markers.clear();
  }

  // Walks into the chest and back out.
  void Bump() {
    Drive({0, 0, 4}, 40);
    // Backing off by 30 * 0.02 * 4 = 2.4 units ends the contact, so that the next approach counts
    // as a new bump.
    Drive({0, 0, -4}, 30);
  }

  std::string ChestState() {
    engine::Animator* animator = chest->coinChestAnimator.Get();
    return animator ? std::string(animator->GetCurrentAnimatorStateInfo().name) : "";
  }

  int LiveChestCoins() {
    return int(engine->FindObjectsOfType<game::ChestCollectedCoins>().size());
  }

  game::CoinChest* chest = nullptr;
  FakeAttackPoint* attack = nullptr;
};

TEST_F(ChestScene, EffectsAreReadyButStoppedOnCreation) {
  BootChest(1);
  ASSERT_EQ(chest->ChestOpenParticleSystems().size(), 1u);
  EXPECT_TRUE(chest->Owner().Find("Burst")->ActiveSelf());
  EXPECT_FALSE(chest->ChestOpenParticleSystems()[0]->IsPlaying());
}

class WeakBumps : public ChestScene, public ::testing::WithParamInterface<int> {};

TEST_P(WeakBumps, EveryBumpWigglesAndIsTooWeak) {
  BootChest(GetParam());
  for (int bump = 1; bump <= 3; ++bump) {
    Drive({0, 0, 4}, 40);
    // The count must equal the bump number, 1, 2 and 3: a weak hit does not use up the chest, and
    // staying in contact during one drive does not count again.
    EXPECT_EQ(Count("onTooWeakCoinChestHit"), bump);
    EXPECT_EQ(ChestState(), "Wiggle") << "bump " << bump;
    Drive({0, 0, -4}, 30);
  }
  EXPECT_FALSE(chest->Used());
  EXPECT_FALSE(chest->ChestOpenStarted());
  EXPECT_EQ(Count("onCoinChestOpenStarted"), 0);
  EXPECT_EQ(LiveChestCoins(), 0);
}

INSTANTIATE_TEST_SUITE_P(Chest, WeakBumps, ::testing::Values(1, HealthForLevel(2)),
                         [](const auto& info) {
                           // Wrapping the first name in std::string makes both branches of the
                           // conditional a std::string, which is the type the name generator has
                           // to return.
                           return info.param == 1 ? std::string("LevelOne") : "LevelTwo";
                         });

TEST_F(ChestScene, LevelThreeOpensTheChestAtTheFirstAttackPoint) {
  BootChest(HealthForLevel(3));
  int chestHits = 0;
  player->onLevel3CharacterHitCoinChest.AddListener(attack, [&](game::CoinChest*) { ++chestHits; });
  Drive({0, 0, 4}, 30);
  // The contact uses the chest up at once, while the opening is a separate stage that starts with
  // the attack point.
  EXPECT_TRUE(chest->Used());
  EXPECT_EQ(chestHits, 1);
  EXPECT_EQ(Count("onTooWeakCoinChestHit"), 0);
  EXPECT_FALSE(chest->ChestOpenStarted()) << "waits for the strike's hit point";

  attack->onAnimationAttackPointReached.Invoke();
  // The second call stands for a strike that reports its hit point again. The opening must still
  // start only once.
  attack->onAnimationAttackPointReached.Invoke();
  EXPECT_TRUE(chest->ChestOpenStarted());
  EXPECT_EQ(Count("onCoinChestOpenStarted"), 1);

  // The opening clip reaches its open point a quarter second in.
  Step(20);
  // Twenty steps are 0.4 seconds, past the open point at 0.25 but before the half-second flights
  // end at about 0.75, so all five coins are still in the air for the checks below.
  EXPECT_EQ(ChestState(), "Open");
  EXPECT_TRUE(chest->ChestOpenParticleSystems()[0]->IsPlaying());
  ASSERT_EQ(LiveChestCoins(), 5);
  for (auto* coin : engine->FindObjectsOfType<game::ChestCollectedCoins>()) {
    // The burst sphere is centred 3 units above the chest, which stands at (0, 0, 3).
    const glm::vec3 offset = coin->GetTransform().Position() - glm::vec3(0, 3, 3);
    EXPECT_LE(glm::length(offset), 3.0f + 1e-3f) << "within the burst sphere";
  }

  // Five coins worth 2 fly for half a second: 10 in five steps of 2, one marker.
  std::vector<int> tallies;
  player->onCharacterHealthUpdated.RemoveListenersOf(attack);
  hub->onPlayerLevelCoinsUpdated.AddListener(
      attack, [&] { tallies.push_back(player->CoinsCollectedInThisLevel()); });
  Step(40);
  // Each coin banks its own 2 on landing, so the tally climbs in steps. The marker below instead
  // shows the sum of the burst, 5 * 2 = 10, once.
  EXPECT_EQ(tallies, (std::vector<int>{2, 4, 6, 8, 10}));
  EXPECT_EQ(Count("onChestCoinCollectioinComplete"), 5);
  EXPECT_EQ(markers, std::vector<std::string>{"coins 10"});
  EXPECT_EQ(LiveChestCoins(), 0);

  // The chest stays, open, and ignores later bumps and strikes.
  Bump();
  attack->onAnimationAttackPointReached.Invoke();
  EXPECT_EQ(Count("onCoinChestOpenStarted"), 1);
  EXPECT_FALSE(chest->IsDestroyed());
}

TEST_F(ChestScene, WithoutAnAttackAnimationTheStrikeOpensAtOnce) {
  BootChest(HealthForLevel(3), /*withAttackHook=*/false, /*animated=*/false);
  Drive({0, 0, 4}, 30);
  // Nothing invokes an attack point here, so the contact alone has to start the opening.
  EXPECT_TRUE(chest->ChestOpenStarted());
  EXPECT_EQ(LiveChestCoins(), 5) << "no opening animation: the coins come at once";
}

TEST_F(ChestScene, FlyingCoinsFollowTheMovingPlayer) {
  BootWithPlayer();
  engine::GameObject& coin = Place(
      "coin",
      {{"name", "ChestCoin"},
       {"components", {{{"type", "ChestCollectedCoins"}, {"numberOfCoins", 3}, {"time", 1.0}}}}},
      {0, 4, 0});
  auto* flying = coin.GetComponent<game::ChestCollectedCoins>();
  // This coin is placed directly and not formed by a chest, so its total stays at -1, and no
  // marker is expected when it lands.
  EXPECT_EQ(flying->TotalCoins(), -1);
  Step();  // starts: the flight begins here
  player->GetTransform().SetPosition({10, 0, 0});
  Step(25);
  const glm::vec3 p = coin.GetTransform().Position();
  // After 25 steps, 0.5 of the 1.0 seconds have passed, so x should be near 5, halfway to the
  // player's new place. A flight towards the old position would have kept x near 0.
  EXPECT_GT(p.x, 3.0f);
  EXPECT_LT(p.x, 7.0f);
  engine::Ref<engine::GameObject> coinRef(coin);
  // Together with the 25 steps before, this makes 55 steps or 1.1 seconds, just past the flight
  // time of 1.0.
  Step(30);
  EXPECT_FALSE(coinRef) << "landed and gone";
  EXPECT_EQ(player->CoinsCollectedInThisLevel(), 3);
  EXPECT_TRUE(markers.empty()) << "only the first coin of a burst shows a total";
}

}  // namespace
}  // namespace world_test
