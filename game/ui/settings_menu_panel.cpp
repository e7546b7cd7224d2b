/*
 * Runs the settings drop-down: button clicks and game events show or hide its panels, while two
 * tweeners animate the way in and out. Show and Hide enable a tweener and set isTweening; the
 * matching completion handler disables the tweener and clears the flag, which lets Toggle act
 * again. The audio and haptics buttons change only the saved setting, and the icons are redrawn by
 * listeners on the hub's change events. OnCreate connects the listeners and sets the hidden
 * starting state; OnDestroy takes the panel's listeners off the hub.
 */
#include "game/ui/settings_menu_panel.h"

#include "engine/core/engine.h"
#include "engine/services/ad_service.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/services/sdk_manager.h"
#include "game/ui/shown.h"
#include "game/util/motion_components.h"

namespace game {

namespace {

// Skips an unassigned button, so a layout may leave out items it does not offer.
void Wire(const engine::Ref<engine::Button>& button, SettingsMenuPanel* panel,
          void (SettingsMenuPanel::*action)()) {
  if (engine::Button* b = button.Get()) b->onClick.AddListener(panel, action);
}

}  // namespace

void SettingsMenuPanel::Fields(engine::FieldVisitor& v) {
  v("settingsPanelButton", settingsPanelButton);
  v("settingsPanel", settingsPanel, engine::kRequired);
  v("introTransformTweener", introTransformTweener);
  v("outroTransformTweener", outroTransformTweener);
  v("languagesPanelButton", languagesPanelButton);
  v("languagesPanelCloseButton", languagesPanelCloseButton);
  v("languageSelectionPanel", languageSelectionPanel);
  v("audioButton", audioButton);
  v("audioEnabledIcon", audioEnabledIcon);
  v("audioDisabledIcon", audioDisabledIcon);
  v("hapticsButton", hapticsButton);
  v("hapticsEnabledIcon", hapticsEnabledIcon);
  v("hapticsDisabledIcon", hapticsDisabledIcon);
  v("privacyBtn", privacyBtn);
  v("userBtn", userBtn);
  v("GDPRButton", GDPRButton);
  v("withGDPRBg", withGDPRBg);
  v("withoutGDPRBg", withoutGDPRBg);
  v("GDPRUIs", GDPRUIs);
  v("feedBack", feedBack);
  v("qq", qq);
  v("accessibilityPanelButton", accessibilityPanelButton);
  v("accessibilityPanelCloseButton", accessibilityPanelCloseButton);
  v("accessibilityPanel", accessibilityPanel);
}

void SettingsMenuPanel::OnCreate() {
  // Both tweeners start disabled, so neither moves the panel until Show or Hide enables it.
  for (const auto& tweener : {introTransformTweener, outroTransformTweener}) {
    if (TransformTweener* t = tweener.Get()) t->SetEnabled(false);
  }
  if (TransformTweener* t = introTransformTweener.Get())
    t->onTweenComplete.AddListener(this, &SettingsMenuPanel::HandleIntroComplete);
  if (TransformTweener* t = outroTransformTweener.Get())
    t->onTweenComplete.AddListener(this, &SettingsMenuPanel::HandleOutroComplete);
  SetShown(settingsPanel, false);
  SetShown(languageSelectionPanel, false);
  SetShown(accessibilityPanel, false);

  Wire(settingsPanelButton, this, &SettingsMenuPanel::Toggle);
  Wire(languagesPanelButton, this, &SettingsMenuPanel::ShowLanguagePanel);
  Wire(languagesPanelCloseButton, this, &SettingsMenuPanel::HideLanguagePanel);
  Wire(privacyBtn, this, &SettingsMenuPanel::ShowPrivacy);
  Wire(userBtn, this, &SettingsMenuPanel::ShowUserAgree);
  Wire(audioButton, this, &SettingsMenuPanel::ToggleAudio);
  Wire(hapticsButton, this, &SettingsMenuPanel::ToggleHaptics);
  Wire(GDPRButton, this, &SettingsMenuPanel::OpenPrivacySettings);
  Wire(accessibilityPanelButton, this, &SettingsMenuPanel::ShowAccessibilityPanel);
  Wire(accessibilityPanelCloseButton, this, &SettingsMenuPanel::HideAccessibilityPanel);

  // The region is read once here to choose the layout. With no ad service it counts as outside the
  // consent region, so the plain background is shown.
  const bool protectedRegion = InPrivacyConsentRegion();
  SetShown(withGDPRBg, protectedRegion);
  SetShown(GDPRUIs, protectedRegion);
  SetShown(withoutGDPRBg, !protectedRegion);

  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onAudioEnabledChanged.AddListener(this, &SettingsMenuPanel::ShowAudioIcons);
    hub->onHapticsEnabledChanged.AddListener(this, &SettingsMenuPanel::ShowHapticsIcons);
    // One loop can connect these four because they are events of the same type. OnDestroy repeats
    // the list, so an event added here must be added there too.
    for (auto* event : {&hub->onMainMenuLevel2RVClicked, &hub->onBonusRVButtonClicked,
                        &hub->onFoodSelectionPanelOpened, &hub->onCharacterSelectionPanelOpened})
      event->AddListener(this, &SettingsMenuPanel::InstantHide);
  }
  // The events report only later changes, so the icons are set once here from the saved state.
  ShowAudioIcons();
  ShowHapticsIcons();
}

void SettingsMenuPanel::OnDestroy() {
  // The hub holds listeners that point to this panel, so they have to go before the panel does.
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onAudioEnabledChanged.RemoveListenersOf(this);
    hub->onHapticsEnabledChanged.RemoveListenersOf(this);
    for (auto* event : {&hub->onMainMenuLevel2RVClicked, &hub->onBonusRVButtonClicked,
                        &hub->onFoodSelectionPanelOpened, &hub->onCharacterSelectionPanelOpened})
      event->RemoveListenersOf(this);
  }
}

// Still true while the outro plays, as Hide leaves the panel active until HandleOutroComplete. An
// unassigned panel counts as hidden, so Toggle then calls Show.
bool SettingsMenuPanel::IsShown() const {
  const engine::GameObject* panel = settingsPanel.Get();
  return panel && panel->ActiveSelf();
}

void SettingsMenuPanel::Toggle() {
  // The two flags are tested only here; Show and Hide are public and start regardless of them, so
  // a direct caller must check IsTweening itself if it matters.
  if (isTweening || toggleBlocked_) return;
  if (IsShown())
    Hide();
  else
    Show();
}

void SettingsMenuPanel::Show() {
  SetShown(settingsPanel, true);
  if (TransformTweener* intro = introTransformTweener.Get()) {
    // The outro left its object at its end pose; put it back before showing.
    if (TransformTweener* outro = outroTransformTweener.Get()) outro->ResetTweener();
    intro->ResetTweener();
    intro->SetEnabled(true);
    // HandleIntroComplete clears this. Without an intro tweener it is not set here, since no
    // completion would follow to clear it.
    isTweening = true;
  }
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onSettingsMenuOpened.Invoke();
  // Asked at each opening rather than once in OnCreate, so the two items follow the SDK manager's
  // current answer.
  SetShown(feedBack, SDKManager::ShowsFeedbackItem());
  SetShown(qq, SDKManager::ShowsQQItem());
}

void SettingsMenuPanel::Hide() {
  // The sub-panels go at once; only the main panel stays up for the outro.
  SetShown(languageSelectionPanel, false);
  SetShown(accessibilityPanel, false);
  if (TransformTweener* outro = outroTransformTweener.Get()) {
    outro->ResetTweener();
    outro->SetEnabled(true);
    isTweening = true;
  } else {
    SetShown(settingsPanel, false);  // nothing to animate: hidden at once
  }
}

// Does by itself what the completion handlers do, rather than wait for them: it disables both
// tweeners, clears the flag and hides all three panels. If isTweening stayed set, Toggle would
// refuse later clicks.
void SettingsMenuPanel::InstantHide() {
  for (const auto& tweener : {introTransformTweener, outroTransformTweener}) {
    if (TransformTweener* t = tweener.Get()) t->SetEnabled(false);
  }
  isTweening = false;
  SetShown(settingsPanel, false);
  SetShown(languageSelectionPanel, false);
  SetShown(accessibilityPanel, false);
}

void SettingsMenuPanel::HandleIntroComplete() {
  if (TransformTweener* t = introTransformTweener.Get()) t->SetEnabled(false);
  isTweening = false;
}

void SettingsMenuPanel::HandleOutroComplete() {
  if (TransformTweener* t = outroTransformTweener.Get()) t->SetEnabled(false);
  isTweening = false;
  // The panel goes only now, at the end of the outro, so that the animation could be seen.
  SetShown(settingsPanel, false);
  SetShown(languageSelectionPanel, false);
  SetShown(accessibilityPanel, false);
}

void SettingsMenuPanel::ShowLanguagePanel() {
  // Refused during a tween, so a sub-panel cannot open on a drop-down that is still moving or on
  // its way out. Closing has no such check.
  if (!isTweening) SetShown(languageSelectionPanel, true);
}

void SettingsMenuPanel::HideLanguagePanel() {
  SetShown(languageSelectionPanel, false);
}

void SettingsMenuPanel::ShowAccessibilityPanel() {
  if (!isTweening) SetShown(accessibilityPanel, true);
}

void SettingsMenuPanel::HideAccessibilityPanel() {
  SetShown(accessibilityPanel, false);
}

void SettingsMenuPanel::ToggleAudio() {
  // Without a save manager there is no setting to flip, and the click does nothing.
  if (SaveDataManager* save = SaveDataManager::SceneInstance())
    save->SetAudioEnabled(!save->AudioEnabled());
}

void SettingsMenuPanel::ToggleHaptics() {
  if (SaveDataManager* save = SaveDataManager::SceneInstance())
    save->SetHapticsEnabled(!save->HapticsEnabled());
}

void SettingsMenuPanel::ShowAudioIcons() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // Sound counts as on when there is no save manager. UIManager::AudioChange makes the same choice
  // and leaves its source unmuted.
  const bool enabled = !save || save->AudioEnabled();
  SetShown(audioEnabledIcon, enabled);
  SetShown(audioDisabledIcon, !enabled);
}

void SettingsMenuPanel::ShowHapticsIcons() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  const bool enabled = !save || save->HapticsEnabled();
  SetShown(hapticsEnabledIcon, enabled);
  SetShown(hapticsDisabledIcon, !enabled);
}

bool SettingsMenuPanel::InPrivacyConsentRegion() const {
  const auto* service = GetEngine().GetModule<engine::AdService>();
  return service && service->IsPrivacyConsentRegion();
}

void SettingsMenuPanel::OpenPrivacySettings() {
  // Asked again at the click, because OnCreate wires the button whatever the region is.
  if (!InPrivacyConsentRegion()) return;
  if (auto* service = GetEngine().GetModule<engine::AdService>()) service->ShowPrivacySettings();
}

void SettingsMenuPanel::ShowPrivacy() {
  SDKManager::ShowPrivacy();
}

void SettingsMenuPanel::ShowUserAgree() {
  SDKManager::ShowUserAgree();
}

}  // namespace game
