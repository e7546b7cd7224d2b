// Unlock islands in the boss fight: which contacts count, which island
// reveals, the collect panel and what a collection stores.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera/virtual_camera.h"
#include "engine/physics/collision.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/hud/game_ui_controller.h"
#include "game/island/unlock_island.h"
#include "game/presentation/camera_manager.h"
#include "tests/game/boss/boss_fixture.h"

namespace boss_test {
namespace {

// Each ID becomes part of file, template and localization names: 6 gives isle_6.json and the key
// ISLE_6. Tests below spell out "templates/isle_6" and "ISLE_6", so a changed ID has to be changed
// there too.
constexpr int kIslandCharacterID = 6;
constexpr int kOtherIslandCharacterID = 7;

// Adds islands, an island camera and a collect panel to the boss scene. The member pointers stay
// null until BootWithIslands has run. After that a test feeds in contacts and the water event by
// hand, calling the handler or the event directly, and uses Step or StepUntil to let the pause,
// the camera blend and the reveal play out.
class UnlockIslandScene : public BossScene {
 public:
  // Islands of the given characters, side by side beyond the arena's exit.
  void BootWithIslands(const std::vector<int>& characterIDs, bool unlocksEnabled = true) {
    // Both hooks are stored in members, so they copy the ID list; a reference to the parameter
    // could dangle once this call returns. They are set before Boot so that the content and the
    // settings are in place for it.
    extraContent = [this, characterIDs] {
      const nlohmann::json levels = StandInCharacterLevels();
      // Both character records are written whichever islands were asked for, because the settings
      // below name both. Only the templates follow characterIDs.
      for (int id : {kIslandCharacterID, kOtherIslandCharacterID})
        Write("data/characters/isle_" + std::to_string(id) + ".json",
              {{"characterID", id},
               {"characterNameLocalizationKey", "ISLE_" + std::to_string(id)},
               {"bossLaunchForceMultiplier", 1.0},
               {"levelsData", levels}});
      for (int id : characterIDs) {
        // The component refers to its parts by child name, and Shown looks the children up by the
        // same names, so a rename must be made in both places. "Spawn" serves as the character's
        // place and as the camera target.
        Write("templates/isle_" + std::to_string(id) + ".json",
              {{"name", "Isle" + std::to_string(id)},
               {"components",
                {{{"type", "UnlockIsland"},
                  {"unlockCharacterData", "data/characters/isle_" + std::to_string(id)},
                  {"characterRendererSpawnTransform", "Spawn"},
                  {"cameraTarget", "Spawn"},
                  {"singleBox", "Box"},
                  {"shatteredBoxParent", "Fragments"},
                  {"unlockRotateEffects", "Spin"},
                  {"explosionEffects", "Burst"}}}},
               {"children",
                {{{"name", "Box"}},
                 {{"name", "Fragments"},
                  {"children", {{{"name", "Bit"}, {"components", {{{"type", "Rigidbody"}}}}}}}},
                 {{"name", "Spin"}},
                 {{"name", "Burst"}},
                 {{"name", "Spawn"}}}}});
      }
    };
    tweakSettings = [characterIDs, unlocksEnabled](game::GameSettings& s) {
      // Character 7 is an island character only when an island shows it.
      s.islandCharacters.clear();
      s.islandCharacters.emplace_back("data/characters/isle_" + std::to_string(kIslandCharacterID));
      s.islandCharacters.emplace_back("data/characters/isle_" +
                                      std::to_string(kOtherIslandCharacterID));
      s.islandsData.clear();
      // Islands stand 20 apart: two of them land at x = -10 and x = 10, a single one at -10.
      float x = -10.0f;
      for (int id : characterIDs) {
        game::IslandDatum datum;
        datum.islandPrefab.SetPath("templates/isle_" + std::to_string(id));
        datum.offsetFromEndLevelSegmentExit = {x, -0.5f, 70.0f};
        s.islandsData.push_back(datum);
        x += 20.0f;
      }
      // The override is switched on in both cases and unlocksEnabled picks only its value, so
      // "unlocks off" is an explicit false and not a missing override.
      s.unlockIslandsEnabledOverrideEnabled = true;
      s.unlockIslandsEnabledOverride = unlocksEnabled;
    };
    Boot();
    // The camera and the panel need the engine that Boot sets up, and they come before the first
    // Step so that they start together with the islands.
    MakeIslandCamera();
    MakeCollectPanel();
    Step();  // the islands and the panel start
  }

  // The camera manager's island camera, the only one the islands look for.
  void MakeIslandCamera() {
    engine::GameObject& rig = engine->CreateGameObject("Cameras");
    // The rig stays inactive until both camera references are filled in, so nothing that runs on
    // activation meets an empty cameraData.
    rig.SetActive(false);
    cameras = &rig.AddComponent<game::CameraManager>();
    islandCamera =
        &engine->CreateGameObject("IslandUnlock", &rig).AddComponent<engine::VirtualCamera>();
    otherCamera = &engine->CreateGameObject("BossFall", &rig).AddComponent<engine::VirtualCamera>();
    cameras->cameraData.islandUnlock.Reset(islandCamera);
    cameras->cameraData.bossFall.Reset(otherCamera);
    rig.SetActive(true);
  }

  void MakeCollectPanel() {
    // The component sits on the root while the object it shows and hides is a child. Hiding that
    // child hides the button and the name with it but leaves the component's own object active.
    engine::GameObject& root = engine->CreateGameObject("IslandCollect");
    panel = &root.AddComponent<game::IslandUnlockCollectPanel>();
    engine::GameObject& shown = engine->CreateGameObject("Panel", &root);
    engine::GameObject& buttonObject = engine->CreateGameObject("CollectButton", &shown);
    button = &buttonObject.AddComponent<engine::Button>();
    name = &engine->CreateGameObject("Name", &shown).AddComponent<engine::Text>();
    panel->panel.Reset(&shown);
    panel->collectButton.Reset(button);
    panel->monsterName.Reset(name);
    // The HUD shows the panel when the island's character is out.
    engine->CreateGameObject("HUD")
        .AddComponent<game::GameUIController>()
        .collectIslandCharacterPanel.Reset(panel);
  }

  std::vector<game::UnlockIsland*> Islands() {
    // Inactive islands have to be included: the tests also look up islands that are switched off
    // and then check that state.
    return engine->FindObjectsOfType<game::UnlockIsland>(/*includeInactive=*/true);
  }
  // Returns the first match, or null when no island has that character. Islands without a
  // character are skipped, so the lookup also works beside a badly set up one.
  game::UnlockIsland* IslandOf(int id) {
    for (game::UnlockIsland* island : Islands())
      if (island->UnlockCharacter() && island->UnlockCharacter()->CharacterID() == id)
        return island;
    return nullptr;
  }
  // A contact of `other` with the island's collider, as physics reports it.
  void Touch(game::UnlockIsland& island, engine::GameObject& other) {
    // Only the touching object is filled in. Calling the handler directly moves no bodies, so the
    // order of contacts is exactly the order of the calls.
    engine::Collision collision;
    collision.gameObject.Reset(&other);
    island.OnCollisionEnter(collision);
  }
  void TouchWithBoss(game::UnlockIsland& island) { Touch(island, Body()->Owner()); }
  void BossInWater() { hub->onBossHitWater.Invoke(); }
  // The camera manager's blend to `camera` has ended.
  void CameraArrives(engine::VirtualCamera* camera) {
    cameras->onTransitionComplete.Invoke(camera);
  }
  // The hit island's pause, the camera, the spin-up: the character is out.
  void RunReveal() {
    // 600 steps is the upper limit, not the usual length. A failed ASSERT leaves only this helper,
    // and the calling test runs on.
    ASSERT_TRUE(StepUntil([this] { return Count("onTimeToShowIslandUnlockUI") > 0; }, 600));
  }
  bool Shown(game::UnlockIsland& island, const char* child) {
    // Reads the child's own flag, so the answer does not depend on whether the island itself is
    // active.
    return island.Owner().Find(child)->ActiveSelf();
  }
  game::SaveDataManager& Save() { return *game::SaveDataManager::SceneInstance(); }

  game::CameraManager* cameras = nullptr;
  engine::VirtualCamera* islandCamera = nullptr;
  engine::VirtualCamera* otherCamera = nullptr;
  game::IslandUnlockCollectPanel* panel = nullptr;
  engine::Button* button = nullptr;
  engine::Text* name = nullptr;
};

TEST_F(UnlockIslandScene, IslandsShowOnlyForLockedIslandCharactersWithUnlocksOn) {
  struct Case {
    const char* name;
    bool unlocksEnabled;
    bool characterOwned;
    bool shown;
  } cases[] = {
      {"locked, unlocks on", true, false, true},
      {"unlocks off", false, false, false},
      {"character owned", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BootWithIslands({kIslandCharacterID}, c.unlocksEnabled);
    if (c.characterOwned) {
      // Won on an earlier level: the next level's island does not appear.
      Save().SetCharacterUnlocked(kIslandCharacterID, true);
      // The save exists only once the scene is booted, and by then the first island has started
      // with the character still locked. It is replaced by a new one, whose start sees the changed
      // save. The step in between lets the old island go before the new one is looked up.
      for (game::UnlockIsland* island : Islands()) engine->Destroy(island->Owner());
      Step();
      ASSERT_NE(engine::Instantiate(*engine, "templates/isle_6"), nullptr);
      Step();
    }
    game::UnlockIsland* island = IslandOf(kIslandCharacterID);
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->Owner().ActiveInHierarchy(), c.shown);
    if (c.shown) {
      EXPECT_TRUE(Shown(*island, "Box"));
      EXPECT_FALSE(Shown(*island, "Fragments"));
      EXPECT_FALSE(Shown(*island, "Spin"));
      EXPECT_FALSE(Shown(*island, "Burst"));
    }
    // Each case boots its own scene, so this one has to be closed before the loop goes round.
    Shutdown();
  }
}

TEST_F(UnlockIslandScene, AnIslandWithANonIslandCharacterRemovesItselfWithAnError) {
  // The template leaves out the children and references a working island has. The single error
  // expected below shows that the character check is the only thing reported.
  extraContent = [this] {
    Write("templates/isle_bad.json",
          {{"name", "IsleBad"},
           {"components",
            {{{"type", "UnlockIsland"}, {"unlockCharacterData", "data/characters/one"}}}}});
  };
  tweakSettings = [](game::GameSettings& s) {
    game::IslandDatum datum;
    datum.islandPrefab.SetPath("templates/isle_bad");
    datum.offsetFromEndLevelSegmentExit = {0.0f, -0.5f, 70.0f};
    s.islandsData = {datum};
    s.unlockIslandsEnabledOverrideEnabled = true;
    s.unlockIslandsEnabledOverride = true;
  };
  // Boot is called directly, so there is no island camera or collect panel in this test.
  Boot();
  Step();
  const std::vector<std::string> errors = TakeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("The character assigned to an unlock island is not an island character"),
            std::string::npos);
  // "Removes itself" means switched off, not destroyed: the island is still found, but inactive.
  auto islands = engine->FindObjectsOfType<game::UnlockIsland>(true);
  ASSERT_EQ(islands.size(), 1u);
  EXPECT_FALSE(islands[0]->Owner().ActiveInHierarchy());
}

// What the boss touches, and in which order, against what the islands do.
TEST_F(UnlockIslandScene, ContactsDecideWhetherAndWhichIslandUnlocks) {
  // The flags choose what happens, while the loop fixes the order: water, contact with the first
  // island, 30 steps and water again, then contact with the second island. In the non-boss case
  // the boss touches neither island, since its first real contact would be a valid hit.
  struct Case {
    const char* name;
    bool waterFirst;
    bool nonBossContactOnly;
    bool waterWithinThePause;
    bool unlocked;
  } cases[] = {
      {"island, then water within the pause", false, false, true, true},
      {"island only", false, false, false, true},
      {"water first", true, false, false, false},
      {"something that is not the boss", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BootWithIslands({kIslandCharacterID, kOtherIslandCharacterID});
    StartFight();
    game::UnlockIsland* hit = IslandOf(kIslandCharacterID);
    game::UnlockIsland* other = IslandOf(kOtherIslandCharacterID);
    ASSERT_TRUE(hit && other);
    if (c.waterFirst) BossInWater();
    if (c.nonBossContactOnly)
      Touch(*hit, character->Owner());
    else
      TouchWithBoss(*hit);
    if (c.waterWithinThePause) {
      // 30 steps stay inside the pause and the 150 further down go beyond it. Water that follows a
      // counted hit must not cancel the unlock.
      Step(30);
      BossInWater();
    }
    // The boss reaches the second island too, later: that never counts.
    if (!c.nonBossContactOnly) TouchWithBoss(*other);
    Step(150);  // past the pause
    EXPECT_EQ(Count("onUnlockIslandHit"), c.unlocked ? 1 : 0);
    EXPECT_EQ(Count("onIslandUnlockTimeToUnlock"), c.unlocked ? 1 : 0);
    if (c.unlocked) {
      // The camera manager flies to the island; its arrival starts the reveal.
      ASSERT_TRUE(StepUntil([&] { return hit->Revealed(); }, 200));
      // These checks describe the end state, once the island reports Revealed: the box has given
      // way to fragments and burst, and the spin effects are off.
      EXPECT_FALSE(Shown(*hit, "Box"));
      EXPECT_TRUE(Shown(*hit, "Fragments"));
      EXPECT_TRUE(Shown(*hit, "Burst"));
      EXPECT_FALSE(Shown(*hit, "Spin"));
      EXPECT_FALSE(boss->Owner().ActiveSelf());
      EXPECT_EQ(Count("onTimeToShowIslandUnlockUI"), 1);
    }
    // Only the island hit bursts: the other keeps its box.
    EXPECT_FALSE(other->Revealing() || other->Revealed());
    EXPECT_TRUE(Shown(*other, "Box"));
    EXPECT_FALSE(Shown(*other, "Fragments"));
    EXPECT_EQ(Save().GetCharacterUnlocked(kOtherIslandCharacterID), false);
    Shutdown();
  }
}

TEST_F(UnlockIslandScene, TheRevealRestoresGravityAndIgnoresFinalTaps) {
  BootWithIslands({kIslandCharacterID});
  StartFight();
  Launch();
  TouchWithBoss(*IslandOf(kIslandCharacterID));
  // Set after the contact and far from -9.81, so the check below can pass only if the reveal
  // itself puts the gravity back.
  physics->SetGravity({0.0f, -40.0f, 0.0f});  // the kick's fall gravity
  game::UnlockIsland* island = IslandOf(kIslandCharacterID);
  ASSERT_TRUE(StepUntil([island] { return island->Revealing(); }, 200));
  EXPECT_FLOAT_EQ(physics->Gravity().y, -9.81f);
  // The count and the velocity are taken once the reveal is under way. Whatever the launch did
  // before is left out of the comparison.
  const int finalTaps = Count("onBossFinalTapReceived");
  const glm::vec3 velocity = Body()->Velocity();
  Taps(4);
  EXPECT_EQ(Count("onBossFinalTapReceived"), finalTaps);
  EXPECT_EQ(Body()->Velocity(), velocity);
}

TEST_F(UnlockIslandScene, TheCollectButtonCollectsOnceAfterItsDelay) {
  BootWithIslands({kIslandCharacterID});
  StartFight();
  const int before = Save().CurrentCharacterID();
  TouchWithBoss(*IslandOf(kIslandCharacterID));
  RunReveal();
  Step();
  EXPECT_TRUE(panel->panel->ActiveSelf());
  EXPECT_FALSE(button->Owner().ActiveSelf());
  EXPECT_EQ(name->text, "ISLE_6");  // the name, by its key without a language
  // Invoking onClick directly bypasses the hidden button, so it is the panel that has to refuse
  // the early click.
  button->onClick.Invoke();         // too early: the button is not up yet
  EXPECT_EQ(Count("onIslandUnlockCollected"), 0);
  Step(130);
  ASSERT_TRUE(button->Owner().ActiveSelf());
  // The reveal alone must not switch the current character; that happens on collection.
  EXPECT_EQ(Save().CurrentCharacterID(), before);
  // Two clicks within one frame and a third after a step: a repeat must be ignored both before and
  // after the panel has had an update.
  button->onClick.Invoke();
  button->onClick.Invoke();
  Step();
  button->onClick.Invoke();
  EXPECT_EQ(Count("onIslandUnlockCollected"), 1);
  EXPECT_TRUE(Save().GetCharacterUnlocked(kIslandCharacterID));
  EXPECT_EQ(Save().CurrentCharacterID(), kIslandCharacterID);
  EXPECT_TRUE(Enabled(Won()));
}

}  // namespace
}  // namespace boss_test
