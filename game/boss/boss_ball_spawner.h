#pragma once
// BossBallSpawner: drops boss balls into random lanes of the bridge at a
// fixed interval, from the boss's end of it. One per game scene.
//
// It waits, disabled, until the level is generated; then it stands at the
// end segment's entrance facing back along the bridge and spawns through the
// main menu, island and bridge phases. The boss fight disables it for good.
// Lanes are drawn from the engine's seeded random source, so a level plays
// the same balls for the same seed and frame times.
#include "engine/assets/assets.h"
#include "engine/core/component.h"

namespace game {

// The sideways offset of `lane` (0 to numberOfLanes - 1) from the spawner's
// centre line, along its right vector: the lanes span trackWidth - 1 units,
// their middle 0.25 units to the spawner's left (3 lanes on a 4-unit track
// lie at -1.75, -0.25 and 1.25). Fewer than 2 lanes have no spacing: the one
// lane is that middle.
float BossBallLaneOffset(int lane, int numberOfLanes, float trackWidth);

class BossBallSpawner : public engine::Component {
 public:
  // --- Authored ---
  engine::TemplateRef bossBallPrefab;  // a ball template (a BossBall on its root)
  float ballSpawnInterval = 1.0f;      // seconds between two balls
  float ballSpawnHeight = 2.0f;        // above the spawner
  // Countdown to the next ball, seconds; negative spawns at once.
  float timeToNextBallSpawn = -1.0f;

  void Fields(engine::FieldVisitor& v) override;

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

  // Drops one ball now: a random lane, ballSpawnHeight above the spawner.
  // Returns it, or nullptr when the template cannot be made.
  engine::GameObject* SpawnBall();

 private:
  void HandleLevelGenerationComplete();
  void HandleBossFightStarted();
  // Whether the authored values and settings let the spawner run; logs each
  // problem once.
  bool CheckReady();

  bool reportedLanes_ = false;
};

}  // namespace game
