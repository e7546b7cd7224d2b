#pragma once
// CharacterCollectButtonsUI: the buttons under a reached progression unlock
// on the won screen. The remote unlock UI type picks one set: 1 a plain
// collect (alone, or beside "no thanks"), 2 a coin-or-video offer, 3 the
// same at half price. Paying (coins, half the coins or a "CharacterUnlock"
// video) hands over to the won screen's collect step, which unlocks and
// selects the character; the free collect only unlocks it, and "no thanks"
// leaves it for later.
//
// A payment counts only while the won screen's level-end step is still to
// come, and the first accepted payment locks every pay button: coins are
// never taken for a step the screen would ignore. A type outside the sets is
// an error and shows set 1, so the player always has a way on.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/services/rewarded_video_wait.h"

namespace game {

class GameWonUIController;
class ProgressionCharacterUnlock;

class CharacterCollectButtonsUI : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<GameWonUIController> gameWonUIController;
  // Set i belongs to the unlock UI type i + 1.
  std::vector<engine::Ref<engine::GameObject>> characterCollectButtonUIPanels;
  // The bindings of the sets' buttons.
  std::vector<engine::Ref<engine::Button>> coinButtons;
  std::vector<engine::Ref<engine::Button>> discountCoinButtons;
  std::vector<engine::Ref<engine::Button>> rvButtons;
  // Collects without payment (unlocks, does not select).
  std::vector<engine::Ref<engine::Button>> freeCollectButtons;
  // Goes on without the character.
  std::vector<engine::Ref<engine::Button>> declineButtons;

  void CoinCollect();
  void DiscountCoinCollect();
  void RVCollect();
  void FreeCollect();
  void Decline();

  // Which set is shown (0-based), or -1 before the buttons were enabled.
  int ShownSet() const { return shownSet_; }
  bool PaymentAccepted() const { return paid_; }

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  const ProgressionCharacterUnlock* CharacterUnlock() const;
  bool StepOpen() const;
  bool PayCoins(int price);
  void LockButtons();
  void Collect();

  bool paid_ = false;
  RewardedVideoWait videoWait_;
  int shownSet_ = -1;
};

// The coin-or-video set (full price) and the discounted set (half price):
// the price, the player's coins, and the coin button dimmed to half opacity
// while the player cannot pay (it still takes presses and checks again).
class CoinOrRVUnlockPanel : public engine::Component {
 public:
  engine::Ref<engine::Text> costText;
  engine::Ref<engine::Text> totalCoins;
  engine::Ref<engine::GameObject> coinsButtonRoot;
  bool discount = false;

  void Fields(engine::FieldVisitor& v) override;
  void OnEnable() override;
};

// The plain collect set: the collect button alone, or the layout with "no
// thanks" when the remote collect-later flag of the unlock's kind is set.
class DefaultCollectButtonPanel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> onlyCollectButtonUI;
  engine::Ref<engine::GameObject> noThanksButtonUI;

  void Fields(engine::FieldVisitor& v) override;
  void OnEnable() override;
};

// The price of the discounted offer: half, rounded down.
inline int DiscountedPrice(int price) {
  return price / 2;
}

void RegisterCharacterCollectComponents(engine::ComponentRegistry& registry);

}  // namespace game
