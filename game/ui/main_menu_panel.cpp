/*
 * Runs the main menu: its shops, bonus offers, cross-promotion strip and level-2 video offer.
 * Enabling sets the menu's starting look and subscribes once; after that, buttons and hub events
 * show and hide its parts. Both shops go through OpenShop and CloseShops, which remember and
 * restore the bonus panel's state. The strip may open only while the menu is enabled with no shop
 * open, so the order of hiding panels and reopening the strip matters.
 */
#include "game/ui/main_menu_panel.h"

#include "engine/core/engine.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/services/ad_manager.h"
#include "game/services/rewarded_video_type.h"
#include "game/services/rv_datum.h"
#include "game/services/sdk_manager.h"
#include "game/ui/shown.h"

namespace game {

namespace {

bool Shown(const engine::Ref<engine::GameObject>& object) {
  // An unset reference counts as not shown, so a menu without one of the shops treats it as
  // closed.
  engine::GameObject* o = object.Get();
  return o && o->ActiveSelf();
}

}  // namespace

void MainMenuPanel::Fields(engine::FieldVisitor& v) {
  v("bonusRVPanel", bonusRVPanel);
  v("miniVideo", miniVideo);
  v("gameTip", gameTip);
  v("gameReward", gameReward);
  v("characterShopButtonUI", characterShopButtonUI);
  v("openCharacterSelectionMenuButton", openCharacterSelectionMenuButton);
  v("closeCharacterSelectionMenuButton", closeCharacterSelectionMenuButton);
  v("openFoodShopButton", openFoodShopButton);
  v("closeFoodShopButton", closeFoodShopButton);
  v("mainMenuTutorial", mainMenuTutorial);
  v("noThanksButton", noThanksButton);
  v("mainMenuFirstTouchController", mainMenuFirstTouchController);
  v("characterSelectionScreenController", characterSelectionScreenController);
  v("foodSelectionPanel", foodSelectionPanel);
  v("ratingsAppUIPanel", ratingsAppUIPanel);
  v("level2UpgradeButton", level2UpgradeButton);
}

bool MainMenuPanel::IsCharacterShopOpen() const {
  return Shown(characterSelectionScreenController);
}
bool MainMenuPanel::IsFoodShopOpen() const {
  return Shown(foodSelectionPanel);
}

void MainMenuPanel::OnEnable() {
  const AdManager* ads = AdManager::SceneInstance();
  const bool videoAvailable = ads && ads->IsRewardVideoAvailable();
  // The bonus offers need a video, the offers switched on and a level far enough in.
  const AssetAccessor* accessor = AssetAccessor::Instance();
  const GameSettings* settings = accessor ? accessor->GameSettings() : nullptr;
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // The starting level itself qualifies: with a start of 5, level 4 hides the offers and level 5
  // shows them. Missing settings or save data also hide them.
  const bool offers = videoAvailable && settings && settings->BonusRVsEnabled() && save &&
                      save->CurrentLevel() >= settings->StartingLevelForRVBonuses();
  SetShown(bonusRVPanel, offers);
  // CloseShops restores the bonus panel from this value, so it has to match what was just shown.
  previousBonusRVPanelActiveState = offers;
  SetShown(level2UpgradeButton, videoAvailable);

  OpenCrossPromotion();
  AddExitDialogListener();

  SetShown(mainMenuTutorial, true);
  SetShown(noThanksButton, true);

  // Disabling does not unsubscribe, so a second enable without this flag would register the
  // handlers twice. It also means that hub events still reach the panel while it is disabled.
  if (!subscribed_) {
    subscribed_ = true;
    if (GameEvents* hub = GameEvents::SceneInstance()) {
      hub->onBonusRVAppliedWithCharacterShopDisable.AddListener(
          this, &MainMenuPanel::HandleBonusRVAppliedWithCharacterShopDisable);
      hub->onMainMenuFirstTouchReceived.AddListener(
          this, &MainMenuPanel::HandleMainMenuFirstTouchReceived);
      hub->onBonusRVGrantedFlowStarted.AddListener(this,
                                                   &MainMenuPanel::HandleBonusRVGrantedFlowStarted);
      hub->onBonusRVGrantedFlowComplete.AddListener(
          this, &MainMenuPanel::HandleBonusRVGrantedFlowComplete);
      hub->onSettingsMenuOpened.AddListener(this, &MainMenuPanel::HandleSettingsMenuOpened);
    }
    if (engine::Button* b = openCharacterSelectionMenuButton.Get())
      b->onClick.AddListener(this, &MainMenuPanel::OpenCharacterSelectionMenu);
    if (engine::Button* b = closeCharacterSelectionMenuButton.Get())
      b->onClick.AddListener(this, &MainMenuPanel::CloseCharacterSelectionMenu);
    if (engine::Button* b = openFoodShopButton.Get())
      b->onClick.AddListener(this, &MainMenuPanel::OpenFoodSelectionMenu);
    if (engine::Button* b = closeFoodShopButton.Get())
      b->onClick.AddListener(this, &MainMenuPanel::CloseFoodSelectionMenu);
    if (engine::Button* b = level2UpgradeButton.Get())
      b->onClick.AddListener(this, &MainMenuPanel::ShowLevel2UpgradeRV);
  }

  SetShown(openCharacterSelectionMenuButton, true);
  SetShown(mainMenuFirstTouchController, true);
  SetShown(foodSelectionPanel, false);
  SetShown(ratingsAppUIPanel, false);
  SetShown(gameTip, false);
}

void MainMenuPanel::OnStart() {
  // Kept apart from the other subscriptions because it serves one time only: the handler removes
  // itself.
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onRunnerStateEntered.AddListener(this, &MainMenuPanel::HandleRunnerStateEntered);
  SDKManager::ShowBanner();
}

void MainMenuPanel::OnDisable() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // The tip appears as the menu goes away, on level 1 only, and stays until the runner state is
  // entered or the menu is enabled again.
  SetShown(gameTip, save && save->CurrentLevel() == 1);
  // The exit-dialog listener stays registered here; MenuShows keeps a closing dialog from opening
  // the strip while the panel is disabled.
  CloseCrossPromotion();
}

void MainMenuPanel::OnDestroy() {
  // The exit-dialog event lives for the run: nothing of this panel stays on it.
  if (auto* exitNotify = SDKManager::ExitGameNotify()) exitNotify->RemoveListenersOf(this);
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onBonusRVAppliedWithCharacterShopDisable.RemoveListenersOf(this);
    hub->onMainMenuFirstTouchReceived.RemoveListenersOf(this);
    hub->onBonusRVGrantedFlowStarted.RemoveListenersOf(this);
    hub->onBonusRVGrantedFlowComplete.RemoveListenersOf(this);
    hub->onSettingsMenuOpened.RemoveListenersOf(this);
    hub->onRunnerStateEntered.RemoveListenersOf(this);
  }
  // The callback given to this wait captures the panel, so the wait must not outlast it.
  level2VideoWait_.End();
}

// --- Shops ---

void MainMenuPanel::OpenCharacterSelectionMenu() {
  OpenShop(true);
}
void MainMenuPanel::OpenFoodSelectionMenu() {
  OpenShop(false);
}
void MainMenuPanel::CloseCharacterSelectionMenu() {
  CloseShops(true);
}
void MainMenuPanel::CloseFoodSelectionMenu() {
  CloseShops(false);
}

// Shows one shop and hides the other along with the menu's own controls. The events go out after
// the panels have switched, so listeners see the new state.
void MainMenuPanel::OpenShop(bool character) {
  // Switching from one shop to the other keeps what was remembered when
  // the first one opened.
  if (!IsCharacterShopOpen() && !IsFoodShopOpen())
    previousBonusRVPanelActiveState = Shown(bonusRVPanel);
  // Must follow the line that remembers the panel's state; hidden earlier, it would be remembered
  // as hidden and not come back on closing.
  SetShown(bonusRVPanel, false);
  SetShown(openCharacterSelectionMenuButton, false);
  SetShown(openFoodShopButton, false);
  SetShown(mainMenuFirstTouchController, false);

  // The two shops get opposite values, so opening one closes the other.
  SetShown(characterSelectionScreenController, character);
  SetShown(foodSelectionPanel, !character);
  SetShown(mainMenuTutorial, false);

  if (GameEvents* hub = GameEvents::SceneInstance()) {
    if (character)
      hub->onCharacterSelectionPanelOpened.Invoke();
    else
      hub->onFoodSelectionPanelOpened.Invoke();
  }
  CloseCrossPromotion();
  // While a shop is open the exit dialog has no strip to close or bring back.
  RemoveExitDialogListener();
}

// Closes whichever shop is open, whatever button asked. With none open it returns at once, so a
// repeated close sends no event and does not touch the bonus panel.
void MainMenuPanel::CloseShops(bool characterEvent) {
  // Read before the panels are hidden; read later it would be false and the closed event would
  // never go out.
  const bool characterWasOpen = IsCharacterShopOpen();
  if (!characterWasOpen && !IsFoodShopOpen()) return;
  SetShown(characterSelectionScreenController, false);
  SetShown(foodSelectionPanel, false);
  SetShown(openCharacterSelectionMenuButton, true);
  SetShown(openFoodShopButton, true);
  SetShown(mainMenuFirstTouchController, true);
  SetShown(mainMenuTutorial, true);
  SetShown(bonusRVPanel, previousBonusRVPanelActiveState);
  if (characterEvent && characterWasOpen) {
    if (GameEvents* hub = GameEvents::SceneInstance())
      hub->onCharacterSelectionPanelClosed.Invoke();
  }
  // Comes after both shops are hidden, because OpenCrossPromotion refuses while either one shows.
  OpenCrossPromotion();
  AddExitDialogListener();
}

// --- The cross-promotion strip and the exit dialog ---

bool MainMenuPanel::MenuShows() const {
  return IsActiveAndEnabled() && !IsCharacterShopOpen() && !IsFoodShopOpen();
}

void MainMenuPanel::OpenCrossPromotion() {
  engine::RectTransform* rect = miniVideo.Get();
  if (!rect || !MenuShows()) return;
  SDKManager::OpenAdMore(*rect);
  crossPromotionOpen_ = true;
}

void MainMenuPanel::CloseCrossPromotion() {
  // The flag lets a close through only after an open, so disabling the panel with a shop open does
  // not close the strip a second time.
  if (!crossPromotionOpen_) return;
  SDKManager::CloseAdMore();
  crossPromotionOpen_ = false;
}

void MainMenuPanel::AddExitDialogListener() {
  auto* exitNotify = SDKManager::ExitGameNotify();
  // Enabling and closing a shop both come here, possibly with the listener still registered; the
  // check keeps it to one registration, so one dialog event runs the handler once.
  if (!exitNotify || exitNotify->HasListener(this, &MainMenuPanel::HandleExitGameNotify)) return;
  exitNotify->AddListener(this, &MainMenuPanel::HandleExitGameNotify);
}

void MainMenuPanel::RemoveExitDialogListener() {
  if (auto* exitNotify = SDKManager::ExitGameNotify())
    exitNotify->RemoveListener(this, &MainMenuPanel::HandleExitGameNotify);
}

void MainMenuPanel::HandleExitGameNotify(bool isOpen) {
  if (isOpen)
    CloseCrossPromotion();
  else
    OpenCrossPromotion();  // only while the menu shows and no shop is open
}

// --- Hub events ---

void MainMenuPanel::HandleBonusRVAppliedWithCharacterShopDisable() {
  SetShown(characterShopButtonUI, false);
}

void MainMenuPanel::HandleMainMenuFirstTouchReceived() {
  SetShown(openCharacterSelectionMenuButton, false);
  // The offers belong to the menu; a grant in progress keeps the first touch away.
  SetShown(bonusRVPanel, false);
}

void MainMenuPanel::HandleBonusRVGrantedFlowStarted() {
  SetShown(openFoodShopButton, false);
  SetShown(characterShopButtonUI, false);
  SetShown(mainMenuTutorial, false);
  SetShown(noThanksButton, false);
  // No first touch cuts the grant short.
  SetShown(mainMenuFirstTouchController, false);
}

void MainMenuPanel::HandleBonusRVGrantedFlowComplete() {
  // Only these two come back. The shop buttons and the no-thanks button hidden at the start of the
  // grant are left as they are.
  SetShown(mainMenuTutorial, true);
  SetShown(mainMenuFirstTouchController, true);
}

void MainMenuPanel::HandleSettingsMenuOpened() {
  // Closing through the button handlers also restores the menu's controls, the bonus panel and the
  // strip.
  if (IsFoodShopOpen()) CloseFoodSelectionMenu();
  if (IsCharacterShopOpen()) CloseCharacterSelectionMenu();
}

void MainMenuPanel::HandleRunnerStateEntered() {
  SetShown(gameTip, false);
  SetShown(gameReward, false);
  // OnStart registers this once, so later entries into the runner state do not reach the panel.
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onRunnerStateEntered.RemoveListener(this, &MainMenuPanel::HandleRunnerStateEntered);
}

// --- The level-2 offer ---

void MainMenuPanel::ShowLevel2UpgradeRV() {
  // Announces the click before the outcome of the video is known; the rewarded event goes out only
  // from the callback below.
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onMainMenuLevel2RVClicked.Invoke();
  level2VideoWait_.Show(*this, RewardedVideoType::Level2Upgrade, rv_placements::kLevel2Upgrade,
                        level2UpgradeButton.Get(), [this] {
                          // Taken: the offer does not stay up to be taken again.
                          SetShown(level2UpgradeButton, false);
                          if (GameEvents* hub = GameEvents::SceneInstance())
                            hub->onMainMenuLevel2RVRewarded.Invoke();
                        });
}

}  // namespace game
