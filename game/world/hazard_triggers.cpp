/*
 * Turns colliders into triggers, and for the kill volume counts how many solid colliders of each
 * character are inside. OnTriggerEnter and OnTriggerExit keep that count in overlaps_, and the
 * kill happens only when it rises from zero.
 */
#include "game/world/hazard_triggers.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/character/character.h"
#include "game/world/world_support.h"

namespace game {

void MakeCollidersTriggers(engine::GameObject& object) {
  // Covers colliders on the object itself, not those on its children.
  for (engine::Collider* collider : object.GetComponents<engine::Collider>()) {
    collider->isTrigger = true;
  }
}

void InstantKillTrigger::OnCreate() {
  MakeCollidersTriggers(Owner());
}

InstantKillTrigger::Overlap* InstantKillTrigger::Find(const Character& character) {
  for (Overlap& overlap : overlaps_)
    if (overlap.character == &character) return &overlap;
  return nullptr;
}

// Only the character's solid colliders count: its mouth and its wide
// highlight volume reaching into the water is not the character falling in.
Character* InstantKillTrigger::Victim(const engine::Collider& other) {
  return other.isTrigger ? nullptr : CharacterOfCollider(other);
}

void InstantKillTrigger::OnTriggerEnter(engine::Collider& other) {
  Character* character = Victim(other);
  if (!character) return;
  Overlap* overlap = Find(*character);
  if (!overlap) {
    overlaps_.push_back({engine::Ref<Character>(character), 0});
    overlap = &overlaps_.back();
  }
  // For a character with two solid colliders, the first entry finds 0 and kills, the second finds
  // 1 and does nothing. Two exits bring the count from 2 to 0, so the next entry kills again.
  if (overlap->colliders++ == 0) character->KillInstantly();
}

void InstantKillTrigger::OnTriggerExit(engine::Collider& other) {
  Character* character = Victim(other);
  if (!character) return;
  // An exit with no recorded entry is ignored, which keeps the count from going negative.
  if (Overlap* overlap = Find(*character); overlap && overlap->colliders > 0) --overlap->colliders;
  // Also drops entries whose character no longer exists, as those may never get their exits.
  std::erase_if(overlaps_, [](const Overlap& o) { return o.colliders == 0 || !o.character; });
}

void JumpTrigger::OnCreate() {
  MakeCollidersTriggers(Owner());
}

}  // namespace game
