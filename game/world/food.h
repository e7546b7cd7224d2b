#pragma once
// Food: what the monster eats to gain health. It needs a minimum character
// level: below it the food is solid and stops the character (too weak to
// eat it); at or above it the food is a trigger the character passes through
// and eats when its mouth (FoodPickupTrigger) touches it. Near the character
// (inside its FoodHighlightTrigger) the food is outlined in an edible or a
// non-edible style.
//
// The Food sits on the root of a food template; every collider of its tree
// gets a FoodCollider on creation, through which the food hears its trigger
// contacts. It follows the player character's health (collider rule) and
// level (visibility rule, for levels that show only eatable food).
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/material_asset.h"
#include "engine/render/render_components.h"
#include "game/world/world_support.h"

namespace engine {
class Collider;
}

namespace game {

class Character;
class FoodCollider;

// The looks of one renderer of a food. Each list is a complete material set
// for that renderer; the renderers draw with one material, so a set holds
// one entry (an empty set keeps the renderer's own material). The outline
// is switched on for the two outlined sets and off for the plain one.
struct MaterialSwapDatum {
  engine::Ref<engine::MeshRenderer> meshRenderer;
  std::vector<engine::AssetRef<engine::MaterialAsset>> noOutlineMaterials;
  std::vector<engine::AssetRef<engine::MaterialAsset>> edibleOutlineMaterials;
  std::vector<engine::AssetRef<engine::MaterialAsset>> nonEdibleOutlineMaterials;
  void Fields(engine::FieldVisitor& v);
};

// Which of the three material sets a food shows.
enum class FoodOutline { None, Edible, NonEdible };

class Food : public engine::Component {
 public:
  // --- Authored ---
  int health = 1;                            // the health the food gives
  int requiredLevel = 1;                     // the lowest character level that can eat it
  engine::TemplateRef pickupParticleEffect;  // played where the food was eaten; may be empty
  std::vector<MaterialSwapDatum> materialSwapData;
  // The outline's colour where a renderer's outlined set is empty (it keeps
  // its own material): food the character can eat reads apart from food too
  // big for it.
  glm::vec4 edibleOutlineColor{0.1f, 0.08f, 0.12f, 1.0f};
  glm::vec4 nonEdibleOutlineColor{0.1f, 0.08f, 0.12f, 1.0f};

  void Fields(engine::FieldVisitor& v) override;

  int Health() const { return health; }
  int RequiredLevel() const { return requiredLevel; }
  // Also reapplies the collider and visibility rules for the player
  // character (the any-level-food bonus lowers it to 1).
  void SetRequiredLevel(int level);
  bool Used() const { return used_; }
  bool IsInFoodHighhlightTrigger() const { return isInFoodHighhlightTrigger_; }
  FoodOutline CurrentOutline() const { return outline_; }
  // Every collider of the food's tree, found on creation.
  const std::vector<engine::Ref<engine::Collider>>& Colliders() const { return colliders_; }

  // Eats the food: its health, or 0 when it is already eaten or needs a
  // higher level. Eating destroys the food's object (at the end of the
  // frame) and plays the pickup effect where it stood.
  int Eat(int characterLevel);

  // The collider rule: solid colliders while the player character is below
  // requiredLevel, triggers otherwise. Nothing changes without a player.
  void ApplyColliderRule();

  void OnCreate() override;
  void OnStart() override;

 private:
  void FindColliders();
  void SubscribeToPlayer();
  bool OnlyEatableFoodShown() const;
  void ApplyVisibilityRule();
  void ApplyOutline(FoodOutline outline);
  void HandleFoodColliderTriggerEnter(engine::Collider* other);
  void HandleFoodColliderTriggerExit(engine::Collider* other);
  void HandleCharacterHealthUpdated(Character* character);
  void HandleCharacterLeveledUp(int level);
  void HandleLevelGenerationComplete();

  std::vector<engine::Ref<engine::Collider>> colliders_;
  PlayerCharacterRef player_;
  bool subscribedToPlayer_ = false;
  bool used_ = false;
  bool isInFoodHighhlightTrigger_ = false;
  FoodOutline outline_ = FoodOutline::None;
};

}  // namespace game
