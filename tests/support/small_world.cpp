/*
 * Builds the JSON and settings of a tiny playable world, and filters lists of event names. The
 * small builders return values that nest into larger ones: level records go into a character
 * record, and poses go into the end segment. WriteArenaLevel hands the finished pieces to the
 * test's Write. Its files refer to one another by path without the .json suffix, so renaming one
 * means changing its references too.
 */
#include "tests/support/small_world.h"

#include <algorithm>

#include "tests/support/scene_test.h"

namespace test_support {

nlohmann::json CharacterLevel(const CharacterLevelDef& def) {
  return {{"startingHealth", def.startingHealth},
          {"requiredHealthToEvolve", def.requiredHealthToEvolve},
          {"startingScale", def.startingScale},
          {"endingScale", def.endingScale},
          {"startingMaxSpeed", def.startingMaxSpeed},
          {"endingMaxSpeed", def.endingMaxSpeed},
          {"damagePerPunch", def.damagePerPunch},
          {"characterRenderer", def.visual}};
}

nlohmann::json ThreeCharacterLevels(const std::string& visualPrefix) {
  // The two arrays are read by the same index, and each start lies just above the threshold before
  // it: 12 over 10, 35 over 30. For i = 1 and the prefix "templates/char/l", the record starts at
  // 12, evolves at 30 and shows "templates/char/l2".
  const int thresholds[] = {10, 30, 60};
  const int starting[] = {0, 12, 35};
  nlohmann::json levels = nlohmann::json::array();
  for (int i = 0; i < 3; ++i)
    levels.push_back(CharacterLevel({.startingHealth = starting[i],
                                     .requiredHealthToEvolve = thresholds[i],
                                     .visual = visualPrefix + std::to_string(i + 1)}));
  return levels;
}

nlohmann::json CharacterRecord(int id, double bossLaunchForceMultiplier,
                               const nlohmann::json& levels, const std::string& bossPrefab) {
  nlohmann::json record = {{"characterID", id},
                           {"bossLaunchForceMultiplier", bossLaunchForceMultiplier},
                           {"levelsData", levels}};
  // The braces make this a list of one path, not a bare string.
  if (!bossPrefab.empty()) record["bossPrefabs"] = {bossPrefab};
  return record;
}

nlohmann::json FoodRecord(int id, const std::string& name, const std::string& prefab) {
  return {{"foodID", id},
          {"foodName", name},
          {"level1Prefab", prefab},
          {"level2Prefab", prefab},
          {"level3Prefab", prefab}};
}

namespace {

// A child pose: its position, and its turn about +Y when it has one.
nlohmann::json Pose(const char* name, glm::vec3 position, float yaw) {
  nlohmann::json pose = {{"name", name}, {"position", {position.x, position.y, position.z}}};
  // A zero yaw leaves the key out altogether; otherwise the turn is the middle of three angles, in
  // degrees.
  if (yaw != 0.0f) pose["rotation"] = {0, yaw, 0};
  return pose;
}

}  // namespace

nlohmann::json ArenaEndSegment(const ArenaDef& arena) {
  // The components below find these children by name, so "Entrance", "Exit", "PlayerPose" and
  // "BossPose" must be spelled the same in both places.
  nlohmann::json children = {{{"name", "Entrance"}},
                             Pose("Exit", arena.exit, arena.exitYaw),
                             Pose("PlayerPose", arena.playerPose, arena.playerYaw),
                             Pose("BossPose", arena.bossPose, arena.bossYaw)};
  // The box is 1 high and centred at y = -0.5, which puts its top at y = 0. Centred at z = 5 and
  // 12 deep, it runs from z = -1 to 11, under the default poses at 4 and 6 and the default exit at
  // 10.
  if (arena.floor)
    children.push_back({{"name", "Floor"},
                        {"position", {0, -0.5, 5}},
                        {"components", {{{"type", "BoxCollider"}, {"size", {12, 1, 12}}}}}});
  return {{"name", "End"},
          {"components",
           {{{"type", "LevelSegment"}, {"entrance", "Entrance"}, {"exit", "Exit"}},
            {{"type", "EndSegment"},
             {"bossFightPlayerTransform", "PlayerPose"},
             {"bossFightBossTransform", "BossPose"},
             {"bossPlaceholderPrefab", arena.bossPrefab}}}},
          {"children", children}};
}

void WriteArenaLevel(const SceneTest& test, const ArenaDef& arena) {
  test.Write("templates/end.json", ArenaEndSegment(arena));
  test.Write(
      "templates/block.json",
      {{"name", "Block"},
       {"components",
        {{{"type", "LevelSegment"}, {"entrance", "Entrance"}, {"exit", "Exit"}},
         {{"type", "BonusDistanceBlock"}}}},
       {"children",
        {{{"name", "Entrance"}}, {{"name", "Exit"}, {"position", {0, 0, arena.blockLength}}}}}});
  // The nested braces give one sequence holding one segment, the end template written above.
  test.Write("data/levels/layouts/arena.json",
             {{"sequences", {{{"levelSegments", {{{"levelSegment", "templates/end"}}}}}}}});
  // The empty list is spelled out with array() because plain empty braces would not produce a JSON
  // array.
  test.Write("data/levels/test.json", {{"kind", "DefaultLevelGenerationData"},
                                       {"fixedLevels", nlohmann::json::array()},
                                       {"randomLevels",
                                        {{{"levelData", "data/levels/layouts/arena"},
                                          {"bossDamagePerPunch", arena.bossDamagePerPunch}}}}});
}

game::GameSettings SmallWorldSettings(const std::string& character, const std::string& food) {
  // Fields not assigned below keep whatever GameSettings gives them, so a test can change the
  // returned copy for its own case.
  game::GameSettings s;
  s.commonCharacters = {game::ContentRef<game::CharacterLevelsData>(character)};
  s.foodData = {game::ContentRef<game::FoodData>(food)};
  s.numberOfBonusScoreBlocks = 1;
  s.endBonusBlocksColors = {glm::vec4(1.0f)};
  s.requiredLevelForGateOpen = 2;
  s.numberOfBossBallLanes = 1;
  s.playerAttackComboLength = 1;
  s.comboTextKeys = {"combo"};
  return s;
}

std::vector<std::string> EventsSince(const std::vector<std::string>& events, std::size_t mark,
                                     const std::vector<std::string>& keep) {
  std::vector<std::string> out;
  // A mark at or past the end gives an empty result, and repeats are kept. With events a, b, a, c,
  // a mark of 1 and keep holding c and a, the result is a, c: the order comes from `events`, not
  // from `keep`.
  for (std::size_t i = mark; i < events.size(); ++i)
    if (std::find(keep.begin(), keep.end(), events[i]) != keep.end()) out.push_back(events[i]);
  return out;
}

int CountOf(const std::vector<std::string>& events, const std::string& event) {
  return static_cast<int>(std::count(events.begin(), events.end(), event));
}

}  // namespace test_support
