// The authored bosses: the ragdoll templates, their animator, and how far
// the game's launch forces throw them over the real arena and score blocks.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/joint.h"
#include "game/boss/water_collider.h"
#include "tests/game/boss/boss_fixture.h"

namespace boss_test {
namespace {

const char* const kBosses[] = {"templates/boss/boss_brute", "templates/boss/boss_crab",
                               "templates/boss/boss_yeti"};

fs::path RepoAssets() {
  if (const char* root = std::getenv("CHOMPION_ROOT")) return fs::path(root) / "assets";
  return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "assets";
}

nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

// The fixture's scene with the game's own bosses, arena, score blocks and
// fight tuning in place of the test ones. The blocks' tops carry a
// WaterCollider, as the boss needs to tell it has come down on one.
// The last block's multiplier with the game's ten blocks.
constexpr int kMaxMultiplierOnTheRow = 11;

class BossContentTest : public BossScene {
 public:
  void UseRealContent(const std::string& bossTemplate) {
    extraContent = [this] { CopyRealContent(); };
    tweakSettings = [this, bossTemplate](game::GameSettings& s) {
      const nlohmann::json real = ReadJson(RepoAssets() / "data/settings.json");
      auto vec3 = [](const nlohmann::json& j) {
        return glm::vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
      };
      s.minimumBossLaunchForce = vec3(real["minimumBossLaunchForce"]);
      s.maximumBossLaunchForce = vec3(real["maximumBossLaunchForce"]);
      s.bossFallGravity = real["bossFallGravity"].get<float>();
      s.bossHealth = real["bossHealth"].get<int>();
      s.timeDelayForFinalTap = real["timeDelayForFinalTap"].get<float>();
      s.numberOfBonusScoreBlocks = real["numberOfBonusScoreBlocks"].get<int>();
      s.bonusDistanceBlockPrefab.SetPath("templates/blocks/bonus_distance_block");
      s.bossOverrideEnabled = true;
      s.bossOverride.SetPath(bossTemplate);
    };
  }

  void CopyRealContent() {
    const fs::path from = RepoAssets();
    auto copy = [&](const std::string& relative) {
      if (!fs::exists(from / relative)) return;
      fs::create_directories((root / relative).parent_path());
      fs::copy_file(from / relative, root / relative, fs::copy_options::overwrite_existing);
    };
    for (const auto& entry : fs::directory_iterator(from / "templates/boss"))
      copy("templates/boss/" + entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(from / "animations"))
      if (entry.path().filename().string().rfind("boss_", 0) == 0)
        copy("animations/" + entry.path().filename().string());
    copy("templates/segments/end/arena_round.json");
    copy("templates/segments/end/boss_placeholder.json");
    nlohmann::json block = ReadJson(from / "templates/blocks/bonus_distance_block.json");
    for (auto& child : block["children"]) {
      if (child["name"] != "Top") continue;
      bool has = false;
      for (const auto& c : child["components"]) has = has || c["type"] == "WaterCollider";
      if (!has) child["components"].push_back({{"type", "WaterCollider"}});
    }
    Write("templates/blocks/bonus_distance_block.json", block);
    Write("data/levels/layouts/arena.json",
          {{"sequences",
            {{{"levelSegments", {{{"levelSegment", "templates/segments/end/arena_round"}}}}}}}});
  }

  // The shipped unlock islands where the shipped settings place them; their
  // characters stand in with the fixture's levels (the reveal is not shown).
  void AddRealUnlockIslands() {
    const nlohmann::json real = ReadJson(RepoAssets() / "data/settings.json");
    std::vector<game::IslandDatum> islands;
    std::vector<std::string> characters;
    for (const auto& entry : real["islandsData"]) {
      const std::string prefab = entry["islandPrefab"].get<std::string>();
      const nlohmann::json island = ReadJson(RepoAssets() / (prefab + ".json"));
      std::string character;
      for (const auto& c : island.value("components", nlohmann::json::array()))
        if (c.value("type", "") == "UnlockIsland")
          character = c["unlockCharacterData"].get<std::string>();
      if (character.empty()) continue;  // a decorative island
      Write(prefab + ".json", island);
      const nlohmann::json levels = StandInCharacterLevels();
      Write(character + ".json", {{"characterID", 60 + static_cast<int>(characters.size())},
                                  {"bossLaunchForceMultiplier", 1.0},
                                  {"levelsData", levels}});
      game::IslandDatum datum;
      datum.islandPrefab.SetPath(prefab);
      const auto& at = entry["offsetFromEndLevelSegmentExit"];
      datum.offsetFromEndLevelSegmentExit = {at[0].get<float>(), at[1].get<float>(),
                                             at[2].get<float>()};
      islands.push_back(datum);
      characters.push_back(character);
    }
    ASSERT_FALSE(islands.empty()) << "no unlock island in the shipped settings";
    const auto previous = tweakSettings;
    tweakSettings = [previous, islands, characters](game::GameSettings& s) {
      if (previous) previous(s);
      s.islandsData = islands;
      s.islandCharacters.clear();
      for (const auto& c : characters) s.islandCharacters.emplace_back(c);
      s.unlockIslandsEnabledOverrideEnabled = true;
      s.unlockIslandsEnabledOverride = true;
    };
  }

  // Launches with `power` at the player's full health and reports the
  // multiplier of the block under the boss a second after it came down.
  int LaunchAndLand(float power, int finalTaps = 0) {
    StartFight(kMaxHealth);
    ReachKickSlowMotionPoint();  // the fight's fall gravity
    boss->PushBack(power);
    ReachKickEndPoint();
    for (int i = 0; i < finalTaps; ++i) {
      StepUntil([this] { return fight->TimeToFinalTap() <= 0.0f && !fight->OpenInterval(); });
      Tap();
    }
    if (!StepUntil([this] { return Count("onBossHitWater") > 0; }, 900)) return -1;
    Step(60);
    return generator->GetBonusMultiplierForEndPosition(boss->RagdollRootPosition());
  }
};

TEST_F(BossContentTest, EveryBossIsAJointedRagdollOnTheBossLayer) {
  for (const char* path : kBosses) {
    SCOPED_TRACE(path);
    UseRealContent(path);
    Boot();
    const auto& bodies = boss->RagdollRigidbodies();
    EXPECT_GE(bodies.size(), 8u);
    EXPECT_LE(bodies.size(), 10u);
    EXPECT_EQ(boss->RagdollColliders().size(), bodies.size());
    // Every part but the root hangs on a joint to another part of the ragdoll.
    for (const auto& body : bodies) {
      if (body.Get() == boss->RagdollRoot()) continue;
      auto* joint = body->Owner().GetComponent<engine::Joint>();
      ASSERT_NE(joint, nullptr) << body->Owner().Name();
      const bool inRagdoll = std::any_of(bodies.begin(), bodies.end(), [&](const auto& other) {
        return other.Get() == joint->connectedBody.Get();
      });
      EXPECT_TRUE(inRagdoll) << body->Owner().Name();
    }
    const int bossLayer = engine->Layers().NameToLayer("Boss");
    std::vector<engine::GameObject*> pending{&boss->Owner()};
    while (!pending.empty()) {
      engine::GameObject* o = pending.back();
      pending.pop_back();
      EXPECT_EQ(o->layer, bossLayer) << o->Name();
      for (engine::GameObject* child : o->Children()) pending.push_back(child);
    }
    EXPECT_FALSE(boss->nameKey.empty());
    ASSERT_NE(boss->animator->Controller(), nullptr);
    Step(30);
    EXPECT_TRUE(TakeErrors().empty());
    Shutdown();
  }
}

// The authored clips drive the boss's timer punch: idle -> "Fight" -> the
// punch, whose impact takes the level's damage, and back to idle.
TEST_F(BossContentTest, TheAuthoredAnimationsLandTheTimedPunchAndReturnToIdle) {
  UseRealContent(kBosses[0]);
  game::DVR::BOSS_PUNCH_DELAY = 0.5;
  Boot();
  StartFight(50);
  ASSERT_TRUE(StepUntil([this] { return Count("onCharacterGotPunched") == 1; }, 120));
  EXPECT_EQ(character->CurrentHealth(), 50 - options.bossDamagePerPunch);
  ASSERT_TRUE(StepUntil([this] { return Count("onCharacterGotPunched") == 2; }, 180));
  EXPECT_GT(Count("onBossIdleAnimStarted"), 0);
  // A punch that lands makes the boss flinch, and the timer goes on.
  Tap();
  Step(10);
  EXPECT_EQ(boss->animator->GetCurrentAnimatorStateInfo(1).name, "Flinch");
  ASSERT_TRUE(StepUntil([this] { return Count("onCharacterGotPunched") == 3; }, 180));
  EXPECT_TRUE(TakeErrors().empty());
}

// With the game's forces, at full health: even no power carries the boss
// onto the first blocks, half power lands it mid-row, full power near its
// end; final taps carry it further.
TEST_F(BossContentTest, TheLaunchPowerDecidesHowFarAlongTheRowTheBossLands) {
  options.bossLaunchForceMultiplier = 1.0f;
  struct Case {
    float power;
    int finalTaps;
    int atLeast;
    int atMost;
  };
  const Case cases[] = {
      {0.0f, 0, 2, 6}, {0.5f, 0, 3, 10}, {0.7f, 0, 4, 10}, {1.0f, 0, 6, 11}, {1.0f, 2, 6, 11}};
  std::vector<int> landed;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "power " << c.power << ", final taps " << c.finalTaps);
    UseRealContent(kBosses[0]);
    options.turnOffBossFightDamage = true;  // the player keeps its full health
    Boot();
    const int multiplier = LaunchAndLand(c.power, c.finalTaps);
    landed.push_back(multiplier);
    EXPECT_GE(multiplier, c.atLeast);
    EXPECT_LE(multiplier, c.atMost);
    Shutdown();
  }
  EXPECT_GT(landed[4], landed[3]) << "the final taps carry the boss further";
}

// The shipped unlock island stands over the far end of the score row, where
// the strongest kicks come down (the strongest character, full power, both
// final taps); the kicks that come down earlier land on the blocks as before.
TEST_F(BossContentTest, TheUnlockIslandCatchesTheStrongestKicks) {
  // The strongest kick the shipped characters can give.
  float strongest = 1.0f;
  for (const auto& entry : fs::directory_iterator(RepoAssets() / "data/characters"))
    strongest =
        std::max(strongest, ReadJson(entry.path()).value("bossLaunchForceMultiplier", 1.0f));
  struct Case {
    float characterMultiplier;
    float power;
    int finalTaps;
    bool hitsIsland;
  };
  const Case cases[] = {{1.0f, 0.0f, 0, false},
                        {1.0f, 0.5f, 0, false},
                        {1.0f, 1.0f, 0, false},
                        {strongest, 1.0f, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "character x" << c.characterMultiplier << ", power "
                                    << c.power << ", final taps " << c.finalTaps);
    options.bossLaunchForceMultiplier = c.characterMultiplier;
    UseRealContent(kBosses[0]);
    AddRealUnlockIslands();
    options.turnOffBossFightDamage = true;
    Boot();
    Step();  // the islands start
    StartFight(kMaxHealth);
    ReachKickSlowMotionPoint();
    boss->PushBack(c.power);
    ReachKickEndPoint();
    for (int i = 0; i < c.finalTaps; ++i) {
      StepUntil([this] { return fight->TimeToFinalTap() <= 0.0f && !fight->OpenInterval(); });
      Tap();
    }
    ASSERT_TRUE(StepUntil(
        [this] { return Count("onUnlockIslandHit") > 0 || Count("onBossHitWater") > 0; }, 900));
    EXPECT_EQ(Count("onUnlockIslandHit") > 0, c.hitsIsland);
    if (!c.hitsIsland) {
      Step(60);
      EXPECT_LT(generator->GetBonusMultiplierForEndPosition(boss->RagdollRootPosition()),
                kMaxMultiplierOnTheRow);
    }
    Shutdown();
  }
}

}  // namespace
}  // namespace boss_test
