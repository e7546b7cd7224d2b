/*
 * Copies the ad service's state to the overlay's widgets once a frame and sends button presses
 * back to the service. OnStart wires the buttons; from then on OnUpdate looks the service up and
 * Sync sets visibility, texts, number and bar from one AdView. The overlay stores no ad state, so
 * Close and LearnMore touch no widget: a press shows only through what the service reports at a
 * later Sync.
 */
#include "game/services/ads_components.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/services/ad_service.h"
#include "game/services/ad_manager.h"

namespace game {

namespace {

// Calls the engine only on a change, so running every frame with an unchanged state costs a
// comparison; an unset reference is skipped.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object && object->ActiveSelf() != active) object->SetActive(active);
}

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (label && label->text != text) label->text = text;
}

}  // namespace

// One clock: the bar is the part played, and the number is the time left to
// the nearest second, within half a second of what the bar shows left (on a
// three-second video "2" shows while the bar is between a sixth and a half
// full). It reads 1, never 0, until the ad is over.
AdCountdown ReadAdCountdown(const engine::AdView& ad) {
  // A negative total becomes 0, since std::clamp is undefined when its upper bound lies below its
  // lower one.
  const float total = std::max(ad.totalSeconds, 0.0f);
  const float left = std::clamp(ad.secondsLeft, 0.0f, total);
  AdCountdown clock;
  // A zero total cannot be divided by and counts as fully played; 6 s left of 15 gives 1 - 6/15 =
  // 0.6.
  clock.progress = total > 0.0f ? 1.0f - left / total : 1.0f;
  clock.seconds = left > 0.0f ? std::max(1, static_cast<int>(std::lround(left))) : 0;
  return clock;
}

void AdServiceOverlay::Fields(engine::FieldVisitor& v) {
  v("adPanel", adPanel);
  v("adTitle", adTitle);
  v("adPlacement", adPlacement);
  v("adNote", adNote);
  v("countdown", countdown);
  v("progress", progress);
  v("closeButton", closeButton);
  v("learnMoreButton", learnMoreButton);
  v("bannerStrip", bannerStrip);
}

void AdServiceOverlay::OnStart() {
  if (closeButton) closeButton->onClick.AddListener(this, &AdServiceOverlay::Close);
  if (learnMoreButton) learnMoreButton->onClick.AddListener(this, &AdServiceOverlay::LearnMore);
}

void AdServiceOverlay::OnUpdate() {
  Sync(GetEngine().GetModule<engine::AdService>());
}

void AdServiceOverlay::Sync(const engine::AdService* service) {
  const engine::AdView* ad =
      service && service->FullScreenAd() ? &*service->FullScreenAd() : nullptr;
  SetActive(adPanel, ad != nullptr);
  SetActive(bannerStrip, service && service->IsBannerShown());
  // The strip is already set by now, so a banner shows without a full-screen ad too; the ad texts
  // keep their last values.
  if (!ad) return;

  const bool rewarded = ad->kind == engine::AdView::Kind::RewardedVideo;
  SetText(adTitle, rewarded ? "REWARDED VIDEO" : "AD");
  SetText(adPlacement,
          ad->placement.empty() ? std::string() : fmt::format("\"{}\"", ad->placement));
  SetText(adNote, rewarded ? "Watch to the end to get the reward.\nClosing now gives no reward."
                           : "The game goes on when the ad closes.");
  const AdCountdown clock = ReadAdCountdown(*ad);
  SetText(countdown, fmt::format("{}", clock.seconds));
  if (progress) progress->fillAmount = clock.progress;
  // Owner() is called on the button itself, so an unset button must be ruled out before
  // SetActive's own check.
  if (learnMoreButton)
    SetActive(engine::Ref<engine::GameObject>(&learnMoreButton->Owner()), rewarded);
}

void AdServiceOverlay::Close() {
  if (auto* service = GetEngine().GetModule<engine::AdService>()) service->CloseAd();
}

void AdServiceOverlay::LearnMore() {
  if (auto* service = GetEngine().GetModule<engine::AdService>()) service->ClickAd();
}

void RegisterAdsComponents(engine::ComponentRegistry& registry) {
  registry.Register<AdManager>("AdManager");
  registry.Register<ActivateIfRewardVideoAvailable>("ActivateIfRewardVideoAvailable");
  registry.Register<AdServiceOverlay>("AdServiceOverlay");
}

}  // namespace game
