#pragma once
// The ads module's components for templates, and AdServiceOverlay: what the
// local publisher ad service shows over the game in a window.
//
// The overlay mirrors the service every frame: a full-screen "ad" while a
// rewarded video or an interstitial plays, with what it is, a countdown, a
// progress bar, a close button (a rewarded video closed before its end gives
// no reward) and a "learn more" button that counts as a click on the ad;
// and the banner strip while the banner is shown. It lives on a canvas of
// its own above the game's screens. Headless runs need none: the service
// plays its ads out by itself.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {
class AdService;
struct AdView;
class ComponentRegistry;
}  // namespace engine

namespace game {

// What the overlay shows of a full-screen ad's time, both from the one clock
// of the ad: the part played (0..1) and the whole seconds on the countdown.
struct AdCountdown {
  float progress = 0.0f;
  int seconds = 0;
};
AdCountdown ReadAdCountdown(const engine::AdView& ad);

class AdServiceOverlay : public engine::Component {
 public:
  // A full-screen ad playing.
  engine::Ref<engine::GameObject> adPanel;
  engine::Ref<engine::Text> adTitle;
  engine::Ref<engine::Text> adPlacement;
  engine::Ref<engine::Text> adNote;
  engine::Ref<engine::Text> countdown;
  engine::Ref<engine::Image> progress;  // filled as the ad plays
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> learnMoreButton;
  // The banner, while shown.
  engine::Ref<engine::GameObject> bannerStrip;

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Sync(const engine::AdService* service);
  void Close();
  void LearnMore();
};

// AdManager, ActivateIfRewardVideoAvailable, AdServiceOverlay.
void RegisterAdsComponents(engine::ComponentRegistry& registry);

}  // namespace game
