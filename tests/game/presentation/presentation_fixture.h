#pragma once
// A small game scene for the camera tests: a scratch assets folder with one
// character of three levels (thresholds 10 / 30 / 60), the settings, the
// event hub, an in-memory save, the player character, and the camera rig
// (the manager with its sixteen virtual cameras below it, the two real
// cameras, and a brain on the sky one), on an engine wired by the game's one
// wiring.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/json_fields.h"
#include "engine/assets/templates.h"
#include "engine/camera/camera.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_system.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/prefs/preference_store.h"
#include "game/character/character_components.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/dvr.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/presentation/camera_manager.h"
#include "game/presentation/presentation_components.h"
#include "tests/support/scene_test.h"
#include "tests/support/small_world.h"

namespace game::testing {

namespace fs = std::filesystem;

// The camera set's field names, in declaration order.
inline const std::vector<std::string>& CameraNames() {
  static const std::vector<std::string> names = {
#define CHOMPION_CAMERA_NAME(field, Property) #field,
      CHOMPION_CAMERA_SET(CHOMPION_CAMERA_NAME)
#undef CHOMPION_CAMERA_NAME
  };
  return names;
}

class PresentationScene : public test_support::SceneTest {
 public:
  PresentationScene() : SceneTest("presentation") { WriteContent(); }

  // Ends the scene so a table's next case can boot a fresh one.
  void Shutdown() {
    ShutdownEngine();
    cameras.clear();
  }

  void WriteContent() {
    nlohmann::json levels = test_support::ThreeCharacterLevels("templates/test/l");
    for (int i = 0; i < 3; ++i) {
      Write("templates/test/l" + std::to_string(i + 1) + ".json",
            {{"name", "Level" + std::to_string(i + 1)}});
      levels[i]["startingScale"] = 1.0f + 0.5f * static_cast<float>(i);
      levels[i]["endingScale"] = 1.4f + 0.5f * static_cast<float>(i);
    }
    Write("data/characters/one.json",
          test_support::CharacterRecord(1, 1.0, levels, "templates/test/boss"));
    Write("templates/test/boss.json", {{"name", "Boss"}});
    Write("templates/test/apple.json", {{"name", "Apple"}});
    Write("data/foods/apple.json", test_support::FoodRecord(301, "Apple", "templates/test/apple"));
  }

  GameSettings MakeSettings() {
    return test_support::SmallWorldSettings("data/characters/one", "data/foods/apple");
  }

  // The engine, the hub, the save, the player, then the camera rig.
  void Boot(const engine::CameraBlendDefinition& blend) {
    if (!fs::exists(root / "data/settings.json")) {
      GameSettings settings = MakeSettings();
      Write("data/settings.json", engine::WriteRecord(settings));
    }
    ConnectEngine();
    CreateGameScene();
    hub = &engine->CreateGameObject("GameEvents").AddComponent<GameEvents>();
    accessor = &AddSettingsAccessor(engine->CreateGameObject("Accessor"));
    save = &AddSaveData(engine->CreateGameObject("Save"), *accessor);
    player = &engine->CreateGameObject("Player").AddComponent<PlayerCharacter>();
    MakeCameraRig(blend);
  }

  void MakeCameraRig(const engine::CameraBlendDefinition& blend) {
    engine::GameObject& sky = engine->CreateGameObject("MainCamera");
    skyCamera = &sky.AddComponent<engine::Camera>();
    brain = &sky.AddComponent<engine::CameraBrain>();
    brain->Blends().defaultBlend = blend;
    engine::GameObject& plain = engine->CreateGameObject("MainCameraWithoutSkybox");
    plainCamera = &plain.AddComponent<engine::Camera>();

    engine::GameObject& rig = engine->CreateGameObject("Cameras");
    rig.SetActive(false);
    manager = &rig.AddComponent<CameraManager>();
    manager->mainCameraWithSkybox.Reset(skyCamera);
    manager->mainCameraWithoutSkybox.Reset(plainCamera);
    for (const std::string& name : CameraNames()) {
      engine::GameObject& object = engine->CreateGameObject(name, &rig);
      cameras[name] = &object.AddComponent<engine::VirtualCamera>();
    }
#define CHOMPION_CAMERA_ASSIGN(field, Property) manager->cameraData.field.Reset(cameras[#field]);
    CHOMPION_CAMERA_SET(CHOMPION_CAMERA_ASSIGN)
#undef CHOMPION_CAMERA_ASSIGN
    rig.SetActive(true);
  }

  void Step(int frames = 1, float dt = 1.0f / 64.0f) {
    for (int i = 0; i < frames; ++i) engine->Step(dt);
  }

  // The names of the cameras the brain shows now.
  std::vector<std::string> LiveCameras() const {
    std::vector<std::string> live;
    for (const std::string& name : CameraNames())
      if (cameras.at(name)->IsLive()) live.push_back(name);
    return live;
  }

  GameEvents* hub = nullptr;
  AssetAccessor* accessor = nullptr;
  SaveDataManager* save = nullptr;
  PlayerCharacter* player = nullptr;
  engine::Camera* skyCamera = nullptr;
  engine::Camera* plainCamera = nullptr;
  engine::CameraBrain* brain = nullptr;
  CameraManager* manager = nullptr;
  std::map<std::string, engine::VirtualCamera*> cameras;
};

}  // namespace game::testing
