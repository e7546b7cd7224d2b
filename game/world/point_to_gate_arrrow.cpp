#include "game/world/point_to_gate_arrrow.h"

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/level/level_segment.h"
#include "game/level/start_segment.h"

namespace game {

namespace {
bool AtFullHealth(const Character& character) {
  const int maxHealth = character.MaxHealth();
  // Full health only: crossing a lower level's threshold does not count.
  return maxHealth > 0 && character.CurrentHealth() >= maxHealth;
}
}  // namespace

void PointToGateArrrow::OnCreate() {
  if (!SubscribeToPlayer()) {
    // Laid out before the player exists: listen once the level is complete.
    if (GameEvents* hub = GameEvents::SceneInstance()) {
      hub->onLevelGenerationComplete.AddListener(this,
                                                 &PointToGateArrrow::HandleLevelGenerationComplete);
    }
  }
  // An arrow first made active by the start segment at full health is made
  // right then: it stays shown instead of hiding until the next update.
  if (PlayerCharacter* player = player_.Get(GetEngine()); player && AtFullHealth(*player)) {
    HandleCharacterHealthUpdated(player);
    return;
  }
  Owner().SetActive(false);
}

bool PointToGateArrrow::SubscribeToPlayer() {
  PlayerCharacter* player = player_.Get(GetEngine());
  if (!player) return false;
  player->onCharacterHealthUpdated.AddListener(this,
                                               &PointToGateArrrow::HandleCharacterHealthUpdated);
  player->onCharacterEnteredRunnerSegment.AddListener(
      this, &PointToGateArrrow::HandleCharacterEnteredRunnerSegment);
  return true;
}

void PointToGateArrrow::HandleLevelGenerationComplete() {
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onLevelGenerationComplete.RemoveListener(
        this, &PointToGateArrrow::HandleLevelGenerationComplete);
  }
  SubscribeToPlayer();
}

void PointToGateArrrow::HandleCharacterHealthUpdated(Character* character) {
  if (!character || !AtFullHealth(*character)) return;
  character->onCharacterHealthUpdated.RemoveListener(
      this, &PointToGateArrrow::HandleCharacterHealthUpdated);
  Owner().SetActive(true);
}

void PointToGateArrrow::HandleCharacterEnteredRunnerSegment() {
  // Both listeners go: an arrow left listening to health would come back on
  // the bridge at the next full-health update.
  if (PlayerCharacter* player = player_.Get(GetEngine())) {
    player->onCharacterHealthUpdated.RemoveListener(
        this, &PointToGateArrrow::HandleCharacterHealthUpdated);
    player->onCharacterEnteredRunnerSegment.RemoveListener(
        this, &PointToGateArrrow::HandleCharacterEnteredRunnerSegment);
  }
  Owner().SetActive(false);
}

void PointToGateArrrow::OnUpdate() {
  StartSegment* start = StartSegment::SceneInstance();
  LevelSegment* segment = start ? start->GetLevelSegment() : nullptr;
  const engine::Transform* exit = segment ? segment->Exit() : nullptr;
  if (!exit) return;
  engine::Transform& t = GetTransform();
  const glm::vec3 position = t.Position();
  const glm::vec3 exitPosition = exit->Position();
  const glm::vec3 target(exitPosition.x, position.y, exitPosition.z);
  if (glm::length(target - position) > 1e-5f) t.LookAt(target);
}

}  // namespace game
