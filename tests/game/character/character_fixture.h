/*
 * Puts a complete set of small asset files on disk and boots an engine on them, so character code
 * runs against real records and templates. The constructor writes the content, which leaves a test
 * free to add or replace files before it calls Boot. Boot connects the engine, creates the scene
 * objects and fills the pointers that tests use. After that Spawn creates characters, Step
 * advances time in fixed frames, and an EventLog attached to a character turns its events into
 * strings whose order can be compared.
 */
#pragma once
// A small game scene for the character tests: a temporary assets folder with
// two characters, their level visuals, an evolve effect and the marker
// templates; the settings written from a record built in code; the event hub,
// an in-memory save and the settings accessor.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/json_fields.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/particles/particles.h"
#include "engine/prefs/preference_store.h"
#include "game/character/character.h"
#include "game/character/character_components.h"
#include "game/character/character_levels_data.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/dvr.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/util/particle_effect_controller.h"
#include "game/util/util_components.h"
#include "tests/support/scene_test.h"
#include "tests/support/small_world.h"

namespace game::testing {

namespace fs = std::filesystem;

// Thresholds 10 / 30 / 60 and a fourth record at 100.
inline constexpr int kThresholds[] = {10, 30, 60, 100};
// Read with the same index as kThresholds. From the second entry on, each value lies between the
// previous threshold and its own: 12 is between 10 and 30, 35 between 30 and 60, 70 between 60 and
// 100. Keep that when changing either array.
inline constexpr int kStartingHealth[] = {0, 12, 35, 70};
inline constexpr int kDamagePerPunch[] = {5, 10, 15, 20};

// The pointers at the end are null until Boot and refer to objects that belong to the engine, so
// they must not be deleted here.
class CharacterScene : public test_support::SceneTest {
 public:
  CharacterScene() : SceneTest("chars") { WriteContent(); }

  // The index counts from 0 and must stay within 0 to 3, the size of the arrays above. Index 2,
  // for example, gives speeds 4 to 5 and scales 2.0 to 2.4. A level's top speed equals the next
  // one's starting speed, while the scale jumps by 0.1 between levels.
  static nlohmann::json Level(int i, const std::string& visual, bool evolveEffect) {
    nlohmann::json level = test_support::CharacterLevel({
        .startingHealth = kStartingHealth[i],
        .requiredHealthToEvolve = kThresholds[i],
        .visual = visual,
        .damagePerPunch = kDamagePerPunch[i],
        .startingMaxSpeed = 2.0f + static_cast<float>(i),
        .endingMaxSpeed = 3.0f + static_cast<float>(i),
        .startingScale = 1.0f + 0.5f * static_cast<float>(i),
        .endingScale = 1.4f + 0.5f * static_cast<float>(i),
    });
    if (evolveEffect) level["evolveParticleEffect"] = "templates/test/evolve";
    return level;
  }

  void WriteContent() {
    nlohmann::json levels = nlohmann::json::array();
    for (int i = 0; i < 4; ++i) {
      const std::string visual = "templates/test/one_l" + std::to_string(i + 1);
      Write(visual + ".json", {{"name", "OneLevel" + std::to_string(i + 1)}});
      // Only the record at index 1, which is level 2, names the evolve effect; the other three
      // leave the key out.
      levels.push_back(Level(i, visual, i == 1));
    }
    Write("data/characters/one.json",
          test_support::CharacterRecord(1, 1.5, levels, "templates/test/boss"));
    // A second character of three records: thresholds 5 / 15 / 40.
    nlohmann::json two = nlohmann::json::array();
    // These replace the thresholds and starting healths that Level fills in. Speeds, scales and
    // punch damage stay the same as the first character's.
    const int thresholds[] = {5, 15, 40};
    const int starting[] = {0, 7, 20};
    for (int i = 0; i < 3; ++i) {
      const std::string visual = "templates/test/two_l" + std::to_string(i + 1);
      Write(visual + ".json", {{"name", "TwoLevel" + std::to_string(i + 1)}});
      nlohmann::json level = Level(i, visual, false);
      level["requiredHealthToEvolve"] = thresholds[i];
      level["startingHealth"] = starting[i];
      two.push_back(level);
    }
    Write("data/characters/two.json",
          test_support::CharacterRecord(2, 1.0, two, "templates/test/boss"));
    Write("templates/test/boss.json", {{"name", "Boss"}});
    // A whole food record: the food kind, once installed, checks every field.
    Write("templates/test/apple.json", {{"name", "Apple"}});
    Write("data/foods/apple.json", test_support::FoodRecord(301, "Apple", "templates/test/apple"));
    // A one-shot system with an emission rate of 0, so it emits nothing over time, and its 0.1
    // seconds are over after about six default steps.
    Write("templates/test/evolve.json", {{"name", "Evolve"},
                                         {"components",
                                          {{{"type", "ParticleSystem"},
                                            {"looping", false},
                                            {"duration", 0.1},
                                            {"rateOverTime", 0.0},
                                            {"startLifetime", {{"min", 0.05}, {"max", 0.05}}}}}}});
    // The four names match the UI paths set in MakeSettings, so a marker added to one belongs in
    // the other.
    for (const char* marker : {"pickup", "coins", "too_weak", "hit"}) {
      Write(std::string("templates/test/") + marker + ".json", {{"name", marker}});
    }
  }

  // The settings record as the tests want it; WriteSettings saves it.
  GameSettings MakeSettings() {
    GameSettings s = test_support::SmallWorldSettings("data/characters/one", "data/foods/apple");
    // Appended behind the first character, so commonCharacters[1] is character 2; the levels data
    // tests pick it by that index.
    s.commonCharacters.push_back(ContentRef<CharacterLevelsData>("data/characters/two"));
    s.bossBallDamage = 7;
    s.playerChestKnockBackForce = 4.0f;
    s.foodPickupUIPrefab.SetPath("templates/test/pickup");
    s.coinsCollectedUI.SetPath("templates/test/coins");
    s.tooWeakUIPrefab.SetPath("templates/test/too_weak");
    s.bossBallHitUI.SetPath("templates/test/hit");
    return s;
  }

  void WriteSettings(GameSettings settings) {
    Write("data/settings.json", engine::WriteRecord(settings));
  }

  // After the wiring and before the settings load: a stand-in a test adds.
  virtual void OnConnected() {}

  // The engine, the modules and the scene objects every character needs.
  void Boot() {
    // A settings file that a test has already written is kept. Custom settings therefore have to
    // be saved before Boot.
    if (!fs::exists(root / "data/settings.json")) WriteSettings(MakeSettings());
    ConnectEngine();
    // Fetched before OnConnected, so an override can use the hooks. The hub, the accessor and the
    // save are still null at that point.
    hooks = &CharacterHooks::Of(*engine);
    OnConnected();

    auto& scene = engine->Scenes().CreateScene("2_Game");
    engine->Scenes().SetActiveScene(scene);
    hub = &engine->CreateGameObject("GameEvents").AddComponent<GameEvents>();
    // The accessor has to exist before the save, which is built from it.
    accessor = &AddSettingsAccessor(engine->CreateGameObject("Accessor"));
    save = &AddSaveData(engine->CreateGameObject("Save"), *accessor);
  }

  // A character on a fresh root object (its creation runs the health rule).
  template <class T = PlayerCharacter>
  T& Spawn() {
    engine::GameObject& object = engine->CreateGameObject("Player");
    return object.AddComponent<T>();
  }

  void Step(int frames = 1, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) engine->Step(dt);
  }

  CharacterHooks* hooks = nullptr;
  GameEvents* hub = nullptr;
  AssetAccessor* accessor = nullptr;
  SaveDataManager* save = nullptr;
};

// Records the character's events in the order they arrive.
struct EventLog : engine::Component {
  std::vector<std::string> events;
  void Watch(Character& c) {
    // The event passes only the level, so the character is captured by reference to read its
    // health at that moment; it must still exist whenever the event fires. Reaching level 2 with
    // 12 health is stored as "leveledUp 2 at 12".
    c.onCharacterLeveledUp.AddListener(this, [this, &c](int level) {
      events.push_back("leveledUp " + std::to_string(level) + " at " +
                       std::to_string(c.CurrentHealth()));
    });
    c.onCharacterHealthUpdated.AddListener(this, [this](Character* ch) {
      events.push_back("health " + std::to_string(ch->CurrentHealth()));
    });
    c.onCharacterDied.AddListener(this, [this] { events.push_back("died"); });
    c.onCharacterRevived.AddListener(this, [this] { events.push_back("revived"); });
    c.onFoodEaten.AddListener(this, [this] { events.push_back("foodEaten"); });
    c.onChestOpened.AddListener(this, [this] { events.push_back("chestOpened"); });
  }
  // Matches by prefix: "health" counts every health entry, and "health 1" counts "health 12" as
  // well.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& e : events)
      if (e.rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

}  // namespace game::testing
