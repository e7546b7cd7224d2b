/*
 * Slides food toward the player while it lies in a highlight volume. ManualAwake has to run first:
 * it finds the Food, switches the component off and subscribes. The first menu touch or a level-up
 * then enables it if the level suffices, and OnFixedUpdate does the pulling.
 */
#include "game/world/food_magnet_component.h"

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/world/food.h"

namespace game {

bool FoodMagnetComponent::CanEat(int level) const {
  const Food* food = food_.Get();
  return food && level >= food->RequiredLevel();
}

void FoodMagnetComponent::ManualAwake() {
  food_.Reset(GetComponent<Food>());
  SetEnabled(false);
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onMainMenuFirstTouchReceived.AddListener(
        this, &FoodMagnetComponent::HandleMainMenuFirstTouchReceived);
  }
  if (PlayerCharacter* player = player_.Get(GetEngine())) {
    player->onCharacterLeveledUp.AddListener(this, &FoodMagnetComponent::HandleCharacterLeveledUp);
  }
}

void FoodMagnetComponent::HandleMainMenuFirstTouchReceived() {
  const std::optional<int> level = PlayerLevel(GetEngine(), player_);
  if (level && CanEat(*level)) SetEnabled(true);
}

void FoodMagnetComponent::HandleCharacterLeveledUp(int level) {
  if (CanEat(level)) SetEnabled(true);
}

void FoodMagnetComponent::OnFixedUpdate() {
  const Food* food = food_.Get();
  PlayerCharacter* player = player_.Get(GetEngine());
  if (!food || !player || !food->IsInFoodHighhlightTrigger()) return;
  engine::Transform& t = GetTransform();
  const glm::vec3 position = t.Position();
  // Only x and z approach the player; the food keeps its height. With a share of 0.1 and a gap of
  // 10, one step covers 1 and the next 0.9, so the pull slows as it nears.
  const glm::vec3 target = player->GetTransform().Position();
  // Not scaled by time: a fixed share of the distance per step.
  t.SetPosition(glm::mix(position, glm::vec3(target.x, position.y, target.z), magnetSpeed_));
}

}  // namespace game
