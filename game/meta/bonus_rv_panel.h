#pragma once
// BonusRVPanel: the main menu's two bonus offers, each for one rewarded
// video. It draws two compatible offers for the current character (redrawn
// when the player picks another character), runs the video of the tapped
// offer and, once rewarded, the grant: the bonus camera, the bonus itself,
// an effect on the character, then onBonusRVGrantedFlowComplete.
//
// The component lives on an object that stays active while `bonusRVPanel`
// (the drawn panel, a child) hides on the reward, so hiding the panel never
// stops the grant. Whatever cuts the grant off before the bonus is applied
// (its object disabled or destroyed, a scene reload) applies it at once and
// still raises the completion: a paid bonus is always granted. The wait for
// the bonus camera is bounded (the settings' grant time values).
//
// BonusRVUI: one offer's button with its icons and texts.
#include <optional>

#include "engine/assets/asset_error.h"
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/core/game_events.h"
#include "game/meta/bonus_rv.h"
#include "game/services/rewarded_video_wait.h"

namespace engine {
class Assets;
class Button;
class Image;
class VirtualCamera;
}  // namespace engine

namespace game {

class BonusRV;
class LocalizedText;

class BonusRVUI : public engine::Component {
 public:
  EventWrapper<const BonusRV*> onButtonClicked;

  engine::Ref<engine::Button> button;
  engine::Ref<engine::Image> bonusIcon;
  engine::Ref<engine::Image> bonusIcon2;
  engine::Ref<engine::Image> rareIcon;
  engine::Ref<LocalizedText> bonusText;
  engine::Ref<LocalizedText> bonusText2;

  void Fields(engine::FieldVisitor& v) override;

  const game::BonusRV* GetBonusRV() const { return bonusRV_; }
  // Shows `offer`; none keeps the offer shown before.
  void SetBonusRV(const game::BonusRV* offer);
  // No offer: a redraw that found none.
  void ClearBonusRV();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void HandleClick();
  void HandleCharacterChanged();
  void RefreshIcons();

  const game::BonusRV* bonusRV_ = nullptr;
  bool subscribed_ = false;
};

class BonusRVPanel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> bonusRVPanel;
  engine::Ref<BonusRVUI> bonusRVUI1;
  engine::Ref<BonusRVUI> bonusRVUI2;
  bool isStartPanel = false;
  // Longest wait, in real seconds, for the bonus camera before granting anyway.
  float maxBonusCameraWait = 2.0f;

  void Fields(engine::FieldVisitor& v) override;

  const game::BonusRV* ChosenBonusRV() const { return chosenBonusRV_; }
  bool TransitionToBonusRVCameraComplete() const { return transitionToBonusRVCameraComplete_; }
  bool IsGranting() const { return granting_; }
  bool IsGranted() const { return applied_; }

  // The offer buttons' handler.
  void ShowBonusRV(const game::BonusRV* offer);

  void OnStart() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::optional<BonusContext> Context();
  // A video to show, the offers switched on, and a level far enough in.
  bool OffersAllowed();
  const game::BonusRV* Draw(const game::BonusRV* other);
  void ShowPanelWhenFilled();
  void HandleCharacterChanged();
  void HandleTransitionComplete(engine::VirtualCamera* camera);
  void HandleRewarded();
  engine::Sequence Grant();
  void Apply();
  void Complete();

  const game::BonusRV* chosenBonusRV_ = nullptr;
  bool transitionToBonusRVCameraComplete_ = false;
  int drawsLeft_ = 0;
  bool granting_ = false;
  bool applied_ = false;
  bool completed_ = false;
  bool filled_ = false;
  bool offersAllowed_ = false;
  bool subscribed_ = false;
  RewardedVideoWait videoWait_;
};

// --check-assets: a BonusRVPanel whose bonusRVPanel is its own object or one
// above it is an error naming the template and the field.
void CheckBonusRVPanelPlacement(engine::Assets& assets, engine::AssetErrors& errors);

}  // namespace game
