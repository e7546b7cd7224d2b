// The in-game HUD on the game's own screens: what shows in each phase of a
// level, the trial character of every third level and how it ends, and the
// roll that picks it.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/templates.h"
#include "engine/base/random.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/services/ad_service.h"
#include "engine/services/channel_service.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_system.h"
#include "game/character/character_levels_data.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/hud/game_ui_controller.h"
#include "game/island/unlock_island.h"
#include "game/meta/progression_rules.h"
#include "game/meta/shop_purchase.h"
#include "game/meta/trial_skin_ui.h"
#include "game/services/ad_manager.h"
#include "game/ui/localization_manager.h"
#include "tests/support/scene_test.h"

namespace game {
namespace {

constexpr const char* kGame = "UI/Screens/Game";
constexpr int kOwn = 1;  // the first character, unlocked at every level start

// Runs the game's own UI over two scenes. The loading scene holds the save data and settings and
// stays up from level to level; the game scene is replaced by each StartLevel. Start is called
// first, since it connects the engine and opens both.
class HudTest : public test_support::SceneTest {
 protected:
  HudTest() : SceneTest("hud") {
    // Every third level logs its trial roll at error level: the game's own line.
    expectedErrorPrefixes.push_back(std::string(kTrialRollLogLine));
  }
  ~HudTest() override { ShutdownEngine(); }

  // `fill` decides whether ads are available and is handed to both the channel and the ad service,
  // so the two agree. For the ad service, any value other than "never" counts as always.
  void Start(int level, const std::string& fill = "always") {
    GameDef def = MakeGameDef();
    def.assetsDir = test_support::RepoRoot() / "assets";
    def.channel.ads = fill;
    engine::AdServiceDef ads;
    ads.fill = fill == "never" ? engine::AdsMode::Never : engine::AdsMode::Always;
    ads.rewardedVideoSeconds = 0.5f;
    def.adService = ads;
    ConnectEngine(std::move(def));
    engine->GetModule<engine::Input>()->SetScreenSize({1080.0f, 1920.0f});
    engine->GetModule<engine::UiEventSystem>()->SetScreenSize({1080.0f, 1920.0f});
    OpenLoadingScene();
    // The own character is unlocked and made current before the first level starts, so the trial
    // tests have a known character to return to.
    save->SetCharacterUnlocked(kOwn, true);
    save->SetCurrentCharacterID(kOwn);
    StartLevel(level);
  }

  // The loading scene's save and settings (a second call is a restart after a kill).
  void OpenLoadingScene() {
    // On a restart this makes a new save manager over the same store, so it knows only what was
    // written there.
    loading = &engine->Scenes().CreateScene("2_Loading");
    loading->CreateObject("GameSessionEvents").AddComponent<GameSessionEvents>();
    save = &loading->CreateObject("SaveData").AddComponent<SaveDataManager>();
    save->Bind(*store, engine->GetLog(), nullptr);
    auto& accessor = loading->CreateObject("Resources").AddComponent<AssetAccessor>();
    accessor.gameSettings.SetPath(std::string(kGameSettingsPath));
    engine::AssetErrors errors;
    accessor.gameSettings.Resolve(*assets, errors);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    // The settings belong to the accessor in the loading scene, so this pointer is replaced
    // whenever that scene is opened again.
    settings = accessor.GameSettings();
    ASSERT_NE(settings, nullptr);
  }

  // A fresh game scene at `level` with the in-game screen up.
  void StartLevel(int level) {
    // The old game scene is unloaded first and given two frames to go, so the lookups below do not
    // find its objects. On the first level there is none.
    if (game) {
      engine->Scenes().UnloadSceneAsync(*game);
      StepFrames(2);
    }
    // The level is stored before the new scene and its UI are created, so they start up with the
    // right number.
    save->SetCurrentLevel(level);
    game = &CreateGameScene();
    hub = &game->CreateObject("GameEvents").AddComponent<GameEvents>();
    game->CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
    game->CreateObject("AdManager").AddComponent<AdManager>();
    ASSERT_NE(templates->Instantiate("templates/ui/game_ui"), nullptr);
    hub->onLevelGenerationComplete.Invoke();
    StepFrames(30);
    hud = engine->FindObjectOfType<GameUIController>();
    ASSERT_NE(hud, nullptr);
    // The trial panel is closed when a level starts, so the search has to include inactive
    // objects.
    trial = engine->FindObjectsOfType<TrialSkinUI>(/*includeInactive=*/true).front();
  }

  // The app killed mid-level: no quit step; the save's memory goes with it.
  void KillAndRestart(int level) {
    engine->Scenes().UnloadSceneAsync(*game);
    engine->Scenes().UnloadSceneAsync(*loading);
    // Cleared so that StartLevel does not unload the same scene a second time.
    game = nullptr;
    StepFrames(2);
    OpenLoadingScene();
    StartLevel(level);
  }

  bool Shown(const std::string& path) {
    engine::GameObject* o = engine::FindUiObject(*engine, std::string(kGame) + "/" + path);
    // A path that is not found counts as not shown, so a false here does not prove that the widget
    // exists.
    return o && o->ActiveInHierarchy();
  }
  std::string TextAt(const std::string& path) {
    engine::GameObject* o = engine::FindUiObject(*engine, std::string(kGame) + "/" + path);
    auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "<none>";
  }

  void FirstTouch() {
    hub->onMainMenuFirstTouchReceived.Invoke();
    StepFrames(2);
  }
  bool TrialOpen() const { return trial->Owner().ActiveInHierarchy(); }
  // The trial's video, watched to its end.
  void TakeTrialVideo() {
    ASSERT_TRUE(TrialOpen());
    trial->showAd->onClick.Invoke();
    ASSERT_TRUE(StepUntil([this] { return !TrialOpen(); }, 300));  // the channel's video plays 3 s
  }

  // Lists the characters a trial may offer: real entries that are not dummies and not yet
  // unlocked. The result is a snapshot and does not follow later purchases.
  std::vector<int> LockedKnown() const {
    std::vector<int> ids;
    for (const CharacterLevelsData* c : AllCharacters(*settings))
      if (c && !c->IsDummy() && !save->GetCharacterUnlocked(c->CharacterID()))
        ids.push_back(c->CharacterID());
    return ids;
  }

  engine::Scene* loading = nullptr;
  engine::Scene* game = nullptr;
  SaveDataManager* save = nullptr;
  const GameSettings* settings = nullptr;
  GameEvents* hub = nullptr;
  GameUIController* hud = nullptr;
  TrialSkinUI* trial = nullptr;
};

// One level from its start to the won screen, and what the HUD shows at each step.
TEST_F(HudTest, EachPhaseShowsItsOwnPartsOfTheScreen) {
  Start(1);
  // The field order is the column order of the braces in the table below; a new field needs a
  // value at the same place in each row.
  struct Seen {
    bool menu, settings, tapHint, stick, health, totalCoins, levelCoins, fight, bridgeHint,
        finalTap, island;
  };
  struct Step {
    const char* moment;
    std::function<void()> act;
    Seen want;
  };
  // The hint's time comes from the settings, so the wait in the table follows the game's data:
  // seconds times 60 frames, plus 5 to be past the end.
  const float bridgeHint = settings->RunnerSectionTutorialShowTime();
  // The steps form one run through a level. Each starts from the state the previous one left, so
  // they cannot be reordered or run alone.
  const Step steps[] = {
      {"menu", [] {}, {true, true, true, false, false, true, false, false, false, false, false}},
      {"first touch",
       [&] { FirstTouch(); },
       {false, false, false, true, true, true, false, false, false, false, false}},
      {"island: a coin picked up",
       [&] {
         hub->onPlayerLevelCoinsUpdated.Invoke();  // no player here: the count stays 0
         StepFrames(1);
       },
       {false, false, false, true, true, true, false, false, false, false, false}},
      {"bridge",
       [&] {
         // On the bridge the stick goes and the hint comes, while health and total coins stay.
         hub->onRunnerStateEntered.Invoke();
         StepFrames(1);
       },
       {false, false, false, false, true, true, false, false, true, false, false}},
      {"bridge, after the hint's time",
       [&] { StepFrames(static_cast<int>(bridgeHint * 60.0f) + 5); },
       {false, false, false, false, true, true, false, false, false, false, false}},
      {"boss fight",
       [&] {
         hub->onBossFightStarted.Invoke();
         StepFrames(1);
       },
       {false, false, false, false, false, false, false, true, false, false, false}},
      {"final taps",
       [&] {
         // The final tap hint joins the fight panel and does not replace it.
         hub->onTimeDelayForFinalPunchOver.Invoke();
         StepFrames(1);
       },
       {false, false, false, false, false, false, false, true, false, true, false}},
      {"slow motion's end",
       [&] {
         // The final tap followed by the end of slow motion leaves none of the listed parts on
         // screen.
         hub->onBossFinalTapReceived.Invoke();
         hub->onCharacterKickSlowMotionEndPointReached.Invoke();
         StepFrames(1);
       },
       {false, false, false, false, false, false, false, false, false, false, false}},
      {"island reveal",
       [&] {
         hub->onIslandUnlockTimeToUnlock.Invoke(nullptr);
         hub->onTimeToShowIslandUnlockUI.Invoke();
         hub->onTimeDelayForFinalPunchOver.Invoke();  // too late: the reveal plays alone
         StepFrames(1);
       },
       {false, false, false, false, false, false, false, false, false, false, true}},
      {"won",
       [&] {
         // Winning does not close the island panel: the row expects the same picture as the
         // reveal.
         hub->onGameWonStateEntered.Invoke();
         StepFrames(1);
       },
       {false, false, false, false, false, false, false, false, false, false, true}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.moment);
    s.act();
    EXPECT_EQ(Shown("Menu/Panel"), s.want.menu);
    EXPECT_EQ(Shown("Menu/Settings"), s.want.settings);
    EXPECT_EQ(Shown("MainMenu/TapHint"), s.want.tapHint);
    EXPECT_EQ(Shown("AnalogStick"), s.want.stick);
    EXPECT_EQ(Shown("PlayerHealth"), s.want.health);
    EXPECT_EQ(Shown("TopBar/Coins"), s.want.totalCoins);
    EXPECT_EQ(Shown("TopBar/LevelCoins"), s.want.levelCoins);
    EXPECT_EQ(Shown("BossFight/Panel"), s.want.fight);
    EXPECT_EQ(Shown("RunnerHint"), s.want.bridgeHint);
    EXPECT_EQ(Shown("FinalTap/Hint"), s.want.finalTap);
    EXPECT_EQ(Shown("IslandCollect/Panel"), s.want.island);
    EXPECT_FALSE(TrialOpen()) << "level 1 offers no trial";
  }
}

TEST_F(HudTest, TheCountersShowTheLevelTheCoinsAndTheCharactersName) {
  Start(7);
  EXPECT_EQ(TextAt("TopBar/Level/Label"), "LEVEL 7");
  EXPECT_EQ(TextAt("TopBar/LevelCoins/Count"), "+0");
  save->SetNumberOfPlayerCoins(1234);
  // A gain is counted up over time, so it gets 60 frames. The spend below gets a single frame,
  // which a slow count down from 1234 to 34 would miss.
  StepFrames(60);  // the counter climbs to the new total
  EXPECT_EQ(TextAt("TopBar/Coins/Count"), "1234");
  save->SetNumberOfPlayerCoins(34);  // a spend shows at once
  StepFrames(1);
  EXPECT_EQ(TextAt("TopBar/Coins/Count"), "34");
  const CharacterLevelsData* own = FindCharacterData(*settings, kOwn);
  ASSERT_NE(own, nullptr);
  // The expected name goes through the scene's own localization, so the check holds for whichever
  // language is active.
  EXPECT_EQ(TextAt("PlayerHealth/Name"), own->CharacterName([](std::string_view key) {
    const LocalizationManager* texts = LocalizationManager::SceneInstance();
    return texts ? texts->GetValue(key) : std::string(key);
  }));
}

// Levels 3 to 7 and 9: trials taken, purchases between them, a kill in the
// middle of one; who is the current character and what is held for the trial.
TEST_F(HudTest, ATrialLastsOneLevelAndNeverOutlivesAPickOfThePlayers) {
  Start(3);
  const std::vector<int> locked = LockedKnown();
  // Three are needed: two are bought along the way, and at level 9 a trial character must still be
  // locked while the second purchase is made.
  ASSERT_GE(locked.size(), 3u);
  int trialID = -1;
  int bought = -1;
  auto takeTrial = [&] {
    FirstTouch();
    // Read after the first touch, when the panel is open and the roll for this level has been
    // made.
    trialID = save->RandomUseCharacterID();
    EXPECT_NE(std::find(locked.begin(), locked.end(), trialID), locked.end()) << trialID;
    EXPECT_TRUE(save->ForbidMove()) << "the character stands still while the panel is open";
    TakeTrialVideo();
    EXPECT_FALSE(save->ForbidMove());
  };
  // Buys a character that is neither on trial nor already owned; the last match in the list wins.
  // The price is 0, so the purchase goes through without coins.
  auto buyAnother = [&] {
    for (int id : locked)
      if (id != trialID && !save->GetCharacterUnlocked(id)) bought = id;
    ASSERT_EQ(BuyCharacter(*save, bought, 0), SpendResult::Spent);
  };
  // The expected values are functions because `trialID` and `bought` change inside `act`. They are
  // called after it, so they give the ids as they stand at that step.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<int()> current;
    std::function<int()> held;
  };
  // During a trial the current character is the rolled one, and TrialCharacterID holds the one to
  // go back to: 1 at level 3, the bought one at level 6. It is -1 when nothing is held. A purchase
  // clears it, so the next level start has no older pick to restore.
  const Step steps[] = {
      {"level 3: the trial's video", takeTrial, [&] { return trialID; }, [] { return kOwn; }},
      {"level 4 starts: the own character is back", [&] { StartLevel(4); }, [] { return kOwn; },
       [] { return -1; }},
      {"level 4: a purchase", buyAnother, [&] { return bought; }, [] { return -1; }},
      {"level 5 starts: the purchase stays", [&] { StartLevel(5); }, [&] { return bought; },
       [] { return -1; }},
      {"level 6: the trial's video",
       [&] {
         StartLevel(6);
         takeTrial();
       },
       [&] { return trialID; }, [&] { return bought; }},
      {"killed, restarted at level 6", [&] { KillAndRestart(6); }, [&] { return bought; },
       [] { return -1; }},
      {"level 7: no trial",
       [&] {
         StartLevel(7);
         FirstTouch();
       },
       [&] { return bought; }, [] { return -1; }},
      {"level 9: the trial's video, then a purchase in it",
       [&] {
         // The purchase comes while the trial is running. It must replace the trial character at
         // once and still be current at level 10.
         StartLevel(9);
         takeTrial();
         buyAnother();
       },
       [&] { return bought; }, [] { return -1; }},
      {"level 10 starts: the purchase stays", [&] { StartLevel(10); }, [&] { return bought; },
       [] { return -1; }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(save->CurrentCharacterID(), s.current());
    EXPECT_EQ(save->TrialCharacterID(), s.held());
  }
}

TEST_F(HudTest, TheTrialIsOfferedOnlyWithALockedCharacterAndAReadyVideo) {
  struct Case {
    const char* name;
    int level;
    const char* fill;
    bool unlockAll;
    bool offered;
  } cases[] = {
      {"level 3, a video", 3, "always", false, true},
      {"level 4", 4, "always", false, false},
      {"level 3, no video", 3, "never", false, false},
      {"level 3, every character owned", 3, "always", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.level, c.fill);
    // The characters are unlocked after the level is up but before the first touch; the roll
    // logged for that level must already see them all as owned and give -1.
    if (c.unlockAll)
      for (const CharacterLevelsData* character : AllCharacters(*settings))
        if (character) save->SetCharacterUnlocked(character->CharacterID(), true);
    FirstTouch();
    EXPECT_EQ(TrialOpen(), c.offered);
    // The roll is logged on a third level even when no trial is offered, as in the rows without a
    // video or without a locked character. The line must carry the same id as the save data.
    if (c.level % 3 == 0) {
      const std::vector<std::string> errors = TakeErrors();
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0],
                std::string(kTrialRollLogLine) + std::to_string(save->RandomUseCharacterID()));
      if (c.unlockAll) {
        EXPECT_EQ(save->RandomUseCharacterID(), -1);
      }
    }
    EXPECT_EQ(save->ForbidMove(), c.offered);
    // A scene reload with the panel open leaves the character free to move.
    StartLevel(c.level + 1);
    // The panel may have been open when the scene went. The ban on moving is kept in the save
    // data, which outlives the game scene, so it has to be lifted by then.
    EXPECT_FALSE(save->ForbidMove());
    ShutdownEngine();
    // The scene went with the engine, so the pointer is cleared; otherwise the next Start would
    // try to unload it from the new engine.
    game = nullptr;
  }
}

TEST_F(HudTest, ATrialVideoForACharacterThatIsNotLockedChangesNothing) {
  Start(3);
  struct Case {
    const char* name;
    int id;
  } cases[] = {{"unknown", 999}, {"none", -1}, {"owned", kOwn}};
  // The three ids are refused for different reasons: not in the settings, the value for no
  // character, and already owned. In each case the current character stays 1 and nothing is held
  // for a return.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(StartCharacterTrial(*save, *settings, c.id));
    EXPECT_EQ(save->CurrentCharacterID(), kOwn);
    EXPECT_EQ(save->TrialCharacterID(), -1);
  }
}

TEST(TrialRoll, RollsOnlyKnownLockedCharactersAndNoneWhenThereAreNone) {
  const std::set<int> known = {1, 2, 3, 100};
  struct Case {
    const char* name;
    std::set<int> unlocked;
    std::set<int> possible;
  } cases[] = {
      {"some locked", {1}, {2, 3, 100}},
      {"one left", {1, 2, 3}, {100}},
      {"all unlocked", {1, 2, 3, 100}, {}},
  };
  // The array names ids the game has no character for. They must never be rolled, even though they
  // are not unlocked either.
  const std::vector<int> skinArray = {1, 2, 3, 4, 5, 100, 101, 200};  // 4, 5, 101, 200: unknown
  // A fixed seed keeps the rolls the same from run to run. The generator is shared by the cases,
  // so reordering them changes the numbers each one gets.
  engine::Random random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<int> seen;
    // 200 rolls over at most three candidates make it all but certain that each comes up when the
    // choice is even. Comparing whole sets then catches both a forbidden id and a missing one.
    for (int i = 0; i < 200; ++i)
      seen.insert(RollTrialCharacter(
          skinArray, [&](int id) { return known.contains(id); },
          [&](int id) { return c.unlocked.contains(id); }, random));
    // With nobody left to roll, each of the 200 results has to be -1, so the set holds that one
    // value.
    EXPECT_EQ(seen, c.possible.empty() ? std::set<int>{-1} : c.possible);
  }
}

}  // namespace
}  // namespace game
