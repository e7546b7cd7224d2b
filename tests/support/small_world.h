#pragma once
// The content the game's small test worlds share: a character's level
// records, a food whose levels show one template, an arena level (the end
// segment, a score block, one layout and a level list), the settings every
// small world starts from, and the filters over a fixture's event names.
//
//   Write("data/characters/one.json",
//         test_support::CharacterRecord(1, 1.0,
//         test_support::ThreeCharacterLevels("templates/char/l")));
#include <cstddef>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "game/core/game_settings.h"

namespace test_support {

class SceneTest;

// One level of a test character.
struct CharacterLevelDef {
  int startingHealth = 0;
  int requiredHealthToEvolve = 10;
  std::string visual;
  int damagePerPunch = 5;
  float startingMaxSpeed = 2.0f;
  float endingMaxSpeed = 3.0f;
  float startingScale = 1.0f;
  float endingScale = 1.0f;
};
nlohmann::json CharacterLevel(const CharacterLevelDef& def);

// The three levels most small worlds play: evolving at 10 / 30 / 60 health,
// starting at 0 / 12 / 35, five damage a punch; level n (1 to 3) shows the
// template `visualPrefix` + n.
nlohmann::json ThreeCharacterLevels(const std::string& visualPrefix);

// A character record; `bossPrefab` is left out when empty.
nlohmann::json CharacterRecord(int id, double bossLaunchForceMultiplier,
                               const nlohmann::json& levels, const std::string& bossPrefab = "");

// A whole food record whose three levels all show `prefab`.
nlohmann::json FoodRecord(int id, const std::string& name, const std::string& prefab);

// The arena at the end of a small level: an end segment (entrance, exit, the
// fight's player and boss poses, optionally a floor) and the score block
// behind it.
struct ArenaDef {
  std::string bossPrefab;
  glm::vec3 exit{0.0f, 0.0f, 10.0f};
  float exitYaw = 0.0f;                    // degrees about +Y
  glm::vec3 playerPose{0.0f, 0.0f, 4.0f};  // where the fight puts the player
  float playerYaw = 0.0f;                  // degrees about +Y
  glm::vec3 bossPose{0.0f, 0.0f, 6.0f};
  float bossYaw = 180.0f;
  bool floor = false;  // a 12 x 12 box collider under the arena
  float blockLength = 4.0f;
  int bossDamagePerPunch = 2;
};
// The end segment's template.
nlohmann::json ArenaEndSegment(const ArenaDef& arena);
// Writes it as templates/end, the block as templates/block, the layout
// data/levels/layouts/arena and the level list data/levels/test (every
// random level is the arena).
void WriteArenaLevel(const SceneTest& test, const ArenaDef& arena);

// The settings every small world starts from: the one character and food,
// one plain score block, the gate at level 2, one ball lane, one-punch combos.
game::GameSettings SmallWorldSettings(const std::string& character, const std::string& food);

// The names in `events` from `mark` on that are among `keep`, in order.
std::vector<std::string> EventsSince(const std::vector<std::string>& events, std::size_t mark,
                                     const std::vector<std::string>& keep);
int CountOf(const std::vector<std::string>& events, const std::string& event);

}  // namespace test_support
