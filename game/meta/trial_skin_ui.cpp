/*
 * Trades a rewarded video for one level with a locked character. Each time the panel is enabled it
 * reads the offered id from the save data, builds that character's preview and stops the player
 * from moving. A press on the ad button goes to the SDK, whose callback ends in
 * StartCharacterTrial, the step that rewrites the character ids in the save data, and then in
 * ClosePanel. Between press and callback videoPending_ holds back both buttons, while offeredID_
 * carries the id from the opening to the result.
 */
#include "game/meta/trial_skin_ui.h"

#include <fmt/format.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "game/character/character_levels_data.h"
#include "game/character/character_preview.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/meta/progression_rules.h"
#include "game/services/sdk_manager.h"
#include "game/ui/localization_manager.h"
#include "game/ui/shown.h"
#include "game/util/particle_effect_controller.h"

namespace game {

namespace {

// Null entries and dummies are skipped, so a dummy's id counts as unknown and gives nullptr, just
// as an id that matches nothing does.
const CharacterLevelsData* FindTrialCharacter(const GameSettings& settings, int id) {
  for (const CharacterLevelsData* character : AllCharacters(settings))
    if (character && !character->IsDummy() && character->CharacterID() == id) return character;
  return nullptr;
}

}  // namespace

bool StartCharacterTrial(SaveDataManager& save, const GameSettings& settings, int trialID) {
  if (!FindTrialCharacter(settings, trialID) || save.GetCharacterUnlocked(trialID)) return false;
  // The player's own character first: a kill between the two writes still
  // finds it at the next start.
  if (save.TrialCharacterID() == -1) save.SetTrialCharacterID(save.CurrentCharacterID());
  // With own character 2 and trial 7, TrialCharacterID becomes 2 and the current id 7. If another
  // trial starts before the 2 has been put back, TrialCharacterID is no longer -1 and keeps the 2;
  // without that test the borrowed 7 would be stored as the player's own.
  save.SetCurrentCharacterID(trialID);
  return true;
}

void TrialSkinUI::Fields(engine::FieldVisitor& v) {
  v("characterRendererParent", characterRendererParent);
  v("characterUnlockedUI", characterUnlockedUI);
  v("unlockedCharacterNameText", unlockedCharacterNameText);
  v("unlockedHeaderText", unlockedHeaderText);
  v("unlockedCompleteUI", unlockedCompleteUI);
  v("showAd", showAd);
  v("nextBtn", nextBtn);
  v("powerMeter", powerMeter);
  v("nextButtonDelay", nextButtonDelay);
}

void TrialSkinUI::OnCreate() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onEndCoinMultiplierScreenShown.AddListener(this, &TrialSkinUI::HandleMultiplierShown);
  if (engine::Button* button = showAd.Get())
    button->onClick.AddListener(this, &TrialSkinUI::HandleShowAdPressed);
  if (engine::Button* button = nextBtn.Get())
    button->onClick.AddListener(this, &TrialSkinUI::HandleNextPressed);
}

void TrialSkinUI::OnEnable() {
  // Readiness is read once per opening: a video that becomes ready later does not bring the button
  // up until the panel is enabled again.
  SetShown(showAd, SDKManager::IsAdReady(channel_names::kLevelWinRewarded));
  // A successful video closes the panel with both buttons still not interactable, so each opening
  // has to restore them.
  if (engine::Button* button = showAd.Get()) button->interactable = true;
  if (engine::Button* button = nextBtn.Get()) button->interactable = true;
  SetShown(characterUnlockedUI, true);
  SetShown(unlockedCharacterNameText, true);
  SetShown(unlockedCompleteUI, true);
  ShowOffer();
  if (SaveDataManager* save = SaveDataManager::SceneInstance()) save->SetForbidMove(true);
  // Every opening gets its own wait for the next button (the first one's is
  // started with the panel).
  if (Started()) {
    SetShown(nextBtn, false);
    StartSequence(ShowNextButtonLater());
  }
}

// Runs after the first OnEnable and hides again the unlocked elements shown there. Later openings
// do not come through here, which is why OnEnable starts the wait for the next button itself once
// Started() is true.
void TrialSkinUI::OnStart() {
  SetShown(characterUnlockedUI, false);
  SetShown(unlockedCharacterNameText, false);
  SetShown(unlockedCompleteUI, false);
  SetShown(nextBtn, false);
  SetShown(powerMeter, false);
  StartSequence(ShowNextButtonLater());
}

void TrialSkinUI::ShowOffer() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  const GameSettings* settings = CurrentGameSettings();
  // Without save data the id is -1, the same value offeredID_ starts with.
  offeredID_ = save ? save->RandomUseCharacterID() : -1;
  // The preview belongs to one offer, so the one from the previous opening goes before a new one
  // is spawned. preview_ is cleared as well and stays empty when no character or parent is found.
  if (engine::GameObject* old = preview_.Get()) GetEngine().Destroy(*old);
  preview_ = {};
  const CharacterLevelsData* character =
      settings ? FindTrialCharacter(*settings, offeredID_) : nullptr;
  engine::GameObject* parent = characterRendererParent.Get();
  if (character && parent)
    if (engine::GameObject* visual = SpawnCharacterPreview(*character, *parent))
      preview_ = engine::Ref<engine::GameObject>(visual);
  if (character) {
    const LocalizationManager* texts = LocalizationManager::SceneInstance();
    // Without a localization manager the lookup hands back the key itself, so the labels still get
    // a text.
    const std::string name = character->CharacterName(
        [texts](std::string_view key) { return texts ? texts->GetValue(key) : std::string(key); });
    // The header names the character too: the name label goes with the
    // unlocked elements when the panel starts.
    if (engine::Text* text = unlockedCharacterNameText.Get()) text->text = name;
    if (engine::Text* text = unlockedHeaderText.Get()) text->text = name;
  }
  // Unlike the preview, the effect does not depend on the character: it is made once, and the
  // !effect_ test keeps later openings from stacking further copies under the same parent.
  if (settings && parent && !effect_ &&
      !settings->CharacterUnlockedParticleEffect().Path().empty()) {
    engine::InstantiateOptions options;
    options.parent = parent;
    if (engine::GameObject* effect = engine::Instantiate(
            GetEngine(), settings->CharacterUnlockedParticleEffect().Path(), options)) {
      // The template may already carry the controller; adding it without this test would give the
      // object two.
      if (!effect->GetComponent<ParticleEffectController>())
        effect->AddComponent<ParticleEffectController>();
      effect_ = engine::Ref<engine::GameObject>(effect);
    }
  }
}

engine::Sequence TrialSkinUI::ShowNextButtonLater() {
  co_await engine::Seconds(nextButtonDelay);
  SetShown(nextBtn, true);
}

// The flag is set before the request goes out, so a second press cannot ask for another video
// while the first is unanswered.
void TrialSkinUI::HandleShowAdPressed() {
  if (videoPending_) return;
  videoPending_ = true;
  if (engine::Button* button = showAd.Get()) button->interactable = false;
  if (engine::Button* button = nextBtn.Get()) button->interactable = false;
  // The callback holds a Ref instead of a bare this and tests it, because the result can arrive
  // after the panel has been destroyed.
  engine::Ref<TrialSkinUI> self(this);
  SDKManager::ShowVideo(
      channel_names::kLevelWinRewarded,
      [self](bool success) {
        if (self) self->HandleVideoResult(success);
      },
      this);
}

void TrialSkinUI::HandleVideoResult(bool success) {
  videoPending_ = false;
  SaveDataManager* save = SaveDataManager::SceneInstance();
  const GameSettings* settings = CurrentGameSettings();
  // Missing save data or settings are handled like a failed video, since StartCharacterTrial needs
  // both by reference.
  if (!success || !save || !settings) {
    // Nothing changes; the panel stays open and takes presses again.
    if (engine::Button* button = showAd.Get()) button->interactable = true;
    if (engine::Button* button = nextBtn.Get()) button->interactable = true;
    return;
  }
  if (StartCharacterTrial(*save, *settings, offeredID_)) {
    GetEngine().GetLog().Info(fmt::format("trial: character {} for this level", offeredID_));
  } else {
    GetEngine().GetLog().Warning(
        fmt::format("trial: character {} is not a locked character; nothing changes", offeredID_));
  }
  // The panel closes whether or not the trial was started; only the log line differs.
  ClosePanel();
}

// Closing is refused while a video is outstanding, so its result still meets the open panel and
// the same offer.
void TrialSkinUI::HandleNextPressed() {
  if (!videoPending_) ClosePanel();
}

void TrialSkinUI::ClosePanel() {
  Owner().SetActive(false);
  SetShown(powerMeter, true);
  if (SaveDataManager* save = SaveDataManager::SceneInstance()) save->SetForbidMove(false);
}

void TrialSkinUI::OnDisable() {
  // Covers a panel that is switched off by something other than ClosePanel; the player would
  // otherwise stay frozen.
  if (SaveDataManager* save = SaveDataManager::SceneInstance()) save->SetForbidMove(false);
}

void TrialSkinUI::OnDestroy() {
  if (SaveDataManager* save = SaveDataManager::SceneInstance()) save->SetForbidMove(false);
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onEndCoinMultiplierScreenShown.RemoveListener(this, &TrialSkinUI::HandleMultiplierShown);
  if (engine::Button* button = showAd.Get())
    button->onClick.RemoveListener(this, &TrialSkinUI::HandleShowAdPressed);
  if (engine::Button* button = nextBtn.Get())
    button->onClick.RemoveListener(this, &TrialSkinUI::HandleNextPressed);
}

// The effect is only deactivated, so effect_ keeps pointing at it.
void TrialSkinUI::HandleMultiplierShown() {
  if (engine::GameObject* effect = effect_.Get()) effect->SetActive(false);
}

void RegisterTrialSkinUI(engine::ComponentRegistry& registry) {
  registry.Register<TrialSkinUI>("TrialSkinUI");
}

}  // namespace game
