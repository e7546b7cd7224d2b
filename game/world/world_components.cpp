/*
 * Binds the world objects to the rest of the game in two ways: a table of names from which
 * components can be created, and callbacks stored in hook modules on the engine. InstallWorldHooks
 * puts the file-local functions into CharacterHooks and LevelWorldHooks, so character and level
 * code reach food, coins and obstacles through those hooks. Installing runs none of the handlers;
 * they act later on whatever object the caller passes in.
 */
#include "game/world/world_components.h"

#include <functional>
#include <memory>
#include <utility>

#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/physics/collision.h"
#include "game/character/character.h"
#include "game/character/player_character.h"
#include "game/core/target_save_data_controller.h"
#include "game/level/level_world_hooks.h"
#include "game/world/character_collider.h"
#include "game/world/chest_collected_coins.h"
#include "game/world/civilian.h"
#include "game/world/coin_chest.h"
#include "game/world/coin_magnet_component.h"
#include "game/world/coins.h"
#include "game/world/door_collider.h"
#include "game/world/food.h"
#include "game/world/food_collider.h"
#include "game/world/food_highlight_trigger.h"
#include "game/world/food_magnet_component.h"
#include "game/world/food_pickup_trigger.h"
#include "game/world/food_spawner.h"
#include "game/world/gate.h"
#include "game/world/hazard_triggers.h"
#include "game/world/missile.h"
#include "game/world/obstacle.h"
#include "game/world/point_to_gate_arrrow.h"
#include "game/world/see_through_cover.h"

namespace game {

void RegisterWorldComponents(engine::ComponentRegistry& registry) {
  // Each string is a lookup key for templates and is independent of the C++ class name, so
  // changing one breaks the templates that use it.
  registry.Register<Food>("Food");
  registry.Register<SeeThroughCover>("SeeThroughCover");
  registry.Register<FoodCollider>("FoodCollider");
  registry.Register<FoodPickupTrigger>("FoodPickupTrigger");
  registry.Register<FoodHighlightTrigger>("FoodHighlightTrigger");
  registry.Register<FoodSpawner>("FoodSpawner");
  registry.Register<FoodMagnetComponent>("FoodMagnetComponent");
  registry.Register<Coins>("Coins");
  registry.Register<CoinMagnetComponent>("CoinMagnetComponent");
  registry.Register<CharacterCollider>("CharacterCollider");
  registry.Register<CoinChest>("CoinChest");
  registry.Register<CoinChestAnimEventForwarder>("CoinChestAnimEventForwarder");
  registry.Register<ChestCollectedCoins>("ChestCollectedCoins");
  registry.Register<Obstacle>("Obstacle");
  registry.Register<Gate>("Gate");
  registry.Register<DoorCollider>("DoorCollider");
  registry.Register<Missile>("Missile");
  registry.Register<InstantKillTrigger>("InstantKillTrigger");
  registry.Register<JumpTrigger>("JumpTrigger");
  registry.Register<Civilian>("Civilian");
  registry.Register<PointToGateArrrow>("PointToGateArrrow");
}

namespace {

// The solid collider of a character touched a food: only food too big to eat
// is solid, so this is the too-weak response.
void HandleCharacterCollisionEnter(Character& character, const engine::Collision& collision) {
  const engine::Collider* other = collision.collider.Get();
  FoodCollider* foodCollider = other ? other->Owner().GetComponent<FoodCollider>() : nullptr;
  // A null other also leaves foodCollider null, so the first test keeps isTrigger from being read
  // through a null pointer.
  if (!foodCollider || other->isTrigger) return;
  // Contacts in the same physics step read the same fixedTime, so the value identifies the step:
  // two contacts at 1.20 count as one step, a contact at 1.22 as another.
  const double step = character.GetEngine().GetTime().fixedTime;
  if (foodCollider->TakeTooWeakContact(character, step)) character.OnTooWeakFoodHit(foodCollider);
}

// Each part is optional, and inactive children are searched too, so a part that starts switched
// off is still wired.
void AttachVisual(Character& character, engine::GameObject& visual) {
  if (auto* pickup = visual.GetComponentInChildren<FoodPickupTrigger>(/*includeInactive=*/true)) {
    pickup->SetOwningCharacter(&character);
    pickup->onFoodHit.AddListener(&character, &Character::OnFoodHit<Food>);
    pickup->onCoinsHit.AddListener(&character, &Character::OnCoinsHit<Coins>);
  }
  if (auto* collider = visual.GetComponentInChildren<CharacterCollider>(/*includeInactive=*/true)) {
    collider->SetOwningCharacter(&character);
    collider->onCoinChestHit.AddListener(&character, &Character::OnCoinChestHit<CoinChest>);
  }
  if (auto* highlight =
          visual.GetComponentInChildren<FoodHighlightTrigger>(/*includeInactive=*/true)) {
    highlight->SetOwningCharacter(&character);
  }
}

void MarkEndLevelTargetCoins(engine::GameObject& root) {
  for (Coins* coins : root.GetComponentsInChildren<Coins>(/*includeInactive=*/true)) {
    coins->SetIsOnEndLevelTarget(true);
  }
}

// The controller is given the first Coins found under the target; without one nothing is added and
// the caller gets false.
bool AddTargetController(engine::GameObject& target, int targetID) {
  Coins* coins = target.GetComponentInChildren<Coins>(/*includeInactive=*/true);
  if (!coins) return false;
  TargetSaveDataController::AddTo(*coins, targetID);
  return true;
}

}  // namespace

namespace {
// False means no player existed at the time of the call; nothing was subscribed and no later
// attempt is made here.
bool ListenToPlayerHealth(engine::Component& listener,
                          std::function<void(float currentHealth, float maxHealth)> handler) {
  PlayerCharacterRef player;
  PlayerCharacter* character = player.Get(listener.GetEngine());
  if (!character) return false;
  // The handler is moved into the stored lambda because it must outlive this call.
  character->onCharacterHealthUpdated.AddListener(
      &listener, [handler = std::move(handler)](Character* updated) {
        if (updated)
          handler(static_cast<float>(updated->CurrentHealth()),
                  static_cast<float>(updated->MaxHealth()));
      });
  return true;
}

// A food marker of the layout is a spawner of the current food type at the
// marker's level.
void AddFoodSpawner(engine::GameObject& marker, int level) {
  // A marker that already has a spawner keeps its level: one at level 3 stays at 3 even when
  // called with 5.
  if (marker.GetComponent<FoodSpawner>()) return;
  marker.AddComponent<FoodSpawner>().level = level;
}
}  // namespace

// A second call would wrap the first call's attachVisual, so each new visual would be wired twice.
void InstallWorldHooks(engine::Engine& engine) {
  CharacterHooks& hooks = CharacterHooks::Of(engine);
  hooks.isInstantKill = [](const Obstacle& obstacle) { return obstacle.InstantKill(); };
  hooks.collisionEnter = HandleCharacterCollisionEnter;
  // The earlier hook is moved out before the assignment below overwrites it, and then lives inside
  // the new lambda. The two hooks above are plainly replaced instead.
  auto before = std::move(hooks.attachVisual);
  hooks.attachVisual = [before = std::move(before)](Character& character,
                                                    engine::GameObject& visual) {
    // Calling an empty std::function throws, so a missing earlier hook is skipped.
    if (before) before(character, visual);
    AttachVisual(character, visual);
  };

  auto* level = engine.GetModule<LevelWorldHooks>();
  // An existing module is reused, so its other fields survive; otherwise one is created here.
  if (!level) level = &engine.SetModule(std::make_shared<LevelWorldHooks>());
  level->addFoodSpawner = AddFoodSpawner;
  level->listenToPlayerHealth = ListenToPlayerHealth;
  level->markEndLevelTargetCoins = MarkEndLevelTargetCoins;
  level->addTargetController = AddTargetController;
}

}  // namespace game
