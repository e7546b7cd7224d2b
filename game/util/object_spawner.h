#pragma once
// ObjectSpawner: copies a template every `spawnInterval` seconds of scaled
// time while enabled, at the world pose of `spawnTransform` with its local
// scale; optionally each copy is destroyed `spawnedObjectsDestroyTime`
// seconds later. The first copy comes one interval after enabling. The
// schedule keeps its phase: a long frame makes up the copies it covered, so
// spawning follows the interval on average without drift.
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class ObjectSpawner : public engine::Component {
 public:
  engine::TemplateRef objectToSpawn;
  engine::Ref<engine::GameObject> spawnTransform;
  float spawnInterval = 1.0f;  // seconds
  bool destroyEnabled = false;
  float spawnedObjectsDestroyTime = 0.0f;  // seconds
  float timeToNextSpawn = 0.0f;            // run state, seconds

  void Fields(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  // Most copies one frame makes up, so a stall cannot flood the scene.
  static constexpr int kMaxSpawnsPerFrame = 16;
  struct PendingDestroy {
    engine::Ref<engine::GameObject> object;
    float timeLeft = 0.0f;
  };
  void Spawn();
  void TickDestroys(float dt);
  std::vector<PendingDestroy> pendingDestroys_;
};

}  // namespace game
