#pragma once
// CharacterSelectionOption: one tile of the character shop. It shows one
// character: selected, unlocked, locked with its price (coins at hand or not),
// unlocked by a video (the one RV tile of the common tab), won only on an
// island, unlocked only through progression, or the next progression unlock
// (in progress). A placeholder tile (a dummy character) only fills the grid.
//
// Tapping an unlocked tile selects its character (the selected one cycles its
// unlocked skins); tapping a locked coin tile buys it when the coins allow;
// the RV tile plays a video and unlocks on its reward. Taps are ignored while
// the shop's roulette runs.
//
// Made by CharacterSelectionScreenController, which owns the tiles and
// rebuilds them on every character unlock.
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/meta/shop_tile_listening.h"
#include "game/services/rewarded_video_wait.h"

namespace game {

class CharacterLevelsData;
class CharacterSelectionScreenController;

class CharacterSelectionOption : public engine::Component {
 public:
  enum class UnlockTypeEnum : int { Coins = 0, RV = 1, Island = 2, ProgressionOnly = 3 };

  // --- Authored ---
  engine::Ref<engine::Text> statusLabel;
  engine::Ref<engine::GameObject> themeSelectionIcon;
  engine::Ref<engine::Image> themeIconImage;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Text> nameText;
  engine::Ref<engine::GameObject> lockedUI;
  engine::Ref<engine::GameObject> lockedNonIslandCoinAvailableUI;
  engine::Ref<engine::GameObject> lockedNonIslandCoinNotAvailableUI;
  engine::Ref<engine::GameObject> lockedNonIslandRVAvailableUI;
  engine::Ref<engine::GameObject> lockedNonIslandRVNotAvailableUI;
  engine::Ref<engine::GameObject> lockedIslandUI;
  engine::Ref<engine::GameObject> unlockedUI;
  engine::Ref<engine::GameObject> progressionOnlyUI;
  engine::Ref<engine::GameObject> inProgressUI;
  engine::Ref<engine::Image> bgImage;
  glm::vec4 notSelectedBgColor{1.0f};
  glm::vec4 selectedBgColor{1.0f};
  glm::vec4 randomSelectionColor{1.0f};
  std::vector<engine::Ref<engine::Text>> costTexts;
  engine::Ref<engine::GameObject> changeSkinIcon;
  // The status label's two texts, as language keys.
  std::string selectedLabelKey;
  std::string unlockedLabelKey;
  // The icon's tint when unlocked and when locked.
  glm::vec4 unlockedIconColor{1.0f};
  glm::vec4 lockedIconColor{0.0f, 0.0f, 0.0f, 1.0f};

  const CharacterLevelsData* GetCharacterLevelsData() const { return characterLevelsData_; }
  // Shows `data` (prices, then a redraw).
  void SetCharacterLevelsData(const CharacterLevelsData* data);
  UnlockTypeEnum UnlockType() const { return unlockType_; }
  void SetUnlockType(UnlockTypeEnum type);
  engine::Button* Button() const { return button.Get(); }
  // The price of this tile's character (0 for island characters and placeholders).
  int Price() const;

  // The tile's button.
  void OnClicked();
  // The roulette's highlight on and off (off redraws the tile).
  void SetRandomHighlight(bool highlighted);
  void Redraw();
  bool IsWaitingForVideo() const { return videoWait_.Pending(); }

  void SetController(CharacterSelectionScreenController* controller);

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void DrawLockState();
  void ApplyCoinState();
  void ApplyVideoAvailability(bool available);
  void HandleVideoAvailabilityChanged(bool available);
  bool IsNextProgressionCharacter() const;

  const CharacterLevelsData* characterLevelsData_ = nullptr;
  UnlockTypeEnum unlockType_ = UnlockTypeEnum::Coins;
  engine::Ref<CharacterSelectionScreenController> controller_;
  ShopTileListening hubListening_;
  RewardedVideoWait videoWait_;
};

}  // namespace game
