// The main menu's bonus offers over the game's own content: one record per
// offer file, which offers apply to which character, what each bonus does
// to the save and the hub, and the panel that draws, sells and grants them.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/services/ad_service.h"
#include "game/character/character_levels_data.h"
#include "game/character/character_renderer.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/meta/bonus_rv.h"
#include "game/meta/bonus_rv_panel.h"
#include "game/services/ad_manager.h"
#include "game/world/coins.h"
#include "game/world/food.h"
#include "game/world/food_spawner.h"
#include "tests/game/meta/meta_scene_test.h"

namespace game {
namespace {

using namespace save_keys;

constexpr int kChompy =
    1;                    // the first common character: armour, club, wings, two skins, four levels
constexpr int kFizz = 2;  // a common character with no worn pieces
constexpr int kFrosty = 5;  // the free character offer's

// Tests call `Boot` themselves instead of relying on a set-up step, because some need an offline
// start and the table-driven ones need a new engine and save for each case. Those loops end each
// pass with `ShutdownEngine`.
class BonusOffersTest : public MetaSceneTest {
 protected:
  BonusOffersTest() : MetaSceneTest("bonus") {}

  void Boot(bool online = true) {
    GameDef def = ShippedContentDef();
    engine::AdServiceDef ads;
    // A rewarded video this short ends within the frame limits the panel tests wait for.
    ads.rewardedVideoSeconds = 0.2f;
    ads.internetReachable = online;  // offline: no video to offer
    def.adService = ads;
    ConnectEngine(std::move(def));
    CreateLoadingScene();
    // A fatal assertion inside a helper leaves only that helper, so `Boot` has to check for it
    // before it builds on the loading scene.
    if (HasFatalFailure()) return;
    CreateMetaGameScene();
    save->SetCharacterUnlocked(kChompy, true);
    save->SetCurrentCharacterID(kChompy);
    save->SetCurrentLevel(3);  // past the level the offers start at
    StepFrames(1);
    // Booting raises events of its own. Clearing the recorder last lets the tests compare exact
    // counts, such as one click or no reward.
    recorder.Clear();
  }

  // The context is made from the current engine, settings and save, so a test has to ask for it
  // after `Boot` and take a new one after each restart.
  BonusContext Ctx() { return BonusContext{*engine, *settings, *save, hub}; }

  // An unknown name is reported as a failure but does not stop the test; the caller receives
  // nullptr. Record paths carry the ".json" ending, which is added here so that tests can use the
  // bare name.
  const BonusRV* Offer(const std::string& name) const {
    for (const BonusRVDatum& d : settings->BonusRVData())
      if (d.bonusRV.Get() && d.bonusRV->Path() == "data/bonus/" + name + ".json")
        return d.bonusRV.Get();
    ADD_FAILURE() << "no offer " << name;
    return nullptr;
  }

  // This case's weights for the settings' offers (the rest weigh nothing).
  void OnlyOffers(const std::vector<std::string>& names) {
    for (const BonusRVDatum& d : settings->BonusRVData()) {
      bool kept = false;
      for (const auto& n : names)
        kept |= d.bonusRV && d.bonusRV->Path() == "data/bonus/" + n + ".json";
      // The settings hand out their offers as const, so the weight is changed in place on the
      // loaded data. Each call rewrites every weight, which means a second call replaces the first
      // selection instead of adding to it.
      const_cast<BonusRVDatum&>(d).probability = kept ? 1.0f : 0.0f;
    }
  }

  const CharacterLevelsData& Character(int id) const {
    const CharacterLevelsData* c = FindCharacterData(*settings, id);
    EXPECT_NE(c, nullptr);
    return *c;
  }
};

// Pointers are compared, not contents: the settings, a typed reference, the lookup by ID and the
// character's visual must all end at one object. Code elsewhere can then tell offers apart by
// address, as the panel tests below do.
TEST_F(BonusOffersTest, OneFileIsOneRecordWhateverItIsLoadedAs) {
  Boot();
  const BonusRV* helmet = Offer("armour_helmet");
  const BonusRV* club = Offer("weapon_club");
  ASSERT_TRUE(helmet && club);

  ContentRef<Armour> asArmour("data/bonus/armour_helmet");
  ContentRef<Weapon> asWeapon("data/bonus/weapon_club");
  engine::AssetErrors errors;
  ASSERT_TRUE(asArmour.Resolve(*assets, errors));
  ASSERT_TRUE(asWeapon.Resolve(*assets, errors));
  EXPECT_TRUE(errors.empty());
  // The cast brings both sides to the base type, so the comparison is between addresses of the
  // same kind.
  EXPECT_EQ(static_cast<const BonusRV*>(asArmour.Get()), helmet);
  EXPECT_EQ(static_cast<const BonusRV*>(asWeapon.Get()), club);
  EXPECT_EQ(GetArmour(*settings, helmet->BonusRVID()), asArmour.Get());
  EXPECT_EQ(GetWeapon(*settings, club->BonusRVID()), asWeapon.Get());
  EXPECT_EQ(GetArmour(*settings, -1), nullptr);
  EXPECT_EQ(GetArmour(*settings, club->BonusRVID()), nullptr);  // a weapon's ID is no armour

  // The visual's own lists hold the very same records.
  engine::GameObject* visual = templates->Instantiate("templates/characters/monster_1/level_1");
  ASSERT_NE(visual, nullptr);
  const CharacterRenderer* renderer = visual->GetComponent<CharacterRenderer>();
  // The first entry of each list is read next, so empty lists have to end the test here.
  ASSERT_TRUE(renderer && !renderer->armourRenderers.empty() && !renderer->weaponRenderers.empty());
  EXPECT_EQ(renderer->armourRenderers[0].armorBonusRV.Get(), asArmour.Get());
  EXPECT_EQ(renderer->weaponRenderers[0].weaponBonusRV.Get(), asWeapon.Get());
  EXPECT_TRUE(renderer->WingsAvailable());

  // A file of another kind is no armour, and says so.
  ContentRef<Armour> wrong("data/bonus/wings");
  // A separate list keeps the count of one tied to this failed load. The message must name both
  // the file and the kind that was found in it.
  engine::AssetErrors wrongErrors;
  EXPECT_FALSE(wrong.Resolve(*assets, wrongErrors));
  ASSERT_EQ(wrongErrors.size(), 1u);
  EXPECT_NE(wrongErrors[0].ToString().find("data/bonus/wings.json"), std::string::npos);
  EXPECT_NE(wrongErrors[0].ToString().find("Wings"), std::string::npos);
}

// The expected answer depends on two things: what the character has to offer, and what the save
// says is already owned or worn. The cases change one of them at a time.
TEST_F(BonusOffersTest, ApplicabilityFollowsTheCharacterAndTheSave) {
  struct Case {
    const char* name;
    const char* offer;
    int character;
    std::function<void(SaveDataManager&)> setUp;
    bool applicable;
  };
  const auto none = [](SaveDataManager&) {};
  // The skin cases turn on a count: kChompy has two skins and starts with one unlocked, so storing
  // 2 leaves nothing to offer. The free character case depends on whether kFrosty is owned,
  // although kChompy is the one being asked about.
  const std::vector<Case> cases = {
      {"armour not worn", "armour_helmet", kChompy, none, true},
      {"armour worn", "armour_helmet", kChompy,
       [](SaveDataManager& s) { s.SetCurrentArmourID(kChompy, 1); }, false},
      {"armour, character without pieces", "armour_helmet", kFizz, none, false},
      {"weapon not held", "weapon_club", kChompy, none, true},
      {"weapon held", "weapon_club", kChompy,
       [](SaveDataManager& s) { s.SetCurrentWeaponID(kChompy, 2); }, false},
      {"weapon, character without pieces", "weapon_club", kFizz, none, false},
      {"wings off", "wings", kChompy, none, true},
      {"wings already on", "wings", kChompy,
       [](SaveDataManager& s) { s.SetWingsEnabled(kChompy, true); }, false},
      {"wings, character without wings", "wings", kFizz, none, false},
      {"skin: 1 of 2 unlocked", "new_skin", kChompy, none, true},
      {"skin: all unlocked", "new_skin", kChompy,
       [](SaveDataManager& s) { s.SetNumberOfCharacterSkinsUnlocked(kChompy, 2); }, false},
      {"skin: a one-skin character", "new_skin", kFizz, none, false},
      {"level 4 locked", "level4_evolution", kChompy, none, true},
      {"level 4 unlocked", "level4_evolution", kChompy,
       [](SaveDataManager& s) { s.SetCharacterLevel4Unlocked(kChompy, true); }, false},
      {"free character locked", "free_character", kChompy, none, true},
      {"free character owned", "free_character", kChompy,
       [](SaveDataManager& s) { s.SetCharacterUnlocked(kFrosty, true); }, false},
      {"speed always", "speed_boost", kFizz, none, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A restart for each case keeps one case's save changes, such as a worn helmet, from deciding
    // the next.
    Boot();
    save->SetCharacterUnlocked(c.character, true);
    save->SetCurrentCharacterID(c.character);
    // Runs after the character is selected and before the offer is asked, so the answer has to
    // come from the save as it stands at that moment.
    c.setUp(*save);
    const BonusRV* offer = Offer(c.offer);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->IsRVApplicableToCharacter(Character(c.character), Ctx()), c.applicable);
    ShutdownEngine();
  }
}

TEST_F(BonusOffersTest, EachBonusWritesItsSaveKeysAndEvents) {
  struct Case {
    const char* offer;
    std::vector<std::pair<std::string, int>> storedAfter;  // key, value
    std::vector<std::string> events;                       // raised, in this order among themselves
    int currentCharacterAfter;
  };
  // Skin counts start at one and skin indices at zero, so unlocking the second skin stores a count
  // of 2 and a worn index of 1. The level2_start offer stores nothing that is checked here and is
  // judged by its event.
  const std::vector<Case> cases = {
      {"armour_helmet",
       {{CurrentArmourID(kChompy), 1}},
       {"onBonusRVAppliedWithCharacterShopDisable", "onArmourUpdated"},
       kChompy},
      {"weapon_club", {{CurrentWeaponID(kChompy), 2}}, {"onWeaponUpdated"}, kChompy},
      {"wings", {{WingsEnabled(kChompy), 1}}, {"onWingsEnabledChanged"}, kChompy},
      {"new_skin",
       {{NumberOfCharacterSkinsUnlocked(kChompy), 2}, {CurrentCharacterSkin(kChompy), 1}},
       {"onBonusRVAppliedWithCharacterShopDisable", "onSkinUnlocked", "onSkinChanged"},
       kChompy},
      {"level4_evolution", {{CharacterLevel4Unlocked(kChompy), 1}}, {}, kChompy},
      {"free_character",
       {{CharacterUnlocked(kFrosty), 1}, {std::string(kCurrentCharacterID), kFrosty}},
       {"onBonusRVAppliedWithCharacterShopDisable", "onCharacterUnlocked", "onCharacterChanged"},
       kFrosty},
      {"level2_start", {}, {"onMainMenuLevel2RVRewarded"}, kChompy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offer);
    Boot();
    BonusContext ctx = Ctx();
    Offer(c.offer)->ApplyRVBonus(ctx);
    // -7 is returned when the key was never written. No case expects it, so a missing write cannot
    // pass as a stored value.
    for (const auto& [key, value] : c.storedAfter) EXPECT_EQ(store->GetInt(key, -7), value) << key;
    // Keeps only the events the case names, in the order they were raised. Unrelated events are
    // ignored, but a wanted event raised twice appears twice and fails the comparison. An empty
    // list collects nothing, so level4_evolution rests on its stored key.
    std::vector<std::string> seen;
    for (const auto& e : recorder.Events())
      for (const auto& wanted : c.events)
        if (e.name == wanted) seen.push_back(e.name);
    EXPECT_EQ(seen, c.events);
    // The shop event has to follow the offer's own flag, except for the club and the wings, which
    // must not raise it whatever their flag says.
    EXPECT_EQ(recorder.Count("onBonusRVAppliedWithCharacterShopDisable") > 0,
              Offer(c.offer)->DisableCharacterShopOnApplication() &&
                  std::string(c.offer) != "weapon_club" && std::string(c.offer) != "wings");
    EXPECT_EQ(save->CurrentCharacterID(), c.currentCharacterAfter);
    ShutdownEngine();
  }
}

// Starting from one unlocked skin, the first use unlocks and wears the second. The next use finds
// the count at its limit, so it only moves the worn index past the last skin and round to 0.
TEST_F(BonusOffersTest, TheSkinOfferCyclesWithinTheUnlockedSkins) {
  Boot();
  BonusContext ctx = Ctx();
  const BonusRV* skin = Offer("new_skin");
  skin->ApplyRVBonus(ctx);  // 2 of 2, wearing skin 1
  EXPECT_EQ(save->GetNumberOfCharacterSkinsUnlocked(kChompy), 2);
  EXPECT_EQ(save->GetCurrentCharacterSkinIndex(kChompy), 1);
  skin->ApplyRVBonus(ctx);  // no more skins: stays at 2, back to skin 0
  EXPECT_EQ(save->GetNumberOfCharacterSkinsUnlocked(kChompy), 2);
  EXPECT_EQ(save->GetCurrentCharacterSkinIndex(kChompy), 0);
}

TEST_F(BonusOffersTest, DrawsNeverPairAnOfferWithItselfOrAnIncompatibleOne) {
  Boot();
  const BonusRV* coins = Offer("food_to_coins");
  const BonusRV* magnet = Offer("food_magnet");
  const BonusRV* any = Offer("eat_any_food");
  OnlyOffers({"food_to_coins", "food_magnet", "eat_any_food"});
  BonusContext ctx = Ctx();
  // Draws are random, so a single pass could miss a forbidden pair. With 200 passes, both branches
  // below are practically certain to run.
  for (int i = 0; i < 200; ++i) {
    const BonusRV* first = GetRandomBonusRV(ctx, nullptr);
    ASSERT_NE(first, nullptr);
    // Passing the first offer tells the draw what the second has to stand beside.
    const BonusRV* second = GetRandomBonusRV(ctx, first);
    if (first == coins) {
      EXPECT_EQ(second, nullptr);  // both others are listed as not beside it
    } else {
      EXPECT_NE(second, first);
      EXPECT_NE(second, coins);
      // This also rules out nullptr: when the first offer is not the coins one, a partner has to
      // be found. Together with the check against `first`, it leaves exactly the other of the two
      // food offers.
      EXPECT_TRUE(second == magnet || second == any);
    }
  }
  // With all weights at zero the draw has to give nullptr and not settle on some offer anyway.
  OnlyOffers({});
  EXPECT_EQ(GetRandomBonusRV(ctx, nullptr), nullptr);
}

TEST_F(BonusOffersTest, FoodBonusesActOnEveryFoodSpawnerOfTheLevel) {
  struct Case {
    const char* offer;
    int spawnersLeft;
    int requiredLevelAfter;  // of each spawned food still there; 0: none left
    int coinsMade;
  };
  // Three spawners of levels 1, 2 and 3 are placed. One offer keeps them all and lowers each
  // food's required level to 1; the other removes them and leaves one coin object for each, three
  // in all.
  const std::vector<Case> cases = {
      {"eat_any_food", 3, 1, 0},
      {"food_to_coins", 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offer);
    Boot();
    engine::Scene& game = *engine->Scenes().ActiveScene();
    for (int level = 1; level <= 3; ++level) {
      engine::GameObject& marker = game.CreateObject("Spawner" + std::to_string(level));
      marker.GetTransform().SetPosition({static_cast<float>(level) * 3.0f, 0.0f, 5.0f});
      // The level is set before any frame runs, and the two frames that follow give the spawner
      // time to make its food.
      marker.AddComponent<FoodSpawner>().level = level;
    }
    StepFrames(2);
    // Only the increase is compared, so coins already in the scene do not disturb the count.
    const size_t coinsBefore = engine->FindObjectsOfType<Coins>().size();
    BonusContext ctx = Ctx();
    Offer(c.offer)->ApplyRVBonus(ctx);
    StepFrames(1);
    const auto spawners = engine->FindObjectsOfType<FoodSpawner>();
    EXPECT_EQ(static_cast<int>(spawners.size()), c.spawnersLeft);
    // For food_to_coins no spawner is left and the loop does not run, so its required level of 0
    // is not compared with anything.
    for (FoodSpawner* spawner : spawners) {
      ASSERT_NE(spawner->SpawnedFood(), nullptr);
      EXPECT_EQ(spawner->SpawnedFood()->RequiredLevel(), c.requiredLevelAfter);
    }
    EXPECT_EQ(static_cast<int>(engine->FindObjectsOfType<Coins>().size() - coinsBefore),
              c.coinsMade);
    ShutdownEngine();
  }
}

// Adds a hand-built panel to the offers fixture. The weights have to be set before `MakePanel`,
// because the panel makes its first draw during the frames stepped there.
class BonusPanelTest : public BonusOffersTest {
 protected:
  // A panel as the main menu holds it: the component on an object that
  // stays, the drawn panel and its two buttons below it.
  BonusRVPanel& MakePanel() {
    engine::Scene& game = *engine->Scenes().ActiveScene();
    engine::GameObject& holder = game.CreateObject("BonusOffers");
    // The visible part is a child of the object with the component. Hiding it leaves the holder
    // active, so a grant in progress can go on after the panel disappears.
    engine::GameObject& shown = game.CreateObject("Panel", &holder);
    ui1 = &game.CreateObject("Offer1", &shown).AddComponent<BonusRVUI>();
    ui2 = &game.CreateObject("Offer2", &shown).AddComponent<BonusRVUI>();
    BonusRVPanel& panel = holder.AddComponent<BonusRVPanel>();
    // The references are wired up before the first frame, since the draw needs both buttons and
    // the object to hide.
    panel.bonusRVPanel.Reset(&shown);
    panel.bonusRVUI1.Reset(ui1);
    panel.bonusRVUI2.Reset(ui2);
    StepFrames(2);
    return panel;
  }
  // Set again by each `MakePanel`. They point into the current scene, so they are of no use after
  // `ShutdownEngine`.
  BonusRVUI* ui1 = nullptr;
  BonusRVUI* ui2 = nullptr;
};

TEST_F(BonusPanelTest, DrawsTwoOffersOrHidesWhenThereIsNoPair) {
  struct Case {
    const char* name;
    std::vector<std::string> weighted;
    bool shown;
  };
  // A pair needs two different offers that both weigh something and both apply. With speed_boost
  // alone the first draw succeeds but the second has no partner, so the whole panel stays hidden.
  const std::vector<Case> cases = {
      {"many offers", {"armour_helmet", "weapon_club", "wings", "speed_boost"}, true},
      {"one offer only", {"speed_boost"}, false},
      {"only inapplicable offers", {"free_character"}, false},
      {"nothing weighs", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot();
    save->SetCharacterUnlocked(kFrosty, true);  // the free character is owned
    OnlyOffers(c.weighted);
    BonusRVPanel& panel = MakePanel();
    EXPECT_EQ(panel.bonusRVPanel->ActiveSelf(), c.shown);
    if (c.shown) {
      ASSERT_TRUE(ui1->GetBonusRV() && ui2->GetBonusRV());
      EXPECT_NE(ui1->GetBonusRV(), ui2->GetBonusRV());
    }
    ShutdownEngine();
  }
}

TEST_F(BonusPanelTest, ACharacterChangeRedrawsAnOfferThatNoLongerApplies) {
  Boot();
  save->SetCharacterUnlocked(kFizz, true);
  // Two of the three offers are drawn, so the helmet may or may not be on a button. Once it stops
  // applying, exactly two candidates remain and both buttons can be filled either way.
  OnlyOffers({"armour_helmet", "speed_boost", "eat_any_food"});
  BonusRVPanel& panel = MakePanel();
  ASSERT_TRUE(panel.bonusRVPanel->ActiveSelf());
  save->SetCurrentCharacterID(kFizz);  // no armour for this one
  StepFrames(1);
  for (BonusRVUI* ui : {ui1, ui2}) {
    ASSERT_NE(ui->GetBonusRV(), nullptr);
    EXPECT_NE(ui->GetBonusRV(), Offer("armour_helmet"));
  }
  EXPECT_TRUE(panel.bonusRVPanel->ActiveSelf());
}

TEST_F(BonusPanelTest, ARedrawThatFindsNoPairEmptiesTheButtonAndHides) {
  Boot();
  save->SetCharacterUnlocked(kFizz, true);
  // With only two weighted offers, both are certain to be on the buttons, so the character change
  // invalidates both at once.
  OnlyOffers({"armour_helmet", "wings"});
  BonusRVPanel& panel = MakePanel();
  ASSERT_TRUE(panel.bonusRVPanel->ActiveSelf());
  // Neither applies to the new character; one replacement exists, not two.
  OnlyOffers({"armour_helmet", "wings", "speed_boost"});
  save->SetCurrentCharacterID(kFizz);
  StepFrames(1);
  EXPECT_EQ(ui1->GetBonusRV(), Offer("speed_boost"));
  EXPECT_EQ(ui2->GetBonusRV(), nullptr);
  EXPECT_FALSE(panel.bonusRVPanel->ActiveSelf());
  panel.ShowBonusRV(ui2->GetBonusRV());  // an empty button sells nothing
  // The wait gives a wrongly started video time to finish, so a late reward would still be
  // counted.
  StepFrames(30);
  EXPECT_EQ(recorder.Count("onBonusRVRewarded"), 0);
}

TEST_F(BonusPanelTest, AWatchedVideoGrantsTheBonusEvenWithoutABonusCamera) {
  Boot();
  OnlyOffers({"wings", "speed_boost"});
  BonusRVPanel& panel = MakePanel();
  const BonusRV* wings = Offer("wings");
  panel.ShowBonusRV(wings);
  EXPECT_EQ(recorder.Count("onBonusRVButtonClicked"), 1);
  // The click starts the video, its end raises the reward, and the grant then runs from started to
  // complete. The frame limit makes a stuck flow fail instead of hanging, even though the scene
  // has no bonus camera to wait for.
  ASSERT_TRUE(StepUntil([&] { return recorder.Count("onBonusRVGrantedFlowComplete") > 0; }, 600));
  EXPECT_FALSE(panel.bonusRVPanel->ActiveSelf());
  EXPECT_TRUE(save->GetWingsEnabled(kChompy));
  // The save also remembers which offer was sold, as the same record the settings hold.
  EXPECT_EQ(save->CurrentBonusRv(), wings);
  EXPECT_EQ(recorder.Count("onBonusRVRewarded"), 1);
  EXPECT_EQ(recorder.Count("onBonusRVGrantedFlowStarted"), 1);
  EXPECT_EQ(recorder.Count("onBonusRVGrantedFlowComplete"), 1);
  // A second tap after the grant sells nothing.
  panel.ShowBonusRV(wings);
  StepFrames(60);
  EXPECT_EQ(recorder.Count("onBonusRVRewarded"), 1);
}

TEST_F(BonusPanelTest, AGrantCutOffBeforeTheBonusAppliesItAtOnce) {
  Boot();
  OnlyOffers({"wings", "speed_boost"});
  BonusRVPanel& panel = MakePanel();
  panel.ShowBonusRV(Offer("wings"));
  // Stops as soon as the reward is reported, which is the gap between a watched video and the
  // bonus itself. The next assertion confirms that the gap is really there.
  ASSERT_TRUE(StepUntil([&] { return recorder.Count("onBonusRVRewarded") > 0; }, 600));
  ASSERT_FALSE(save->GetWingsEnabled(kChompy));  // still waiting for the camera
  // No frame is stepped before the checks, so the bonus and the completion event both have to come
  // from within this call.
  panel.Owner().SetActive(false);
  EXPECT_TRUE(save->GetWingsEnabled(kChompy));
  EXPECT_EQ(recorder.Count("onBonusRVGrantedFlowComplete"), 1);
  panel.Owner().SetActive(true);
  // Reactivating the holder must not resume the interrupted flow, or the bonus would be granted
  // twice. The long wait leaves room for such a second completion to show up.
  StepFrames(200);
  EXPECT_EQ(recorder.Count("onBonusRVGrantedFlowComplete"), 1);
}

// Offline, the tap is still reported but nothing follows it: no reward is raised and no offer is
// recorded as sold.
TEST_F(BonusPanelTest, NoVideoMeansOnlyTheClickIsReported) {
  Boot(/*online=*/false);
  OnlyOffers({"wings", "speed_boost"});
  BonusRVPanel& panel = MakePanel();
  panel.ShowBonusRV(Offer("wings"));
  StepFrames(60);
  EXPECT_EQ(recorder.Count("onBonusRVButtonClicked"), 1);
  EXPECT_EQ(recorder.Count("onBonusRVRewarded"), 0);
  EXPECT_EQ(save->CurrentBonusRv(), nullptr);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Needs neither the shipped content nor a save, only templates written by the test, so it starts
// from the plain scene fixture.
class BonusPanelPlacementTest : public test_support::SceneTest {};

TEST_F(BonusPanelPlacementTest, APanelThatWouldHideItsOwnGrantIsAnAssetError) {
  // Builds a menu whose "Offers" object holds the component and has a child "Panel"; `shown` is
  // the object the component hides. "Offers/Panel" is the child and is fine, while "Offers" is the
  // component's own object, so hiding it would switch off the component during its own grant.
  const auto panel = [](const std::string& shown) {
    return nlohmann::json{{"name", "Menu"},
                          {"children",
                           {{{"name", "Offers"},
                             {"components", {{{"type", "BonusRVPanel"}, {"bonusRVPanel", shown}}}},
                             {"children", {{{"name", "Panel"}}}}}}}};
  };
  Write("templates/screens/below.json", panel("Offers/Panel"));
  Write("templates/screens/itself.json", panel("Offers"));
  ConnectEngine();
  engine::AssetErrors errors;
  CheckBonusRVPanelPlacement(*assets, errors);
  // Both templates are checked in one call, so a single error also proves that the correctly
  // placed panel passed.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].file, "templates/screens/itself.json");
  // The path leads to the exact field: first child, first component, then the reference itself.
  EXPECT_EQ(errors[0].jsonPath, "children[0].components[0].bonusRVPanel");
}

}  // namespace
}  // namespace game
