/*
 * Simulates a store channel's ads, statistics, exit dialog and text pages on a clock that only
 * Advance moves. Opening an ad adds an entry to shown_ or turns the request down; a full-screen ad
 * keeps its callback in that entry, while other outcomes go to the pending_ queue through Report.
 * Advance then ages the ads, collects both sorts of result and runs the callbacks last, so they
 * can call back into the service. Events take a separate path through Append into a file and
 * sent_, and the dialog and page are plain state that a front end reads.
 */
#include "engine/services/channel_service.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Frame times add up with rounding; an ad whose time is this close to up is over.
constexpr float kTimeEpsilon = 1e-5f;

// The order must match the AdsMode enumerators, since both conversions below go by index: "flaky"
// sits at 2, as does AdsMode::Flaky.
constexpr std::array<std::string_view, 3> kAdsModeNames = {"always", "never", "flaky"};

// FNV-1a hash, which turns a placement name into the same key on every machine. The cast to
// unsigned char matters for bytes above 127: a signed char would be sign-extended and change the
// upper bits of the hash.
std::uint32_t Fnv1a(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

float ClampChance(float value) {
  if (!(value > 0.0f)) return 0.0f;  // NaN too
  return value < 1.0f ? value : 1.0f;
}

// Keeps no state between calls: Flaky builds a new generator from key, seed and period each time,
// so repeated questions within one period get one answer.
bool AdsModeAnswers(AdsMode mode, int seed, std::uint32_t key, double now, float periodSeconds,
                    float chance) {
  switch (mode) {
    case AdsMode::Always:
      return true;
    case AdsMode::Never:
      return false;
    case AdsMode::Flaky: {
      // The two ends are settled without a draw, so 0 and 1 hold exactly whatever range the
      // generator returns.
      if (chance <= 0.0f) return false;
      if (chance >= 1.0f) return true;
      std::int64_t period = 0;
      // With a period of 5, times 10 to just under 15 all give 2, and 15 starts period 3. A length
      // of zero or less stays at period 0, which also avoids dividing by zero.
      if (periodSeconds > 0.0f) period = static_cast<std::int64_t>(std::floor(now / periodSeconds));
      // Seed and period are cast to unsigned first because the products are meant to wrap, which
      // would be undefined for signed numbers. The multipliers differ so that an equal seed and
      // period, such as 3 and 3, do not cancel out in the XOR.
      const std::uint32_t mixed = key ^ (static_cast<std::uint32_t>(seed) * 0x9E3779B9u) ^
                                  (static_cast<std::uint32_t>(period) * 0x85EBCA6Bu);
      Random draw(static_cast<int>(mixed));
      draw.NextUInt();  // the first output follows the seed too closely
      return draw.Value() < chance;
    }
  }
  return false;
}

// The match is exact and case-sensitive, so "Always" yields nothing.
std::optional<AdsMode> ParseAdsMode(std::string_view name) {
  for (std::size_t i = 0; i < kAdsModeNames.size(); ++i)
    if (kAdsModeNames[i] == name) return static_cast<AdsMode>(i);
  return std::nullopt;
}

// The index is not checked, so mode must be one of the named enumerators.
std::string_view AdsModeName(AdsMode mode) {
  return kAdsModeNames[static_cast<std::size_t>(mode)];
}

std::string_view ChannelAdResultName(ChannelAdResult result) {
  switch (result) {
    case ChannelAdResult::Success:
      return "Success";
    case ChannelAdResult::Failed:
      return "Failed";
    case ChannelAdResult::NotReady:
      return "NotReady";
  }
  return "NotReady";
}

ChannelService::ChannelService(ChannelServiceDef def, Log& log)
    : def_(std::move(def)), log_(log), random_(def_.seed) {
  if (def_.channelName.empty()) {
    log_.Warning("channel: empty channel name, using \"default\"");
    def_.channelName = "default";
  }
  // Written as a negated comparison so that NaN becomes 0 as well as negative lengths. An ad of
  // length 0 ends at the next Advance.
  if (!(def_.videoSeconds >= 0.0f)) def_.videoSeconds = 0.0f;
  def_.flakyReadyChance = ClampChance(def_.flakyReadyChance);
  def_.flakyFailChance = ClampChance(def_.flakyFailChance);
  // Decided after the empty name has been replaced, so an unnamed channel counts as "default" and
  // has no dialog unless the def asks for one.
  ownExitDialog_ =
      def_.ownExitDialog.value_or(def_.channelName == "oppo" || def_.channelName == "vivo");
  // An empty statisticsPath_ is the mark for memory only. Nothing is created on disk until the
  // first event is written.
  if (!def_.dataDir.empty())
    statisticsPath_ = (std::filesystem::path(def_.dataDir) / kChannelStatisticsFile).string();
  log_.Infof("channel: \"{}\", ads {}, own exit dialog {}", def_.channelName,
             AdsModeName(def_.adsMode), ownExitDialog_ ? "yes" : "no");
}

ChannelService::~ChannelService() = default;

// ------------------------------------------------------------------ ads

// One draw per placement and period.
bool ChannelService::IsAdReady(std::string_view placement) const {
  // The draw uses now_, so a check followed by an OpenAd before the next Advance gets the same
  // answer.
  return AdsModeAnswers(def_.adsMode, def_.seed, Fnv1a(placement), now_, def_.flakyPeriodSeconds,
                        def_.flakyReadyChance);
}

bool ChannelService::IsBanner(std::string_view placement) const {
  return std::find(def_.bannerPlacements.begin(), def_.bannerPlacements.end(), placement) !=
         def_.bannerPlacements.end();
}

void ChannelService::CountRequest(std::string_view placement) {
  // The map compares with std::less<>, so the lookup takes the view as it is and a string is built
  // only for a placement's first request.
  auto it = openRequests_.find(placement);
  if (it == openRequests_.end()) it = openRequests_.emplace(std::string(placement), 0).first;
  ++it->second;
}

int ChannelService::OpenRequestCount(std::string_view placement) const {
  auto it = openRequests_.find(placement);
  return it == openRequests_.end() ? 0 : it->second;
}

void ChannelService::Report(ResultCallback callback, ChannelAdResult result) {
  // Only queues, never calls. Empty callbacks are dropped here, which is why Advance can call each
  // queued one without testing it.
  if (callback) pending_.push_back({std::move(callback), result});
}

void ChannelService::OpenAd(std::string_view placement, ResultCallback onResult) {
  // Counted before any check, so refused requests are included.
  CountRequest(placement);
  if (!IsAdReady(placement)) {
    log_.Infof("channel: \"{}\" is not ready", placement);
    Report(std::move(onResult), ChannelAdResult::NotReady);
    return;
  }
  if (IsBanner(placement)) {
    // Opening a banner that is already up adds no second strip but still reports Success.
    if (!IsShowing(placement)) {
      Shown banner;
      banner.view = {std::string(placement), ChannelAdView::Kind::Banner, {}, 0.0f};
      shown_.push_back(std::move(banner));
    }
    Report(std::move(onResult), ChannelAdResult::Success);
    return;
  }
  // Keeps at most one full-screen ad in shown_, as this is the only method that adds one. Opening
  // the placement that is already playing is refused too.
  const bool fullScreenPlaying = std::any_of(shown_.begin(), shown_.end(), [](const Shown& s) {
    return s.view.kind == ChannelAdView::Kind::FullScreen;
  });
  if (fullScreenPlaying) {
    log_.Infof("channel: \"{}\" refused, another ad is playing", placement);
    Report(std::move(onResult), ChannelAdResult::NotReady);
    return;
  }
  Shown ad;
  ad.view = {std::string(placement), ChannelAdView::Kind::FullScreen, {}, def_.videoSeconds};
  // The callback stays with the ad until it ends: Advance reports a finished ad and CloseAd one
  // that was cut short.
  ad.onResult = std::move(onResult);
  shown_.push_back(std::move(ad));
}

// The callbacks must be queued before the entries are erased, because erasing destroys them.
// Entries still waiting to become ready are removed as well.
void ChannelService::CloseAd(std::string_view placement) {
  for (Shown& s : shown_)
    if (s.view.placement == placement && s.view.kind == ChannelAdView::Kind::FullScreen)
      Report(std::move(s.onResult), ChannelAdResult::Failed);
  std::erase_if(shown_, [&](const Shown& s) { return s.view.placement == placement; });
}

void ChannelService::OpenNativeAd(std::string_view placement, ChannelRect rect) {
  CountRequest(placement);
  if (!IsAdReady(placement)) {
    log_.Infof("channel: native \"{}\" is not ready", placement);
    return;
  }
  // Runs after the readiness check, so a refused request leaves the earlier native ad in place,
  // while an accepted one replaces it with the new rectangle.
  std::erase_if(shown_, [&](const Shown& s) {
    return s.view.placement == placement && s.view.kind == ChannelAdView::Kind::Native;
  });
  Shown native;
  native.view = {std::string(placement), ChannelAdView::Kind::Native, rect, 0.0f};
  shown_.push_back(std::move(native));
}

void ChannelService::OpenAdWhenReady(std::string_view placement, ChannelRect rect) {
  CountRequest(placement);
  for (Shown& s : shown_) {
    if (s.view.placement == placement && s.view.kind == ChannelAdView::Kind::InRect) {
      // A repeated request only moves the existing entry and leaves its waiting state alone, so an
      // ad already showing does not go back to waiting.
      s.view.rect = rect;
      return;
    }
  }
  Shown inRect;
  inRect.view = {std::string(placement), ChannelAdView::Kind::InRect, rect, 0.0f};
  inRect.waitingForReady = !IsAdReady(placement);
  shown_.push_back(std::move(inRect));
}

std::vector<ChannelAdView> ChannelService::AdsOnShow() const {
  // Two passes put the full-screen ad first and keep the others in the order they were added.
  std::vector<ChannelAdView> out;
  for (const Shown& s : shown_)
    if (!s.waitingForReady && s.view.kind == ChannelAdView::Kind::FullScreen) out.push_back(s.view);
  for (const Shown& s : shown_)
    if (!s.waitingForReady && s.view.kind != ChannelAdView::Kind::FullScreen) out.push_back(s.view);
  return out;
}

bool ChannelService::IsShowing(std::string_view placement) const {
  return std::any_of(shown_.begin(), shown_.end(), [&](const Shown& s) {
    return !s.waitingForReady && s.view.placement == placement;
  });
}

// ----------------------------------------------------------- statistics

void ChannelService::SendEvent(std::string_view name) {
  // No label is not the same as an empty one: nullopt leaves the key out of the written line,
  // while "" would be written as an empty text.
  Append({now_, std::string(name), std::nullopt});
}

void ChannelService::SendEvent(std::string_view name, std::string_view label) {
  Append({now_, std::string(name), std::string(label)});
}

void ChannelService::Append(ChannelStatistic statistic) {
  // Must come before the move, which empties statistic. The event is kept in sent_ even when
  // nothing could be written.
  WriteLine(statistic);
  sent_.push_back(std::move(statistic));
}

void ChannelService::WriteLine(const ChannelStatistic& statistic) {
  // statisticsFailed_ is never reset, so a failed open is logged once and not tried again for each
  // event.
  if (statisticsPath_.empty() || statisticsFailed_) return;
  if (!statistics_.is_open()) {
    std::error_code ec;
    // The error_code form does not throw. Its result can be ignored because a missing folder makes
    // the open below fail, and that is handled.
    std::filesystem::create_directories(def_.dataDir, ec);
    statistics_.open(statisticsPath_, std::ios::out | std::ios::app | std::ios::binary);
    if (!statistics_) {
      statisticsFailed_ = true;
      log_.Errorf("channel: cannot write statistics to {}; they stay in memory", statisticsPath_);
      return;
    }
  }
  nlohmann::json line = {
      {"time", statistic.time}, {"channel", def_.channelName}, {"event", statistic.name}};
  if (statistic.label) line["label"] = *statistic.label;
  // Bytes that are not UTF-8 become U+FFFD instead of failing the line.
  statistics_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  statistics_.flush();  // a crash keeps every line already sent
}

// ---------------------------------------------------------- exit dialog

void ChannelService::OpenExitDialog(ExitDialogCallback onChoice) {
  if (!ownExitDialog_) {
    log_.Warningf("channel: the \"{}\" channel has no exit dialog of its own", def_.channelName);
    return;
  }
  // A second request keeps the first callback and drops the new one.
  if (exitDialogOpen_) return;
  exitDialogOpen_ = true;
  exitDialogCallback_ = std::move(onChoice);
}

void ChannelService::AnswerExitDialog(ExitDialogChoice choice) {
  if (!exitDialogOpen_) return;
  // The dialog is closed and its callback moved out before the call, so the callback may open the
  // dialog again without its new state being overwritten.
  exitDialogOpen_ = false;
  ExitDialogCallback callback = std::move(exitDialogCallback_);
  exitDialogCallback_ = {};
  if (callback) callback(choice);
}

// ---------------------------------------------------------------- pages

ChannelDocument ChannelService::MakeDocument(ChannelDocumentKind kind) const {
  const std::string& channel = def_.channelName;
  switch (kind) {
    case ChannelDocumentKind::PrivacyPolicy:
      return {kind, "Privacy policy",
              fmt::format("This page stands in for the privacy policy of the \"{}\" app store "
                          "channel.\n\nThe channel's service records which ad placements were "
                          "shown and the statistics events the app sends. On this device they "
                          "are kept in a local file and are not sent anywhere.",
                          channel),
              fmt::format("local://channel/{}/privacy-policy", channel)};
    case ChannelDocumentKind::UserAgreement:
      return {kind, "User agreement",
              fmt::format("This page stands in for the user agreement of the \"{}\" app store "
                          "channel, which a real channel shows as a web page.\n\nBy playing you "
                          "accept the channel's terms of use.",
                          channel),
              fmt::format("local://channel/{}/user-agreement", channel)};
    case ChannelDocumentKind::MoreGames:
      return {kind, "More games",
              fmt::format("This page stands in for the more-games page of the \"{}\" app store "
                          "channel.",
                          channel),
              fmt::format("local://channel/{}/more-games", channel)};
  }
  // Reached only for a value outside the enumerators.
  return {};
}

void ChannelService::ShowDocument(ChannelDocumentKind kind) {
  document_ = MakeDocument(kind);
  log_.Infof("channel: opened {}", document_->address);
}

void ChannelService::OpenPrivacyPolicy() {
  ShowDocument(ChannelDocumentKind::PrivacyPolicy);
}

void ChannelService::OpenUserAgreement() {
  ShowDocument(ChannelDocumentKind::UserAgreement);
}

void ChannelService::OpenMoreGames() {
  ShowDocument(ChannelDocumentKind::MoreGames);
}

// ---------------------------------------------------------------- clock

void ChannelService::Advance(float realSeconds) {
  const float dt = realSeconds > 0.0f ? realSeconds : 0.0f;
  now_ += dt;

  // Takes the queue out first, so a result queued by a callback lands in the emptied pending_ and
  // waits for the next Advance instead of growing the list being walked. Older results stay ahead
  // of those added below.
  std::vector<PendingResult> due = std::move(pending_);
  pending_.clear();
  for (Shown& s : shown_) {
    if (s.view.kind != ChannelAdView::Kind::FullScreen) continue;
    s.view.secondsLeft -= dt;
    if (s.view.secondsLeft > kTimeEpsilon) continue;
    // Outside Flaky the && stops before random_ is touched. In Flaky each finished ad uses one
    // draw, with or without a callback.
    const bool failed = def_.adsMode == AdsMode::Flaky && random_.Value() < def_.flakyFailChance;
    if (s.onResult)
      due.push_back(
          {std::move(s.onResult), failed ? ChannelAdResult::Failed : ChannelAdResult::Success});
  }
  // Must use the same limit as the loop above, which has already moved the callbacks out. Erasing
  // before the callbacks run lets one of them open the next full-screen ad.
  std::erase_if(shown_, [](const Shown& s) {
    return s.view.kind == ChannelAdView::Kind::FullScreen && s.view.secondsLeft <= kTimeEpsilon;
  });
  // Readiness is judged at the new now_. The flag is only ever cleared, so an ad once shown stays
  // up when a later period is not ready.
  for (Shown& s : shown_)
    if (s.waitingForReady && IsAdReady(s.view.placement)) s.waitingForReady = false;

  // A callback may open the next ad; that one reports at a later Advance.
  for (PendingResult& r : due) r.callback(r.result);
}

}  // namespace engine
