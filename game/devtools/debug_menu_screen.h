#pragma once
// DebugMenuScreen: the testers' panel on the game's canvas, on the overlay the
// screen manager shows only when the settings' debugMenuEnabled is set (or
// the run was started with --debug-menu). The panel starts hidden; the
// developer code bound to it (toggleDevCode, watched by devCodeManager) or F2
// shows and hides it.
//
// From it a tester jumps to any level, adds coins, unlocks every character
// and food, switches ads for the run, the camera type and the food, scales
// the food, recolours the water, floor, bridge, boss balls and sky, hides the
// water and sky, and takes screenshots.
//
// Every widget is set from what it controls without firing its action, when
// the panel is created and each time it is shown, so a reload never finds it
// out of step.
#include <string>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/devtools/color_input_field.h"
#include "game/devtools/debug_dropdown.h"
#include "game/devtools/dev_code.h"
#include "game/devtools/dev_code_manager.h"
#include "game/devtools/screen_shotter.h"

namespace game {

class DebugMenuScreen : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::GameObject> debugMenuPanel;
  engine::Ref<engine::InputField> levelNumberInputField;
  engine::Ref<engine::Button> loadLevelButton;
  engine::Ref<engine::InputField> waterColorRedInputField;
  engine::Ref<engine::InputField> waterColorGreenInputField;
  engine::Ref<engine::InputField> waterColorBlueInputField;
  engine::Ref<engine::Text> previousAppQuitTime;
  engine::Ref<engine::Text> currentSystemDateTime;
  engine::Ref<engine::Toggle> adsEnabledToggle;
  engine::Ref<DebugDropdown> cameraTypeDropdown;
  engine::Ref<DebugDropdown> foodTypeDropdown;
  engine::Ref<engine::InputField> foodScaleInputField;
  engine::Ref<ColorInputField> floorColorInputField;
  engine::Ref<ColorInputField> runnerSectionColorInputField;
  engine::Ref<ColorInputField> bossBallColorInputField;
  engine::Ref<ColorInputField> skyboxColorInputField;
  // The buttons of the operations below.
  engine::Ref<engine::Button> addCoinsButton;
  int coinsToAdd = 1000;
  engine::Ref<engine::Button> unlockAllButton;
  engine::Ref<engine::Button> waterAndSkyButton;
  engine::Ref<engine::Button> screenshotButton;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<ScreenShotter> screenShotter;
  // The gesture that shows and hides the panel.
  engine::Ref<DevCodeManager> devCodeManager;
  engine::AssetRef<DevCode> toggleDevCode;

  // --- Operations ---
  // Saturates at the largest coin count rather than wrapping round.
  void AddCoins(int coinsToAdd);
  // Marks every character of the roster, and every food, unlocked.
  void UnlockAllCharacters();
  void TogggleDebugPanel();
  // 0, 1 or 2; other values are ignored.
  void OnCameraTypeValueChanged(int value);
  // A finite scale above 0 goes to the food; anything else is logged and ignored.
  void OnFoodScaleValueChanged(std::string value);
  void OnWaterAndSkyToggled();
  // The level of the entry, -1 while the entry holds no level.
  int ParsedLevelNumber() const { return parsedLevelNumber; }
  // Jumps to the entry's level (nothing while it holds none).
  void LoadLevel();

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void LevelEntryChanged(std::string text);
  void WaterChannelSubmitted(std::string text);
  void AdsToggled(bool enabled);
  void FoodChosen(int index);
  void FoodScaleSubmitted(std::string text) { OnFoodScaleValueChanged(std::move(text)); }
  void FloorColorChanged(ColorInputField* field);
  void RunnerSectionColorChanged(ColorInputField* field);
  void BossBallColorChanged(ColorInputField* field);
  void SkyColorChanged(ColorInputField* field);
  void AddCoinsPressed() { AddCoins(coinsToAdd); }
  void ScreenshotPressed();
  void ClosePressed();
  void FillLists();
  // Sets every widget from what it controls, firing nothing.
  void ShowState();
  void ShowTimes();
  void WireWidgets();
  void UnwireWidgets();

  int parsedLevelNumber = -1;
};

}  // namespace game
