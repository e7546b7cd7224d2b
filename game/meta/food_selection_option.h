#pragma once
// FoodSelectionOption: one tile of the food shop. It shows one food:
// selected, unlocked, locked with the flat food price (coins at hand or not),
// or the next progression unlock (in progress, not for sale). Tapping an
// unlocked food selects it; tapping a locked one buys it when the coins allow.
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

namespace game {

class FoodData;

class FoodSelectionOption : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Text> statusLabel;
  engine::Ref<engine::GameObject> themeSelectionIcon;
  engine::Ref<engine::Image> foodIconImage;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Text> nameText;
  engine::Ref<engine::GameObject> lockedUI;
  engine::Ref<engine::GameObject> lockedCoinAvailableUI;
  engine::Ref<engine::GameObject> lockedCoinNotAvailableUI;
  engine::Ref<engine::GameObject> unlockedUI;
  engine::Ref<engine::GameObject> inProgressUI;
  engine::Ref<engine::Image> bgImage;
  glm::vec4 notSelectedBgColor{1.0f};
  glm::vec4 selectedBgColor{1.0f};
  std::vector<engine::Ref<engine::Text>> costTexts;
  // The status label's two texts, as language keys.
  std::string selectedLabelKey;
  std::string unlockedLabelKey;
  glm::vec4 unlockedIconColor{1.0f};
  glm::vec4 lockedIconColor{0.0f, 0.0f, 0.0f, 1.0f};

  const FoodData* GetFoodData() const { return foodData_; }
  void SetFoodData(const FoodData* food);
  engine::Button* Button() const { return button.Get(); }

  void OnClicked();
  void Redraw();

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void ApplyCoinState();
  bool IsNextProgressionFood() const;

  const FoodData* foodData_ = nullptr;
  ShopTileListening hubListening_;
};

}  // namespace game
