#pragma once
// ScreenCounterTexts: the level number and the player's coin total on the
// in-game screen, from the save data: the level when the screen starts, the
// coins then and on every onPlayerCoinsUpdated.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace game {

class ScreenCounterTexts : public engine::Component {
 public:
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Text> coinsText;
  std::string levelPrefix = "LEVEL ";

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void ShowCoins();
};

}  // namespace game
