/*
 * Shared lookups and effect spawning for world objects. Player queries go through a caller-held
 * PlayerCharacterRef, while SpawnCopy builds, poses and then activates a template copy, in that
 * order.
 */
#include "game/world/world_support.h"

#include "engine/assets/templates.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/character/player_character.h"
#include "game/character/runner_section_character_collider.h"
#include "game/core/asset_accessor.h"
#include "game/util/particle_effect_controller.h"
#include "game/world/character_collider.h"

namespace game {

PlayerCharacter* PlayerCharacterRef::Get(engine::Engine& engine) {
  if (PlayerCharacter* player = player_.Get()) return player;
  // A failed search is not remembered, so every call searches the scene again until a player
  // exists.
  player_.Reset(engine.FindObjectOfType<PlayerCharacter>());
  return player_.Get();
}

const GameSettings* WorldSettings() {
  AssetAccessor* accessor = AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}

std::optional<int> PlayerLevel(engine::Engine& engine, PlayerCharacterRef& player) {
  if (PlayerCharacter* p = player.Get(engine)) return p->CurrentLevel();
  return std::nullopt;
}

engine::GameObject* SpawnCopy(engine::Engine& engine, const engine::TemplateRef& prefab,
                              const SpawnOptions& options) {
  if (prefab.Empty()) return nullptr;
  engine::InstantiateOptions instantiate;
  instantiate.parent = options.parent;
  // The build bracket holds activation back until the pose and the optional particle controller
  // are in place.
  engine.BeginBuild();
  engine::GameObject* copy = engine::Instantiate(engine, prefab.Path(), instantiate);
  engine.EndBuild();
  if (!copy) return nullptr;
  engine::Transform& t = copy->GetTransform();
  if (options.parent) {
    t.SetLocalPosition(options.position);
    t.SetLocalRotation(options.rotation);
  } else {
    t.SetPositionAndRotation(options.position, options.rotation);
  }
  if (options.removeWhenPlayed && !copy->GetComponent<ParticleEffectController>()) {
    copy->AddComponent<ParticleEffectController>();
  }
  // Still building here means an outer build encloses this call, so activation is not done here.
  if (!engine.Building()) engine.ActivateTree(*copy);
  return copy;
}

// Only the collider's own object is checked, not its parents, unlike CharacterOfCollider.
bool IsPlayerCollider(const engine::Collider& collider) {
  const engine::GameObject& object = collider.Owner();
  return object.GetComponent<CharacterCollider>() ||
         object.GetComponent<RunnerSectionCharacterCollider>();
}

Character* CharacterOfCollider(const engine::Collider& collider) {
  return collider.Owner().GetComponentInParent<Character>();
}

int LayerNamed(engine::Engine& engine, std::string_view name) {
  return engine.Layers().NameToLayer(name);
}

}  // namespace game
