// The main menu's theme progress strip: which markers show, in which colour,
// for a level index of its theme, and the strip over the game's own theme
// levels (themes of 5, 6 and 8 levels on a strip of 5 markers).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "game/core/asset_accessor.h"
#include "game/core/dvr.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/meta/theme_level_progression_ui.h"
#include "game/ui/localized_text.h"
#include "tests/support/scene_test.h"

namespace game {
namespace {

using Look = ThemeMarkerLook;
// One letter per marker, so a row of the tables below reads as the strip in marker order.
constexpr Look A = Look::Authored, H = Look::Hidden, B = Look::Beaten, C = Look::Current;

// The two end markers keep their authored look whatever the index. Between them a marker below k
// is beaten, the one at k is current and those above k are hidden: with 5 markers and k 2, marker
// 1 is beaten, 2 is current and 3 is hidden.
TEST(ThemeMarkersTest, EachMarkerFollowsTheLevelIndexAndOnlyMarkersThatExistAreTouched) {
  struct Case {
    const char* name;
    // k counts from 0 within the theme, so level 6 of 6 is k 5.
    int markers, k;
    std::vector<Look> looks;
    // True when k has no marker of its own, that is k >= markers: k 4 on 5 markers still falls on
    // the end marker, k 5 is past it.
    bool missing;
  } cases[] = {
      {"theme of 5 at index 2", 5, 2, {A, B, C, H, A}, false},
      {"first level", 5, 0, {A, H, H, H, A}, false},
      {"last level", 5, 4, {A, B, B, B, A}, false},
      {"level 6 of 6 on 5 markers", 5, 5, {A, B, B, B, A}, true},
      {"level 8 of 8 on 5 markers", 5, 7, {A, B, B, B, A}, true},
      {"theme of 8 on 8 markers, index 6", 8, 6, {A, B, B, B, B, B, C, A}, false},
      {"two markers: only the authored ends", 2, 1, {A, A}, false},
      {"no markers", 0, 3, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ThemeMarkerPlan plan = PlanThemeMarkers(c.markers, c.k);
    EXPECT_EQ(plan.markers, c.looks);
    EXPECT_EQ(plan.currentMarkerMissing, c.missing);
  }
}

// The strip as authored for the main menu, over the game's own settings and
// theme levels, in a scene with the save data.
class ThemeStripTest : public test_support::SceneTest {
 protected:
  ThemeStripTest() : SceneTest("themes") {}
  ~ThemeStripTest() override {
    ShutdownEngine();
    // The flag is static and outlives the fixture; left on, it would carry theme levels into later
    // tests of the same process.
    DVR::NEW_LEVEL_DESIGN_PROGRESSION = false;
  }

  // The flag is set before the engine and the scenes exist, so what is created here starts with
  // the requested value. Save data and settings are put in place before the game scene is created.
  void Boot(bool themeLevels) {
    DVR::NEW_LEVEL_DESIGN_PROGRESSION = themeLevels;
    GameDef def = MakeGameDef();
    def.assetsDir = test_support::RepoRoot() / "assets";
    ConnectEngine(std::move(def));
    auto& loading = engine->Scenes().CreateScene("2_Loading");
    save = &loading.CreateObject("SaveData").AddComponent<SaveDataManager>();
    save->Bind(*store, engine->GetLog(), nullptr);
    auto& accessor = loading.CreateObject("Resources").AddComponent<AssetAccessor>();
    accessor.gameSettings.SetPath(std::string(kGameSettingsPath));
    engine::AssetErrors errors;
    accessor.gameSettings.Resolve(*assets, errors);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    CreateGameScene();
  }

  // The level is saved before the strip is instantiated, and a frame is run before the strip is
  // inspected. ASSERT macros need a void function, so a failed instantiation is recorded here and
  // callers assert on the returned null.
  ThemeLevelProgressionUI* Strip(int level) {
    save->SetCurrentLevel(level);
    engine::GameObject* strip = templates->Instantiate("templates/ui/theme_progress");
    EXPECT_NE(strip, nullptr);
    StepFrames(1);
    return strip ? strip->GetComponent<ThemeLevelProgressionUI>() : nullptr;
  }

  // Messages pile up over the cases of a test, so callers compare two counts instead of expecting
  // a total.
  int MissingMarkerWarnings() const {
    int n = 0;
    for (const auto& m : capture->Messages())
      n += m.text.find("theme progress: level index") != std::string::npos;
    return n;
  }

  SaveDataManager* save = nullptr;
};

// Levels count from 1 and the five themes span 30. The first three take 20, so level 23 is the
// third of the fourth theme, index 2; level 32 wraps to index 1 of the first theme.
TEST_F(ThemeStripTest, TheStripShowsTheThemesAndMarksTheLevelsOfTheCurrentOne) {
  Boot(/*themeLevels=*/true);
  // The game's themes: 6, 6, 8, 5 and 5 levels, then round again.
  struct Case {
    int level;
    const char* current;
    const char* next;
    std::vector<Look> looks;
    bool warns;
  } cases[] = {
      {23, "theme_candy", "theme_abyss", {A, B, C, H, A}, false},  // a theme of 5 at index 2
      {21, "theme_candy", "theme_abyss", {A, H, H, H, A}, false},
      {25, "theme_candy", "theme_abyss", {A, B, B, B, A}, false},
      {6, "theme_tropical", "theme_sunset", {A, B, B, B, A}, true},  // level 6 of 6
      {17, "theme_storm", "theme_candy", {A, B, B, B, A}, false},  // index 4 of 8: the last marker
      {20, "theme_storm", "theme_candy", {A, B, B, B, A}, true},   // level 8 of 8
      {30, "theme_abyss", "theme_tropical", {A, B, B, B, A}, false},  // the next wraps round
      {32, "theme_tropical", "theme_sunset", {A, C, H, H, A}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const int warningsBefore = MissingMarkerWarnings();
    ThemeLevelProgressionUI* strip = Strip(c.level);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->Owner().ActiveInHierarchy());
    EXPECT_EQ(strip->currentThemeName->key, c.current);
    EXPECT_EQ(strip->nextThemeName->key, c.next);
    // Fatal on a mismatch, because the loop below indexes the markers by the expected looks.
    ASSERT_EQ(strip->levelMarkerFills.size(), c.looks.size());
    for (size_t a = 0; a < c.looks.size(); ++a) {
      SCOPED_TRACE(a);
      const engine::Image* marker = strip->levelMarkerFills[a].Get();
      ASSERT_NE(marker, nullptr);
      const bool shown = marker->Owner().ActiveSelf();
      switch (c.looks[a]) {
        case Look::Hidden:
          EXPECT_FALSE(shown);
          break;
        case Look::Beaten:
          EXPECT_TRUE(shown);
          EXPECT_EQ(marker->color, strip->beatenLevelColor);
          break;
        case Look::Current:
          EXPECT_TRUE(shown);
          EXPECT_EQ(marker->color, strip->currentLevelColor);
          break;
        // An authored marker is recognised by having neither progress colour, so the end markers
        // must be authored in a colour different from both.
        case Look::Authored:
          EXPECT_TRUE(shown);
          EXPECT_NE(marker->color, strip->beatenLevelColor);
          EXPECT_NE(marker->color, strip->currentLevelColor);
          break;
      }
    }
    // An index past the last marker warns exactly once per strip: level 20 is index 7, while the
    // markers end at 4.
    EXPECT_EQ(MissingMarkerWarnings() - warningsBefore, c.warns ? 1 : 0);
    engine->Destroy(strip->Owner());
    StepFrames(1);
  }
}

// Two separate conditions turn the strip off: the flag being off, and the flag being on while the
// theme data equals the default data.
TEST_F(ThemeStripTest, TheStripIsOffWithoutThemeLevels) {
  Boot(/*themeLevels=*/false);
  ThemeLevelProgressionUI* strip = Strip(3);
  ASSERT_NE(strip, nullptr);
  EXPECT_FALSE(strip->Owner().ActiveSelf()) << "the default levels are in force";

  // Theme levels asked for, but the data in force is not theme data.
  DVR::NEW_LEVEL_DESIGN_PROGRESSION = true;
  auto& settings = const_cast<GameSettings&>(*AssetAccessor::Instance()->GameSettings());
  settings.themeLevelGenerationData = settings.defaultLevelGenerationData;
  // A second strip is instantiated, so the result comes from one created under the changed flag
  // and data.
  strip = Strip(3);
  ASSERT_NE(strip, nullptr);
  EXPECT_FALSE(strip->Owner().ActiveSelf());
}

}  // namespace
}  // namespace game
