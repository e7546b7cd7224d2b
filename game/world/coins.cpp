/*
 * A trigger contact either pays the coins out at once or only reports them. Touching something on
 * the "Boss" layer makes OnTriggerEnter call Collect and pass the value to the hub, while a
 * FoodPickupTrigger is merely told of the hit and handed this component. Collect guards the payout
 * with used_, so repeated contacts cannot pay twice.
 */
#include "game/world/coins.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/world/food_highlight_trigger.h"
#include "game/world/food_pickup_trigger.h"
#include "game/world/world_support.h"

namespace game {

void Coins::Fields(engine::FieldVisitor& v) {
  v("numberOfCoins", numberOfCoins);
  v("numberOfCoinsText", numberOfCoinsText);
}

void Coins::OnCreate() {
  coinsCollider_.Reset(GetComponent<engine::Collider>());
  if (engine::Collider* collider = coinsCollider_.Get()) collider->isTrigger = true;
  const int layer = LayerNamed(GetEngine(), "Coins");
  // A negative result from LayerNamed leaves the object on the layer it already has.
  if (layer >= 0) Owner().layer = layer;
  if (engine::TextLabel* label = numberOfCoinsText.Get())
    label->SetText(std::to_string(numberOfCoins));
}

void Coins::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& object = other.Owner();
  // All three checks run: a boss part could in principle carry the others.
  const int bossLayer = LayerNamed(GetEngine(), "Boss");
  if (bossLayer >= 0 && object.layer == bossLayer) {
    const int coins = Collect();
    // Coins already used give 0, and the event is still raised with that 0.
    if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBossHitCoins.Invoke(coins);
  }
  if (FoodPickupTrigger* pickup = object.GetComponent<FoodPickupTrigger>()) {
    pickup->InvokeCoinsHit(this);
  }
  if (object.GetComponent<FoodHighlightTrigger>()) isInFoodHighlightTrigger_ = true;
}

void Coins::OnTriggerExit(engine::Collider& other) {
  if (other.Owner().GetComponent<FoodHighlightTrigger>()) isInFoodHighlightTrigger_ = false;
}

int Coins::Collect() {
  if (used_) return 0;
  // Set before any event goes out, so a listener that calls Collect again gets 0.
  used_ = true;
  if (const GameSettings* settings = WorldSettings()) {
    SpawnOptions effect;
    effect.position = GetTransform().Position();
    effect.removeWhenPlayed = true;
    SpawnCopy(GetEngine(), settings->coinCollectedParticleEffect, effect);
  }
  // Listeners on the coins' own object (a target's save controller) must
  // still hear the hit, and an object reads as destroyed from the call on.
  onCoinsHit.Invoke();
  GetEngine().Destroy(Owner());
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onCoinsCollected.Invoke(this);
  return numberOfCoins;
}

}  // namespace game
