/*
 * Feeds errors to the engine's log and checks that they come out as analytics events, in memory
 * and in the file of JSON lines. The scene tests go from Log through the loading scene's manager
 * to the analytics service, including when the loading scene is loaded a second time or a game
 * scene load is asked for twice. The last two tests build the service alone, with a log and a
 * scratch folder, to pin down its start-up order and its behaviour when it cannot write.
 */
#include <fstream>

#include "tests/game/flow/flow_fixture.h"

namespace flow_test {
namespace {

class LoadingSceneManagerTest : public FlowScene {
 protected:
  // A file that does not exist gives an empty list, because the first getline fails. A line that
  // is not whole JSON makes parse throw, which fails the test.
  std::vector<nlohmann::json> AnalyticsLines() const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(dataDir / std::string(game::kAnalyticsFile));
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  // A running total, so tests that look at one step subtract a reading taken before it.
  int Exceptions() const { return analytics->CountOf("Exception"); }
};

TEST_F(LoadingSceneManagerTest, EveryLoggedErrorSendsOneExceptionEvent) {
  Boot();
  EXPECT_TRUE(analytics->IsInitialized());
  EXPECT_EQ(loadingStatistics, 1);
  struct Case {
    engine::LogLevel level;
    int exceptions;
  };
  const Case cases[] = {{engine::LogLevel::Info, 0},
                        {engine::LogLevel::Warning, 0},
                        {engine::LogLevel::Error, 1},
                        {engine::LogLevel::Exception, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::LogLevelName(c.level));
    const int before = Exceptions();
    engine->GetLog().Write(c.level, "something happened");
    EXPECT_EQ(Exceptions() - before, c.exceptions);
  }
  const auto lines = AnalyticsLines();
  // One record each for the Error and Exception rows. A record from the boot, or from the Info or
  // Warning rows, would raise the count.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["kind"], "design");
  EXPECT_EQ(lines[0]["name"], "Exception");
  TakeErrors();
}

TEST_F(LoadingSceneManagerTest, AnErrorLoggedWhileSendingIsNotSentAgain) {
  Start();
  int sends = 0;
  // The hook logs an error from inside the send. If that error were sent too, each send would
  // cause the next without end, so sends has to stay at 1.
  game::FlowHooks::Of(*engine).sendDesignEvent = [&](std::string_view) {
    ++sends;
    engine->GetLog().Error("analytics: the disk is full");
  };
  LoadLoadingScene();
  Step(2);
  engine->GetLog().Error("a bad record");
  EXPECT_EQ(sends, 1);
  TakeErrors();
}

TEST_F(LoadingSceneManagerTest, ALoadingSceneLoadedAgainReportsEachErrorOnce) {
  struct Case {
    const char* name;
    bool firstLoaderKept;  // asked for before the reload, so kept across it
  };
  const Case cases[] = {{"the first loader kept", true}, {"the first loader gone", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot();
    if (c.firstLoaderKept) {
      ASSERT_NE(game::LoadingSceneManager::Instance(), nullptr);
    }
    // The debug menu loads the loading scene again after writing a level number.
    engine->Scenes().LoadScene(2);
    EXPECT_EQ(loadingStatistics, 2);
    ASSERT_TRUE(StepUntil([this] { return Manager() != nullptr; }));
    EXPECT_EQ(engine->FindObjectsOfType<game::LoadingSceneManager>(true).size(),
              c.firstLoaderKept ? 2u : 1u);
    // Two loaders may be alive here, yet one logged error must still raise the count by 1, not by
    // one for each loader.
    int before = Exceptions();
    engine->GetLog().Error("one error");
    EXPECT_EQ(Exceptions() - before, 1);
    // The next access keeps one loader; a later copy's hook goes with it.
    ASSERT_NE(game::LoadingSceneManager::Instance(), nullptr);
    // The surplus loader is counted out after a frame has run, not straight after the access
    // above.
    Step();
    EXPECT_EQ(engine->FindObjectsOfType<game::LoadingSceneManager>(true).size(), 1u);
    before = Exceptions();
    engine->GetLog().Error("another error");
    EXPECT_EQ(Exceptions() - before, 1);
    // The kept loader still reloads the game scene, though the cameras it knew are gone.
    ASSERT_TRUE(StepUntil([this] { return EnabledPhase() == "MainMenuState"; }));
    game::LevelManager* manager = Manager();
    // The Ref turns false once the old manager is destroyed. Waiting for Manager() alone would
    // succeed at once on the old one.
    engine::Ref<game::LevelManager> old(manager);
    manager->ReloadLevel(false);
    ASSERT_TRUE(StepUntil([&] { return !old && Manager(); }));
    ASSERT_TRUE(StepUntil([this] { return EnabledPhase() == "MainMenuState"; }));
    TakeErrors();
    Shutdown();
  }
}

TEST_F(LoadingSceneManagerTest, AGameSceneReloadWhileLoadingIsIgnored) {
  Boot();
  game::LoadingSceneManager* loader = game::LoadingSceneManager::Instance();
  const int loads = loader->GameSceneLoads();
  loader->LoadGameScene();
  loader->LoadGameScene();
  EXPECT_TRUE(loader->IsLoading());
  ASSERT_TRUE(StepUntil([&] { return !loader->IsLoading(); }));
  // Ten more frames give a second load, had one been queued, the chance to show in the counter.
  Step(10);
  EXPECT_EQ(loader->GameSceneLoads(), loads + 1);
}

TEST(AnalyticsService, EventsWaitForInitialisationAndGoToTheFileOneALine) {
  const test_support::ScratchDir scratchDir("analytics");
  const fs::path dir = scratchDir / "data";
  engine::Log log;
  log.SetConsoleEnabled(false);
  {
    // The inner block destroys the service before the file is read back.
    game::AnalyticsService service({.dataDir = dir.string()}, log);
    service.DesignEvent("Early");
    EXPECT_FALSE(fs::exists(dir / std::string(game::kAnalyticsFile)));
    service.Initialize();
    // A repeated Initialize must not send the held "Early" event again; that would make three sent
    // events instead of two.
    service.Initialize();
    service.DesignEvent("Exception");
    ASSERT_EQ(service.SentEvents().size(), 2u);
    EXPECT_EQ(service.SentEvents()[1].number, 2);
  }
  std::ifstream in(dir / std::string(game::kAnalyticsFile));
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    names.push_back(nlohmann::json::parse(line).at("name"));
  EXPECT_EQ(names, (std::vector<std::string>{"Early", "Exception"}));
}

TEST(AnalyticsService, AnUnwritableFolderIsReportedOnceAndTheEventsStayInMemory) {
  const test_support::ScratchDir scratchDir("analytics-file");
  const fs::path file = scratchDir / "not-a-folder";
  // The temporary stream closes at the end of this statement, leaving a plain file where the
  // service expects its folder.
  std::ofstream(file) << "not a folder";
  engine::Log log;
  engine::LogCapture capture(log);
  game::AnalyticsService service({.dataDir = file.string()}, log);
  service.Initialize();
  service.DesignEvent("Exception");
  service.DesignEvent("Exception");
  EXPECT_EQ(service.CountOf("Exception"), 2);
  // Two events were sent but one error is logged, so a broken disk does not fill the log.
  EXPECT_EQ(capture.Errors().size(), 1u);
}

}  // namespace
}  // namespace flow_test
