#pragma once
// ChannelServiceOverlay: what the local channel service shows over the game
// in a window: its own exit dialog (on the channels that have one), the
// privacy policy, user agreement and more-games pages, a full-screen "ad"
// with its countdown, the banner strip, and boxes where the native ad and
// the cross-promotion strip sit. Every frame it mirrors the service's state
// onto its panels; its buttons answer the service.
//
// It lives on a canvas of its own above the game's screens. Headless runs
// need none: the service works without it.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
class ChannelService;
struct ChannelRect;
}  // namespace engine

namespace game {

class ChannelServiceOverlay : public engine::Component {
 public:
  // The channel's exit dialog.
  engine::Ref<engine::GameObject> exitDialog;
  engine::Ref<engine::Text> exitDialogChannelText;
  engine::Ref<engine::Button> exitStayButton;
  engine::Ref<engine::Button> exitQuitButton;
  // A page: privacy policy, user agreement or more games.
  engine::Ref<engine::GameObject> documentPanel;
  engine::Ref<engine::Text> documentTitle;
  engine::Ref<engine::Text> documentBody;
  engine::Ref<engine::Text> documentAddress;
  engine::Ref<engine::Button> documentCloseButton;
  // A full-screen ad playing.
  engine::Ref<engine::GameObject> adPanel;
  engine::Ref<engine::Text> adLabel;
  engine::Ref<engine::Text> adCountdown;
  // Ads that share the screen with the game.
  engine::Ref<engine::GameObject> bannerStrip;
  engine::Ref<engine::RectTransform> nativeBox;
  engine::Ref<engine::RectTransform> inRectBox;

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Sync(engine::ChannelService& channel);
  void PlaceBox(engine::RectTransform& box, const engine::ChannelRect& rect);
  void Stay();
  void Quit();
  void CloseDocument();
};

}  // namespace game
