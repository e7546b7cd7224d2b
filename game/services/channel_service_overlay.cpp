/*
 * Mirrors the channel service onto UI panels by polling: every update looks the service up again
 * through SDKManager, and Sync copies its exit dialog, open document and running ads into object
 * states and labels. The button handlers go the other way and call the service without touching a
 * panel, so a panel disappears when a later Sync reads the changed state. With no channel service,
 * updates do nothing and the panels stay as they were.
 */
#include "game/services/channel_service_overlay.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/services/channel_service.h"
#include "engine/ui/canvas.h"
#include "game/services/sdk_manager.h"

namespace game {

namespace {

// Sync calls this every frame, so it writes when the state differs and skips references that are
// not set.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object && object->ActiveSelf() != active) object->SetActive(active);
}

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (label && label->text != text) label->text = text;
}

}  // namespace

void ChannelServiceOverlay::Fields(engine::FieldVisitor& v) {
  v("exitDialog", exitDialog);
  v("exitDialogChannelText", exitDialogChannelText);
  v("exitStayButton", exitStayButton);
  v("exitQuitButton", exitQuitButton);
  v("documentPanel", documentPanel);
  v("documentTitle", documentTitle);
  v("documentBody", documentBody);
  v("documentAddress", documentAddress);
  v("documentCloseButton", documentCloseButton);
  v("adPanel", adPanel);
  v("adLabel", adLabel);
  v("adCountdown", adCountdown);
  v("bannerStrip", bannerStrip);
  v("nativeBox", nativeBox);
  v("inRectBox", inRectBox);
}

void ChannelServiceOverlay::OnStart() {
  if (exitStayButton) exitStayButton->onClick.AddListener(this, &ChannelServiceOverlay::Stay);
  if (exitQuitButton) exitQuitButton->onClick.AddListener(this, &ChannelServiceOverlay::Quit);
  if (documentCloseButton)
    documentCloseButton->onClick.AddListener(this, &ChannelServiceOverlay::CloseDocument);
}

void ChannelServiceOverlay::OnUpdate() {
  engine::ChannelService* channel = SDKManager::Channel();
  if (!channel) return;
  Sync(*channel);
}

void ChannelServiceOverlay::Sync(engine::ChannelService& channel) {
  SetActive(exitDialog, channel.IsExitDialogOpen());
  SetText(exitDialogChannelText, channel.ChannelName());

  const auto& document = channel.OpenDocument();
  SetActive(documentPanel, document.has_value());
  if (document) {
    SetText(documentTitle, document->title);
    SetText(documentBody, document->body);
    SetText(documentAddress, document->address);
  }

  bool fullScreen = false, banner = false, native = false, inRect = false;
  for (const engine::ChannelAdView& ad : channel.AdsOnShow()) {
    using Kind = engine::ChannelAdView::Kind;
    // The first full-screen ad in the list wins, as does the first native and in-rect ad below; a
    // later one of the same kind changes nothing.
    if (ad.kind == Kind::FullScreen && !fullScreen) {
      fullScreen = true;
      SetText(adLabel, fmt::format("AD  \"{}\"", ad.placement));
      // Rounded up so the count does not read 0 while time is left: 4.2 seconds shows 5 and 0.3
      // shows 1.
      SetText(adCountdown, fmt::format("{}", static_cast<int>(std::ceil(ad.secondsLeft))));
    } else if (ad.kind == Kind::Banner) {
      banner = true;
    } else if (ad.kind == Kind::Native && !native && nativeBox) {
      native = true;
      PlaceBox(*nativeBox, ad.rect);
    } else if (ad.kind == Kind::InRect && !inRect && inRectBox) {
      inRect = true;
      PlaceBox(*inRectBox, ad.rect);
    }
  }
  SetActive(adPanel, fullScreen);
  SetActive(bannerStrip, banner);
  // Switches the box's whole owner object, so it hides at its last position when this frame's list
  // had no native ad.
  if (nativeBox) SetActive(engine::Ref<engine::GameObject>(&nativeBox->Owner()), native);
  if (inRectBox) SetActive(engine::Ref<engine::GameObject>(&inRectBox->Owner()), inRect);
}

// The service speaks screen pixels from the top-left; the box is anchored
// to the top-left of the overlay's canvas, in canvas units.
void ChannelServiceOverlay::PlaceBox(engine::RectTransform& box, const engine::ChannelRect& rect) {
  engine::Canvas* canvas = box.RootCanvas();
  const float scale = canvas ? canvas->EffectiveScale() : 1.0f;
  // With anchors and pivot all at the top-left corner, the anchored position is that of the box's
  // own top-left. Y is negated because canvas units count upwards: at scale 2, a rect at (100,
  // 300) sized 400 by 200 lands at (50, -150) sized 200 by 100.
  box.anchorMin = box.anchorMax = box.pivot = glm::vec2(0.0f, 1.0f);
  box.SetAnchoredPosition({rect.x / scale, -rect.y / scale});
  box.sizeDelta = {rect.width / scale, rect.height / scale};
}

void ChannelServiceOverlay::Stay() {
  if (engine::ChannelService* channel = SDKManager::Channel())
    channel->AnswerExitDialog(engine::ExitDialogChoice::Stay);
}

void ChannelServiceOverlay::Quit() {
  if (engine::ChannelService* channel = SDKManager::Channel())
    channel->AnswerExitDialog(engine::ExitDialogChoice::Exit);
}

void ChannelServiceOverlay::CloseDocument() {
  if (engine::ChannelService* channel = SDKManager::Channel()) channel->CloseDocument();
}

}  // namespace game
