// The debug menu and the player's recording, as the shipped game assembles
// them: opened with F2 or the developer code, its widgets in step with what
// they control, its level jump, its headless screenshot, and a recorded path
// played back on another body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/bot.h"
#include "app/game_app.h"
#include "engine/assets/assets.h"
#include "engine/base/log.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/window.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "game/character/character_levels_data.h"
#include "game/character/character_playback.h"
#include "game/character/player_character.h"
#include "game/character/recorded_character_data.h"
#include "game/core/asset_accessor.h"
#include "game/core/save_data_manager.h"
#include "game/devtools/debug_menu_screen.h"
#include "game/devtools/dev_code.h"
#include "game/flow/level_manager.h"
#include "game/flow/main_menu_state.h"
#include "game/level/level_generator.h"
#include "game/ui/ui_manager.h"
#include "game/world/food_data.h"
#include "tests/app/app_run.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

using test_app::kBootFrames;
// Scene paths of the menu and of its panel. The menu object itself is active from the start; the
// panel below it is what opens and closes.
constexpr const char* kMenu = "UI/Overlays/DebugMenu";
constexpr const char* kPanel = "UI/Overlays/DebugMenu/Panel";

// A booted game with the debug menu switched on. The name goes into the run's own name, and an
// empty assets path leaves that option empty. A renderer passed in is not owned here and must
// outlive the game.
class DebugGame : public test_app::AppRun {
 public:
  // `window`: draw the frames into it (the screenshots need a drawn frame).
  explicit DebugGame(const std::string& name, const fs::path& assets = {},
                     engine::Renderer* renderer = nullptr)
      : AppRun("debug-menu-" + name) {
    app::AppOptions options;
    options.debugMenu = true;
    options.assetsDir = assets.string();
    // Installs scene drawing only when a renderer was given; without one the run draws nothing,
    // which the headless screenshot test relies on.
    Boot(options, [renderer](app::GameApp& game) {
      if (renderer) engine::SceneRenderer::Install(game.GetEngine(), *renderer);
    });
  }
  // Tests that check what is written at quit call Quit themselves, and for them this is a second
  // call.
  ~DebugGame() { Quit(); }

  engine::GameObject* Find(const std::string& path) { return engine::FindUiObject(Engine(), path); }
  // Looks the menu up anew on each call, because a level reload replaces the scene's objects.
  // Don't keep the pointer across a reload; it is null while no menu exists.
  game::DebugMenuScreen* Screen() {
    engine::GameObject* menu = Find(kMenu);
    return menu ? menu->GetComponent<game::DebugMenuScreen>() : nullptr;
  }
  bool PanelShown() {
    engine::GameObject* panel = Find(kPanel);
    return panel && panel->ActiveInHierarchy();
  }
  // A finger's tap on a widget of the panel.
  void TapWidget(const std::string& name) {
    engine::GameObject* widget = Find(std::string(kPanel) + "/" + name);
    // A failed ASSERT in a helper leaves only the helper. The calling test is marked as failed but
    // goes on as if the tap had happened.
    ASSERT_NE(widget, nullptr) << name;
    // Taps the widget's place on the screen instead of calling its handler, so a widget that is
    // covered or misplaced fails the test too.
    const glm::vec2 at = widget->GetComponent<engine::RectTransform>()->GetScreenRect().Center();
    auto& hand = Engine().GetModule<engine::Input>()->Program();
    hand.Press(at);
    hand.Release();
    // Press and release are queued together, and the three frames give the input and the UI time
    // to work through both before the test looks at the result.
    Step(3);
  }
  void PressKey(engine::Key key) {
    auto& hand = Engine().GetModule<engine::Input>()->Program();
    hand.KeyDown(key);
    hand.KeyUp(key);
    Step(3);
  }
  // The text is sent without naming a field, so the one that should receive it has to be tapped
  // first, as the level jump does with its number field.
  void Type(const std::string& text) {
    Engine().GetModule<engine::UiEventSystem>()->TypeText(text);
    Step(1);
  }
  game::SaveDataManager& Save() { return *game::SaveDataManager::SceneInstance(); }
};

// The panel's widgets show what they control, and setting them up fired nothing.
void ExpectWidgetsInStep(DebugGame& game, bool adsEnabled) {
  game::DebugMenuScreen* screen = game.Screen();
  ASSERT_NE(screen, nullptr);
  const game::GameSettings* settings = game::AssetAccessor::Instance()->GameSettings();
  EXPECT_EQ(screen->adsEnabledToggle->IsOn(), adsEnabled);
  // The dropdown's index is compared directly with the number of the enum value, so the order of
  // its entries has to follow the order of the enum.
  EXPECT_EQ(screen->cameraTypeDropdown->Value(), static_cast<int>(settings->CameraType()));
  EXPECT_EQ(screen->cameraTypeDropdown->Options().size(), 3u);
  const auto& foods = settings->FoodDataForUAConsole();
  // The dropdown holds a position in the console's food list, not a food id. The range is asserted
  // before the list is indexed, since an index outside it would be undefined behaviour.
  const int chosen = screen->foodTypeDropdown->Value();
  ASSERT_GE(chosen, 0);
  ASSERT_LT(chosen, static_cast<int>(foods.size()));
  EXPECT_EQ(foods[static_cast<std::size_t>(chosen)]->FoodID(), game.Save().CurrentFoodID());
}

TEST(DebugMenu, OpensWithF2AndTheDeveloperCodeWithItsWidgetsInStep) {
  DebugGame game("open");
  ASSERT_TRUE(game.Booted());
  ASSERT_TRUE(game.StepUntilMenu());
  ASSERT_NE(game.Find(kMenu), nullptr);
  EXPECT_TRUE(game.Find(kMenu)->ActiveInHierarchy());
  EXPECT_FALSE(game.PanelShown());
  // Both counts are taken before the panel opens. If filling the dropdowns fired their change
  // handlers, the counts would be higher after F2.
  const int foodChanges = game.Count("onFoodChanged");
  const int cameraChanges = game.Count("onGameCameraTypeChanged");

  game.PressKey(engine::Key::F2);
  EXPECT_TRUE(game.PanelShown());
  ExpectWidgetsInStep(game, true);
  EXPECT_EQ(game.Count("onFoodChanged"), foodChanges);
  EXPECT_EQ(game.Count("onGameCameraTypeChanged"), cameraChanges);

  // A press on a list steps to its next entry and applies it.
  const auto* settings = game::AssetAccessor::Instance()->GameSettings();
  const auto& foods = settings->FoodDataForUAConsole();
  ASSERT_GT(foods.size(), 1u);
  const int food = game.Screen()->foodTypeDropdown->Value();
  game.TapWidget("Food");
  // The step wraps at the end of the list: with two foods and index 1 chosen, (1 + 1) % 2 gives 0,
  // the first entry.
  const auto next = static_cast<std::size_t>(food + 1) % foods.size();
  EXPECT_EQ(game.Save().CurrentFoodID(), foods[next]->FoodID());
  EXPECT_EQ(game.Count("onFoodChanged"), foodChanges + 1);
  const int camera = static_cast<int>(settings->CameraType());
  game.TapWidget("Camera");
  // The same wrap over the three camera types: 0 goes to 1, and 2 goes back to 0.
  EXPECT_EQ(static_cast<int>(settings->CameraType()), (camera + 1) % 3);
  EXPECT_EQ(game.Count("onGameCameraTypeChanged"), cameraChanges + 1);
  // Undoes the tap's change directly on the settings object, which holds the type for the whole
  // game.
  settings->SetCameraType(static_cast<game::GameSettings::CameraTypeEnum>(camera));

  game.PressKey(engine::Key::F2);
  EXPECT_FALSE(game.PanelShown());

  // A tester's way in: the developer code, tapped on the main menu.
  auto* assets = game.Engine().GetModule<engine::Assets>();
  // The taps are taken from the code asset itself, so a changed code needs no change here.
  const game::DevCode* code = assets->Load<game::DevCode>("data/devcodes/debug_menu");
  ASSERT_NE(code, nullptr);
  auto* input = game.Engine().GetModule<engine::Input>();
  const glm::vec2 screen = input->ScreenSize();
  for (game::CodeKeys key : code->Keys()) {
    // Checked before each tap, so the panel must stay hidden until the last key of the code is in.
    EXPECT_FALSE(game.PanelShown());
    // Up is a tap at 20% of the screen's height, any other key one at 80%. On a screen 1000 high
    // that is y = 200 or y = 800, well clear of the middle.
    input->Program().Press({screen.x * 0.5f, screen.y * (key == game::CodeKeys::Up ? 0.2f : 0.8f)});
    input->Program().Release();
    // Six frames between taps, so each is taken as a tap of its own.
    game.Step(6);
  }
  EXPECT_TRUE(game.PanelShown());
  EXPECT_EQ(game.Engine().GetLog().ErrorCount(), 0);
}

// Uses the largest int as the level number, since one more no longer fits: after a win, a plain
// increment of 2147483647 would overflow. The ads switch is turned off first, to see that the new
// level's panel shows that state and not the default.
TEST(DebugMenu, LevelJumpToTheLastLevelNumberSurvivesAWinAndTheWidgetsStayInStep) {
  DebugGame game("jump");
  ASSERT_TRUE(game.Booted());
  ASSERT_TRUE(game.StepUntilMenu());
  game.PressKey(engine::Key::F2);
  ASSERT_TRUE(game.PanelShown());

  game.TapWidget("Ads");  // ads off for the run
  EXPECT_FALSE(game.Screen()->adsEnabledToggle->IsOn());
  game.TapWidget("Level");
  game.Type("2147483647");
  EXPECT_EQ(game.Screen()->ParsedLevelNumber(), std::numeric_limits<int>::max());
  game.TapWidget("Load");
  // Lets the load get under way first; otherwise StepUntilMenu could be satisfied by the old
  // level's menu, which is still up.
  game.Step(5);
  ASSERT_TRUE(game.StepUntilMenu());
  EXPECT_EQ(game.Save().CurrentLevel(), std::numeric_limits<int>::max());

  // The new level's panel starts hidden, and in step once shown.
  EXPECT_FALSE(game.PanelShown());
  game.PressKey(engine::Key::F2);
  // Ads are still off after the jump, so the new toggle must have been set from the kept state.
  ExpectWidgetsInStep(game, false);

  // A win there keeps the level and the skin level at the last number.
  game::LevelManager::SceneInstance()->ReloadLevel(true);
  ASSERT_TRUE(game.StepUntilMenu());
  EXPECT_EQ(game.Save().CurrentLevel(), std::numeric_limits<int>::max());
  EXPECT_EQ(game.Save().CurrenSkintLevel(), std::numeric_limits<int>::max());
  EXPECT_EQ(game.Engine().GetLog().ErrorCount(), 0);
}

TEST(DebugMenu, BadEntriesDoNothing) {
  DebugGame game("entries");
  ASSERT_TRUE(game.Booted());
  ASSERT_TRUE(game.StepUntilMenu());
  game.PressKey(engine::Key::F2);
  const int level = game.Save().CurrentLevel();
  // Zero and a negative number are no level numbers, and "12abc" shows that a number at the start
  // is not enough: the whole text has to be one.
  for (const char* text : {"0", "-3", "abc", "12abc"}) {
    SCOPED_TRACE(text);
    game.Screen()->levelNumberInputField->SetText(text);
    // A refused entry reads as -1 and the field ends up empty, so the tap on the load button below
    // acts on an empty entry.
    EXPECT_EQ(game.Screen()->ParsedLevelNumber(), -1);
    EXPECT_EQ(game.Screen()->levelNumberInputField->GetText(), "");
    game.TapWidget("Load");
    game.Step(10);
    // A new level's panel starts hidden, so a panel still shown after ten frames means that
    // nothing was loaded.
    EXPECT_TRUE(game.PanelShown());  // no reload
    EXPECT_EQ(game.Save().CurrentLevel(), level);
  }
  // Food scales that are no scale are logged and never reach the food.
  const int scales = game.Count("onFoodScaleChanged");
  // The common text-to-float functions accept "nan" and "inf", so a successful parse alone is not
  // enough to let a scale through.
  for (const char* text : {"nan", "inf", "0", "-2", "x"})
    game.Screen()->OnFoodScaleValueChanged(text);
  EXPECT_EQ(game.Count("onFoodScaleChanged"), scales);
  EXPECT_TRUE(game.Log().Contains("food scale \"nan\" is not a number above 0"));
  // A valid scale must still get through, or a handler that refuses everything would pass the
  // checks above.
  game.Screen()->OnFoodScaleValueChanged("1.5");
  EXPECT_EQ(game.Count("onFoodScaleChanged"), scales + 1);
  // Camera types outside the list leave the type as it is.
  const auto* settings = game::AssetAccessor::Instance()->GameSettings();
  const auto type = settings->CameraType();
  // There are three types, numbered 0 to 2, so 3 is the first number past the end and -1 the first
  // before the start.
  game.Screen()->OnCameraTypeValueChanged(3);
  game.Screen()->OnCameraTypeValueChanged(-1);
  EXPECT_EQ(settings->CameraType(), type);
  EXPECT_EQ(game.Engine().GetLog().ErrorCount(), 0);
}

TEST(DebugMenu, ColourEntriesAreValidatedWhenSubmittedAndSendTheirColour) {
  DebugGame game("colours");
  ASSERT_TRUE(game.Booted());
  ASSERT_TRUE(game.StepUntilMenu());
  game.PressKey(engine::Key::F2);
  // What is entered, what the field shows once the entry is submitted, and the resulting red
  // channel, which is the shown number divided by 255. For example 300 is cut to 255 and gives
  // 1.0, while 51 / 255 gives 0.2. Text that is no number counts as 0.
  struct Case {
    const char* text;
    const char* shown;
    float red;
  } cases[] = {{"300", "255", 1.0f},
               {"-1", "0", 0.0f},
               {"x", "0", 0.0f},
               {"", "0", 0.0f},
               {"51", "51", 0.2f}};
  // Pairs each colour field with the event it sends. The pointers stay usable because no level is
  // loaded in this test.
  struct Widget {
    const char* event;
    game::ColorInputField* field;
  } widgets[] = {
      {"onFloorColorChanged", game.Screen()->floorColorInputField.Get()},
      {"onRunnerSectionColorChanged", game.Screen()->runnerSectionColorInputField.Get()},
      {"onBossBallColorChanged", game.Screen()->bossBallColorInputField.Get()},
  };
  for (const Widget& widget : widgets) {
    ASSERT_NE(widget.field, nullptr) << widget.event;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(widget.event) + " " + c.text);
      // Read again for each case, as every submission must send exactly one event. The cases "-1",
      // "x" and "" all end at 0, so the event has to follow even when the colour stays the same.
      const int sent = game.Count(widget.event);
      widget.field->redInputField->Focus();
      widget.field->redInputField->SetText(c.text);
      // Ending the edit is the submission; only after it are the corrected text, the event and the
      // colour looked at.
      widget.field->redInputField->EndEdit();
      EXPECT_EQ(widget.field->redInputField->GetText(), c.shown);
      EXPECT_EQ(game.Count(widget.event), sent + 1);
      EXPECT_FLOAT_EQ(widget.field->CurrentColor().r, c.red);
      // The fields set only colour channels, so the alpha has to stay at fully opaque.
      EXPECT_FLOAT_EQ(widget.field->CurrentColor().a, 1.0f);
    }
  }
  // The sky's entry colours the sky.
  game::ColorInputField* sky = game.Screen()->skyboxColorInputField.Get();
  // Only green is entered. Red and blue keep what the fields already held, so the sky is compared
  // with the field's whole colour and not with a fixed one.
  sky->greenInputField->SetText("0");
  sky->greenInputField->EndEdit();
  auto* renderSettings = game.Engine().FindObjectOfType<engine::RenderSettings>();
  ASSERT_NE(renderSettings, nullptr);
  EXPECT_EQ(renderSettings->skyTopColor, sky->CurrentColor());
  // The water and sky switch hides the water and back.
  engine::MeshRenderer* plane = game::LevelGenerator::SceneInstance()->WaterPlane();
  ASSERT_NE(plane, nullptr);
  EXPECT_TRUE(plane->Owner().ActiveInHierarchy());
  // Tapped twice: the first tap hides the water plane, and the second must bring the same object
  // back.
  game.TapWidget("WaterAndSky");
  EXPECT_FALSE(plane->Owner().ActiveInHierarchy());
  game.TapWidget("WaterAndSky");
  EXPECT_TRUE(plane->Owner().ActiveInHierarchy());
  // The water's own three entries behave the same.
  const int water = game.Count("onWaterColorChanged");
  // Here 999 is cut to 255 as well, and the one submission sends one event.
  game.Screen()->waterColorBlueInputField->SetText("999");
  game.Screen()->waterColorBlueInputField->EndEdit();
  EXPECT_EQ(game.Screen()->waterColorBlueInputField->GetText(), "255");
  EXPECT_EQ(game.Count("onWaterColorChanged"), water + 1);
  EXPECT_EQ(game.Engine().GetLog().ErrorCount(), 0);
}

TEST(DebugMenu, CoinsSaturateAndUnlockAllWritesEveryUnlock) {
  DebugGame game("coins");
  ASSERT_TRUE(game.Booted());
  ASSERT_TRUE(game.StepUntilMenu());
  game.PressKey(engine::Key::F2);
  const int coins = game.Save().NumberOfPlayerCoins();
  game.TapWidget("AddCoins");
  EXPECT_EQ(game.Save().NumberOfPlayerCoins(), coins + game.Screen()->coinsToAdd);
  // Adding the largest int to a balance above zero does not fit in an int: 100 + 2147483647 would
  // overflow. The balance has to stop at the maximum instead of turning negative.
  game.Screen()->AddCoins(std::numeric_limits<int>::max());
  EXPECT_EQ(game.Save().NumberOfPlayerCoins(), std::numeric_limits<int>::max());

  game.TapWidget("UnlockAll");
  const auto* settings = game::AssetAccessor::Instance()->GameSettings();
  // Goes through all three character lists and the complete food list, not just the foods the
  // console offers, so an unlock that skips one of them is noticed.
  for (const auto* list :
       {&settings->CommonCharacters(), &settings->RareCharacters(), &settings->IslandCharacters()})
    for (const auto& character : *list)
      EXPECT_TRUE(game.Save().GetCharacterUnlocked(character->CharacterID()))
          << character->CharacterID();
  for (const auto& food : settings->AllFoodData())
    EXPECT_TRUE(game.Save().GetFoodUnlocked(food->FoodID())) << food->FoodID();
  EXPECT_EQ(game.Engine().GetLog().ErrorCount(), 0);
}

TEST(DebugMenu, AHeadlessScreenshotWarnsAndWritesNothing) {
  DebugGame game("shot");
  ASSERT_TRUE(game.Booted());
  ASSERT_TRUE(game.StepUntilMenu());
  game.PressKey(engine::Key::F2);
  game.TapWidget("Screenshot");
  game.Step(3);
  EXPECT_TRUE(game.Log().Contains("no screen is drawn in a headless run"));
  // The shipped settings record no path: nothing is written at quit either.
  game.Quit();
  EXPECT_FALSE(fs::exists(game.DataDir() / "recordings"));
  // Searches the whole data folder with its subfolders, whatever take number a file might carry.
  // Starting rfind at position 0 makes it a test for the prefix alone.
  for (const auto& entry : fs::recursive_directory_iterator(game.DataDir()))
    EXPECT_EQ(entry.path().filename().string().rfind("Screenshoot_", 0), std::string::npos)
        << entry.path();
  EXPECT_EQ(game.Engine().GetLog().ErrorCount(), 0);
}

TEST(DebugMenu, ScreenshotsOfAWindowLandInTheDataFolderTakeAfterTake) {
  // The window and the renderer get a log of their own, so a failed first attempt to open a window
  // does not count as an error of the game.
  engine::Log windowLog;
  windowLog.SetConsoleEnabled(false);
  engine::WindowDef def;
  def.hidden = true;
  def.vsync = false;
  // Without a display the offscreen driver is used at once. With one, the normal driver is tried
  // first and the offscreen driver after it; the test is skipped only when no window can be made
  // at all.
  const bool display = std::getenv("DISPLAY") != nullptr;
  if (!display) def.videoDriver = "offscreen";
  auto window = engine::Window::Create(def, windowLog);
  if (!window && display) {
    def.videoDriver = "offscreen";
    window = engine::Window::Create(def, windowLog);
  }
  if (!window) GTEST_SKIP() << "no display and no GL context here";
  auto renderer = engine::Renderer::Create({}, windowLog);
  ASSERT_NE(renderer, nullptr);
  {
    // The game holds only a plain pointer to the renderer, so it lives in this inner block and has
    // quit before the renderer and the window are destroyed.
    DebugGame game("window-shot", {}, renderer.get());
    ASSERT_TRUE(game.Booted());
    ASSERT_TRUE(game.StepUntilMenu());
    game.PressKey(engine::Key::F2);
    // The part that would lead out of the folder must be dropped: "../menu" becomes
    // Screenshoot_menu_0.png inside the data folder, and the parent folder is checked below for a
    // stray file.
    game.Screen()->screenShotter->shotName = "../menu";  // stays a name inside the folder
    // Two takes under the same name: the first gets number 0 and the second number 1, so neither
    // overwrites the other, and the counter ends at 2.
    game.TapWidget("Screenshot");
    game.TapWidget("Screenshot");
    game.Step(3);
    for (const char* name : {"Screenshoot_menu_0.png", "Screenshoot_menu_1.png"}) {
      const fs::path shot = game.DataDir() / name;
      ASSERT_TRUE(fs::exists(shot)) << shot;
      // A PNG file starts with one byte that is not text, followed by the letters PNG, so the
      // comparison begins at the second byte.
      std::ifstream in(shot, std::ios::binary);
      char magic[4] = {};
      in.read(magic, 4);
      EXPECT_EQ(std::string(magic + 1, 3), "PNG") << shot;
    }
    EXPECT_FALSE(fs::exists(game.DataDir().parent_path() / "Screenshoot_menu_0.png"));
    EXPECT_EQ(game.Screen()->screenShotter->takeNumber, 2);
    EXPECT_EQ(game.Engine().GetLog().ErrorCount(), 0);
  }
}

// The shipped binary's bot: the code on the main menu, the panel, the entry
// and the load button, all through program input; then it plays level 25.
TEST(DebugMenu, TheBotOpensItWithTheCodeAndPlaysLevel25) {
  test_support::ScratchDir dir("debug-menu-bot");
  // Errors are sent to /dev/null and not mixed in, because the summary is parsed from what the
  // binary prints on stdout.
  const std::string command = std::string(CHOMPION_BINARY) +
                              " --headless --bot --bot-devcode --levels 2 --data-dir " +
                              dir.Path().string() + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  ASSERT_EQ(pclose(pipe), 0) << out;
  // Parses from the last opening brace to the end, which works as long as the summary comes last
  // and holds no nested object.
  const nlohmann::json summary = nlohmann::json::parse(out.substr(out.rfind('{')));
  // The level left for the jump ends neither way, so every ending is level 25 or later.
  EXPECT_GE(summary["level_number"].get<int>(), 25) << out;
  // At least one level has to end, so opening the menu and making the jump is not enough to pass.
  EXPECT_GE(summary["won"].get<int>() + summary["lost"].get<int>(), 1) << out;
  std::ifstream log(dir.Path() / "chompion.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("bot: debug menu open; jumping to level 25"), std::string::npos);
  EXPECT_NE(text.find("devtools: loading level 25"), std::string::npos);
}

// ------------------------------------------------------------------ recording

// Each physics step: where the body is and how fast it moves.
class PathProbe : public engine::Component {
 public:
  struct Seen {
    glm::vec3 position;
    glm::vec3 velocity;
  };
  // References instead of raw pointers, so each can be tested before use and turns false once its
  // object is gone.
  engine::Ref<engine::Rigidbody> body;
  engine::Ref<game::CharacterPlayback> playback;
  // One entry for each driven physics step, in order, so the index of an entry is also the index
  // of the recorded sample it is compared with.
  std::vector<Seen> seen;
  void OnFixedUpdate() override {
    // Only the steps the playback drove (it is off before the touch and after the end).
    if (body && playback && playback->Enabled())
      seen.push_back({body->GetTransform().Position(), body->Velocity()});
  }
};

// A copy of the shipped assets with the player's recording switched on.
fs::path RecordingAssets(const test_support::ScratchDir& dir) {
  // The setting is changed in a copy, so the shipped assets keep their recording switched off.
  const fs::path assets = dir.Path() / "assets";
  fs::copy(fs::path(CHOMPION_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
  const fs::path settingsFile = assets / "data" / "settings.json";
  // The stream is a temporary that closes at the end of this statement, so the file is no longer
  // open for reading when it is rewritten below. The writing stream closes the same way, which
  // completes the file before the path is returned.
  nlohmann::json settings = nlohmann::json::parse(std::ifstream(settingsFile));
  settings["playerRecordingEnabled"] = true;
  std::ofstream(settingsFile) << settings.dump(2);
  return assets;
}

TEST(PlayerRecording, IsWrittenAtQuitAndReplayedOnAnotherBodyAlongThePath) {
  test_support::ScratchDir assetsDir("recording-assets");
  const fs::path assets = RecordingAssets(assetsDir);
  fs::path written;
  {
    DebugGame game("record", assets);
    ASSERT_TRUE(game.Booted());
    ASSERT_TRUE(game.StepUntilMenu());
    game.Play();
    // 720 frames, or twelve seconds at 60 frames a second.
    game.Step(60 * 12);  // the bot walks the island for a while
    written = game.DataDir() / "recordings" / "player.json";
    EXPECT_FALSE(fs::exists(written));  // kept in memory until the scene ends or the game quits
    // Reloading without a win ends the level's scene, which is the first of the two moments when
    // the recording is written.
    game::LevelManager::SceneInstance()->ReloadLevel(false);
    ASSERT_TRUE(game.StepUntilMenu());
    ASSERT_TRUE(fs::exists(written));  // the level's scene has ended
    const auto firstLevel = fs::file_size(written);
    // Removed so that the file found after Quit can only be the one written at quit, the second
    // such moment.
    fs::remove(written);
    game.Step(60 * 12);  // the next level, recorded afresh
    game.Quit();
    EXPECT_NE(firstLevel, 0u);
    ASSERT_TRUE(fs::exists(written));
    // The recording belongs in the data folder; the assets folder is only read by the game.
    EXPECT_FALSE(fs::exists(assets / "recordings"));
    EXPECT_EQ(game.Engine().GetLog().ErrorCount(), 0);
    // Copied into the assets, the recording is content a scene can replay.
    fs::create_directories(assets / "data" / "recordings");
    // Copied before the second game boots on these assets. The first game ends with this block, so
    // the two never run side by side.
    fs::copy_file(written, assets / "data" / "recordings" / "replay.json");
  }

  DebugGame game("replay", assets);
  ASSERT_TRUE(game.Booted());
  ASSERT_TRUE(game.StepUntilMenu());
  auto* assetsModule = game.Engine().GetModule<engine::Assets>();
  const auto* recording = assetsModule->Load<game::RecordedCharacterData>("data/recordings/replay");
  ASSERT_NE(recording, nullptr);
  // Makes sure there is enough to compare: a nearly empty recording would let the replay pass
  // without showing much.
  ASSERT_GT(recording->GetLength(), 100);
  // The samples move: the bot walked.
  const glm::vec3 from = recording->GetRecordedDatum(0).position;
  const glm::vec3 to = recording->GetRecordedDatum(recording->GetLength() - 1).position;
  EXPECT_GT(glm::length(to - from), 1.0f);

  engine::GameObject& ghost = game.Engine().CreateGameObject("Ghost");
  // Kept inactive while its parts are added and connected, so nothing starts with references that
  // are still empty; it is switched on once the recording has been resolved.
  ghost.SetActive(false);
  auto& body = ghost.AddComponent<engine::Rigidbody>();
  // Gravity would add to the velocity in each step and pull the body off the recorded path.
  body.useGravity = false;
  auto& playback = ghost.AddComponent<game::CharacterPlayback>();
  playback.characterRigidbody = engine::Ref<engine::Rigidbody>(&body);
  // This only names the recording; the Resolve call below loads it and has to come before the
  // ghost is activated.
  playback.recordedCharacterData.SetPath("data/recordings/replay");
  engine::AssetErrors errors;
  ASSERT_TRUE(playback.recordedCharacterData.Resolve(*assetsModule, errors));
  // Sees the body in each physics step, after the playback has moved it.
  auto& probe = ghost.AddComponent<PathProbe>();
  probe.body = engine::Ref<engine::Rigidbody>(&body);
  probe.playback = engine::Ref<game::CharacterPlayback>(&playback);
  ghost.SetActive(true);
  // The ghost is removed while the loop below runs, so from there on it and the probe are reached
  // through references that turn false, never through the variables above.
  engine::Ref<engine::GameObject> ghostRef(&ghost);
  engine::Ref<PathProbe> probeRef(&probe);
  game.Step(2);
  EXPECT_TRUE(probe.seen.empty());  // waits for the first touch
  auto* input = game.Engine().GetModule<engine::Input>();
  // One tap anywhere is the first touch that the playback waits for.
  input->Program().Press(input->ScreenSize() * 0.5f);
  input->Program().Release();
  std::vector<PathProbe::Seen> seen;
  // Runs until the probe is gone, but for at most 3600 frames, so a playback that never ends fails
  // the test instead of hanging it.
  for (int frames = 0; probeRef && frames < 60 * 60; ++frames) {
    // Copied before each step, because the probe and its list vanish together with the ghost
    // during one of them. The copy made before that step is what gets compared.
    seen = probeRef->seen;
    game.Step();
  }
  // One sample per step, in order, none skipped or repeated, then removed.
  ASSERT_EQ(static_cast<int>(seen.size()), recording->GetLength());
  // Keeps the largest deviation over the whole path instead of an average, so a single wrong
  // sample is enough to fail.
  float worstPosition = 0.0f;
  float worstVelocity = 0.0f;
  for (int i = 0; i < recording->GetLength(); ++i) {
    const game::RecordedDatum& sample = recording->GetRecordedDatum(i);
    worstPosition = std::max(
        worstPosition, glm::length(seen[static_cast<std::size_t>(i)].position - sample.position));
    worstVelocity = std::max(
        worstVelocity, glm::length(seen[static_cast<std::size_t>(i)].velocity - sample.velocity));
  }
  // The file keeps rotations as Euler degrees and numbers as text.
  EXPECT_LT(worstPosition, 1e-3f);
  // Exact equality is not asked for, because the values went through text and the physics step; a
  // thousandth of a unit is the limit for position and velocity alike.
  EXPECT_LT(worstVelocity, 1e-3f);
  EXPECT_FALSE(ghostRef);  // removed once the samples ran out
  EXPECT_EQ(game.Engine().GetLog().ErrorCount(), 0);
}

}  // namespace
