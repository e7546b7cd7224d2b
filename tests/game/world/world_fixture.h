#pragma once
// A small game scene for the world tests: a scratch assets folder with one
// character (thresholds 10 / 30 / 60 / 100, a visual per level with a
// mouth, a body collider and a highlight volume), one food type with a
// template per level, a flying chest coin, marker templates, the two world
// animator controllers and the game's own physics layers; the settings
// written from a record built in code; the event hub, an in-memory save,
// the settings accessor, physics, animation and the world hooks; and the
// real PlayerCharacter standing at the origin, facing +Z. Its visual also
// carries the bridge collider, which is on only in the bridge phase.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/animation_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/json_fields.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/particles/particles.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_def.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_components.h"
#include "engine/spline/spline_component.h"
#include "game/character/character.h"
#include "game/character/character_components.h"
#include "game/character/character_levels_data.h"
#include "game/character/player_character.h"
#include "game/character/runner_section_character_collider.h"
#include "game/core/asset_accessor.h"
#include "game/core/dvr.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/level/level_components.h"
#include "game/util/util_components.h"
#include "game/world/food_data.h"
#include "game/world/world_components.h"
#include "game/world/world_hooks.h"
#include "tests/support/scene_test.h"
#include "tests/support/small_world.h"

namespace world_test {

namespace fs = std::filesystem;

// Stands for the visual's renderer: the event raised at an attack's hit point.
class FakeAttackPoint : public engine::Component {
 public:
  engine::EventWrapper<> onAnimationAttackPointReached;
};

inline fs::path RepoRoot() {
  const char* root = std::getenv("CHOMPION_ROOT");
  return root ? fs::path(root) : fs::current_path();
}

// Thresholds of the four levels; the fourth counts once level 4 is unlocked.
inline constexpr int kThresholds[] = {10, 30, 60, 100};
inline constexpr int kMaxHealth = 60;
inline constexpr int kBossBallDamage = 7;
inline constexpr int kFoodHealth[] = {2, 4, 6};  // food of level 1, 2, 3

// Health that puts the character at the start of `level` (1 to 3).
inline int HealthForLevel(int level) {
  return level == 1 ? 1 : kThresholds[level - 2];
}

class WorldScene : public test_support::SceneTest {
 public:
  WorldScene() : SceneTest("world") { WriteContent(); }

  static nlohmann::json Visual(int level) {
    auto part = [](const char* name, glm::vec3 p, const char* shape, float radius,
                   const char* role) {
      return nlohmann::json{
          {"name", name},
          {"layer", "Player"},
          {"position", {p.x, p.y, p.z}},
          {"components", {{{"type", shape}, {"radius", radius}}, {{"type", role}}}}};
    };
    return {
        {"name", "VisualL" + std::to_string(level)},
        {"layer", "Player"},
        {"children",
         {part("Mouth", {0.0f, 0.93f, 0.6f}, "SphereCollider", 0.35f, "FoodPickupTrigger"),
          part("Body", {0.0f, 0.93f, 0.0f}, "SphereCollider", 0.6f, "CharacterCollider"),
          part("Bridge", {0.0f, 0.93f, 0.0f}, "SphereCollider", 0.55f,
               "RunnerSectionCharacterCollider"),
          part("Highlight", {0.0f, 0.93f, 0.0f}, "SphereCollider", 3.0f, "FoodHighlightTrigger")}}};
  }

  static nlohmann::json FoodTemplate(int level, const std::string& name) {
    return {{"name", name},
            {"layer", "Food"},
            {"components",
             {{{"type", "Food"}, {"health", kFoodHealth[level - 1]}, {"requiredLevel", level}},
              {{"type", "SphereCollider"}, {"radius", 0.5}}}}};
  }

  void WriteContent() {
    fs::create_directories(root / "animations/world");
    // The world's own templates, so tests can play with the real content.
    fs::create_directories(root / "templates");
    fs::copy(RepoRoot() / "assets/templates/world", root / "templates/world",
             fs::copy_options::recursive);
    fs::copy(RepoRoot() / "assets/templates/foods", root / "templates/foods",
             fs::copy_options::recursive);
    // The obstacles' hit sounds.
    fs::copy(RepoRoot() / "assets/templates/sounds", root / "templates/sounds",
             fs::copy_options::recursive);
    for (const char* controller : {"coin_chest", "gate"}) {
      fs::copy_file(
          RepoRoot() / "tests/game/world/animations" / (std::string(controller) + ".json"),
          root / "animations/world" / (std::string(controller) + ".json"));
    }
    nlohmann::json levels = nlohmann::json::array();
    for (int i = 0; i < 4; ++i) {
      const std::string visual = "templates/test/visual_l" + std::to_string(i + 1);
      Write(visual + ".json", Visual(i + 1));
      levels.push_back(
          test_support::CharacterLevel({.startingHealth = i == 0 ? 0 : kThresholds[i - 1] + 2,
                                        .requiredHealthToEvolve = kThresholds[i],
                                        .visual = visual,
                                        .startingMaxSpeed = 4.0f,
                                        .endingMaxSpeed = 5.0f}));
    }
    Write("data/characters/one.json",
          test_support::CharacterRecord(1, 1.0, levels, "templates/test/boss"));
    Write("templates/test/boss.json", nlohmann::json{{"name", "Boss"}});
    for (int level = 1; level <= 3; ++level) {
      Write("templates/test/apple_l" + std::to_string(level) + ".json",
            FoodTemplate(level, "AppleL" + std::to_string(level)));
      Write("templates/test/pear_l" + std::to_string(level) + ".json",
            FoodTemplate(level, "PearL" + std::to_string(level)));
    }
    Write("data/foods/apple.json", {{"foodID", 301},
                                    {"foodName", "Apple"},
                                    {"level1Prefab", "templates/test/apple_l1"},
                                    {"level2Prefab", "templates/test/apple_l2"},
                                    {"level3Prefab", "templates/test/apple_l3"}});
    Write("data/foods/pear.json", {{"foodID", 302},
                                   {"foodName", "Pear"},
                                   {"level1Prefab", "templates/test/pear_l1"},
                                   {"level2Prefab", "templates/test/pear_l2"},
                                   {"level3Prefab", "templates/test/pear_l3"}});
    Write(
        "templates/test/chest_coin.json",
        nlohmann::json{{"name", "ChestCoin"},
                       {"components",
                        {{{"type", "ChestCollectedCoins"}, {"numberOfCoins", 2}, {"time", 0.5}}}}});
    for (const char* marker : {"pickup", "coins", "too_weak", "hit"}) {
      Write(std::string("templates/test/") + marker + ".json", nlohmann::json{{"name", marker}});
    }
  }

  // The settings record as the tests want it; Boot saves it unless a test did.
  game::GameSettings MakeSettings() {
    game::GameSettings s =
        test_support::SmallWorldSettings("data/characters/one", "data/foods/apple");
    s.foodData.push_back(game::ContentRef<game::FoodData>("data/foods/pear"));
    s.requiredLevelForGateOpen = 3;
    s.bossBallDamage = kBossBallDamage;
    s.bossBallSpeed = 10.0f;
    s.bossBallDestroyDistanceSplineEnd = 5.0f;
    s.playerChestKnockBackForce = 4.0f;
    s.foodPickupUIPrefab.SetPath("templates/test/pickup");
    s.coinsCollectedUI.SetPath("templates/test/coins");
    s.tooWeakUIPrefab.SetPath("templates/test/too_weak");
    s.bossBallHitUI.SetPath("templates/test/hit");
    return s;
  }

  void WriteSettings(game::GameSettings settings) {
    Write("data/settings.json", engine::WriteRecord(settings));
  }

  // The engine through the game's wiring, the scene singletons and the
  // player. The fixture stands in for the bridge phase (runnerState) and
  // the markers' display (markers).
  void Boot() {
    if (!fs::exists(root / "data/settings.json")) WriteSettings(MakeSettings());
    ConnectEngine();
    physics = engine->GetModule<engine::PhysicsWorld>();
    characterHooks = &game::CharacterHooks::Of(*engine);
    // The bridge collider of the visuals is on only while this is set.
    characterHooks->isRunnerStateEnabled = [this] { return runnerState; };
    characterHooks->setMarkerValue = [this](engine::GameObject& marker, int value) {
      markers.push_back(marker.Name() + " " + std::to_string(value));
    };

    auto& scene = engine->Scenes().CreateScene("2_Game");
    engine->Scenes().SetActiveScene(scene);
    hub = &engine->CreateGameObject("GameEvents").AddComponent<game::GameEvents>();
    hub->SetTrace([this](const std::string& event, const std::string& arg) {
      events.push_back(arg == "null" ? event : event + " " + arg);
    });
    accessor = &AddSettingsAccessor(engine->CreateGameObject("Accessor"));
    save = &AddSaveData(engine->CreateGameObject("Save"), *accessor);
  }

  // The player at `position`, facing +Z, at level 1 with health 1.
  game::PlayerCharacter& SpawnPlayer(glm::vec3 position = glm::vec3(0.0f)) {
    engine::GameObject& object = engine->CreateGameObject("Player");
    object.layer = engine->Layers().NameToLayer("Player");
    object.GetTransform().SetPosition(position);
    object.AddComponent<engine::Rigidbody>();
    object.AddComponent<engine::CapsuleCollider>();
    player = &object.AddComponent<game::PlayerCharacter>();
    return *player;
  }

  // Boot, then the player.
  game::PlayerCharacter& BootWithPlayer() {
    Boot();
    return SpawnPlayer();
  }

  void FirstTouch() { hub->onMainMenuFirstTouchReceived.Invoke(); }

  // One frame of one physics step.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Step(0.02f);
  }

  // Drives the player at `velocity` for `frames` frames.
  void Drive(glm::vec3 velocity, int frames) {
    for (int i = 0; i < frames; ++i) {
      player->CharacterRigidbody()->SetVelocity(velocity);
      Step();
    }
  }

  int Count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events)
      if (e == event || e.rfind(event + " ", 0) == 0) ++n;
    return n;
  }

  engine::PhysicsWorld* physics = nullptr;
  game::CharacterHooks* characterHooks = nullptr;
  game::GameEvents* hub = nullptr;
  game::AssetAccessor* accessor = nullptr;
  game::SaveDataManager* save = nullptr;
  game::PlayerCharacter* player = nullptr;
  bool runnerState = false;          // the bridge phase, as the character hooks report it
  std::vector<std::string> events;   // hub events, "name arg"
  std::vector<std::string> markers;  // marker values, "marker value"
};

}  // namespace world_test
