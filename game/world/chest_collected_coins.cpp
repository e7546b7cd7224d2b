/*
 * Moves a coin from a fixed start to a moving target, then pays out and destroys its object.
 * OnStart must record the start before the first update blends from it.
 */
#include "game/world/chest_collected_coins.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"

namespace game {

void ChestCollectedCoins::Fields(engine::FieldVisitor& v) {
  v("numberOfCoins", numberOfCoins);
  v("time", time);
}

void ChestCollectedCoins::OnStart() {
  startPosition_ = GetTransform().Position();
}

void ChestCollectedCoins::OnUpdate() {
  if (arrived_) return;
  PlayerCharacter* player = player_.Get(GetEngine());
  // A flight time of 0 or less arrives at once.
  const float t = time > 0.0f ? std::clamp(timePassed_ / time, 0.0f, 1.0f) : 1.0f;
  if (player) {
    // The end point is read afresh each frame while the start stays fixed: at 0.25 of a 1 second
    // flight the coin is a quarter of the way to where the player is now.
    GetTransform().SetPosition(glm::mix(startPosition_, player->GetTransform().Position(), t));
  }
  if (timePassed_ >= time) Arrive();
  timePassed_ += GetEngine().GetTime().deltaTime;
}

void ChestCollectedCoins::Arrive() {
  arrived_ = true;
  if (PlayerCharacter* player = player_.Get(GetEngine())) {
    // The tally is raised before the event below, so listeners read the new count. Without a
    // player nothing is paid, but the event and the removal still happen.
    player->SetCoinsCollectedInThisLevel(player->CoinsCollectedInThisLevel() + numberOfCoins);
    if (totalCoins_ != -1) player->SpawnCoinsCollectedText(totalCoins_);
  }
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onChestCoinCollectioinComplete.Invoke();
  GetEngine().Destroy(Owner());
}

}  // namespace game
