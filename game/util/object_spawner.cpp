/*
 * Runs a countdown that makes copies of a template, and a list of timers that destroys them again.
 * Enabling resets the countdown; each update first ages the copies already made, then spawns what
 * is due, then subtracts the frame's time. A copy made in this frame is therefore not aged until
 * the next one.
 */
#include "game/util/object_spawner.h"

#include <algorithm>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace game {

void ObjectSpawner::Fields(engine::FieldVisitor& v) {
  v("objectToSpawn", objectToSpawn);
  v("spawnTransform", spawnTransform);
  v("spawnInterval", spawnInterval);
  v("destroyEnabled", destroyEnabled);
  v("spawnedObjectsDestroyTime", spawnedObjectsDestroyTime);
}

void ObjectSpawner::OnEnable() {
  timeToNextSpawn = spawnInterval;
}

void ObjectSpawner::OnUpdate() {
  const float dt = GetEngine().GetTime().deltaTime;
  TickDestroys(dt);
  // An interval of 0 or less spawns once a frame instead of looping forever.
  for (int i = 0; i < kMaxSpawnsPerFrame && timeToNextSpawn <= 0.0f; ++i) {
    // Adding the interval, rather than resetting to it, keeps the overshoot. With an interval of
    // 0.1 and -0.25 left, three copies follow (-0.15, -0.05, 0.05); whatever the cap cuts off
    // stays owed to later frames.
    timeToNextSpawn += spawnInterval;
    Spawn();
    if (spawnInterval <= 0.0f) break;
  }
  timeToNextSpawn -= dt;
}

void ObjectSpawner::Spawn() {
  engine::GameObject* at = spawnTransform.Get();
  if (objectToSpawn.Empty() || !at) return;
  engine::InstantiateOptions options;
  options.position = at->GetTransform().Position();
  options.rotation = at->GetTransform().Rotation();
  engine::GameObject* copy = engine::Instantiate(GetEngine(), objectToSpawn.Path(), options);
  if (!copy) return;
  copy->GetTransform().SetLocalScale(at->GetTransform().LocalScale());
  if (destroyEnabled) pendingDestroys_.push_back({copy, spawnedObjectsDestroyTime});
}

void ObjectSpawner::TickDestroys(float dt) {
  for (PendingDestroy& pending : pendingDestroys_) {
    pending.timeLeft -= dt;
    // The copy may already have gone some other way; its entry is then dropped below without a
    // Destroy.
    if (pending.timeLeft <= 0.0f && pending.object) GetEngine().Destroy(*pending.object);
  }
  std::erase_if(pendingDestroys_,
                [](const PendingDestroy& p) { return p.timeLeft <= 0.0f || !p.object; });
}

}  // namespace game
