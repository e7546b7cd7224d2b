/*
 * Animates a progress bar across one level's share of the interval between two unlocks and keeps
 * the buttons locked meanwhile. Begin runs once, from OnEnable or OnStart, whichever comes first;
 * ComputeProgress then reads the save data and arms OnUpdate, which draws the fill and finally
 * starts PauseSequence to free the buttons and raise the event. A successful video raises the
 * stored progress and goes through ComputeProgress again, so the same path repeats. The free
 * functions hold the arithmetic and touch no widgets.
 */
#include "game/meta/rare_character_unlock_ui.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/services/channel_service.h"
#include "game/character/character_levels_data.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/meta/progression_rules.h"
#include "game/meta/progression_unlock.h"
#include "game/meta/shop_text.h"
#include "game/services/sdk_manager.h"
#include "game/ui/game_won_ui_controller.h"
#include "game/ui/localization_manager.h"
#include "game/ui/shown.h"
#include "game/util/particle_effect_controller.h"
#include "game/world/food_data.h"

namespace game {

namespace {

// The same key goes to the readiness check and to the request, so the button is shown for the very
// video it will ask for.
constexpr std::string_view kUnlockVideo = "double_qzrv";

}  // namespace

UnlockFill ComputeUnlockFill(int previous, int next, int skinLevel) {
  // Widened before subtracting, so two int levels far apart cannot overflow.
  const long long interval = static_cast<long long>(next) - previous;
  // No levels between two unlocks: there is nothing to fill, the bar is full.
  if (interval <= 0) return {1.0f, 1.0f};
  const float step = 1.0f / static_cast<float>(interval);
  UnlockFill fill;
  // The extra 1 makes the bar start where the level before left it. With previous 5, next 10 and
  // skinLevel 7, a step is 0.2, the start is 0.2 * (7 - 5 - 1) = 0.2 and the target 0.4.
  fill.start = step * static_cast<float>(static_cast<long long>(skinLevel) - previous - 1);
  // Only the target is capped. With the same interval and skinLevel 12 the start is 1.2 and the
  // target 1.0, so the raw fill runs downwards while the shown one stays at 100%.
  fill.target = std::min(fill.start + step, 1.0f);
  return fill;
}

float UnlockFillAt(const UnlockFill& fill, float passed, float timeToFill) {
  // The clamp keeps the last frame, which usually overshoots the fill time, exactly on the target.
  // The test on timeToFill also keeps a zero out of the division.
  const float t = timeToFill > 0.0f ? std::clamp(passed / timeToFill, 0.0f, 1.0f) : 1.0f;
  return fill.start + (fill.target - fill.start) * t;
}

float ShownUnlockFill(float fill) {
  // NaN has to be caught first: std::clamp would pass it through, and converting it to int in
  // UnlockPercentText would be undefined.
  if (std::isnan(fill)) return 0.0f;
  return std::clamp(fill, 0.0f, 1.0f);
}

std::string UnlockPercentText(float fill) {
  // The clamp comes before the scaling, so a raw fill of 1.2 reads 100%. Under the default
  // rounding mode 0.125 gives 12.5 and reads 12%, while 0.375 gives 37.5 and reads 38%.
  return fmt::format("{}%", static_cast<int>(std::nearbyint(ShownUnlockFill(fill) * 100.0f)));
}

void RareCharacterUnlockUI::Fields(engine::FieldVisitor& v) {
  v("bgImage", bgImage);
  v("fillImage", fillImage);
  v("percentUnlockedText", percentUnlockedText);
  v("rareCharacterUI", rareCharacterUI);
  v("characterRendererParent", characterRendererParent);
  v("characterUnlockedUI", characterUnlockedUI);
  v("unlockedCharacterNameText", unlockedCharacterNameText);
  v("levelCompleteText", levelCompleteText);
  v("unlockedHeaderText", unlockedHeaderText);
  v("levelCompleteUI", levelCompleteUI);
  v("unlockedCompleteUI", unlockedCompleteUI);
  v("showAd", showAd);
  v("nextBtn", nextBtn);
  v("MoreGame", MoreGame);
}

void RareCharacterUnlockUI::OnCreate() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onEndCoinMultiplierScreenShown.AddListener(this,
                                                    &RareCharacterUnlockUI::HandleMultiplierShown);
  if (engine::Button* button = showAd.Get())
    button->onClick.AddListener(this, &RareCharacterUnlockUI::HandleShowAdPressed);
  if (engine::Button* button = MoreGame.Get())
    button->onClick.AddListener(this, &RareCharacterUnlockUI::HandleMoreGamePressed);
}

void RareCharacterUnlockUI::OnDestroy() {
  // The hub is looked up again rather than kept from OnCreate, so a hub that is already gone is
  // skipped.
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onEndCoinMultiplierScreenShown.RemoveListener(
        this, &RareCharacterUnlockUI::HandleMultiplierShown);
}

void RareCharacterUnlockUI::OnEnable() {
  if (engine::Button* button = showAd.Get()) {
    button->interactable = false;
    // Readiness is asked each time the panel is enabled, not while it stays up: a video that
    // becomes ready later does not bring the button back by itself.
    button->Owner().SetActive(SDKManager::IsAdReady(kUnlockVideo));
  }
  SetShown(MoreGame, SDKManager::ChannelName() == channel_names::kOppo);
  // The panel is drawn in the frame it is shown, before its start: it comes
  // up with this level's progress, not with its authored look.
  if (!begun_) Begin();
}

void RareCharacterUnlockUI::OnStart() {
  if (!begun_) Begin();
}

void RareCharacterUnlockUI::Begin() {
  begun_ = true;
  ComputeProgress();
  SetShown(characterUnlockedUI, false);
  SetShown(unlockedCharacterNameText, false);
  SetShown(levelCompleteText, true);
  SetShown(levelCompleteUI, true);
  SetShown(unlockedCompleteUI, false);
  const GameSettings* settings = CurrentGameSettings();
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // Read once and kept, so each video watched on this panel adds the same amount even though the
  // stored progress has moved on. It is 0 without settings or save data.
  videoProgress_ = settings && save ? GetOpenAdRewardSkinProgress(*settings, *save) : 0;
}

// Rebuilds the fill from the save data as it stands and restarts the animation. It runs again
// after a video, so everything the previous fill left behind must be reset here.
void RareCharacterUnlockUI::ComputeProgress() {
  const GameSettings* settings = CurrentGameSettings();
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // Without save data the bar stays at 0 but still runs its time. Without settings the fill time
  // is 0 as well, so the first update completes it and the won screen is not left waiting.
  fill_ = {};
  if (settings && save)
    fill_ = ComputeUnlockFill(GetPreviousProgressionUnlockLevel(*save),
                              GetNextProgressionUnlockLevel(*settings, *save),
                              save->CurrenSkintLevel());
  timeToFill = settings ? settings->CharacterUnlockFillTime() : 0.0f;
  fillTimePassed = 0.0f;
  fillComplete = false;
  filling_ = true;
  SetButtonsInteractable(false);
  ShowFill(fill_.start);

  // The picture and the name of what is being unlocked.
  const ProgressionUnlock* next =
      settings && save ? GetNextProgressionUnlock(*settings, *save) : nullptr;
  bool rare = false;
  std::string nameKey;
  // A null next fails this cast and the food cast below, so both blocks are skipped. A non-null
  // next implies settings and save were found, which is why settings is dereferenced here without
  // a check.
  if (const auto* character = dynamic_cast<const ProgressionCharacterUnlock*>(next)) {
    if (const CharacterLevelsData* data = character->CharacterData()) {
      rare = IsCharacterRare(*settings, *data);
      nameKey = data->CharacterNameLocalizationKey();
      // A record without a picture leaves the image's present sprite in place instead of blanking
      // it; the background below follows the same rule.
      if (engine::Image* image = fillImage.Get(); image && !data->fillImage.empty())
        image->sprite = data->fillImage;
      if (engine::Image* image = bgImage.Get(); image && !data->fillBgImage.empty())
        image->sprite = data->fillBgImage;
    }
  }
  // The header names what comes: a character or a food.
  if (engine::GameObject* header = levelCompleteText.Get()) {
    // With no next unlock the header falls back to the character wording.
    const bool food = next && !next->IsCharacter();
    ShowKeyedText(header->GetComponent<engine::Text>(),
                  food ? "unlock_progress_header_food" : "unlock_progress_header",
                  food ? "NEW FOOD" : "NEW CHARACTER");
  }
  SetShown(rareCharacterUI, rare);
  // The name is filled in ahead of time: Begin hides its label, and Spawn3DRenderer shows it once
  // the unlock is reached.
  if (!nameKey.empty()) ShowKeyedText(unlockedCharacterNameText.Get(), nameKey, Localized(nameKey));
  // A food shows its name from the language files, its record's name until then.
  if (const auto* food = dynamic_cast<const ProgressionFoodUnlock*>(next))
    if (const FoodData* data = food->GetFoodData())
      ShowKeyedText(unlockedCharacterNameText.Get(), FoodNameKey(*data), data->foodName);
}

// Reports what the image really displays; without an image it computes the value that would be
// displayed, so callers get the same clamped range.
float RareCharacterUnlockUI::FillAmount() const {
  const engine::Image* image = fillImage.Get();
  return image ? image->fillAmount
               : ShownUnlockFill(UnlockFillAt(fill_, fillTimePassed, timeToFill));
}

void RareCharacterUnlockUI::ShowFill(float fill) {
  if (engine::Image* image = fillImage.Get()) image->fillAmount = ShownUnlockFill(fill);
  if (engine::Text* text = percentUnlockedText.Get()) text->text = UnlockPercentText(fill);
}

void RareCharacterUnlockUI::OnUpdate() {
  if (!filling_ || fillComplete) return;
  // Drawn before the time advances, so the first frame shows the start. The frame that completes
  // the fill has the time at or past its end, so the exact target is drawn before the pause
  // begins.
  ShowFill(UnlockFillAt(fill_, fillTimePassed, timeToFill));
  if (fillTimePassed >= timeToFill) {
    // Both flags change before the sequence starts, so later frames return early and one fill
    // starts one pause.
    fillComplete = true;
    filling_ = false;
    StartSequence(PauseSequence());
  }
  fillTimePassed += GetEngine().GetTime().deltaTime;
}

engine::Sequence RareCharacterUnlockUI::PauseSequence() {
  const GameSettings* settings = CurrentGameSettings();
  co_await engine::Seconds(settings ? settings->RareCharacterUnlockUIShowTimeAfterFill() : 0.0f);
  // The buttons are freed before the event, so a listener that locks them again has the last word.
  SetButtonsInteractable(true);
  onUnlockLogicComplete.Invoke();
}

void RareCharacterUnlockUI::SetButtonsInteractable(bool interactable) {
  if (engine::Button* button = showAd.Get()) button->interactable = interactable;
  if (engine::Button* button = nextBtn.Get()) button->interactable = interactable;
  // The won screen is searched for among the parents at each call; without one only the panel's
  // own buttons change.
  if (auto* won = Owner().GetComponentInParent<GameWonUIController>())
    won->SetContinueInteractable(interactable);
}

// False when the panel has no won screen above it, so the video button then depends on the fill
// alone.
bool RareCharacterUnlockUI::LevelEndStepTaken() {
  auto* won = Owner().GetComponentInParent<GameWonUIController>();
  return won && won->LevelEndStepTaken();
}

void RareCharacterUnlockUI::HandleShowAdPressed() {
  // Progress is worth a video only while this level's won screen still waits.
  if (!fillComplete || filling_ || LevelEndStepTaken()) return;
  // Locked before the request so a second press cannot ask for another video; HandleVideoResult or
  // the next fill's pause unlocks them.
  SetButtonsInteractable(false);
  // The video may answer after the panel is gone, so the callback holds a Ref and tests it instead
  // of capturing a bare this.
  engine::Ref<RareCharacterUnlockUI> self(this);
  SDKManager::ShowVideo(
      kUnlockVideo,
      [self](bool success) {
        if (self) self->HandleVideoResult(success);
      },
      this);
}

void RareCharacterUnlockUI::HandleVideoResult(bool success) {
  // The level's end step is tested again because it may have been taken while the video played;
  // the reward is then not added.
  if (!success || LevelEndStepTaken()) {
    // Nothing changes; the buttons take presses again.
    if (fillComplete) SetButtonsInteractable(true);
    return;
  }
  // A negative amount counts as 0, so a video cannot lower the progress. The write must precede
  // ComputeProgress, which reads it back: between 5 and 10, level 7 plus 2 gives 9, and the bar
  // refills from 0.6 to 0.8.
  if (SaveDataManager* save = SaveDataManager::SceneInstance())
    save->SetCurrenSkintLevel(save->CurrenSkintLevel() + std::max(videoProgress_, 0));
  ComputeProgress();
}

void RareCharacterUnlockUI::Spawn3DRenderer() {
  SetShown(levelCompleteText, false);
  SetShown(characterUnlockedUI, true);
  SetShown(unlockedCharacterNameText, true);
  SetShown(bgImage, false);
  SetShown(fillImage, false);
  SetShown(levelCompleteUI, false);
  SetShown(unlockedCompleteUI, true);
  // The progress video and the more-games button belong to the filling bar:
  // once the unlock is reached the collect buttons are the way on.
  SetShown(showAd, false);
  SetShown(MoreGame, false);
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onNewCharacterUnlockedInUnlockScreen.Invoke();
  const GameSettings* settings = CurrentGameSettings();
  engine::GameObject* parent = characterRendererParent.Get();
  // The unlock's model, shown by the preview spot's UiModelView. The unlock
  // is still locked here: it is granted when the player collects it.
  if (engine::GameObject* old = preview_.Get()) GetEngine().Destroy(*old);
  // Cleared even if no new model is made below, so Preview does not go on naming the one just
  // destroyed.
  preview_.Reset();
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  if (const ProgressionUnlock* next =
          settings && save && parent ? GetNextProgressionUnlock(*settings, *save) : nullptr)
    preview_.Reset(next->Spawn3DRenderer(*parent));
  if (settings && parent && !settings->CharacterUnlockedParticleEffect().Path().empty()) {
    engine::InstantiateOptions options;
    options.parent = parent;
    if (engine::GameObject* effect = engine::Instantiate(
            GetEngine(), settings->CharacterUnlockedParticleEffect().Path(), options)) {
      // The effect gets a controller only if its template brings none, which avoids a second one
      // on the same object.
      if (!effect->GetComponent<ParticleEffectController>())
        effect->AddComponent<ParticleEffectController>();
      // Kept so that HandleMultiplierShown can hide the effect when the coin multiplier screen
      // comes up.
      unlockedParticleEffect_ = engine::Ref<engine::GameObject>(effect);
    }
  }
}

void RareCharacterUnlockUI::HandleMoreGamePressed() {
  if (engine::ChannelService* channel = SDKManager::Channel()) channel->OpenMoreGames();
}

void RareCharacterUnlockUI::HandleMultiplierShown() {
  if (engine::GameObject* effect = unlockedParticleEffect_.Get()) effect->SetActive(false);
}

void RegisterRareCharacterUnlockUI(engine::ComponentRegistry& registry) {
  registry.Register<RareCharacterUnlockUI>("RareCharacterUnlockUI");
}

}  // namespace game
