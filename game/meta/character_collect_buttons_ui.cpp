/*
 * Shows one set of collect buttons when enabled and turns a press into a payment, a free collect
 * or a refusal, then hands over to the won screen. Each button handler leads to StepOpen, and the
 * first accepted choice sets paid_, which closes the step for all later presses. The two panel
 * components only fill in labels and layouts; they share NextUnlock and the price helpers with the
 * handlers, so the price shown is worked out the same way as the price charged.
 */
#include "game/meta/character_collect_buttons_ui.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "game/core/dvr.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/meta/progression_rules.h"
#include "game/meta/progression_unlock.h"
#include "game/services/ad_manager.h"
#include "game/services/rewarded_video_type.h"
#include "game/services/rv_datum.h"
#include "game/ui/game_won_ui_controller.h"
#include "game/ui/shown.h"

namespace game {

namespace {

// Looked up again on each call instead of being stored, so labels and payments follow the current
// save. Null when settings or save are missing, or when no unlock is next.
const ProgressionUnlock* NextUnlock() {
  const GameSettings* settings = CurrentGameSettings();
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  return settings && save ? GetNextProgressionUnlock(*settings, *save) : nullptr;
}

int PriceOf(const ProgressionCharacterUnlock& unlock) {
  const GameSettings* settings = CurrentGameSettings();
  // The 0 is only a fallback: callers get their unlock from NextUnlock, which already needs the
  // settings.
  return settings ? GetCharacterCost(*settings, unlock.Id()) : 0;
}

template <class F>
void Bind(const std::vector<engine::Ref<engine::Button>>& buttons, engine::Component& owner,
          F&& action) {
  // The action is copied to each button, not forwarded, because one callable serves the whole list
  // and a moved-from one would be of no use to the next button. Empty references are skipped.
  for (const engine::Ref<engine::Button>& ref : buttons)
    if (engine::Button* button = ref.Get()) button->onClick.AddListener(&owner, action);
}

}  // namespace

void CharacterCollectButtonsUI::Fields(engine::FieldVisitor& v) {
  v("gameWonUIController", gameWonUIController);
  v("characterCollectButtonUIPanels", characterCollectButtonUIPanels);
  v("coinButtons", coinButtons);
  v("discountCoinButtons", discountCoinButtons);
  v("rvButtons", rvButtons);
  v("freeCollectButtons", freeCollectButtons);
  v("declineButtons", declineButtons);
}

void CharacterCollectButtonsUI::OnCreate() {
  Bind(coinButtons, *this, [this] { CoinCollect(); });
  Bind(discountCoinButtons, *this, [this] { DiscountCoinCollect(); });
  Bind(rvButtons, *this, [this] { RVCollect(); });
  Bind(freeCollectButtons, *this, [this] { FreeCollect(); });
  Bind(declineButtons, *this, [this] { Decline(); });
}

void CharacterCollectButtonsUI::OnDestroy() {
  // The pending callback captures this and must not run after the component is gone.
  videoWait_.Cancel();
}

const ProgressionCharacterUnlock* CharacterCollectButtonsUI::CharacterUnlock() const {
  // Null for an unlock of another kind as well as for none, so the coin handlers do nothing in
  // both cases.
  return dynamic_cast<const ProgressionCharacterUnlock*>(NextUnlock());
}

void CharacterCollectButtonsUI::OnEnable() {
  const int count = static_cast<int>(characterCollectButtonUIPanels.size());
  int shown = 0;
  // Types count from 1 and sets from 0: with three sets, type 2 shows index 1, and type 4 is
  // logged and falls back to index 0. Without a character unlock the type is not read and set 0 is
  // shown.
  if (CharacterUnlock()) {
    const GameSettings* settings = CurrentGameSettings();
    const int type = settings ? settings->ProgressionUnlockUIType() : 1;
    if (type >= 1 && type <= count) {
      shown = type - 1;
    } else {
      // No set for this type would leave the player without a way on.
      GetEngine().GetLog().Error(
          fmt::format("collect: the unlock UI type {} names no button set (1..{}); showing set 1",
                      type, count));
    }
  }
  for (int i = 0; i < count; ++i) SetShown(characterCollectButtonUIPanels[i], i == shown);
  shownSet_ = count > 0 ? shown : -1;
}

bool CharacterCollectButtonsUI::StepOpen() const {
  // An unassigned won screen counts as open, so the buttons still react without one; paid_ alone
  // then stops a second choice.
  if (paid_) return false;
  const GameWonUIController* won = gameWonUIController.Get();
  return !won || !won->LevelEndStepTaken();
}

bool CharacterCollectButtonsUI::PayCoins(int price) {
  SaveDataManager* save = SaveDataManager::SceneInstance();
  // Everything is checked before coins are touched. Having exactly the price is enough: 300 coins
  // pay a price of 300 and leave 0, while 299 are refused.
  if (!save || !StepOpen() || save->NumberOfPlayerCoins() < price) return false;
  // When the save does not accept the new amount, nothing is collected and the buttons stay
  // usable.
  if (!save->SetNumberOfPlayerCoins(save->NumberOfPlayerCoins() - price)) return false;
  Collect();
  return true;
}

void CharacterCollectButtonsUI::CoinCollect() {
  if (const ProgressionCharacterUnlock* unlock = CharacterUnlock()) PayCoins(PriceOf(*unlock));
}

void CharacterCollectButtonsUI::DiscountCoinCollect() {
  if (const ProgressionCharacterUnlock* unlock = CharacterUnlock())
    PayCoins(DiscountedPrice(PriceOf(*unlock)));
}

void CharacterCollectButtonsUI::RVCollect() {
  if (!StepOpen()) return;
  // A second press asks again: the wait starts over.
  videoWait_.Cancel();
  videoWait_.Show(*this, RewardedVideoType::CharacterUnlock, rv_placements::kCharacterUnlock,
                  nullptr, [this] {
                    // Checked again on the reward, because the buttons stay active during the wait
                    // and a coin payment or a refusal may have closed the step meanwhile.
                    if (StepOpen()) Collect();
                  });
}

void CharacterCollectButtonsUI::LockButtons() {
  for (const auto* list :
       {&coinButtons, &discountCoinButtons, &rvButtons, &freeCollectButtons, &declineButtons})
    for (const engine::Ref<engine::Button>& ref : *list)
      if (engine::Button* button = ref.Get()) button->interactable = false;
}

void CharacterCollectButtonsUI::Collect() {
  // Set before the won screen is called, so a press or reward arriving during the handover finds
  // the step closed.
  paid_ = true;
  LockButtons();
  if (GameWonUIController* won = gameWonUIController.Get())
    won->CollectCharacterAndShowCoinMultiplierScreen();
}

void CharacterCollectButtonsUI::FreeCollect() {
  if (!StepOpen()) return;
  paid_ = true;
  LockButtons();
  // Unlike Collect, this goes straight to the multiplier screen; the true tells it apart from
  // Decline, which makes the same call with false.
  if (GameWonUIController* won = gameWonUIController.Get()) won->ShowCoinMultiplierScreen(true);
}

void CharacterCollectButtonsUI::Decline() {
  if (!StepOpen()) return;
  // The flag marks any final choice, not just a payment, so PaymentAccepted also returns true
  // after a refusal.
  paid_ = true;
  LockButtons();
  if (GameWonUIController* won = gameWonUIController.Get()) won->ShowCoinMultiplierScreen(false);
}

// ---------------------------------------------------------------- the sets

void CoinOrRVUnlockPanel::Fields(engine::FieldVisitor& v) {
  v("costText", costText);
  v("totalCoins", totalCoins);
  v("coinsButtonRoot", coinsButtonRoot);
  v("discount", discount);
}

void CoinOrRVUnlockPanel::OnEnable() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  const int coins = save ? save->NumberOfPlayerCoins() : 0;
  if (const auto* unlock = dynamic_cast<const ProgressionCharacterUnlock*>(NextUnlock())) {
    const int full = PriceOf(*unlock);
    // Uses the same rounding as DiscountCoinCollect: a full price of 301 shows and charges 150.
    // Without a character unlock the authored cost text stays.
    const int price = discount ? DiscountedPrice(full) : full;
    if (engine::Text* text = costText.Get()) text->text = std::to_string(price);
    // The same comparison as in PayCoins, so exactly enough coins gives full opacity. The alpha is
    // written in both cases, which undoes an earlier dimming when the panel is enabled again with
    // more coins.
    const float alpha = coins < price ? 0.5f : 1.0f;
    if (engine::GameObject* root = coinsButtonRoot.Get()) {
      std::vector<engine::Image*> images;
      root->GetComponentsInChildren<engine::Image>(images, true);
      for (engine::Image* image : images) image->color.a = alpha;
      std::vector<engine::Text*> texts;
      root->GetComponentsInChildren<engine::Text>(texts, true);
      for (engine::Text* text : texts) text->color.a = alpha;
    }
  }
  if (engine::Text* text = totalCoins.Get()) text->text = std::to_string(coins);
}

void DefaultCollectButtonPanel::Fields(engine::FieldVisitor& v) {
  v("onlyCollectButtonUI", onlyCollectButtonUI);
  v("noThanksButtonUI", noThanksButtonUI);
}

void DefaultCollectButtonPanel::OnEnable() {
  const ProgressionUnlock* next = NextUnlock();
  // With no unlock ahead this stays false and the lone collect button is shown. The two layouts
  // get opposite values, so one replaces the other.
  bool later = false;
  if (next)
    later = next->IsCharacter() ? DVR::MONSTER_UNLOCK_COLLECT_LATER_UI
                                : DVR::FOOD_UNLOCK_COLLECT_LATER_UI;
  SetShown(onlyCollectButtonUI, !later);
  SetShown(noThanksButtonUI, later);
}

void RegisterCharacterCollectComponents(engine::ComponentRegistry& registry) {
  registry.Register<CharacterCollectButtonsUI>("CharacterCollectButtonsUI");
  registry.Register<CoinOrRVUnlockPanel>("CoinOrRVUnlockPanel");
  registry.Register<DefaultCollectButtonPanel>("DefaultCollectButtonPanel");
}

}  // namespace game
