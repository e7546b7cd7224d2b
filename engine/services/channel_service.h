#pragma once
// ChannelService: the local stand-in for an app store's channel service, the
// advertising, statistics and dialog service an Android store requires.
//
// Offers what a real channel service would: its channel name; ad placements
// by name that are ready or not, opened with an optional result callback,
// closed, shown as a native ad at a pixel rectangle, or shown inside a screen
// rectangle once ready; statistics events (appended as JSON lines to a file
// in the data folder); the channel's own exit dialog when it has one; the
// privacy policy, the user agreement and the more-games page.
//
// Readiness follows the ads mode: Always (every placement is ready), Never
// (none is) or Flaky (each placement's readiness is redrawn every
// flakyPeriodSeconds from the seed, so the same seed gives the same pattern
// on every machine, whoever asks and how often). A full-screen ad plays for
// videoSeconds of service time and then reports Success; in Flaky mode it may
// report Failed instead. Opening a placement that is not ready reports
// NotReady. Results arrive from Advance, never inside the call that opened
// the ad, so a caller sees them the way it would see a real service's.
//
// The service runs on its own clock: whoever installs it calls Advance with
// the real (unscaled) frame time, so ads play on while the game is paused.
// It knows nothing of the game: a front end reads its state (the open
// dialog, the document, the ads on show) to draw it and answers the dialog.
//
//   engine::ChannelServiceDef def;
//   def.channelName = "oppo";
//   def.adsMode = engine::AdsMode::Flaky;
//   def.dataDir = "/tmp/data";
//   engine::ChannelService channel(def, log);
//   if (channel.IsAdReady("reward")) channel.OpenAd("reward", [](auto r) { ... });
//   channel.Advance(1.0f / 60.0f);
//
// Every log line starts with "channel:".
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/random.h"

namespace engine {

enum class AdsMode { Always, Never, Flaky };
// "always", "never", "flaky"; nothing for any other text.
std::optional<AdsMode> ParseAdsMode(std::string_view name);
std::string_view AdsModeName(AdsMode mode);
// Whether an ads mode has an ad `now` (seconds): always, never, or (Flaky)
// one draw per key, period of `periodSeconds` (0: one period) and seed, yes
// with `chance`. The draw depends on nothing else, not on who asked before.
bool AdsModeAnswers(AdsMode mode, int seed, std::uint32_t key, double now, float periodSeconds,
                    float chance);
// A chance in [0, 1]; NaN is 0.
float ClampChance(float value);

enum class ChannelAdResult { Success, Failed, NotReady };
std::string_view ChannelAdResultName(ChannelAdResult result);

// A rectangle in screen pixels, origin top-left, y down.
struct ChannelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ChannelRect&) const = default;
};

// An ad on show, for a front end to draw.
struct ChannelAdView {
  enum class Kind {
    FullScreen,  // a video or interstitial, playing for secondsLeft more
    Banner,      // a strip at the bottom of the screen until closed
    Native,      // at `rect` until closed
    InRect,      // inside the caller's rectangle `rect` until closed
  };
  std::string placement;
  Kind kind = Kind::FullScreen;
  ChannelRect rect;
  float secondsLeft = 0.0f;
};

enum class ChannelDocumentKind { PrivacyPolicy, UserAgreement, MoreGames };

// A page the channel shows over the game until the player closes it.
struct ChannelDocument {
  ChannelDocumentKind kind = ChannelDocumentKind::PrivacyPolicy;
  std::string title;
  std::string body;
  std::string address;  // the page's address, shown as a web page would be
};

enum class ExitDialogChoice { Stay, Exit };

// One statistics event as sent.
struct ChannelStatistic {
  double time = 0.0;  // service seconds
  std::string name;
  std::optional<std::string> label;
};

struct ChannelServiceDef {
  std::string channelName = "default";
  AdsMode adsMode = AdsMode::Always;
  // Statistics go to <dataDir>/channel_statistics.jsonl; "" keeps them in memory only.
  std::string dataDir;
  int seed = 1;
  // How long a full-screen ad plays, in service seconds.
  float videoSeconds = 3.0f;
  // Flaky mode: how often a placement's readiness is redrawn, the chance it
  // is ready in each period, and the chance a full-screen ad that played fails.
  float flakyPeriodSeconds = 5.0f;
  float flakyReadyChance = 0.5f;
  float flakyFailChance = 0.2f;
  // Placements that show as a banner strip when opened (the channel's own
  // configuration of its placements); every other opened placement plays as
  // a full-screen ad.
  std::vector<std::string> bannerPlacements;
  // Whether the channel brings its own exit dialog. Unset: the "oppo" and
  // "vivo" channels do, others do not.
  std::optional<bool> ownExitDialog;
};

inline constexpr std::string_view kChannelStatisticsFile = "channel_statistics.jsonl";

class ChannelService {
 public:
  using ResultCallback = std::function<void(ChannelAdResult)>;
  using ExitDialogCallback = std::function<void(ExitDialogChoice)>;

  // The log must outlive the service.
  ChannelService(ChannelServiceDef def, Log& log);
  ~ChannelService();
  ChannelService(const ChannelService&) = delete;
  ChannelService& operator=(const ChannelService&) = delete;

  const std::string& ChannelName() const { return def_.channelName; }
  AdsMode Mode() const { return def_.adsMode; }

  // --- Ads ---
  bool IsAdReady(std::string_view placement) const;
  // Shows the placement. With a callback, its result comes from a later
  // Advance: Success or Failed when it played, NotReady when it was not
  // ready or another full-screen ad was playing (then nothing is shown).
  void OpenAd(std::string_view placement, ResultCallback onResult = {});
  // Ends whatever the placement shows or waits to show. A full-screen ad
  // closed before its end reports Failed.
  void CloseAd(std::string_view placement);
  // Shows the placement as a native ad at a pixel rectangle, when ready.
  void OpenNativeAd(std::string_view placement, ChannelRect rect);
  // Shows the placement inside `rect` as soon as it is ready (checked at
  // every Advance), until closed.
  void OpenAdWhenReady(std::string_view placement, ChannelRect rect);
  // The ads on show, full-screen first.
  std::vector<ChannelAdView> AdsOnShow() const;
  bool IsShowing(std::string_view placement) const;
  // How many times the placement was asked to open (any kind, ready or not).
  int OpenRequestCount(std::string_view placement) const;

  // --- Statistics ---
  void SendEvent(std::string_view name);
  void SendEvent(std::string_view name, std::string_view label);
  const std::vector<ChannelStatistic>& SentEvents() const { return sent_; }
  // "" when statistics stay in memory.
  const std::string& StatisticsPath() const { return statisticsPath_; }

  // --- Exit dialog ---
  bool HasOwnExitDialog() const { return ownExitDialog_; }
  // Opens the channel's dialog; the player's answer goes to onChoice once.
  // Ignored (with a warning) when the channel has no dialog, and while the
  // dialog is already open.
  void OpenExitDialog(ExitDialogCallback onChoice);
  bool IsExitDialogOpen() const { return exitDialogOpen_; }
  // The front end's side: the player answered. Ignored when no dialog is open.
  void AnswerExitDialog(ExitDialogChoice choice);

  // --- Pages ---
  void OpenPrivacyPolicy();
  void OpenUserAgreement();
  void OpenMoreGames();
  // The page on show, if any; a new page replaces the one shown.
  const std::optional<ChannelDocument>& OpenDocument() const { return document_; }
  void CloseDocument() { document_.reset(); }

  // --- Clock ---
  // Moves the service clock on (negative or NaN is taken as 0), ends the
  // full-screen ad whose time is up, shows the waiting in-rect ads that
  // became ready, and delivers the results due, in the order they arose.
  void Advance(float realSeconds);
  double Now() const { return now_; }

 private:
  struct Shown {
    ChannelAdView view;
    ResultCallback onResult;  // full-screen ads only
    bool waitingForReady = false;
  };
  struct PendingResult {
    ResultCallback callback;
    ChannelAdResult result;
  };

  bool IsBanner(std::string_view placement) const;
  void CountRequest(std::string_view placement);
  void Report(ResultCallback callback, ChannelAdResult result);
  void Append(ChannelStatistic statistic);
  void WriteLine(const ChannelStatistic& statistic);
  ChannelDocument MakeDocument(ChannelDocumentKind kind) const;
  void ShowDocument(ChannelDocumentKind kind);

  ChannelServiceDef def_;
  Log& log_;
  Random random_;
  bool ownExitDialog_ = false;
  double now_ = 0.0;
  std::vector<Shown> shown_;
  std::vector<PendingResult> pending_;
  std::map<std::string, int, std::less<>> openRequests_;
  std::vector<ChannelStatistic> sent_;
  std::string statisticsPath_;
  std::ofstream statistics_;
  bool statisticsFailed_ = false;
  bool exitDialogOpen_ = false;
  ExitDialogCallback exitDialogCallback_;
  std::optional<ChannelDocument> document_;
};

}  // namespace engine
