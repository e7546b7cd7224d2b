#pragma once
// TrialSkinUI: the trial panel of every third level. The HUD rolls a locked
// character into the save data's RandomUseCharacterID on the first touch and
// opens this panel when a "level_win_qzrv" video is ready; the panel shows
// the character (its level-1 renderer, celebrating, and its name) and, for
// the video, lets the player use it for this one level. The next button shows
// after nextButtonDelay seconds and closes the panel (ClosePanel).
//
// While the panel is open the player's character stands still (ForbidMove);
// closing, disabling or destroying the panel lets it move again.
//
// A trial that works: on the video's success the player's own character is
// written to TrialCharacterID first, then the trial character becomes the
// current one. The HUD puts the player's own character back at the next level
// start (or on quit) and writes -1. A video for a character the game does not
// know, or one the player owns by now, changes nothing.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

class CharacterLevelsData;
class GameSettings;
class SaveDataManager;

// The trial video's success: what TrialSkinUI writes. False (nothing written)
// when `trialID` names no character of the settings or one already unlocked.
bool StartCharacterTrial(SaveDataManager& save, const GameSettings& settings, int trialID);

class TrialSkinUI : public engine::Component {
 public:
  // Never raised; kept beside the unlock panel's event of the same name.
  engine::EventWrapper<> onUnlockLogicComplete;

  // --- Authored ---
  engine::Ref<engine::GameObject> characterRendererParent;
  engine::Ref<engine::GameObject> characterUnlockedUI;
  engine::Ref<engine::Text> unlockedCharacterNameText;
  engine::Ref<engine::Text> unlockedHeaderText;
  engine::Ref<engine::GameObject> unlockedCompleteUI;
  engine::Ref<engine::Button> showAd;
  engine::Ref<engine::Button> nextBtn;
  engine::Ref<engine::GameObject> powerMeter;  // outside the panel: hidden while it is open
  float nextButtonDelay = 1.5f;                // seconds (scaled) before the next button shows

  // The character on offer (RandomUseCharacterID when the panel opened).
  int OfferedCharacterID() const { return offeredID_; }
  // The level-1 renderer made for the offer, or nullptr.
  engine::GameObject* CharacterPreview() const { return preview_.Get(); }
  bool VideoPending() const { return videoPending_; }

  // Deactivates the panel, shows the power meter, lets the character move.
  void ClosePanel();

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void HandleShowAdPressed();
  void HandleNextPressed();
  void HandleVideoResult(bool success);
  void HandleMultiplierShown();
  void ShowOffer();
  engine::Sequence ShowNextButtonLater();

  int offeredID_ = -1;
  bool videoPending_ = false;
  engine::Ref<engine::GameObject> preview_;
  engine::Ref<engine::GameObject> effect_;
};

void RegisterTrialSkinUI(engine::ComponentRegistry& registry);

}  // namespace game
