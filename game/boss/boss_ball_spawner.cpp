/*
 * Drops balls on a countdown from the end segment's entrance. The component switches itself off
 * when created; the level-complete event places it and switches it on, and the start of the boss
 * fight switches it off again. While it is on, OnUpdate runs the countdown, and SpawnBall draws a
 * lane, turns it into a sideways offset and copies the template there. Placement has to come
 * before the first spawn, since a ball's position is built from the spawner's own position, right
 * and up vectors.
 */
#include "game/boss/boss_ball_spawner.h"

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/level/end_segment.h"
#include "game/level/level_segment.h"
#include "game/world/world_support.h"

namespace game {

float BossBallLaneOffset(int lane, int numberOfLanes, float trackWidth) {
  // The width cancels out: a track of 4 units gives 1.5 - 1.75 = -0.25, and one of 6 gives 2.5 -
  // 2.75, the same.
  const float middle = (trackWidth - 1.0f) / 2.0f - (trackWidth - 0.5f) / 2.0f;
  // Returning here also keeps the division below away from numberOfLanes - 1 = 0.
  if (numberOfLanes < 2) return middle;
  return static_cast<float>(lane) * (trackWidth - 1.0f) / static_cast<float>(numberOfLanes - 1) -
         (trackWidth - 0.5f) / 2.0f;
}

void BossBallSpawner::Fields(engine::FieldVisitor& v) {
  v("bossBallPrefab", bossBallPrefab);
  v("ballSpawnInterval", ballSpawnInterval);
  v("ballSpawnHeight", ballSpawnHeight);
  v("timeToNextBallSpawn", timeToNextBallSpawn);
}

void BossBallSpawner::OnCreate() {
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onLevelGenerationComplete.AddListener(this,
                                               &BossBallSpawner::HandleLevelGenerationComplete);
    hub->onBossFightStarted.AddListener(this, &BossBallSpawner::HandleBossFightStarted);
  } else {
    GetEngine().GetLog().Error(fmt::format(
        "boss: ball spawner \"{}\" found no GameEvents; it never spawns", Owner().Name()));
  }
  // Off until HandleLevelGenerationComplete has placed it, or the countdown would drop balls
  // wherever the template stands.
  SetEnabled(false);
}

void BossBallSpawner::OnDestroy() {
  GameEvents* hub = GameEvents::SceneInstance();
  if (!hub) return;
  hub->onLevelGenerationComplete.RemoveListener(this,
                                                &BossBallSpawner::HandleLevelGenerationComplete);
  hub->onBossFightStarted.RemoveListener(this, &BossBallSpawner::HandleBossFightStarted);
}

void BossBallSpawner::HandleLevelGenerationComplete() {
  // Heard once: the listener goes before anything can fail, so a start that fails below is not
  // tried again and the spawner stays disabled.
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onLevelGenerationComplete.RemoveListener(this,
                                                  &BossBallSpawner::HandleLevelGenerationComplete);
  }
  EndSegment* end = EndSegment::SceneInstance();
  LevelSegment* segment = end ? end->GetLevelSegment() : nullptr;
  const engine::Transform* entrance = segment ? segment->Entrance() : nullptr;
  if (!entrance) {
    GetEngine().GetLog().Error(
        fmt::format("boss: ball spawner \"{}\" found no end segment entrance; no balls this level",
                    Owner().Name()));
    return;
  }
  if (!CheckReady()) return;

  engine::Transform& t = GetTransform();
  const glm::vec3 position = entrance->Position();
  // Set before LookAt, which turns the transform from where it stands towards a point one unit
  // behind the entrance.
  t.SetPosition(position);
  // Forward points back along the bridge, towards its start.
  t.LookAt(position - entrance->Forward());
  SetEnabled(true);
}

bool BossBallSpawner::CheckReady() {
  engine::Log& log = GetEngine().GetLog();
  bool ready = true;
  if (bossBallPrefab.Empty()) {
    log.Error(fmt::format("boss: ball spawner \"{}\" has no bossBallPrefab; no balls this level",
                          Owner().Name()));
    ready = false;
  }
  // A spacing of 0 or less would spawn a ball every frame.
  if (!(ballSpawnInterval > 0.0f)) {
    log.Error(fmt::format(
        "boss: ball spawner \"{}\" has ballSpawnInterval {}, it must be above 0; no balls this "
        "level",
        Owner().Name(), ballSpawnInterval));
    ready = false;
  }
  const GameSettings* settings = WorldSettings();
  // Too few lanes is reported but leaves ready true, because BossBallLaneOffset still gives a
  // usable middle lane.
  if (settings && settings->NumberOfBossBallLanes() < 2 && !reportedLanes_) {
    reportedLanes_ = true;
    log.Error(fmt::format(
        "boss: numberOfBossBallLanes is {}, at least 2 are needed; balls roll in one lane",
        settings->NumberOfBossBallLanes()));
  }
  return ready;
}

void BossBallSpawner::OnUpdate() {
  if (timeToNextBallSpawn <= 0.0f) {
    SpawnBall();
    // Added, not assigned, so a late frame does not stretch the rhythm: at -0.02 with an interval
    // of 1 the countdown restarts from 0.98.
    timeToNextBallSpawn += ballSpawnInterval;
  }
  timeToNextBallSpawn -= GetEngine().GetTime().deltaTime;
}

engine::GameObject* BossBallSpawner::SpawnBall() {
  engine::Engine& engine = GetEngine();
  const GameSettings* settings = WorldSettings();
  const int lanes = settings ? settings->NumberOfBossBallLanes() : 0;
  const float trackWidth = settings ? settings->RunnerTrackWidth() : 0.0f;
  // With no settings there are 0 lanes, and the lane drawn here has no effect on the offset.
  const int lane = engine.GetRandom().Range(0, lanes);

  const engine::Transform& t = GetTransform();
  SpawnOptions options;
  options.position = t.Position() + t.Right() * BossBallLaneOffset(lane, lanes, trackWidth) +
                     t.Up() * ballSpawnHeight;
  return SpawnCopy(engine, bossBallPrefab, options);
}

void BossBallSpawner::HandleBossFightStarted() {
  SetEnabled(false);
}

}  // namespace game
