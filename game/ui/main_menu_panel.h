#pragma once
// MainMenuPanel: the main menu on the in-game screen before the first touch:
// the bonus offer, the buttons to the character and food shops, the
// tutorial hint, the channel's cross-promotion strip and the level-2 offer.
// It keeps them consistent while a shop opens and closes: only one shop is
// open at a time, and while one is, the first touch cannot start the level.
//
// A shop is its template's root object: open means active. Each shop's
// direct child "CloseButton" is wired here to the matching Close operation;
// the shops never wire it themselves.
//
// The cross-promotion strip shows only while the menu is up and no shop is
// open; the channel's exit dialog hides it while the dialog is open. The
// exit-dialog listener is on the channel bridge's static event, which
// outlives every level: it is added at most once and removed when the panel
// goes.
//
// gameTip shows during the first level from the first touch until the bridge
// run starts; gameReward hides when the bridge run starts. Both sit outside
// the menu's own object, which hides at the first touch.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/services/rewarded_video_wait.h"

namespace game {

class MainMenuPanel : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::GameObject> bonusRVPanel;  // optional
  engine::Ref<engine::RectTransform> miniVideo;
  engine::Ref<engine::GameObject> gameTip;
  engine::Ref<engine::GameObject> gameReward;
  engine::Ref<engine::GameObject> characterShopButtonUI;
  engine::Ref<engine::Button> openCharacterSelectionMenuButton;
  engine::Ref<engine::Button> closeCharacterSelectionMenuButton;
  engine::Ref<engine::Button> openFoodShopButton;
  engine::Ref<engine::Button> closeFoodShopButton;
  engine::Ref<engine::GameObject> mainMenuTutorial;
  engine::Ref<engine::GameObject> noThanksButton;  // optional: the bonus offer's decline
  engine::Ref<engine::GameObject> mainMenuFirstTouchController;
  engine::Ref<engine::GameObject> characterSelectionScreenController;  // the character shop
  engine::Ref<engine::GameObject> foodSelectionPanel;                  // the food shop
  engine::Ref<engine::GameObject> ratingsAppUIPanel;                   // optional
  engine::Ref<engine::Button> level2UpgradeButton;  // the control of the level-2 offer

  // --- The shops (also wired to the four shop buttons) ---
  void OpenCharacterSelectionMenu();
  void CloseCharacterSelectionMenu();
  void OpenFoodSelectionMenu();
  void CloseFoodSelectionMenu();
  // The level-2 upgrade offer by rewarded video.
  void ShowLevel2UpgradeRV();

  bool IsCharacterShopOpen() const;
  bool IsFoodShopOpen() const;
  bool IsCrossPromotionOpen() const { return crossPromotionOpen_; }
  bool IsWaitingForLevel2Video() const { return level2VideoWait_.Pending(); }

  void Fields(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OpenShop(bool character);
  void CloseShops(bool characterEvent);
  bool MenuShows() const;
  void OpenCrossPromotion();
  void CloseCrossPromotion();
  void AddExitDialogListener();
  void RemoveExitDialogListener();
  void HandleExitGameNotify(bool isOpen);

  void HandleBonusRVAppliedWithCharacterShopDisable();
  void HandleMainMenuFirstTouchReceived();
  void HandleBonusRVGrantedFlowStarted();
  void HandleBonusRVGrantedFlowComplete();
  void HandleSettingsMenuOpened();
  void HandleRunnerStateEntered();

  bool previousBonusRVPanelActiveState = false;
  bool crossPromotionOpen_ = false;
  RewardedVideoWait level2VideoWait_;
  bool subscribed_ = false;
};

}  // namespace game
