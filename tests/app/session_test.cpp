// One run of the application as the shipped game assembles it: the session
// manager and its rating bookkeeping, the offline earnings paid on return,
// the rating prompt with the local review service, and a character put back
// while the game quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "engine/base/log.h"
#include "engine/core/game_object.h"
#include "engine/prefs/preference_store.h"
#include "engine/services/ad_service.h"
#include "engine/services/review_service.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_system.h"
#include "game/character/player_character.h"
#include "game/core/dvr.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/main_menu_state.h"
#include "game/flow/session_manager.h"
#include "game/services/ad_manager.h"
#include "game/services/review_components.h"
#include "game/ui/coin_collection_anim_ui.h"
#include "game/ui/offline_earnings_ui.h"
#include "game/ui/ui_manager.h"
#include "tests/app/app_run.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

using test_app::kBootFrames;
constexpr const char* kOfflinePanel = "UI/Screens/Game/OfflineEarnings/Panel";
constexpr const char* kRatingPanel = "UI/Screens/Game/RatingPanel";
const engine::LocalDateTime kNow{2026, 6, 1, 12, 0, 0};

struct RunSetup {
  std::optional<engine::LocalDateTime> now = kNow;
  engine::ReviewOutcome review;
  std::string remoteJson;  // "" for none
  // Stored before the run starts, as an earlier run left them.
  std::vector<std::pair<std::string, int>> ints;
  std::vector<std::pair<std::string, std::string>> strings;
};

class SessionGame : public test_app::AppRun {
 public:
  SessionGame(const std::string& name, const RunSetup& setup) : AppRun("session-" + name) {
    game::DVR::Reset();  // remote values are fetched once per process
    if (!setup.ints.empty() || !setup.strings.empty()) {
      engine::Log log;
      auto store = engine::PreferenceStore::Open((dir_.Path() / "prefs.db").string(), log);
      for (const auto& [key, value] : setup.ints) store->SetInt(key, value);
      for (const auto& [key, value] : setup.strings) store->SetString(key, value);
      store->Flush();
    }
    app::AppOptions options;
    options.now = setup.now;
    options.review = setup.review;
    if (!setup.remoteJson.empty()) {
      options.remoteConfig = (dir_.Path() / "remote.json").string();
      std::ofstream(options.remoteConfig) << setup.remoteJson;
    }
    Boot(options);
  }
  ~SessionGame() {
    Quit();
    game::DVR::Reset();
  }

  game::SaveDataManager& Save() { return *game::SaveDataManager::SceneInstance(); }

  // Reloads the game scene at the same level and waits for its main menu.
  bool ReloadToMenu() {
    game::LevelManager* level = game::LevelManager::SceneInstance();
    if (!level) return false;
    engine::Ref<game::LevelManager> before(level);
    level->ReloadLevel(false);
    // The old scene goes first; then the new one comes up to its main menu.
    return StepUntil([&] { return !before; }, kBootFrames) && StepUntilMenu();
  }
  engine::GameObject* Find(const std::string& path) { return engine::FindUiObject(Engine(), path); }
  game::OfflineEarningsUI* OfflinePanel() {
    engine::GameObject* panel = Find(kOfflinePanel);
    return panel ? panel->GetComponent<game::OfflineEarningsUI>() : nullptr;
  }
  bool Shown(const std::string& path) {
    engine::GameObject* object = Find(path);
    return object && object->ActiveInHierarchy();
  }
  // Until every flying coin has banked its share.
  bool StepUntilCoinsLanded() {
    Step(2);
    return StepUntil(
        [] {
          auto* coins = game::FindCoinCollectionAnimUI();
          return !coins || coins->NumberOfUncollectedCoins() == 0;
        },
        600);
  }
};

engine::LocalDateTime MinutesBefore(const engine::LocalDateTime& time, std::int64_t minutes) {
  return engine::LocalDateTime::FromSeconds(time.ToSeconds() - minutes * 60);
}

std::pair<std::string, std::string> QuitAt(const engine::LocalDateTime& time) {
  return {"LastAppQuitTimeString", game::EncodeQuitTime(time)};
}

// ------------------------------------------------------------ the session

// Where the first rating prompt falls, from how the run starts; the shipped
// delays are 2 after a launch or a session start unless the remote says else.
TEST(SessionManager, RatingLevelFollowsLaunchRatingAndDelays) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> stored;
    std::string remote;
    int expectedLevel;
    bool expectedFirstLaunch;  // as stored after the run started
  };
  const Case cases[] = {
      {"first-launch", {}, "", 1 + 2, false},
      {"later-session", {{"IsFirstLaunch", 0}, {"CurrentLevel", 7}}, "", 7 + 2, false},
      {"launch-delay",
       {{"CurrentLevel", 4}},
       R"({"I_RATING_LAUNCH_FIRST_FEVEL_DELAY": 6, "I_RATING_SESSION_FIRST_LEVEL_DELAY": 1})",
       4 + 6,
       false},
      {"session-delay",
       {{"IsFirstLaunch", 0}, {"CurrentLevel", 4}},
       R"({"I_RATING_LAUNCH_FIRST_FEVEL_DELAY": 6, "I_RATING_SESSION_FIRST_LEVEL_DELAY": 1})",
       4 + 1,
       false},
      // A rating answer is final: no prompt, and the launch flag is left alone.
      {"rating-given", {{"HasRatingBeenGiven", 1}}, "", -1, true},
      {"saturates", {{"IsFirstLaunch", 0}, {"CurrentLevel", kMax - 1}}, "", kMax, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSetup setup;
    setup.remoteJson = c.remote;
    setup.ints = c.stored;
    SessionGame game(c.name, setup);
    ASSERT_TRUE(game.Booted());
    ASSERT_TRUE(game.StepUntilMenu());
    const game::SessionManager* session = game::SessionManager::Instance();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->NextRatingPanelPopupLevel(), c.expectedLevel);
    EXPECT_EQ(game.Save().IsFirstLaunch(), c.expectedFirstLaunch);
    EXPECT_TRUE(game.Log().Errors().empty()) << game.Log().Errors().front();
  }
}

// The first game scene's session manager lives on; the copies of later
// scenes go, and the kept one keeps hearing each new scene's hub.
TEST(SessionManager, TwoReloadsKeepOneSessionManager) {
  RunSetup setup;
  setup.ints = {{"IsFirstLaunch", 0}, {"CurrentLevel", 3}};
  SessionGame game("reloads", setup);
  ASSERT_TRUE(game.Booted());
  ASSERT_TRUE(game.StepUntilMenu());
  engine::Ref<game::SessionManager> kept(game::SessionManager::Instance());
  ASSERT_TRUE(kept);
  for (int reload = 0; reload < 2; ++reload) {
    ASSERT_TRUE(game.ReloadToMenu()) << reload;
    EXPECT_EQ(game.Engine().FindObjectsOfType<game::SessionManager>().size(), 1u);
    EXPECT_EQ(game::SessionManager::Instance(), kept.Get());
  }
  EXPECT_TRUE(kept->HasOfflineEarningsCheckBeenDone());
  EXPECT_EQ(game.Count("onOfflineEarningsCheckComplete"), 1);
  EXPECT_EQ(kept->NextRatingPanelPopupLevel(), 3 + 2);
  // A decline in the third scene of the run still moves the prompt on.
  game::GameEvents::SceneInstance()->onRatingDeclined.Invoke();
  EXPECT_EQ(kept->NextRatingPanelPopupLevel(), 3 + 5);
}

// The run's ads switch: a change is announced once, and the next level's ad
// manager hears no ads.
TEST(SessionManager, AdsSwitchReachesTheAdManager) {
  SessionGame game("ads", RunSetup{});
  ASSERT_TRUE(game.Booted());
  ASSERT_TRUE(game.StepUntilMenu());
  EXPECT_TRUE(game::AdManager::SceneInstance()->AreAdEventsSubscribed());
  game::SessionManager* session = game::SessionManager::Instance();
  session->SetAdsEnabled(false);
  session->SetAdsEnabled(false);
  EXPECT_EQ(game.Count("onAdsEnabledChanged"), 1);
  ASSERT_TRUE(game.ReloadToMenu());
  EXPECT_FALSE(game::AdManager::SceneInstance()->AreAdEventsSubscribed());
  EXPECT_FALSE(game::AdManager::SceneInstance()->IsRewardVideoAvailable());
}

// ------------------------------------------------------------ offline earnings

// Shipped settings: 5 coins a minute, at least 10 minutes, at most 1000 coins.
// Only the minutes past the whole hour count.
TEST(OfflineEarnings, AbsenceDecidesThePanelAndItsAmount) {
  struct Case {
    const char* name;
    std::string storedQuitTime;
    std::optional<int> shownCoins;  // nothing: the panel stays hidden
    bool garbled = false;
  };
  auto quit = [](std::int64_t minutesAgo) {
    return game::EncodeQuitTime(MinutesBefore(kNow, minutesAgo));
  };
  const Case cases[] = {
      {"0:09", quit(9), std::nullopt},
      {"0:10", quit(10), 10 * 5},
      {"0:59", quit(59), 59 * 5},
      {"1:05", quit(65), std::nullopt},
      {"2 days 0:37", quit(2 * 24 * 60 + 37), 37 * 5},
      {"clock set back", quit(-30), std::nullopt},
      {"garbled key", "12:00 yesterday", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSetup setup;
    setup.strings = {{"LastAppQuitTimeString", c.storedQuitTime}};
    SessionGame game("absence", setup);
    ASSERT_TRUE(game.Booted());
    ASSERT_TRUE(game.StepUntilMenu());
    EXPECT_EQ(game.Count("onOfflineEarningsCheckComplete"), 1);
    EXPECT_EQ(game.Shown(kOfflinePanel), c.shownCoins.has_value());
    game::OfflineEarningsUI* panel = game.OfflinePanel();
    ASSERT_NE(panel, nullptr);
    if (c.shownCoins) {
      EXPECT_EQ(panel->CappedCoinsEarned(), *c.shownCoins);
      EXPECT_EQ(panel->numberOfCoinsText->text, std::to_string(*c.shownCoins));
    }
    if (c.garbled) {
      // The panel checks the quit time too: handed minutes, it still stays shut.
      EXPECT_FALSE(panel->Open(30));
      EXPECT_FALSE(game.Shown(kOfflinePanel));
    }
    const std::vector<std::string> errors = game.Log().Errors();
    if (c.garbled) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find("\"LastAppQuitTimeString\" \"12:00 yesterday\""), std::string::npos)
          << errors[0];
    } else {
      EXPECT_TRUE(errors.empty()) << errors.front();
    }
  }
}

// 25 minutes away pays 125 coins, 375 for the video, once: both buttons lock
// at the first press taken, and later levels of the run offer nothing.
TEST(OfflineEarnings, OneAbsencePaysOnce) {
  enum class Press { Claim, Video };
  struct Case {
    const char* name;
    std::vector<Press> presses;
    int paid;
    int videoRequests;
  };
  const Case cases[] = {
      {"claim twice", {Press::Claim, Press::Claim}, 125, 0},
      {"claim then video", {Press::Claim, Press::Video}, 125, 0},
      {"video then claim", {Press::Video, Press::Claim}, 375, 1},
      {"video twice", {Press::Video, Press::Video}, 375, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSetup setup;
    setup.ints = {{"NumberOfPlayerCoins", 40}};
    setup.strings = {QuitAt(MinutesBefore(kNow, 25))};
    SessionGame game("pays-once", setup);
    ASSERT_TRUE(game.Booted());
    ASSERT_TRUE(game.StepUntilMenu());
    game::OfflineEarningsUI* panel = game.OfflinePanel();
    ASSERT_TRUE(panel && game.Shown(kOfflinePanel));
    ASSERT_EQ(panel->CappedCoinsEarned(), 125);
    auto* ads = game.Engine().GetModule<engine::AdService>();
    const int requestsBefore = ads->RewardedVideoRequestCount();
    for (Press press : c.presses) {
      if (press == Press::Claim)
        panel->claimButton->onClick.Invoke();
      else
        panel->rewardVideoButton->onClick.Invoke();
      game.Step(5);
    }
    EXPECT_TRUE(panel->IsLocked());
    ASSERT_TRUE(game.StepUntil([&] { return !game.Shown(kOfflinePanel); }, 1200));
    ASSERT_TRUE(game.StepUntilCoinsLanded());
    EXPECT_EQ(game.Save().NumberOfPlayerCoins(), 40 + c.paid);
    EXPECT_EQ(ads->RewardedVideoRequestCount() - requestsBefore, c.videoRequests);
    EXPECT_EQ(game.Count("onOfflineEarningsFlowComplete"), 1);

    ASSERT_TRUE(game.ReloadToMenu());
    EXPECT_FALSE(game.Shown(kOfflinePanel));
    EXPECT_EQ(game.Count("onOfflineEarningsCheckComplete"), 1);
    EXPECT_EQ(game.Save().NumberOfPlayerCoins(), 40 + c.paid);
  }
}

// A video that cannot be shown was never taken: the claim is still there.
TEST(OfflineEarnings, VideoThatCannotPlayLeavesTheClaim) {
  RunSetup setup;
  setup.strings = {QuitAt(MinutesBefore(kNow, 20))};
  SessionGame game("no-video", setup);
  ASSERT_TRUE(game.Booted());
  ASSERT_TRUE(game.StepUntilMenu());
  game::OfflineEarningsUI* panel = game.OfflinePanel();
  ASSERT_TRUE(panel && game.Shown(kOfflinePanel));
  game::SessionManager::Instance()->SetAdsEnabled(false);  // no video from here on
  ASSERT_TRUE(game.ReloadToMenu());                        // the panel does not come back...
  EXPECT_FALSE(game.Shown(kOfflinePanel));
  // ...so drive this level's panel directly: with no video available the
  // press does nothing and both buttons stay live.
  panel = game.OfflinePanel();
  ASSERT_TRUE(panel->Open(20));
  panel->rewardVideoButton->onClick.Invoke();
  game.Step(5);
  EXPECT_FALSE(panel->IsLocked());
  panel->claimButton->onClick.Invoke();
  ASSERT_TRUE(game.StepUntilCoinsLanded());
  EXPECT_EQ(game.Save().NumberOfPlayerCoins(), 100);
}

// ------------------------------------------------------------ rating prompt

game::RatingsAppUIPanel* OpenRatingPanel(SessionGame& game) {
  engine::GameObject* object = game.Find(kRatingPanel);
  if (!object) return nullptr;
  object->SetActive(true);
  game.Step();
  return object->GetComponent<game::RatingsAppUIPanel>();
}

// The review service's answer decides only the log: every outcome stores the
// rating as given and takes the panel away.
TEST(RatingPrompt, ReviewOutcomesEndTheFlow) {
  using Step = engine::ReviewOutcome::Step;
  struct Case {
    const char* name;
    engine::ReviewOutcome outcome;
    std::optional<std::string> error;
    int launches;
  };
  const Case cases[] = {
      {"success", {}, std::nullopt, 1},
      {"info error",
       {Step::InfoError, engine::ReviewError::NetworkError},
       "Android Review Manager Request Review Info Error : NetworkError",
       0},
      {"launch error",
       {Step::LaunchError, static_cast<engine::ReviewError>(17)},
       "Android Review Manager Launch Review Flow Error : Error17",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Due at the level the run starts on.
    RunSetup setup;
    setup.review = c.outcome;
    setup.remoteJson = R"({"I_RATING_LAUNCH_FIRST_FEVEL_DELAY": 0})";
    SessionGame game("review", setup);
    ASSERT_TRUE(game.Booted());
    ASSERT_TRUE(game.StepUntilMenu());
    game::RatingsAppUIPanel* panel = OpenRatingPanel(game);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(game::AndroidReviewManager::SceneInstance(), nullptr);
    panel->yesButton->onClick.Invoke();
    EXPECT_TRUE(game.Shown(kRatingPanel));  // up until the flow completes
    panel->Later();                         // ignored once yes was pressed
    EXPECT_EQ(game.Count("onRatingDeclined"), 0);
    ASSERT_TRUE(game.StepUntil([&] { return game.Count("onRatingsFlowComplete") > 0; }, 300));
    EXPECT_FALSE(game.Shown(kRatingPanel));
    EXPECT_TRUE(game.Save().HasRatingBeenGiven());
    EXPECT_EQ(game.Save().Store().GetInt("HasRatingBeenGiven", 0), 1);
    auto* reviews = game.Engine().GetModule<engine::ReviewService>();
    EXPECT_EQ(reviews->InfoRequestCount(), 1);
    EXPECT_EQ(reviews->LaunchCount(), c.launches);
    const std::vector<std::string> errors = game.Log().Errors();
    if (c.error) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0], *c.error);
    } else {
      EXPECT_TRUE(errors.empty()) << errors.front();
    }
  }
}

// Off the prompt's level the review manager is gone, so "yes" ends the flow
// itself at once; "later" declines and moves the prompt on.
TEST(RatingPrompt, AnswersOffThePromptLevel) {
  struct Case {
    const char* name;
    bool yes;
    bool ratingGiven;
    int nextLevel;
  };
  const Case cases[] = {{"yes", true, true, 1 + 2}, {"later", false, false, 1 + 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionGame game("answer", RunSetup{});
    ASSERT_TRUE(game.Booted());
    ASSERT_TRUE(game.StepUntilMenu());
    EXPECT_EQ(game::AndroidReviewManager::SceneInstance(), nullptr);
    game::RatingsAppUIPanel* panel = OpenRatingPanel(game);
    ASSERT_NE(panel, nullptr);
    if (c.yes)
      panel->yesButton->onClick.Invoke();
    else
      panel->laterButton->onClick.Invoke();
    EXPECT_FALSE(game.Shown(kRatingPanel));
    EXPECT_EQ(game.Save().HasRatingBeenGiven(), c.ratingGiven);
    EXPECT_EQ(game::SessionManager::Instance()->NextRatingPanelPopupLevel(), c.nextLevel);
    EXPECT_EQ(game.Engine().GetModule<engine::ReviewService>()->InfoRequestCount(), 0);
  }
}

// ------------------------------------------------------------ quitting

// A character put back as the game quits (a trial's end) is stored, and the
// character on show builds nothing for it.
TEST(Quitting, CharacterChangedWhileQuittingBuildsNothing) {
  struct Case {
    const char* name;
    bool quitting;
  };
  const Case cases[] = {{"playing", false}, {"quitting", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionGame game("quit", RunSetup{});
    ASSERT_TRUE(game.Booted());
    ASSERT_TRUE(game.StepUntilMenu());
    game::PlayerCharacter* player = game::FindPlayerCharacter();
    ASSERT_NE(player, nullptr);
    engine::Ref<engine::GameObject> visual(player->CurrentCharacterRenderer());
    ASSERT_TRUE(visual);
    if (c.quitting) game.Engine().RequestQuit();
    game.Save().SetCurrentCharacterID(1);
    EXPECT_EQ(game.Save().Store().GetInt("CurrentCharacterID", 0), 1);
    EXPECT_EQ(player->CurrentCharacterRenderer() == visual.Get(), c.quitting);
  }
}

}  // namespace
