/*
 * Keeps a food's colliders, visibility and outline in step with the player's level and with the
 * volumes touching it. OnCreate wires a FoodCollider onto each collider object and subscribes to
 * the player and the hub; those events then drive the Apply methods, which can be run repeatedly.
 * The contact handlers only outline the food or report it to a pickup trigger. Health is handed
 * over by Eat, which a caller must invoke with a character level.
 */
#include "game/world/food.h"

#include <set>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/material_asset.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/level/level_generator.h"
#include "game/world/food_collider.h"
#include "game/world/food_highlight_trigger.h"
#include "game/world/food_pickup_trigger.h"

namespace game {

void MaterialSwapDatum::Fields(engine::FieldVisitor& v) {
  v("meshRenderer", meshRenderer);
  v("noOutlineMaterials", noOutlineMaterials);
  v("edibleOutlineMaterials", edibleOutlineMaterials);
  v("nonEdibleOutlineMaterials", nonEdibleOutlineMaterials);
}

void Food::Fields(engine::FieldVisitor& v) {
  v("health", health);
  v("requiredLevel", requiredLevel);
  v("pickupParticleEffect", pickupParticleEffect);
  v("materialSwapData", materialSwapData);
  v("edibleOutlineColor", edibleOutlineColor);
  v("nonEdibleOutlineColor", nonEdibleOutlineColor);
}

void Food::SetRequiredLevel(int level) {
  requiredLevel = level;
  ApplyColliderRule();
  ApplyVisibilityRule();
}

// --- Creation ---

void Food::OnCreate() {
  FindColliders();
  SubscribeToPlayer();
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onLevelGenerationComplete.AddListener(this, &Food::HandleLevelGenerationComplete);
  }
}

void Food::OnStart() {
  // The player may have arrived after the food was made.
  SubscribeToPlayer();
  ApplyColliderRule();
  // A food made this frame may already have been entered by the highlight
  // volume in the physics step before its first frame; that style stands.
  if (!isInFoodHighhlightTrigger_) ApplyOutline(FoodOutline::None);
}

void Food::FindColliders() {
  colliders_.clear();
  std::set<engine::GameObject*> objects;
  for (engine::Collider* collider :
       Owner().GetComponentsInChildren<engine::Collider>(/*includeInactive=*/true)) {
    colliders_.emplace_back(collider);
    // The set collapses several colliders on one object into one entry, which the next loop uses
    // up.
    objects.insert(&collider->Owner());
  }
  // One FoodCollider per collider object, in the order the colliders were found.
  for (const auto& ref : colliders_) {
    engine::GameObject& object = ref->Owner();
    // erase gives 1 the first time an object comes up and 0 afterwards. An object with two
    // colliders is thus wired once; wiring it twice would run the handlers twice per contact.
    if (!objects.erase(&object)) continue;
    FoodCollider* foodCollider = object.GetComponent<FoodCollider>();
    if (!foodCollider) foodCollider = &object.AddComponent<FoodCollider>();
    foodCollider->SetOwningFood(this);
    foodCollider->onTriggerEntered.AddListener(this, &Food::HandleFoodColliderTriggerEnter);
    foodCollider->onTriggerExited.AddListener(this, &Food::HandleFoodColliderTriggerExit);
  }
}

void Food::SubscribeToPlayer() {
  // Called from both OnCreate and OnStart, so the flag keeps the listeners from being added twice.
  // It is set only once a player is found, which leaves the later call free to try again.
  if (subscribedToPlayer_) return;
  PlayerCharacter* player = player_.Get(GetEngine());
  if (!player) return;
  subscribedToPlayer_ = true;
  player->onCharacterHealthUpdated.AddListener(this, &Food::HandleCharacterHealthUpdated);
  player->onCharacterLeveledUp.AddListener(this, &Food::HandleCharacterLeveledUp);
}

// --- The rules ---

void Food::ApplyColliderRule() {
  const std::optional<int> level = PlayerLevel(GetEngine(), player_);
  if (!level) return;
  // With requiredLevel 3, a level 2 player meets solid colliders (2 < 3), and a level 3 player
  // gets triggers.
  const bool solid = *level < requiredLevel;
  for (const auto& ref : colliders_) {
    if (engine::Collider* collider = ref.Get()) collider->isTrigger = !solid;
  }
}

// False when there is no generator or no level data, so food stays visible by default.
bool Food::OnlyEatableFoodShown() const {
  const LevelGenerator* generator = LevelGenerator::SceneInstance();
  const TotalLevelData* level = generator ? generator->LevelGenerationData() : nullptr;
  return level && level->onlyEnableEatableFood;
}

void Food::ApplyVisibilityRule() {
  if (!OnlyEatableFoodShown()) return;
  const std::optional<int> level = PlayerLevel(GetEngine(), player_);
  // Works in both directions, unlike the two event handlers: lowering requiredLevel can show the
  // food and raising it can hide it.
  if (level) Owner().SetActive(*level >= requiredLevel);
}

void Food::HandleCharacterHealthUpdated(Character*) {
  ApplyColliderRule();
}

void Food::HandleCharacterLeveledUp(int level) {
  // Uses the level carried by the event and only ever shows food, bringing back what
  // HandleLevelGenerationComplete hid.
  if (OnlyEatableFoodShown() && level >= requiredLevel) Owner().SetActive(true);
}

void Food::HandleLevelGenerationComplete() {
  if (!OnlyEatableFoodShown()) return;
  const std::optional<int> level = PlayerLevel(GetEngine(), player_);
  if (level && *level < requiredLevel) Owner().SetActive(false);
}

// --- Outline ---

void Food::ApplyOutline(FoodOutline outline) {
  outline_ = outline;
  for (MaterialSwapDatum& datum : materialSwapData) {
    engine::MeshRenderer* renderer = datum.meshRenderer.Get();
    if (!renderer) continue;
    const auto& set = outline == FoodOutline::None     ? datum.noOutlineMaterials
                      : outline == FoodOutline::Edible ? datum.edibleOutlineMaterials
                                                       : datum.nonEdibleOutlineMaterials;
    // Only the first entry of a set is used, and the empty check must come before front(). If the
    // library yields no shared material, the renderer keeps the one it has.
    if (!set.empty() && set.front()) {
      if (auto shared = engine::MaterialLibrary::Of(GetEngine()).Shared(set.front())) {
        renderer->SetSharedMaterial(std::move(shared));
      }
    } else if (outline != FoodOutline::None) {
      renderer->GetMaterial().SetColor("_OutlineColor", outline == FoodOutline::Edible
                                                            ? edibleOutlineColor
                                                            : nonEdibleOutlineColor);
    }
    renderer->SetOutlineEnabled(outline != FoodOutline::None);
  }
}

void Food::HandleFoodColliderTriggerEnter(engine::Collider* other) {
  if (!other) return;
  engine::GameObject& object = other->Owner();
  // Tested before the pickup trigger, so an object carrying both counts as a highlight volume and
  // reports no food hit.
  if (FoodHighlightTrigger* highlight = object.GetComponent<FoodHighlightTrigger>()) {
    // The style is chosen on entry; a level-up inside the volume keeps it.
    const Character* character = highlight->OwningCharacter();
    const bool edible = character && character->CurrentLevel() >= requiredLevel;
    ApplyOutline(edible ? FoodOutline::Edible : FoodOutline::NonEdible);
    // FoodMagnetComponent reads this flag and pulls the food only while it is set.
    isInFoodHighhlightTrigger_ = true;
  } else if (FoodPickupTrigger* pickup = object.GetComponent<FoodPickupTrigger>()) {
    pickup->InvokeFoodHit(this);
  }
}

void Food::HandleFoodColliderTriggerExit(engine::Collider* other) {
  if (!other || !other->Owner().GetComponent<FoodHighlightTrigger>()) return;
  ApplyOutline(FoodOutline::None);
  isInFoodHighhlightTrigger_ = false;
}

// --- Eating ---

int Food::Eat(int characterLevel) {
  // A refused bite leaves used_ false, so the food can still be eaten later. With requiredLevel 2
  // and health 5, Eat(1) gives 0, a following Eat(2) gives 5, and further calls give 0.
  if (used_ || characterLevel < requiredLevel) return 0;
  used_ = true;
  const engine::Transform& t = GetTransform();
  SpawnOptions effect;
  effect.position = t.Position();
  effect.rotation = t.Rotation();
  effect.removeWhenPlayed = true;
  GetEngine().Destroy(Owner());
  SpawnCopy(GetEngine(), pickupParticleEffect, effect);
  return health;
}

}  // namespace game
