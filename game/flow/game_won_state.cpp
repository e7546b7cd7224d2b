/*
 * Entering the won state runs one straight pass: the event goes out first, then a landing position
 * is found, turned into a score-block multiplier and applied to the character's coins for this
 * level. Each enabling multiplies the total as it stands then, so the state is meant to be entered
 * once per level.
 */
#include "game/flow/game_won_state.h"

#include <optional>

#include "engine/core/engine.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/flow/flow_hooks.h"
#include "game/flow/level_manager.h"
#include "game/level/end_segment.h"
#include "game/level/level_generator.h"

namespace game {

namespace {

// An unset hook and a hook that answers nullopt both fall through to the arena's boss object.
std::optional<glm::vec3> BossLandingPosition(engine::Engine& engine) {
  if (auto& hook = FlowHooks::Of(engine).bossLandingPosition)
    if (std::optional<glm::vec3> position = hook()) return position;
  EndSegment* arena = EndSegment::SceneInstance();
  if (engine::GameObject* boss = arena ? arena->Boss() : nullptr)
    return boss->GetTransform().Position();
  return std::nullopt;
}

}  // namespace

void GameWonState::OnCreate() {
  SetEnabled(false);
}

void GameWonState::OnEnable() {
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onGameWonStateEntered.Invoke();
  PlayerCharacter* character = FindPlayerCharacter();
  LevelGenerator* generator = LevelGenerator::SceneInstance();
  const std::optional<glm::vec3> landing = BossLandingPosition(GetEngine());
  if (!character || !generator || !landing) {
    GetEngine().GetLog().Warning(
        "GameWonState: no boss, generator or player character; the level's coins are not "
        "multiplied");
    return;
  }
  const int multiplier = generator->GetBonusMultiplierForEndPosition(*landing);
  // With 12 coins collected and a multiplier of 3, the level's total becomes 36.
  character->SetCoinsCollectedInThisLevel(character->CoinsCollectedInThisLevel() * multiplier);
}

}  // namespace game
