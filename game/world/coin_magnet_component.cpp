/*
 * Pulls a coin pickup sideways towards the player in physics steps. ManualAwake finds the pickup
 * and subscribes to the first touch, which enables the component and so starts the steps.
 */
#include "game/world/coin_magnet_component.h"

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/world/coins.h"

namespace game {

void CoinMagnetComponent::ManualAwake() {
  SetEnabled(false);
  coins_.Reset(GetComponent<Coins>());
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onMainMenuFirstTouchReceived.AddListener(
        this, &CoinMagnetComponent::HandleMainMenuFirstTouchReceived);
  }
}

void CoinMagnetComponent::OnFixedUpdate() {
  const Coins* coins = coins_.Get();
  PlayerCharacter* player = player_.Get(GetEngine());
  if (!coins || !player || !coins->IsInFoodHighlightTrigger()) return;
  engine::Transform& t = GetTransform();
  const glm::vec3 position = t.Position();
  const glm::vec3 target = player->GetTransform().Position();
  // The speed is the fraction of the remaining distance covered per step, not units per second: at
  // 0.1, a gap of 10 shrinks to 9, then 8.1. Height is kept.
  t.SetPosition(glm::mix(position, glm::vec3(target.x, position.y, target.z), magnetSpeed_));
}

}  // namespace game
