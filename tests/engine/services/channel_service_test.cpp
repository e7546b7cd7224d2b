/*
 * Checks the simulated channel: ad readiness and playback, statistics written as JSON lines, the
 * exit dialog and the document pages. Services are built from a definition and moved forward only
 * by Advance, so every wait is exact and repeatable. Full-screen ads answer through a callback
 * during a later advance, whereas banners, native ads and in-rect ads stay until they are closed.
 * The statistics tests write real files inside a scratch folder and read them back, and the
 * fixture's log capture shows which problems were reported.
 */
#include "engine/services/channel_service.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty list, so a missing file shows up as a wrong line
// count.
std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ChannelServiceTest : public ::testing::Test {
 protected:
  ChannelServiceTest() : capture(log) {}

  // Each caller owns its service, so a test can run several side by side. They all write to the
  // fixture's one log.
  std::unique_ptr<ChannelService> Make(ChannelServiceDef def) {
    return std::make_unique<ChannelService>(std::move(def), log);
  }
  static ChannelServiceDef Def(AdsMode mode, int seed = 1) {
    ChannelServiceDef def;
    def.adsMode = mode;
    def.seed = seed;
    def.videoSeconds = 1.0f;
    return def;
  }
  // Steps the clock in frames of 0.1 s.
  static void Run(ChannelService& service, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i) service.Advance(0.1f);
  }

  Log log;
  LogCapture capture;
};

// Names match exactly, including case, and the empty text is no mode. Each accepted name must also
// come back from AdsModeName.
TEST(AdsModeTest, ParsesTheCommandLineNames) {
  struct Case {
    const char* text;
    std::optional<AdsMode> mode;
  } cases[] = {{"always", AdsMode::Always}, {"never", AdsMode::Never}, {"flaky", AdsMode::Flaky},
               {"Always", std::nullopt},    {"", std::nullopt},        {"sometimes", std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParseAdsMode(c.text), c.mode) << c.text;
    if (c.mode) {
      EXPECT_EQ(AdsModeName(*c.mode), c.text);
    }
  }
}

// --------------------------------------------------------------- readiness

TEST_F(ChannelServiceTest, AlwaysAndNeverAnswerTheSameForEveryPlacementAndTime) {
  auto always = Make(Def(AdsMode::Always));
  auto never = Make(Def(AdsMode::Never));
  // Twenty steps of 1.7 s cover 34 s at uneven offsets, so an answer that depended on time would
  // have many chances to change.
  for (int step = 0; step < 20; ++step) {
    for (const char* placement : {"load_msg", "banner", "x"}) {
      EXPECT_TRUE(always->IsAdReady(placement));
      EXPECT_FALSE(never->IsAdReady(placement));
    }
    always->Advance(1.7f);
    never->Advance(1.7f);
  }
}

// The readiness pattern of `placements` over `periods` flaky periods.
std::vector<bool> FlakyPattern(ChannelService& service, const std::vector<std::string>& placements,
                               int periods, bool reverseOrder) {
  // Holds one row per period, each in the order of placements whatever order they were asked in.
  // With three placements in reverse, i = 0 asks and fills index 2. Patterns from both orders can
  // therefore be compared directly.
  std::vector<bool> pattern;
  for (int p = 0; p < periods; ++p) {
    std::vector<bool> row(placements.size());
    for (std::size_t i = 0; i < placements.size(); ++i) {
      std::size_t k = reverseOrder ? placements.size() - 1 - i : i;
      row[k] = service.IsAdReady(placements[k]);
      row[k] = service.IsAdReady(placements[k]) && row[k];  // asking twice changes nothing
    }
    pattern.insert(pattern.end(), row.begin(), row.end());
    service.Advance(5.0f);  // one flaky period
  }
  return pattern;
}

TEST_F(ChannelServiceTest, FlakyReadinessFollowsTheSeedAlone) {
  const std::vector<std::string> placements = {"load_msg", "level_win", "double_qzrv"};
  // The first two services share a seed but are asked in opposite orders. If questions drew from
  // one running random sequence, their patterns would differ.
  auto a = Make(Def(AdsMode::Flaky, 7));
  auto b = Make(Def(AdsMode::Flaky, 7));
  auto other = Make(Def(AdsMode::Flaky, 8));
  const auto patternA = FlakyPattern(*a, placements, 40, false);
  const auto patternB = FlakyPattern(*b, placements, 40, true);
  const auto patternOther = FlakyPattern(*other, placements, 40, false);

  EXPECT_EQ(patternA, patternB) << "same seed, asked in another order";
  EXPECT_NE(patternA, patternOther) << "another seed";
  const auto ready = std::count(patternA.begin(), patternA.end(), true);
  EXPECT_GT(ready, 20);  // about half of 120
  EXPECT_LT(ready, 100);
}

TEST_F(ChannelServiceTest, FlakyReadinessHoldsWithinOnePeriod) {
  auto service = Make(Def(AdsMode::Flaky, 3));
  for (int period = 0; period < 10; ++period) {
    const bool first = service->IsAdReady("load_msg");
    // The first answer is taken as the period starts. 49 steps reach 4.9 s, still inside the 5 s
    // period, and the step after the loop moves on to the next one.
    for (int i = 0; i < 49; ++i) {
      service->Advance(0.1f);
      ASSERT_EQ(service->IsAdReady("load_msg"), first) << "period " << period << " step " << i;
    }
    service->Advance(0.1f);
  }
}

// --------------------------------------------------------------- showing ads

struct Results {
  std::vector<ChannelAdResult> seen;
  ChannelService::ResultCallback Callback() {
    // The callback keeps a pointer to this object, so a Results must stay where it is and live as
    // long as an ad that may still report to it.
    return [this](ChannelAdResult r) { seen.push_back(r); };
  }
};

TEST_F(ChannelServiceTest, AFullScreenAdReportsOnlyAfterItPlayed) {
  struct Case {
    const char* name;
    AdsMode mode;
    float failChance;
    // Time from the open to the result: the whole video for an ad that plays, a single frame for
    // one that is refused.
    float secondsBeforeResult;
    ChannelAdResult result;
  } cases[] = {
      {"ready ad plays its time", AdsMode::Always, 0.0f, 1.0f, ChannelAdResult::Success},
      {"no ad: reported at the next advance", AdsMode::Never, 0.0f, 0.1f,
       ChannelAdResult::NotReady},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto def = Def(c.mode);
    def.flakyFailChance = c.failChance;
    auto service = Make(def);
    Results results;
    service->OpenAd("reward", results.Callback());
    EXPECT_TRUE(results.seen.empty()) << "never inside the call that opened it";
    // A refused ad is never on show, even while its answer is still pending.
    EXPECT_EQ(service->IsShowing("reward"), c.mode == AdsMode::Always);
    // Stops one frame early: nine frames for the video, none for the refusal.
    Run(*service, c.secondsBeforeResult - 0.1f);
    EXPECT_TRUE(results.seen.empty());
    service->Advance(0.1f);
    ASSERT_EQ(results.seen.size(), 1u);
    EXPECT_EQ(results.seen[0], c.result);
    EXPECT_FALSE(service->IsShowing("reward"));
    // Three more seconds would bring out a second report, had the finished ad been left in the
    // list.
    Run(*service, 3.0f);
    EXPECT_EQ(results.seen.size(), 1u) << "reported once";
  }
}

TEST_F(ChannelServiceTest, FlakyAdsThatPlayedMayStillFail) {
  auto def = Def(AdsMode::Flaky);
  // Readiness is certain, so the ad does open and plays its full second. The failure is decided
  // apart from readiness and replaces the success at the end.
  def.flakyReadyChance = 1.0f;
  def.flakyFailChance = 1.0f;
  auto service = Make(def);
  Results results;
  service->OpenAd("reward", results.Callback());
  Run(*service, 1.0f);
  ASSERT_EQ(results.seen.size(), 1u);
  EXPECT_EQ(results.seen[0], ChannelAdResult::Failed);
}

TEST_F(ChannelServiceTest, OneFullScreenAdAtATimeAndClosingOneEarlyFailsIt) {
  auto service = Make(Def(AdsMode::Always));
  Results first, second;
  service->OpenAd("reward", first.Callback());
  service->OpenAd("level_win", second.Callback());
  // One frame is enough to refuse the second ad, and the refusal leaves the first one playing.
  service->Advance(0.1f);
  ASSERT_EQ(second.seen.size(), 1u);
  EXPECT_EQ(second.seen[0], ChannelAdResult::NotReady);
  EXPECT_TRUE(first.seen.empty());

  // The ad has played 0.1 s of its 1.0 s. Its callback still gets an answer, so a caller waiting
  // for a reward is not left hanging.
  service->CloseAd("reward");
  service->Advance(0.1f);
  ASSERT_EQ(first.seen.size(), 1u);
  EXPECT_EQ(first.seen[0], ChannelAdResult::Failed);
  EXPECT_TRUE(service->AdsOnShow().empty());
}

TEST_F(ChannelServiceTest, BannersNativeAdsAndInRectAdsStayUntilClosed) {
  auto def = Def(AdsMode::Always);
  // Makes OpenAd treat this placement as a banner. One that is not listed, like "reward" in the
  // tests above, plays as a full-screen ad and ends by itself.
  def.bannerPlacements = {"banner"};
  auto service = Make(def);
  service->OpenAd("banner");
  service->OpenNativeAd("load_msg", {54, 1398, 972, 544});
  service->OpenAdWhenReady("mini_video", {10, 20, 300, 100});
  // Thirty times the length of a video, so anything with a time limit would be gone.
  Run(*service, 30.0f);
  auto shown = service->AdsOnShow();
  // The views come in the order they were opened, which the indexes below rely on.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].kind, ChannelAdView::Kind::Banner);
  EXPECT_EQ(shown[1].rect, (ChannelRect{54, 1398, 972, 544}));
  EXPECT_EQ(shown[2].kind, ChannelAdView::Kind::InRect);

  service->OpenAd("banner");  // a second open shows no second banner
  EXPECT_EQ(service->AdsOnShow().size(), 3u);
  service->CloseAd("banner");
  service->CloseAd("load_msg");
  service->CloseAd("mini_video");
  EXPECT_TRUE(service->AdsOnShow().empty());
  // Counts requests, not banners shown, so the ignored second open is included.
  EXPECT_EQ(service->OpenRequestCount("banner"), 2);
}

TEST_F(ChannelServiceTest, AnInRectAdWaitsUntilItsPlacementIsReady) {
  auto service = Make(Def(AdsMode::Flaky, 11));
  // Move to a period in which the placement is not ready.
  int guard = 0;
  while (service->IsAdReady("mini_video") && guard++ < 100) service->Advance(5.0f);
  ASSERT_FALSE(service->IsAdReady("mini_video"));

  service->OpenAdWhenReady("mini_video", {0, 0, 100, 50});
  EXPECT_FALSE(service->IsShowing("mini_video"));
  guard = 0;
  // While the placement stays unready, the ad must stay hidden. The loop ends after the advance
  // that makes it ready, and the ad must be on show by then without another open call.
  while (!service->IsAdReady("mini_video") && guard++ < 100) {
    service->Advance(5.0f);
    if (!service->IsAdReady("mini_video")) {
      EXPECT_FALSE(service->IsShowing("mini_video"));
    }
  }
  EXPECT_TRUE(service->IsShowing("mini_video"));
}

// --------------------------------------------------------------- statistics

TEST_F(ChannelServiceTest, StatisticsAreAppendedAsJsonLines) {
  test_support::ScratchDir dir("channel");
  auto def = Def(AdsMode::Always);
  def.channelName = "vivo";
  def.dataDir = (dir.Path() / "nested" / "data").string();  // made when first needed
  {
    // The inner scope ends this service before the next one starts, as between two runs of the
    // program.
    auto service = Make(def);
    service->SendEvent("app_loading_show");
    service->Advance(1.5f);
    service->SendEvent("ad_video_ready", "load_msg");
    // The byte 0xFF can't occur in UTF-8. The written line must still parse, so it is replaced by
    // U+FFFD, the bytes EF BF BD expected below, and the quotes are escaped. The space after \xff
    // also ends the hex escape.
    service->SendEvent("ad_video_ready", std::string("bad \xff byte \"quoted\""));
    EXPECT_EQ(service->SentEvents().size(), 3u);
  }
  {
    auto service = Make(def);  // a second run appends
    service->SendEvent("app_home_show");
  }
  const auto lines = ReadLines(fs::path(def.dataDir) / kChannelStatisticsFile);
  ASSERT_EQ(lines.size(), 4u);
  std::vector<nlohmann::json> parsed;
  for (const auto& line : lines) parsed.push_back(nlohmann::json::parse(line));

  // Compares the whole object, so an event sent without a label must not have a "label" key at
  // all. Its time is 0 because the clock has not moved yet.
  EXPECT_EQ(parsed[0],
            (nlohmann::json{{"time", 0.0}, {"channel", "vivo"}, {"event", "app_loading_show"}}));
  EXPECT_EQ(parsed[1]["event"], "ad_video_ready");
  EXPECT_EQ(parsed[1]["label"], "load_msg");
  // 1.5 is exact in binary, so it survives any change between float and double.
  EXPECT_DOUBLE_EQ(parsed[1]["time"].get<double>(), 1.5);
  EXPECT_EQ(parsed[2]["label"], "bad \xEF\xBF\xBD byte \"quoted\"");
  EXPECT_EQ(parsed[3]["event"], "app_home_show");
  EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(ChannelServiceTest, AnUnwritableDataFolderKeepsStatisticsInMemory) {
  test_support::ScratchDir dir("channel");
  // A plain file stands where the data folder should be, so the folder can't be made. The
  // temporary stream closes at the end of its statement, before the service exists.
  const fs::path blocker = dir.Path() / "file";
  std::ofstream(blocker) << "not a folder";
  auto def = Def(AdsMode::Always);
  def.dataDir = blocker.string();
  auto service = Make(def);
  service->SendEvent("app_home_show");
  service->SendEvent("app_home_show");
  EXPECT_EQ(service->SentEvents().size(), 2u);
  ASSERT_EQ(capture.Errors().size(), 1u) << "reported once";
  EXPECT_NE(capture.Errors()[0].find("channel: cannot write statistics"), std::string::npos);
}

// --------------------------------------------------------------- dialogs and pages

TEST_F(ChannelServiceTest, OppoAndVivoBringTheirOwnExitDialog) {
  struct Case {
    const char* channel;
    bool own;
  } cases[] = {
      {"oppo", true}, {"vivo", true}, {"default", false}, {"common", false}, {"sucai", false}};
  for (const Case& c : cases) {
    auto def = Def(AdsMode::Always);
    def.channelName = c.channel;
    EXPECT_EQ(Make(def)->HasOwnExitDialog(), c.own) << c.channel;
  }
  auto def = Def(AdsMode::Always);
  def.channelName = "default";
  // The setting wins over the name: "default" has no dialog in the table above and gets one here.
  def.ownExitDialog = true;
  EXPECT_TRUE(Make(def)->HasOwnExitDialog()) << "the set-up can say otherwise";
}

TEST_F(ChannelServiceTest, TheExitDialogAnswersOnce) {
  auto def = Def(AdsMode::Always);
  def.channelName = "oppo";
  auto service = Make(def);
  std::vector<ExitDialogChoice> answers;
  service->OpenExitDialog([&](ExitDialogChoice c) { answers.push_back(c); });
  // An open dialog keeps its first callback; a second open is ignored.
  service->OpenExitDialog(
      [&](ExitDialogChoice) { ADD_FAILURE() << "second open replaced the first"; });
  EXPECT_TRUE(service->IsExitDialogOpen());
  // The first answer closes the dialog and uses up the callback, so the Exit that follows reaches
  // nobody.
  service->AnswerExitDialog(ExitDialogChoice::Stay);
  service->AnswerExitDialog(ExitDialogChoice::Exit);
  EXPECT_FALSE(service->IsExitDialogOpen());
  EXPECT_EQ(answers, (std::vector<ExitDialogChoice>{ExitDialogChoice::Stay}));

  def.channelName = "default";
  auto plain = Make(def);
  // Without a dialog of its own the channel drops the callback and logs the fact, so the caller
  // must ask HasOwnExitDialog first if it needs an answer.
  plain->OpenExitDialog([&](ExitDialogChoice) { ADD_FAILURE(); });
  EXPECT_FALSE(plain->IsExitDialogOpen());
  EXPECT_TRUE(capture.Contains("has no exit dialog of its own"));
}

TEST_F(ChannelServiceTest, PagesNameTheChannelAndReplaceEachOther) {
  auto def = Def(AdsMode::Always);
  def.channelName = "oppo";
  auto service = Make(def);
  // A query in spite of its name: it returns the page now open, or nothing.
  EXPECT_FALSE(service->OpenDocument());
  service->OpenPrivacyPolicy();
  ASSERT_TRUE(service->OpenDocument());
  EXPECT_EQ(service->OpenDocument()->kind, ChannelDocumentKind::PrivacyPolicy);
  EXPECT_EQ(service->OpenDocument()->address, "local://channel/oppo/privacy-policy");
  EXPECT_NE(service->OpenDocument()->body.find("\"oppo\""), std::string::npos);

  // Takes the place of the privacy policy and is not stacked on top, so one CloseDocument leaves
  // no page open.
  service->OpenUserAgreement();
  EXPECT_EQ(service->OpenDocument()->title, "User agreement");
  service->CloseDocument();
  EXPECT_FALSE(service->OpenDocument());
}

}  // namespace
}  // namespace engine
