// The --check-assets rule that every island layout can be cleared, on small
// islands built for each case, and on the shipped islands.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/level/island_clear_check.h"
#include "level_test_support.h"

namespace {

using level_test::TempAssets;

// A 10 x 20 m island (x -5..5, z 0..20) with its start at z 2 and a gate
// for level 2 at z 19; a monster needs 3 health for level 2, and small
// food gives 1.
class IslandClearCheck : public ::testing::Test {
 protected:
  // Growing to level 2 takes the 3 health of requiredHealthToEvolve in the first record. Small
  // food gives 1 and needs level 1; big food gives 2, needs level 2 and has twice the radius, so
  // it also stands in the way of a level 1 character.
  IslandClearCheck() {
    log.SetConsoleEnabled(false);
    files.Write("data/characters/monster.json", R"({"isDummy": false, "levelsData": [
      {"startingHealth": 0, "requiredHealthToEvolve": 3, "startingScale": 1.0},
      {"startingHealth": 4, "requiredHealthToEvolve": 9, "startingScale": 1.3}]})");
    files.Write("templates/world/foods/food_1_l1.json", R"({"components": [
      {"type": "Food", "health": 1, "requiredLevel": 1},
      {"type": "SphereCollider", "radius": 0.4, "center": [0, 0.4, 0]}]})");
    files.Write("templates/world/foods/food_1_l2.json", R"({"components": [
      {"type": "Food", "health": 2, "requiredLevel": 2},
      {"type": "SphereCollider", "radius": 0.8, "center": [0, 0.8, 0]}]})");
  }

  // The errors of the rule for an island whose one layout holds `objects`
  // (children of "Variants/Only", as JSON objects) and whose floor has the
  // extra `floor` children.
  std::vector<std::string> ErrorsFor(const std::string& objects, const std::string& floor = "") {
    // Both extra strings are pasted in after an existing child, so each object in them must begin
    // with a comma. The floor box is 2 high and centred at y -1, which puts its top at y 0, where
    // the start, the food and the gate stand.
    files.Write("templates/segments/start/island.json", R"({"components": [
      {"type": "LevelSegment", "entrance": "In", "exit": "Out"},
      {"type": "StartSegment", "startSegmentRandomizationData": [
        {"playerStartTransform": "Variants/Only/PlayerStart", "levelObjects": "Variants/Only"}]}],
      "children": [{"name": "In"}, {"name": "Out", "position": [0, 0, 20]},
        {"name": "Floor", "position": [0, -1, 10],
         "components": [{"type": "BoxCollider", "size": [10, 2, 20]}]},
        {"name": "Gate", "position": [0, 0, 19],
         "components": [{"type": "LevelContentMarker", "kind": "Gate", "level": 2}]})" +
                                                            floor + R"(,
        {"name": "Variants", "children": [{"name": "Only", "children": [
          {"name": "PlayerStart", "position": [0, 0, 2]})" + objects +
                                                            "]}]}]}");
    // Built anew on each call, because the island file has just been overwritten and an earlier
    // instance might still hold the old one.
    engine::Assets assets(files.Root(), log);
    engine::AssetErrors errors;
    game::CheckIslandsClearable(assets, errors);
    std::vector<std::string> out;
    for (const auto& e : errors) out.push_back(e.ToString());
    return out;
  }

  TempAssets files;
  engine::Log log;
};

// Starts with a comma so that calls can be joined with + and follow the PlayerStart child.
std::string Food(float x, float z, int level) {
  return R"(, {"name": "Food", "position": [)" + std::to_string(x) + ", 0, " + std::to_string(z) +
         R"(], "components": [{"type": "LevelContentMarker", "kind": "Food", "level": )" +
         std::to_string(level) + "}]}";
}
// Ten units wide, the full width of the island, and standing on the floor from y 0 to 2, so there
// is no way round it.
std::string Wall(float z) {
  return R"(, {"name": "Wall", "position": [0, 1, )" + std::to_string(z) +
         R"(], "components": [{"type": "BoxCollider", "size": [10, 2, 0.5]}]})";
}

TEST_F(IslandClearCheck, ALayoutIsClearedWithEnoughReachableFoodOfEachSize) {
  struct Case {
    const char* name;
    std::string objects;
    std::string floor;
    const char* expected;  // "" for clean
  };
  // Three small foods of 1 health each give exactly the 3 needed; the cases with two reachable
  // ones stop at 2.
  const std::string threeSmall = Food(-2, 6, 1) + Food(0, 8, 1) + Food(2, 10, 1);
  // The positions decide each case. The islet covers x 18.5 to 21.5, far from the floor's edge at
  // 5. The six big foods at z 12 stand 1.6 apart, twice their radius of 0.8, so they touch and
  // leave 0.2 at either side, closing off the small food at z 15. The wall at z 17 lies beyond all
  // the small food but before the gate at 19.
  const std::vector<Case> cases = {
      {"three small food", threeSmall, "", ""},
      {"small food then big", threeSmall + Food(0, 14, 2), "", ""},
      {"no small food, only big", Food(-2, 6, 2) + Food(0, 8, 2) + Food(2, 10, 2), "",
       "grows only to level 1 here: the food it can reach from the start gives 0 health"},
      {"too little small food", Food(-2, 6, 1) + Food(0, 8, 1), "", "gives 2 health"},
      {"small food on an islet off the island", Food(-2, 6, 1) + Food(0, 8, 1) + Food(20, 8, 1),
       R"(, {"name": "Islet", "position": [20, -1, 8],
            "components": [{"type": "BoxCollider", "size": [3, 2, 3]}]})",
       "gives 2 health"},
      {"small food behind a wall", Food(-2, 6, 1) + Food(0, 8, 1) + Wall(12) + Food(2, 14, 1), "",
       "gives 2 health"},
      {"big food blocks the way to the last small food",
       Food(-2, 6, 1) + Food(0, 8, 1) + Food(0, 15, 1) + Food(-4, 12, 2) + Food(-2.4f, 12, 2) +
           Food(-0.8f, 12, 2) + Food(0.8f, 12, 2) + Food(2.4f, 12, 2) + Food(4, 12, 2),
       "", "gives 2 health"},
      {"grown, but walled off from the gate", threeSmall + Wall(17), "",
       "reaches level 2 but cannot walk from the start to the gate"},
      {"the start off the floor",
       threeSmall + R"(, {"name": "PlayerStart", "position": [0, 0, -5]})", "",
       "the player start is not on the island's floor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto errors = ErrorsFor(c.objects, c.floor);
    if (*c.expected == '\0') {
      // The message is evaluated only when the check fails, so front() is not called on an empty
      // list.
      EXPECT_TRUE(errors.empty()) << errors.front();
      continue;
    }
    // One faulty layout gives one error, so a cause must not be reported again as a second failure
    // further on.
    ASSERT_EQ(errors.size(), 1u);
    // The message has to lead to the file and to the layout's index, which is 0 because the island
    // has a single layout.
    EXPECT_NE(errors[0].find("templates/segments/start/island.json: "
                             "components.StartSegment.startSegmentRandomizationData[0]"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
  }
}

TEST(IslandClearShipped, EveryShippedIslandLayoutCanBeCleared) {
  const char* root = std::getenv("CHOMPION_ROOT");
  // Has to stop the test here: building a std::string from a null pointer below is undefined.
  ASSERT_NE(root, nullptr);
  engine::Log log;
  log.SetConsoleEnabled(false);
  engine::Assets assets(std::string(root) + "/assets", log);
  engine::AssetErrors errors;
  game::CheckIslandsClearable(assets, errors);
  // Adds a failure for each error and carries on, so one run lists all the layouts that cannot be
  // cleared.
  for (const auto& e : errors) ADD_FAILURE() << e.ToString();
}

}  // namespace
