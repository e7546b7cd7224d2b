#pragma once
// SDKManager: the game's only door to the app store's channel service
// (engine/services/channel_service.h). A static class: ad readiness, rewarded
// videos with a result, interstitials, the banner, the native ad and the
// cross-promotion strip, the two statistics events, the privacy policy and
// the user agreement, and the exit-game dialog.
//
// The channel service is an engine module that the app installs from the
// command line (InstallChannelService below). The bridge's own state (the
// exit listeners, the cached native-ad geometry and the time scale kept
// aside while the exit dialog pauses the game) lives on the engine as well,
// so it outlives every scene reload and goes with the engine. Without an
// installed channel service nothing is ready and statistics are dropped,
// with one warning.
//
//   if (SDKManager::IsAdReady("level_win_qzrv")) ...
//   SDKManager::ShowVideo("double_qzrv", [ref](bool ok) { if (ok && ref) ref->Grant(); }, this);
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/engine.h"
#include "engine/core/event_wrapper.h"
#include "engine/services/channel_service.h"

namespace engine {
class RectTransform;
}

namespace game {

// Placement and statistics names the game uses with the channel service.
namespace channel_names {
inline constexpr std::string_view kNative = "load_msg";
inline constexpr std::string_view kBanner = "banner";
inline constexpr std::string_view kMiniVideo = "mini_video";
inline constexpr std::string_view kLevelWin = "level_win";
inline constexpr std::string_view kLevelFail = "level_fail";
inline constexpr std::string_view kExitGame = "exit_game";
inline constexpr std::string_view kLevelWinRewarded = "level_win_qzrv";
inline constexpr std::string_view kDoubleRewarded = "double_qzrv";
inline constexpr std::string_view kAdVideoReady = "ad_video_ready";
inline constexpr std::string_view kAppLoadingShow = "app_loading_show";
inline constexpr std::string_view kAppHomeShow = "app_home_show";
// Channels with special rules for readiness and videos.
inline constexpr std::string_view kCommon = "common";
inline constexpr std::string_view kSucai = "sucai";
// Channels whose settings panel shows a contact item of their own.
inline constexpr std::string_view kOppo = "oppo";
inline constexpr std::string_view kVivo = "vivo";
}  // namespace channel_names

class SDKManager {
 public:
  SDKManager() = delete;

  // The installed channel service, or nullptr.
  static engine::ChannelService* Channel();
  // The channel's name; "default" without a channel service.
  static std::string ChannelName();
  // Whether the settings panel shows the "vivo" feedback item or the "oppo" QQ item.
  static bool ShowsFeedbackItem() { return ChannelName() == channel_names::kVivo; }
  static bool ShowsQQItem() { return ChannelName() == channel_names::kOppo; }

  // On "common" and "sucai" always true without asking. Otherwise asks the
  // channel; a ready placement also sends "ad_video_ready" with its name.
  static bool IsAdReady(std::string_view adType);
  // The callback hears true exactly when the video played to its end. On
  // "common" it hears true at once and nothing is shown; a placement that is
  // not ready hears false at once. With an owner, the callback is dropped
  // when the owner has been destroyed before the result came (a scene
  // reload while the video played).
  static void ShowVideo(std::string_view adType, std::function<void(bool success)> callback = {},
                        const engine::Object* owner = nullptr);
  static void ShowInterstitial(std::string_view adType);
  static void ShowBanner();
  static void CloseBanner();

  // The statistics events of the loading scene and of the home screen.
  static void ShowLoadingTj();
  static void ShowGameMenu();

  // The cross-promotion strip inside a widget's rectangle, once it is ready.
  static void OpenAdMore(engine::RectTransform& element);
  static void CloseAdMore();

  // The native ad: 9/10 of the screen width, 0.56 as high, centred above
  // the bottom. The geometry is computed once per engine and kept.
  static void ShowNative() { OpenNativeAd(); }
  static void CloseNative();
  static void OpenNativeAd();
  static glm::vec2 NativeAdSize();
  static glm::vec2 NativeAdPos();
  static glm::vec2 GetNativeAdSize();
  static glm::vec2 GetNativeAdPos(float ratio);
  // [w, h, x, y] in pixels.
  static std::array<std::int32_t, 4> GetNativeAdPosAndSize();
  // The screen in pixels: the UI module's, else the input module's, else 1080 x 1920.
  static glm::ivec2 ScreenPixels();

  static void ShowPrivacy();
  static void ShowUserAgree();

  // The exit dialog: the channel's own when it has one (answered there;
  // Stay resumes the game, Exit quits), else `callback` runs at once (the
  // screen manager's callback shows the game's ExitGamePanel).
  static void ShowExitGame(std::function<void()> callback);
  // Tells every ExitGameNotify listener whether the exit panel is open.
  static void OnExitGamePanelChange(bool isOpen);
  // Listeners take true when the exit panel opened, false when it closed.
  // Scene objects' listeners are skipped once they are destroyed. nullptr
  // without an engine.
  static engine::EventWrapper<bool>* ExitGameNotify();

  // The pause around the exit dialog. Pause keeps the time scale aside and
  // sets 0; it returns false, changing nothing, while a pause is on (a
  // second back press). Resume puts the kept scale back, or 1 when nothing
  // was kept; when something else changed the time scale meanwhile (a new
  // level started under the dialog) that value stays.
  static bool PauseForExitDialog();
  static void ResumeAfterExitDialog();
  static bool IsPausedForExitDialog();
};

// How the app builds the channel service from its command line.
struct ChannelSetup {
  std::string channel = "default";  // --channel
  std::string ads = "always";       // --ads always|never|flaky
  std::string dataDir;              // where the statistics file goes; "" keeps it in memory
  int seed = 1;                     // flaky readiness follows it
};

// Makes the channel service an engine module and advances its clock with
// the unscaled frame time in the input stage of every frame. The game's
// banner placement is added to the channel's banner placements. Installing
// again replaces the service.
engine::ChannelService& InstallChannelService(engine::Engine& engine,
                                              engine::ChannelServiceDef def);
// The same from command-line text; an unknown ads mode is an error in the
// log and reads as "always".
engine::ChannelService& InstallChannelService(engine::Engine& engine, const ChannelSetup& setup);

}  // namespace game
