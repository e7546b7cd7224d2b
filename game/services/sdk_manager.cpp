/*
 * Static front through which game code reaches the channel service: ads, events, pages and the
 * exit dialog. Each call looks up the current engine and its service again, so nothing here holds
 * on to a service, and a missing one makes calls do nothing or report failure. State that must
 * outlast a call, namely the exit notification, the native ad's layout and the time scale kept
 * during a pause, lives in an engine module created on first use. InstallChannelService puts the
 * service in place and has it advanced each frame.
 */
#include "game/services/sdk_manager.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"

namespace game {

namespace {

// What the bridge keeps for the life of the engine.
struct SdkBridgeState {
  engine::EventWrapper<bool> exitGameNotify;
  // Zero in nativeSize and nativePos means not computed yet; NativeAdSize and NativeAdPos fill
  // them on first use.
  glm::vec2 nativeSize{0.0f};
  glm::vec2 nativePos{0.0f};
  std::optional<float> keptTimeScale;  // set while the exit dialog pauses the game
  bool warnedNoChannel = false;
};

// Creates the state on first use, so it is nullptr only when there is no current engine.
SdkBridgeState* State() {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return nullptr;
  if (auto* state = engine->GetModule<SdkBridgeState>()) return state;
  return &engine->SetModule(std::make_shared<SdkBridgeState>());
}

engine::Log* CurrentLog() {
  engine::Engine* engine = engine::Engine::Current();
  return engine ? &engine->GetLog() : nullptr;
}

// The service, or nullptr with one warning per engine.
engine::ChannelService* ChannelOrWarn() {
  engine::ChannelService* channel = SDKManager::Channel();
  if (channel) return channel;
  SdkBridgeState* state = State();
  if (state && !state->warnedNoChannel) {
    state->warnedNoChannel = true;
    // A non-null state implies a current engine, so the log pointer needs no check here.
    CurrentLog()->Warning(
        "sdk: no channel service installed; ads are not ready and statistics are dropped");
  }
  return nullptr;
}

// Casts drop the fraction, so an edge at 10.9 becomes pixel 10.
engine::ChannelRect ToChannelRect(const engine::ScreenRect& rect) {
  return {static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
          static_cast<int>(rect.height)};
}

}  // namespace

engine::ChannelService* SDKManager::Channel() {
  engine::Engine* engine = engine::Engine::Current();
  return engine ? engine->GetModule<engine::ChannelService>() : nullptr;
}

std::string SDKManager::ChannelName() {
  engine::ChannelService* channel = Channel();
  return channel ? channel->ChannelName() : std::string("default");
}

// ------------------------------------------------------------------ ads

bool SDKManager::IsAdReady(std::string_view adType) {
  engine::ChannelService* channel = ChannelOrWarn();
  if (!channel) return false;
  const std::string& name = channel->ChannelName();
  // These two channels report ready without asking the service, and no ready event is sent for
  // them.
  if (name == channel_names::kCommon || name == channel_names::kSucai) return true;
  if (!channel->IsAdReady(adType)) return false;
  channel->SendEvent(channel_names::kAdVideoReady, adType);
  return true;
}

// The callback gets true at once on the common channel, where no ad is opened, and false at once
// when there is no service or the ad is not ready. Otherwise it waits for the ad's result.
void SDKManager::ShowVideo(std::string_view adType, std::function<void(bool success)> callback,
                           const engine::Object* owner) {
  engine::ChannelService* channel = ChannelOrWarn();
  if (channel && channel->ChannelName() == channel_names::kCommon) {
    CurrentLog()->Info("common");
    if (callback) callback(true);
    return;
  }
  if (!channel || !channel->IsAdReady(adType)) {
    if (callback) callback(false);
    return;
  }
  if (!callback) {
    channel->OpenAd(adType);
    return;
  }
  // Holding the owner's life block lets the late result be dropped once the owner is destroyed.
  // Without an owner, the callback runs whenever the result arrives, so what it captures must live
  // that long.
  std::shared_ptr<engine::LifeBlock> life = owner ? owner->Life() : nullptr;
  channel->OpenAd(adType, [callback = std::move(callback), life](engine::ChannelAdResult result) {
    if (life && life->destroyed) return;
    callback(result == engine::ChannelAdResult::Success);
  });
}

void SDKManager::ShowInterstitial(std::string_view adType) {
  if (engine::ChannelService* channel = ChannelOrWarn()) channel->OpenAd(adType);
}

void SDKManager::ShowBanner() {
  if (engine::ChannelService* channel = ChannelOrWarn()) channel->OpenAd(channel_names::kBanner);
}

void SDKManager::CloseBanner() {
  if (engine::ChannelService* channel = ChannelOrWarn()) channel->CloseAd(channel_names::kBanner);
}

void SDKManager::ShowLoadingTj() {
  if (engine::ChannelService* channel = ChannelOrWarn())
    channel->SendEvent(channel_names::kAppLoadingShow);
}

void SDKManager::ShowGameMenu() {
  if (engine::ChannelService* channel = ChannelOrWarn())
    channel->SendEvent(channel_names::kAppHomeShow);
}

void SDKManager::OpenAdMore(engine::RectTransform& element) {
  if (engine::Log* log = CurrentLog()) log->Info("打开互推");
  if (engine::ChannelService* channel = ChannelOrWarn())
    channel->OpenAdWhenReady(channel_names::kMiniVideo, ToChannelRect(element.GetScreenRect()));
}

void SDKManager::CloseAdMore() {
  if (engine::Log* log = CurrentLog()) log->Info("关闭互推");
  // Uses Channel rather than ChannelOrWarn, so closing without a service does not log the warning.
  if (engine::ChannelService* channel = Channel()) channel->CloseAd(channel_names::kMiniVideo);
}

// ------------------------------------------------------------ native ad

glm::ivec2 SDKManager::ScreenPixels() {
  engine::Engine* engine = engine::Engine::Current();
  // Fallback size when there is no engine, or when it has neither a UI event system nor an input
  // module; the UI system is asked first.
  glm::vec2 size{1080.0f, 1920.0f};
  if (engine) {
    if (auto* ui = engine->GetModule<engine::UiEventSystem>())
      size = ui->ScreenSize();
    else if (auto* input = engine->GetModule<engine::Input>())
      size = input->ScreenSize();
  }
  return {static_cast<int>(size.x), static_cast<int>(size.y)};
}

glm::vec2 SDKManager::GetNativeAdSize() {
  const glm::ivec2 screen = ScreenPixels();
  // Nine tenths of the width, dividing first in integers: 1080 gives 972, and so does 1085. The
  // height is then 972 x 0.56 = 544.32, cut to 544.
  const int w = (screen.x / 10) * 9;
  const int h = static_cast<int>(static_cast<float>(w) * 0.56f);
  return {static_cast<float>(w), static_cast<float>(h)};
}

glm::vec2 SDKManager::GetNativeAdPos(float ratio) {
  const glm::ivec2 screen = ScreenPixels();
  if (engine::Log* log = CurrentLog()) log->Infof("屏幕宽度:{}屏幕高度:{}", screen.x, screen.y);
  const glm::vec2 size = NativeAdSize();
  const float x = (static_cast<float>(screen.x) - size.x) * 0.5f;
  // Centres the ad horizontally and leaves ratio tenths of the screen height below it. For 1080 x
  // 1920 and ratio 1.7, x is (1080 - 972) / 2 = 54 and y is 1920 - 192 x 1.7 - 544 = 1049.6, cut
  // to 1049.
  const float y = static_cast<float>(screen.y) - static_cast<float>(screen.y / 10) * ratio - size.y;
  return {static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y))};
}

glm::vec2 SDKManager::NativeAdSize() {
  SdkBridgeState* state = State();
  if (!state) return GetNativeAdSize();
  // Computed once per engine while non-zero, so a later change of screen size does not move or
  // resize the ad.
  if (state->nativeSize == glm::vec2(0.0f)) state->nativeSize = GetNativeAdSize();
  return state->nativeSize;
}

glm::vec2 SDKManager::NativeAdPos() {
  SdkBridgeState* state = State();
  if (!state) return GetNativeAdPos(1.7f);
  if (state->nativePos == glm::vec2(0.0f)) state->nativePos = GetNativeAdPos(1.7f);
  return state->nativePos;
}

std::array<std::int32_t, 4> SDKManager::GetNativeAdPosAndSize() {
  const glm::vec2 size = NativeAdSize();
  const glm::vec2 pos = NativeAdPos();
  return {static_cast<std::int32_t>(size.x), static_cast<std::int32_t>(size.y),
          static_cast<std::int32_t>(pos.x), static_cast<std::int32_t>(pos.y)};
}

void SDKManager::OpenNativeAd() {
  // The array is ordered size first, then position, while the rect passed below takes the position
  // first.
  const auto [w, h, x, y] = GetNativeAdPosAndSize();
  if (engine::ChannelService* channel = ChannelOrWarn())
    channel->OpenNativeAd(channel_names::kNative, {x, y, w, h});
  // Products in the usual 15-significant-digit form: 972 x 1.2 reads "1166.4".
  if (engine::Log* log = CurrentLog())
    log->Infof("打开信息流,宽：{:.15g}高{:.15g}X坐标{}Y坐标{}", w * 1.2, h * 1.2, x, y);
}

void SDKManager::CloseNative() {
  if (engine::ChannelService* channel = ChannelOrWarn()) channel->CloseAd(channel_names::kNative);
}

// ------------------------------------------------------------ pages

void SDKManager::ShowPrivacy() {
  if (engine::ChannelService* channel = ChannelOrWarn()) channel->OpenPrivacyPolicy();
}

void SDKManager::ShowUserAgree() {
  if (engine::ChannelService* channel = ChannelOrWarn()) channel->OpenUserAgreement();
}

// ------------------------------------------------------------ exit game

void SDKManager::ShowExitGame(std::function<void()> callback) {
  engine::ChannelService* channel = ChannelOrWarn();
  // With the channel's own dialog, the callback is never called: Stay resumes the time scale and
  // any other choice quits. The callback is for channels without one, and also runs when no
  // service is installed.
  if (channel && channel->HasOwnExitDialog()) {
    engine::Engine* engine = engine::Engine::Current();
    channel->OpenExitDialog([engine](engine::ExitDialogChoice choice) {
      if (choice == engine::ExitDialogChoice::Stay) {
        ResumeAfterExitDialog();
      } else if (engine) {
        engine->RequestQuit();
      }
    });
    return;
  }
  if (callback) callback();
}

void SDKManager::OnExitGamePanelChange(bool isOpen) {
  if (auto* notify = ExitGameNotify()) notify->Invoke(isOpen);
}

engine::EventWrapper<bool>* SDKManager::ExitGameNotify() {
  SdkBridgeState* state = State();
  return state ? &state->exitGameNotify : nullptr;
}

bool SDKManager::PauseForExitDialog() {
  SdkBridgeState* state = State();
  // A second pause is refused while one is kept; otherwise it would store the 0 set by the first,
  // and resuming would leave the game frozen.
  if (!state || state->keptTimeScale) return false;
  engine::Time& time = engine::Engine::Current()->GetTime();
  state->keptTimeScale = time.TimeScale();
  time.SetTimeScale(0.0f);
  return true;
}

void SDKManager::ResumeAfterExitDialog() {
  SdkBridgeState* state = State();
  if (!state) return;
  engine::Time& time = engine::Engine::Current()->GetTime();
  // Resuming without a kept scale falls back to normal speed.
  if (!state->keptTimeScale) {
    time.SetTimeScale(1.0f);
    return;
  }
  const float kept = *state->keptTimeScale;
  // Cleared before the check below, so the pause is over either way. The kept scale, say 0.5,
  // returns only if time still stands at 0; a scale set by other code during the pause is left
  // alone.
  state->keptTimeScale.reset();
  if (time.TimeScale() == 0.0f) time.SetTimeScale(kept);
}

bool SDKManager::IsPausedForExitDialog() {
  SdkBridgeState* state = State();
  return state && state->keptTimeScale.has_value();
}

// ------------------------------------------------------------ set-up

engine::ChannelService& InstallChannelService(engine::Engine& engine,
                                              engine::ChannelServiceDef def) {
  const std::string banner(channel_names::kBanner);
  // The banner placement is added when the definition lacks it, because ShowBanner and CloseBanner
  // use that name.
  if (std::find(def.bannerPlacements.begin(), def.bannerPlacements.end(), banner) ==
      def.bannerPlacements.end())
    def.bannerPlacements.push_back(banner);
  // Read before SetModule replaces the service. The system looks the service up each frame, so a
  // reinstall is picked up without adding a second system that would advance it twice. Unscaled
  // time keeps the service running while the exit dialog holds the time scale at 0.
  const bool firstInstall = engine.GetModule<engine::ChannelService>() == nullptr;
  auto& channel =
      engine.SetModule(std::make_shared<engine::ChannelService>(std::move(def), engine.GetLog()));
  if (firstInstall) {
    engine::Engine* e = &engine;
    engine.AddSystem(engine::FrameStage::Input, [e] {
      if (auto* service = e->GetModule<engine::ChannelService>())
        service->Advance(e->GetTime().unscaledDeltaTime);
    });
  }
  return channel;
}

engine::ChannelService& InstallChannelService(engine::Engine& engine, const ChannelSetup& setup) {
  engine::ChannelServiceDef def;
  def.channelName = setup.channel;
  def.dataDir = setup.dataDir;
  def.seed = setup.seed;
  // An unknown mode is logged and adsMode keeps the definition's default, so installation still
  // goes ahead.
  if (auto mode = engine::ParseAdsMode(setup.ads)) {
    def.adsMode = *mode;
  } else {
    engine.GetLog().Errorf("sdk: unknown ads mode \"{}\" (always, never or flaky); using always",
                           setup.ads);
  }
  return InstallChannelService(engine, std::move(def));
}

}  // namespace game
