/*
 * Runs the developer panel: it connects the authored widgets to handlers, fills the choice lists
 * and shows the game's current state in them. F2 or the developer code toggles the panel, and its
 * values are refreshed just before it appears. Handlers pass a change on in one of three ways:
 * they store it through SaveDataManager, announce it on the GameEvents hub, or set it directly on
 * a scene object or manager. Those targets are looked up anew at each use, and a missing one
 * leaves that action undone. Programmatic widget updates use the variants without notification, so
 * showing a value doesn't trigger its handler.
 */
#include "game/devtools/debug_menu_screen.h"

#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/render_components.h"
#include "game/character/character_levels_data.h"
#include "game/core/asset_accessor.h"
#include "game/core/developer_run.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/devtools/debug_entry.h"
#include "game/flow/session_manager.h"
#include "game/level/level_generator.h"
#include "game/presentation/camera_manager.h"
#include "game/world/food_data.h"

namespace game {

namespace {

// The loading scene's place in the build list: loading it in place of every
// open scene starts the game afresh at the stored level.
constexpr int kLoadingSceneBuildIndex = 2;

// Null while there is no AssetAccessor, so each caller checks the result before using it.
const GameSettings* Settings() {
  const AssetAccessor* accessor = AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}

// Pads each part with zeros to a fixed width, for example 2024-03-05 07:08:09.
std::string DateTimeText(const engine::LocalDateTime& t) {
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour,
                     t.minute, t.second);
}

// "data/foods/apple" -> "apple"
std::string ObjectName(const engine::AssetRefBase& ref) {
  // Works from the path alone, so an entry gets a name even if its asset can't be reached.
  return std::filesystem::path(ref.Path()).stem().string();
}

// Accepts null because the panel reference may be left unset.
void SetActive(engine::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

void DebugMenuScreen::Fields(engine::FieldVisitor& v) {
  v("debugMenuPanel", debugMenuPanel);
  v("levelNumberInputField", levelNumberInputField);
  v("loadLevelButton", loadLevelButton);
  v("waterColorRedInputField", waterColorRedInputField);
  v("waterColorGreenInputField", waterColorGreenInputField);
  v("waterColorBlueInputField", waterColorBlueInputField);
  v("previousAppQuitTime", previousAppQuitTime);
  v("currentSystemDateTime", currentSystemDateTime);
  v("adsEnabledToggle", adsEnabledToggle);
  v("cameraTypeDropdown", cameraTypeDropdown);
  v("foodTypeDropdown", foodTypeDropdown);
  v("foodScaleInputField", foodScaleInputField);
  v("floorColorInputField", floorColorInputField);
  v("runnerSectionColorInputField", runnerSectionColorInputField);
  v("bossBallColorInputField", bossBallColorInputField);
  v("skyboxColorInputField", skyboxColorInputField);
  v("addCoinsButton", addCoinsButton);
  v("coinsToAdd", coinsToAdd);
  v("unlockAllButton", unlockAllButton);
  v("waterAndSkyButton", waterAndSkyButton);
  v("screenshotButton", screenshotButton);
  v("closeButton", closeButton);
  v("screenShotter", screenShotter);
  v("devCodeManager", devCodeManager);
  v("toggleDevCode", toggleDevCode);
}

// ------------------------------------------------------------ lifecycle

void DebugMenuScreen::OnCreate() {
  SetActive(debugMenuPanel.Get(), false);
  // No change event fires for text already in the entry, so the handler is called by hand to bring
  // parsedLevelNumber in line with it.
  if (levelNumberInputField) LevelEntryChanged(levelNumberInputField->GetText());
  WireWidgets();
  // The water entries are plain input fields, unlike the ColorInputField widgets, which correct
  // their own channels on creation.
  ValidateColorEntry(waterColorRedInputField.Get());
  ValidateColorEntry(waterColorGreenInputField.Get());
  ValidateColorEntry(waterColorBlueInputField.Get());
  // Must come before ShowState: the dropdown turns an index outside its list into -1, so selecting
  // the current camera or food in an empty list would show "-".
  FillLists();
  ShowState();
  if (devCodeManager) {
    // A null event means the manager does not watch this code. The menu still works then, but
    // through the key alone.
    if (auto* code = devCodeManager->OnCodeRegistered(toggleDevCode.Get()))
      code->AddListener(this, &DebugMenuScreen::TogggleDebugPanel);
    else
      GetEngine().GetLog().Warningf(
          "devtools: the developer code {} is not watched; only F2 "
          "opens the debug menu",
          toggleDevCode.Path());
  }
}

// Game state may have moved on while this component was off, so the widgets are brought up to date
// again.
void DebugMenuScreen::OnEnable() {
  ShowState();
}

void DebugMenuScreen::OnUpdate() {
  const engine::Input* input = GetEngine().GetModule<engine::Input>();
  // Runs whether the panel is shown or hidden, so the same key opens and closes it.
  if (input && input->GetKeyDown(engine::Key::F2)) TogggleDebugPanel();
}

void DebugMenuScreen::OnDestroy() {
  UnwireWidgets();
  // This event belongs to devCodeManager and not to a widget, so UnwireWidgets does not cover it.
  if (devCodeManager)
    if (auto* code = devCodeManager->OnCodeRegistered(toggleDevCode.Get()))
      code->RemoveListener(this, &DebugMenuScreen::TogggleDebugPanel);
}

// Connects whichever widgets are set; one that is missing only loses its own function. A widget
// added here also needs its list cleared in UnwireWidgets.
void DebugMenuScreen::WireWidgets() {
  if (levelNumberInputField)
    levelNumberInputField->onValueChanged.AddListener(this, &DebugMenuScreen::LevelEntryChanged);
  if (loadLevelButton) loadLevelButton->onClick.AddListener(this, &DebugMenuScreen::LoadLevel);
  // All three channels share one handler, because the colour is rebuilt from all of them whichever
  // was edited.
  for (engine::InputField* field : {waterColorRedInputField.Get(), waterColorGreenInputField.Get(),
                                    waterColorBlueInputField.Get()})
    if (field) field->onEndEdit.AddListener(this, &DebugMenuScreen::WaterChannelSubmitted);
  if (adsEnabledToggle)
    adsEnabledToggle->onValueChanged.AddListener(this, &DebugMenuScreen::AdsToggled);
  if (cameraTypeDropdown)
    cameraTypeDropdown->onValueChanged.AddListener(this,
                                                   &DebugMenuScreen::OnCameraTypeValueChanged);
  if (foodTypeDropdown)
    foodTypeDropdown->onValueChanged.AddListener(this, &DebugMenuScreen::FoodChosen);
  if (foodScaleInputField)
    foodScaleInputField->onEndEdit.AddListener(this, &DebugMenuScreen::FoodScaleSubmitted);
  if (floorColorInputField)
    floorColorInputField->onColorChanged.AddListener(this, &DebugMenuScreen::FloorColorChanged);
  if (runnerSectionColorInputField)
    runnerSectionColorInputField->onColorChanged.AddListener(
        this, &DebugMenuScreen::RunnerSectionColorChanged);
  if (bossBallColorInputField)
    bossBallColorInputField->onColorChanged.AddListener(this,
                                                        &DebugMenuScreen::BossBallColorChanged);
  if (skyboxColorInputField)
    skyboxColorInputField->onColorChanged.AddListener(this, &DebugMenuScreen::SkyColorChanged);
  if (addCoinsButton) addCoinsButton->onClick.AddListener(this, &DebugMenuScreen::AddCoinsPressed);
  if (unlockAllButton)
    unlockAllButton->onClick.AddListener(this, &DebugMenuScreen::UnlockAllCharacters);
  if (waterAndSkyButton)
    waterAndSkyButton->onClick.AddListener(this, &DebugMenuScreen::OnWaterAndSkyToggled);
  if (screenshotButton)
    screenshotButton->onClick.AddListener(this, &DebugMenuScreen::ScreenshotPressed);
  if (closeButton) closeButton->onClick.AddListener(this, &DebugMenuScreen::ClosePressed);
}

void DebugMenuScreen::UnwireWidgets() {
  // Every widget lives below this object and goes with it; only their lists
  // need clearing of this listener.
  for (engine::Button* button :
       {loadLevelButton.Get(), addCoinsButton.Get(), unlockAllButton.Get(), waterAndSkyButton.Get(),
        screenshotButton.Get(), closeButton.Get()})
    if (button) button->onClick.RemoveListenersOf(this);
  for (engine::InputField* field :
       {levelNumberInputField.Get(), waterColorRedInputField.Get(), waterColorGreenInputField.Get(),
        waterColorBlueInputField.Get(), foodScaleInputField.Get()})
    if (field) {
      // The level entry uses onValueChanged and the others onEndEdit; clearing both lists lets one
      // loop serve all five.
      field->onValueChanged.RemoveListenersOf(this);
      field->onEndEdit.RemoveListenersOf(this);
    }
  if (adsEnabledToggle) adsEnabledToggle->onValueChanged.RemoveListenersOf(this);
  if (cameraTypeDropdown) cameraTypeDropdown->onValueChanged.RemoveListenersOf(this);
  if (foodTypeDropdown) foodTypeDropdown->onValueChanged.RemoveListenersOf(this);
  for (ColorInputField* field : {floorColorInputField.Get(), runnerSectionColorInputField.Get(),
                                 bossBallColorInputField.Get(), skyboxColorInputField.Get()})
    if (field) field->onColorChanged.RemoveListenersOf(this);
}

// ------------------------------------------------------------ widgets in step

void DebugMenuScreen::FillLists() {
  if (cameraTypeDropdown) {
    std::vector<std::string> names;
    // The index in this list is cast to and from the enum's value elsewhere in this class, so the
    // names have to come in value order, starting at 0.
    for (std::string_view name : EnumNames(GameSettings::CameraTypeEnum{}))
      names.emplace_back(name);
    cameraTypeDropdown->SetOptions(std::move(names));
  }
  if (foodTypeDropdown) {
    std::vector<std::string> names;
    // Every food gets a name, even one whose reference is empty, so positions here match
    // FoodDataForUAConsole. FoodChosen relies on that when it looks up the pressed index.
    if (const GameSettings* settings = Settings())
      for (const auto& food : settings->FoodDataForUAConsole()) names.push_back(ObjectName(food));
    foodTypeDropdown->SetOptions(std::move(names));
    // A starting choice that ShowState replaces when it finds the current food in the list. With
    // no settings the list is empty, and 0 becomes -1.
    foodTypeDropdown->SetValueWithoutNotify(0);
  }
}

// Reads game state into the widgets without notifying. With notification, merely opening the menu
// would store the food again or switch the ads setting.
void DebugMenuScreen::ShowState() {
  // Without a session manager the switch shows on.
  if (adsEnabledToggle)
    adsEnabledToggle->SetIsOnWithoutNotify(!SessionManager::Instance() ||
                                           SessionManager::Instance()->AdsEnabled());
  const GameSettings* settings = Settings();
  if (cameraTypeDropdown && settings)
    cameraTypeDropdown->SetValueWithoutNotify(static_cast<int>(settings->CameraType()));
  if (foodTypeDropdown && settings)
    if (const SaveDataManager* save = SaveDataManager::SceneInstance()) {
      // The last entry of the food when several are that food.
      const auto& foods = settings->FoodDataForUAConsole();
      // There is no break, so for food IDs 1, 2, 1 and current food 1 the choice ends at index 2.
      // If nothing matches, the earlier choice stays.
      for (std::size_t i = 0; i < foods.size(); ++i)
        if (foods[i] && foods[i]->FoodID() == save->CurrentFoodID())
          foodTypeDropdown->SetValueWithoutNotify(static_cast<int>(i));
    }
  ShowTimes();
}

// Takes a snapshot: both times are written when ShowState runs, and OnUpdate does not advance the
// clock. With no stored quit time, that label keeps the text it had.
void DebugMenuScreen::ShowTimes() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  if (previousAppQuitTime && save)
    if (auto quit = save->LastAppQuitTime()) previousAppQuitTime->text = DateTimeText(*quit);
  if (currentSystemDateTime)
    currentSystemDateTime->text = DateTimeText(GetEngine().GetTime().Now());
}

// ------------------------------------------------------------ operations

void DebugMenuScreen::LevelEntryChanged(std::string text) {
  // Runs on each edit, not only on submit. "12" is kept as 12, while "0" or "12a" gives -1 and
  // empties the entry at once.
  parsedLevelNumber = ParseLevelEntry(text);
  // Clearing without notification keeps this handler from being entered again by its own change.
  if (parsedLevelNumber < 0 && levelNumberInputField)
    levelNumberInputField->SetTextWithoutNotify("");
}

void DebugMenuScreen::LoadLevel() {
  // Covers an empty or refused entry, for which parsedLevelNumber is -1.
  if (parsedLevelNumber <= 0) return;
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!save) {
    GetEngine().GetLog().Error("devtools: no save data; the level cannot be loaded");
    return;
  }
  GetEngine().GetLog().Infof("devtools: loading level {}", parsedLevelNumber);
  // The level has to be stored before the load is requested, because the restarted game begins at
  // the stored level. Storing it also has the setter's other effects, such as clearing
  // RVWatchedInCurrentLevel when the level rises.
  save->SetCurrentLevel(parsedLevelNumber);
  GetEngine().Scenes().LoadSceneAsync(kLoadingSceneBuildIndex,
                                      {.mode = engine::LoadSceneMode::Single});
}

void DebugMenuScreen::AddCoins(int coins) {
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!save) return;
  // Added in 64 bits so the sum can't overflow before it is limited. 2147483600 coins plus 100
  // gives 2147483700, which is stored as 2147483647; 50 coins plus -80 is stored as 0.
  const long long sum = static_cast<long long>(save->NumberOfPlayerCoins()) + coins;
  const long long most = std::numeric_limits<int>::max();
  save->SetNumberOfPlayerCoins(static_cast<int>(sum > most ? most : (sum < 0 ? 0 : sum)));
}

// Skips whatever is already unlocked, so onCharacterUnlocked is raised just for characters that
// are new. Running it twice changes nothing the second time.
void DebugMenuScreen::UnlockAllCharacters() {
  SaveDataManager* save = SaveDataManager::SceneInstance();
  const GameSettings* settings = Settings();
  if (!save || !settings) return;
  // Walks the three lists through their addresses, so none of them is copied. Empty references are
  // passed over.
  for (const auto* list :
       {&settings->CommonCharacters(), &settings->RareCharacters(), &settings->IslandCharacters()})
    for (const auto& character : *list)
      if (character && !save->GetCharacterUnlocked(character->CharacterID()))
        save->SetCharacterUnlocked(character->CharacterID(), true);
  for (const auto& food : settings->AllFoodData())
    if (food && !save->GetFoodUnlocked(food->FoodID())) save->SetFoodUnlocked(food->FoodID(), true);
}

void DebugMenuScreen::TogggleDebugPanel() {
  engine::GameObject* panel = debugMenuPanel.Get();
  if (!panel) return;
  // Decided by the panel's own flag, not by whether its parents are active.
  const bool show = !panel->ActiveSelf();
  // Refreshed while still hidden, so the panel opens with current values. Hiding needs no refresh.
  if (show) ShowState();
  panel->SetActive(show);
}

void DebugMenuScreen::OnCameraTypeValueChanged(int value) {
  // The cast below does not check its input, so the range is limited here to the values 0 to 2. A
  // camera type with value 3 would be ignored until this bound is raised.
  if (value < 0 || value > 2) return;
  if (const GameSettings* settings = Settings())
    settings->SetCameraType(static_cast<GameSettings::CameraTypeEnum>(value));
}

void DebugMenuScreen::OnFoodScaleValueChanged(std::string value) {
  const std::optional<float> scale = ParseFoodScale(value);
  // Text such as "", "0", "-1" or "inf" ends here with a warning, and the scale in use stays as it
  // is.
  if (!scale) {
    GetEngine().GetLog().Warningf("devtools: food scale \"{}\" is not a number above 0; ignored",
                                  value);
    return;
  }
  // The scale is only announced, not stored; without a hub it is dropped.
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onFoodScaleChanged.Invoke(*scale);
}

void DebugMenuScreen::OnWaterAndSkyToggled() {
  LevelGenerator* level = LevelGenerator::SceneInstance();
  // Without a level generator or a water plane there is nothing to switch, and the cameras stay
  // untouched as well.
  engine::MeshRenderer* water = level ? level->WaterPlane() : nullptr;
  if (!water) return;
  // The water's visibility decides the direction for everything. If it is showing, the water and
  // the skybox camera go off and the plain camera comes on; the next press reverses all three.
  const bool hide = water->Owner().ActiveInHierarchy();
  water->Owner().SetActive(!hide);
  if (const CameraManager* cameras = CameraManager::SceneInstance()) {
    // Each camera is checked on its own, so a scene with just one of them still switches that one.
    if (auto* with = cameras->MainCameraWithSkybox()) with->Owner().SetActive(!hide);
    if (auto* without = cameras->MainCameraWithoutSkybox()) without->Owner().SetActive(hide);
  }
}

void DebugMenuScreen::WaterChannelSubmitted(std::string) {
  // Corrected before reading, as in ColorInputField. Entries "128", "" and "300" become "128", "0"
  // and "255", which gives about 0.502, 0 and 1.0 with full alpha.
  ValidateColorEntry(waterColorRedInputField.Get());
  ValidateColorEntry(waterColorGreenInputField.Get());
  ValidateColorEntry(waterColorBlueInputField.Get());
  const Color color(ColorEntryValue(waterColorRedInputField.Get()) / 255.0f,
                    ColorEntryValue(waterColorGreenInputField.Get()) / 255.0f,
                    ColorEntryValue(waterColorBlueInputField.Get()) / 255.0f, 1.0f);
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onWaterColorChanged.Invoke(color);
}

void DebugMenuScreen::AdsToggled(bool enabled) {
  SessionManager* session = SessionManager::Instance();
  // Only the warning tells the tester that nothing changed: the toggle itself is not set back
  // until the next ShowState.
  if (!session) {
    GetEngine().GetLog().Warning("devtools: no session manager; the ads switch is unchanged");
    return;
  }
  GetEngine().GetLog().Infof("devtools: ads {} for this run", enabled ? "on" : "off");
  session->SetAdsEnabled(enabled);
}

void DebugMenuScreen::FoodChosen(int index) {
  const GameSettings* settings = Settings();
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!settings || !save) return;
  const auto& foods = settings->FoodDataForUAConsole();
  // The list is fetched again here, so the index is checked against its present size and not the
  // one FillLists saw.
  if (index < 0 || index >= static_cast<int>(foods.size())) return;
  // An empty reference stores nothing. Otherwise the setter both stores the ID and raises
  // onFoodChanged.
  if (const FoodData* food = foods[static_cast<std::size_t>(index)].Get())
    save->SetCurrentFoodID(food->FoodID());
}

void DebugMenuScreen::FloorColorChanged(ColorInputField* field) {
  // The field has already stored its new colour when it sends this event, so CurrentColor() is up
  // to date here. The same holds for the other colour handlers below.
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onFloorColorChanged.Invoke(field->CurrentColor());
}

void DebugMenuScreen::RunnerSectionColorChanged(ColorInputField* field) {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onRunnerSectionColorChanged.Invoke(field->CurrentColor());
}

void DebugMenuScreen::BossBallColorChanged(ColorInputField* field) {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onBossBallColorChanged.Invoke(field->CurrentColor());
}

// Sets every RenderSettings found directly instead of going through the hub, so it also works
// where no GameEvents exists.
void DebugMenuScreen::SkyColorChanged(ColorInputField* field) {
  // The sky's colour stands in for the background of the camera without sky.
  for (engine::RenderSettings* sky : GetEngine().FindObjectsOfType<engine::RenderSettings>())
    sky->skyTopColor = field->CurrentColor();
}

void DebugMenuScreen::ScreenshotPressed() {
  // Only raises a flag on the component; no picture is taken during this call.
  if (screenShotter) screenShotter->captureScreenshot = true;
}

// Hides without toggling, so a repeated call can't reopen the panel. Listeners and entered values
// stay as they are.
void DebugMenuScreen::ClosePressed() {
  SetActive(debugMenuPanel.Get(), false);
}

}  // namespace game
