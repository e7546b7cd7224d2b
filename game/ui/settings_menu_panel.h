#pragma once
// SettingsMenuPanel: the settings drop-down of the main menu: sound and
// vibration switches, the language panel, the channel's privacy policy and
// user agreement, the publisher's privacy settings (only where consent rules
// apply), the accessibility panel (one switch per accessibility option), and
// the channel's own contact item ("vivo": feedback, "oppo": qq).
//
// The drop-down is hidden, showing, shown or hiding; the settings button is
// refused while it shows or hides. Showing it raises onSettingsMenuOpened,
// which closes any open shop. The level-2 offer, the bonus offer and the
// shops opening hide it at once.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

namespace game {

class TransformTweener;

class SettingsMenuPanel : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Button> settingsPanelButton;
  engine::Ref<engine::GameObject> settingsPanel;
  engine::Ref<TransformTweener> introTransformTweener;
  engine::Ref<TransformTweener> outroTransformTweener;
  engine::Ref<engine::Button> languagesPanelButton;
  engine::Ref<engine::Button> languagesPanelCloseButton;
  engine::Ref<engine::GameObject> languageSelectionPanel;
  engine::Ref<engine::Button> audioButton;
  engine::Ref<engine::GameObject> audioEnabledIcon;
  engine::Ref<engine::GameObject> audioDisabledIcon;
  engine::Ref<engine::Button> hapticsButton;
  engine::Ref<engine::GameObject> hapticsEnabledIcon;
  engine::Ref<engine::GameObject> hapticsDisabledIcon;
  engine::Ref<engine::Button> privacyBtn;
  engine::Ref<engine::Button> userBtn;
  engine::Ref<engine::Button> GDPRButton;
  engine::Ref<engine::GameObject> withGDPRBg;
  engine::Ref<engine::GameObject> withoutGDPRBg;
  std::vector<engine::Ref<engine::GameObject>> GDPRUIs;
  engine::Ref<engine::GameObject> feedBack;
  engine::Ref<engine::GameObject> qq;
  engine::Ref<engine::Button> accessibilityPanelButton;
  engine::Ref<engine::Button> accessibilityPanelCloseButton;
  engine::Ref<engine::GameObject> accessibilityPanel;

  // The settings button's action; refused while showing or hiding, and
  // while something has blocked it (a shop's roulette that must not be
  // interrupted).
  void Toggle();
  void SetToggleBlocked(bool blocked) { toggleBlocked_ = blocked; }
  void Show();
  void Hide();
  void InstantHide();
  bool IsTweening() const { return isTweening; }
  bool IsShown() const;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void ShowLanguagePanel();
  void HideLanguagePanel();
  void ShowAccessibilityPanel();
  void HideAccessibilityPanel();
  void ToggleAudio();
  void ToggleHaptics();
  void OpenPrivacySettings();
  void ShowPrivacy();
  void ShowUserAgree();
  void ShowAudioIcons();
  void ShowHapticsIcons();
  void HandleIntroComplete();
  void HandleOutroComplete();
  bool InPrivacyConsentRegion() const;

  bool isTweening = false;
  bool toggleBlocked_ = false;
};

}  // namespace game
