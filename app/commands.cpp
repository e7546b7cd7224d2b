/*
 * Turns the options into one run and its process exit code. Run tries the one-shot reports in a
 * fixed order and takes the first that matches; otherwise it plays, with a recorded replay loaded
 * into the options first when one is named. Play tries a window and falls back to the headless
 * loop, which steps GameApp at a fixed rate while a bot, a recording or nobody gives the input.
 * Codes set here are 0 for success, 1 for errors found along the way and 2 for a run that could
 * not start. Reports go to stdout and complaints to stderr, so the JSON can be piped.
 */
#include "app/commands.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include <fmt/format.h>

#include "app/balance_report.h"
#include "app/bot.h"
#include "app/game_app.h"
#include "app/input_replay.h"
#include "app/run_summary.h"
#include "app/window_front_end.h"
#include "engine/prefs/preference_store.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/dvr.h"
#include "game/core/save_data_manager.h"
#include "game/flow/flow_hooks.h"
#include "game/flow/level_manager.h"
#include "game/flow/loading_scene_manager.h"
#include "game/hud/game_ui_controller.h"
#include "game/level/level_dump.h"
#include "game/level/level_generator.h"
#include "game/level/level_segment.h"
#include "game/services/analytics_report.h"

namespace app {

// A variable that is set but empty counts as no display. SDL_VIDEODRIVER counts only when it is
// exactly "offscreen", which lets the windowed path run on a machine without a screen.
bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return (x && *x) || (wayland && *wayland) || (driver && std::string(driver) == "offscreen");
}

int CheckAssets(const AppOptions& options) {
  GameApp game(options);
  engine::AssetErrors errors = game.GetAssets().CheckAll();
  for (const auto& e : errors) std::cout << e.ToString() << "\n";
  if (errors.empty()) {
    std::cout << "assets: all content is valid\n";
    return 0;
  }
  std::cout << fmt::format("assets: {} error(s)\n", errors.size());
  return 1;
}

int DumpSave(const AppOptions& options) {
  GameApp game(options, GameApp::StoreAccess::ReadOnly);
  auto* store = game.GetEngine().GetModule<engine::PreferenceStore>();
  if (!store) {
    std::cerr << "app: the preference store cannot be read\n";
    return 1;
  }
  // A store file that is there but could not be read would print the
  // defaults as if they were the player's progress: say so instead.
  const std::filesystem::path file = game.DataDir() / std::string(engine::kPreferenceFileName);
  // With the error_code overload exists() does not throw; a failed query reads as false, and the
  // dump goes on.
  std::error_code ec;
  // (A store read through a recovered copy still names its file.)
  if (store->IsInMemory() && store->Path().empty() && std::filesystem::exists(file, ec)) {
    std::cerr << fmt::format("app: the save data in {} cannot be read; nothing to print\n",
                             file.string());
    return 1;
  }
  const game::GameSettings* settings = game::LoadGameSettings(game.GetAssets());
  std::cout << game::DumpSaveData(*store, game.GetEngine().GetLog(), settings).dump(2) << "\n";
  return 0;
}

int DumpRemote(const AppOptions& options) {
  GameApp game(options, GameApp::StoreAccess::ReadOnly);
  // ErrorCount covers the whole log, so an error logged while GameApp was being constructed also
  // makes the exit code 1.
  std::cout << game::DVR::DumpJson().dump(2) << "\n";
  // The values in force are printed either way; a broken file is still an error.
  return game.GetEngine().GetLog().ErrorCount() > 0 ? 1 : 0;
}

namespace {
constexpr float kHeadlessFrame = 1.0f / 60.0f;   // the fixed frame rate of headless runs
// 60 * 60 * 5 = 18000 frames, which is 300 s of game time at 1/60 s per frame, however fast the
// machine runs them.
constexpr int kMaxFramesPerLevel = 60 * 60 * 5;  // a level that runs 5 minutes is stuck

long long StoredCoins(GameApp& game) {
  auto* store = game.GetEngine().GetModule<engine::PreferenceStore>();
  return store ? store->GetInt("NumberOfPlayerCoins", 0) : 0;
}
// Clamped to at least 1, so a missing, zero or negative stored level reads as level 1.
int StoredLevel(GameApp& game) {
  auto* store = game.GetEngine().GetModule<engine::PreferenceStore>();
  return store ? std::max(1, store->GetInt("CurrentLevel", 1)) : 1;
}
// What the balance report needs beyond an event: read from the game when the
// event is raised. The landing block is looked up as the won state does.
GameFacts ReadFacts(GameApp& game, std::string_view event) {
  // The stored level is only the fallback: once generation is complete the generator's own number
  // replaces it, since the save may already name another level than the one in the scene.
  engine::Engine& engine = game.GetEngine();
  GameFacts facts;
  facts.time = engine.GetTime().time;
  facts.storedCoins = StoredCoins(game);
  facts.levelNumber = StoredLevel(game);
  const game::LevelGenerator* generator = game::LevelGenerator::SceneInstance();
  if (generator && generator->GenerationComplete()) {
    facts.levelNumber = generator->LevelNumber();
    if (const game::TotalLevelData* data = generator->LevelGenerationData())
      facts.layout = data->levelData.Path();
  }
  const game::LevelManager* levels = game::LevelManager::SceneInstance();
  if (const game::PlayerCharacter* player = levels ? levels->PlayerCharacter() : nullptr) {
    facts.characterLevel = player->CurrentLevel();
    facts.levelCoins = player->CoinsCollectedInThisLevel();
  }
  const bool won = event == "onGameWonStateEntered";
  // Only these two events carry a landing. The hook may be unset or return nothing, and the
  // landing facts then keep their defaults. The multiplier is read for the won event alone, the
  // distance for both.
  if ((won || event == "onBossHitWater") && generator) {
    if (auto& hook = game::FlowHooks::Of(engine).bossLandingPosition)
      if (std::optional<glm::vec3> landing = hook()) {
        if (won) facts.landingMultiplier = generator->GetBonusMultiplierForEndPosition(*landing);
        const game::LevelSegment* final = generator->FinalSegment();
        if (engine::Transform* exit = final ? final->Exit() : nullptr)
          facts.landingDistance = glm::dot(*landing - exit->Position(), exit->Forward());
      }
  }
  return facts;
}
}  // namespace

int DumpLevel(const AppOptions& options) {
  // Checked before GameApp is constructed, so a call without a level creates no data folder or log
  // file.
  if (!options.level) {
    std::cerr << "app: --dump-level needs --level N\n";
    return 2;
  }
  GameApp game(options, GameApp::StoreAccess::ReadOnly);
  // The level is built in a scratch scene of its own; no game scene boots.
  std::cout << game::DumpLevel(game.GetEngine(), *options.level).dump(2) << "\n";
  return game.GetEngine().GetLog().ErrorCount() > 0 ? 1 : 0;
}

int ReportAnalytics(const AppOptions& options) {
  const std::string& path = options.reportAnalyticsPath;
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  // On some platforms opening a directory as a stream succeeds and only reading fails, hence the
  // separate directory test.
  if (!in || std::filesystem::is_directory(path, ec)) {
    std::cerr << fmt::format("report-analytics: cannot read {}\n", path);
    return 1;
  }
  game::AnalyticsSummary summary = game::SummarizePublisherAnalytics(in);
  for (const std::string& error : summary.errors)
    std::cerr << fmt::format("report-analytics: {} {}\n", path, error);
  std::cout << summary.ToJson().dump(2) << "\n";
  // The summary of the readable lines is printed either way; damage is still an error.
  return summary.damagedLines > 0 ? 1 : 0;
}

// Boots the game and steps it until a limit is met: the frame count, a quit request, the end of
// the replay or the wanted number of levels. Events feed the tally and the optional balance report
// while it runs, and the summary is completed after Quit.
int RunHeadless(const AppOptions& options) {
  GameApp game(options);
  // The trial roll of every third level logs its line as an error, yet it is
  // a normal part of play: it alone does not fail the run.
  int trialRollLines = 0;
  const auto trialRollWatch =
      game.GetEngine().GetLog().Subscribe([&trialRollLines](const engine::LogMessage& message) {
        if (message.level == engine::LogLevel::Error &&
            message.text.starts_with(game::kTrialRollLogLine))
          ++trialRollLines;
      });
  if (!game.Boot()) return 2;
  const bool replaying = game.Replaying();
  // A negative frame count means no frame limit. With a limit, no bot and no replay the loop just
  // steps the game: no input is made, no stuck level is reloaded and no summary is printed.
  bool playing = options.bot || options.frames < 0 || replaying;
  RunSummary summary;
  LevelTally tally;
  const bool reporting = !options.reportPath.empty() || !options.reportPngPath.empty();
  BalanceReport report;
  game.AddEventObserver([&](const std::string& event, const std::string& arg) {
    // The start of a new generation closes the previous level in the summary before the tally sees
    // the event that opens the next one.
    if (event == "onLevelGenerationStarted") tally.EndLevel(summary);
    tally.OnEvent(event);
    if (reporting) report.OnEvent(event, arg, ReadFacts(game, event));
  });
  std::unique_ptr<Bot> bot;
  // A replay gets no bot, because the recorded input drives the game and a second source would
  // make it diverge.
  if (playing && !replaying)
    bot = std::make_unique<Bot>(
        game.GetEngine(),
        BotDef{options.seed, options.botSkill, options.botRv, options.botDevcode, options.botShop});
  // Typing goes through GameApp so that it is recorded as an action; text put straight into the
  // widgets would be absent from a recording.
  if (bot) bot->SetTypeText([&game](const std::string& text) { game.TypeText(text); });
  long long coinsAtStart = StoredCoins(game);
  auto start = std::chrono::steady_clock::now();
  int levelStartFrame = 0;
  int lastLevelsStarted = 0;
  auto& engine = game.GetEngine();
  for (int frame = 0;; ++frame) {
    // Tested before the step, so a limit of 600 steps frames 0 to 599, and a limit of 0 steps
    // none.
    if (options.frames >= 0 && frame >= options.frames) break;
    if (engine.QuitRequested()) break;
    if (replaying && game.ReplayDone()) break;
    // The level count ends the run only when there is no frame limit; with both given, the frames
    // decide.
    if (!replaying && playing && options.frames < 0 && summary.levels >= options.levels) break;
    if (bot) bot->Update();
    game.Step(kHeadlessFrame);
    if (!playing || replaying) continue;  // a replay brings its own reloads
    // Each level start restarts the count, so the 18000 frames apply to one level and not to the
    // whole run.
    if (tally.LevelsStarted() != lastLevelsStarted) {
      lastLevelsStarted = tally.LevelsStarted();
      levelStartFrame = frame;
    }
    // A level that is stuck ends by reloading the game scene.
    bool stuck = tally.InLevel() && frame - levelStartFrame >= kMaxFramesPerLevel;
    // The same limit applies while no level is open. Reloading would not help if the scene does
    // not come up, so the run stops, and the logged error makes the exit code 1.
    if (!tally.InLevel() && frame - levelStartFrame >= kMaxFramesPerLevel) {
      engine.GetLog().Error("app: no level started; the game scene did not come up");
      break;
    }
    if (stuck) {
      // While a load is under way nothing is done; the level still counts as stuck on the next
      // frame, so the reload is tried again then.
      if (auto* loader = game::LoadingSceneManager::Instance(); loader && !loader->IsLoading()) {
        engine.GetLog().Warning("app: the level ran too long; reloading it");
        tally.EndLevel(summary);
        // The facts are read before ReloadLevel, while the stuck level's generator and player are
        // still in the scene.
        if (reporting) report.EndLevel(ReadFacts(game, ""), /*capped=*/true);
        game.ReloadLevel();
        // Without this reset the next frame would be over the limit again, leaving the reload no
        // time to bring up a level.
        levelStartFrame = frame;
      }
    }
  }
  // When the level target ended the loop, the level that has just begun is left out; counting it
  // would turn N finished levels into N + 1. A run cut short by another limit does count its open
  // level.
  if (summary.levels < options.levels || !playing) tally.EndLevel(summary);
  if (reporting) {
    report.EndLevel(ReadFacts(game, ""));
    if (!options.reportPath.empty()) report.WriteJson(options.reportPath, engine.GetLog());
    if (!options.reportPngPath.empty()) report.WritePng(options.reportPngPath, engine.GetLog());
  }
  // Quit flushes the save but keeps the engine alive until the destructor, so the clock and the
  // store can still be read below.
  game.Quit();
  summary.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  summary.frames = engine.GetTime().frameCount;
  summary.simSeconds = engine.GetTime().time;
  // Coins banked count what the run earned; what the bot spent in the shops
  // is reported beside them, so stored = start + banked - spent.
  if (bot) {
    summary.charactersBought = bot->Purchases().charactersBought;
    summary.foodsBought = bot->Purchases().foodsBought;
    summary.coinsSpent = bot->Purchases().coinsSpent;
  }
  // Example: 100 coins at the start, 300 spent and 250 stored at the end give 250 - 100 + 300 =
  // 450 earned.
  summary.coinsBanked = StoredCoins(game) - coinsAtStart + summary.coinsSpent;
  summary.levelNumber = StoredLevel(game);
  if (playing) std::cout << summary.ToJson() << std::endl;
  // The handler holds a reference to trialRollLines, which is destroyed before game because it was
  // declared later. It has to go before GameApp's teardown can log again.
  engine.GetLog().Unsubscribe(trialRollWatch);
  return engine.GetLog().ErrorCount() - trialRollLines > 0 ? 1 : 0;
}

int Run(const AppOptions& options) {
  if (!options.assetsDir.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.assetsDir, ec)) {
      std::cerr << fmt::format("app: the content folder {} does not exist\n", options.assetsDir);
      return 2;
    }
  }
  if (options.checkAssets) return CheckAssets(options);
  if (options.dumpSave) return DumpSave(options);
  if (options.dumpRemote) return DumpRemote(options);
  if (options.dumpLevel) return DumpLevel(options);
  if (!options.reportAnalyticsPath.empty()) return ReportAnalytics(options);
  if (!options.replayPath.empty()) {
    // A copy is needed because LoadReplay overwrites several options with the recorded ones.
    AppOptions replayOptions = options;
    if (std::optional<std::string> error = LoadReplay(replayOptions)) {
      std::cerr << "app: " << *error << "\n";
      return 2;
    }
    return RunPlay(replayOptions);
  }
  return RunPlay(options);
}

// Every check comes before the first write to options, so on an error the caller's options are
// unchanged. The build is compared first, and the content folder is hashed only when the build
// matches.
std::optional<std::string> LoadReplay(AppOptions& options) {
  auto read = ReadReplay(options.replayPath);
  if (auto* error = std::get_if<std::string>(&read)) return *error;
  auto replay = std::make_shared<InputReplay>(std::move(std::get<InputReplay>(read)));
  const ReplayHeader& h = replay->header;
  const std::string build = ThisBuildId();
  if (h.build != build)
    return fmt::format(
        "{}: recorded by build {}, this is build {}; a replay plays only in the build that "
        "recorded it",
        options.replayPath, h.build, build);
  // Hashes the folder that GameApp will resolve from the same options, so what is checked is what
  // gets played.
  const std::string content = HashContentFolder(GameApp::FindAssetsDir(options));
  if (h.content != content)
    return fmt::format(
        "{}: recorded on other content (hash {}, this content folder is {}); a replay plays only "
        "on the content it was recorded on",
        options.replayPath, h.content, content);
  options.seed = h.seed;
  options.ads = h.ads;
  options.channel = h.channel;
  options.debugMenu = h.debugMenu;
  // The recorded remote values travel in the replay header and GameApp writes them to a file of
  // its own; a file named for this run must not mix in.
  options.remoteConfig.clear();
  options.replay = std::move(replay);
  return std::nullopt;
}

int RunPlay(const AppOptions& options) {
  // The headless option wins over everything else. A screenshot request tries a window even when
  // no display was detected.
  bool windowed = !options.headless && (DisplayAvailable() || !options.screenshotPath.empty());
  if (windowed) {
    int code = RunWindowed(options);
    // A negative code means that no window could be opened; zero or more is the finished run's own
    // exit code.
    if (code >= 0) return code;
    if (!options.screenshotPath.empty()) {
      std::cerr << "app: --screenshot needs a window, and none could be opened\n";
      return 2;
    }
    std::cerr << "app: no window could be opened; playing headless\n";
  }
  return RunHeadless(options);
}

}  // namespace app
