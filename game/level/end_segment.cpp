/*
 * Creates the level's boss at the arena's boss pose once the level has been generated. OnCreate
 * subscribes to the completion event, whose handler unsubscribes and calls CreateBoss; that asks
 * ChooseBossTemplate for a path and keeps the new object in boss_. The choice falls through three
 * sources in order, and the first usable path wins. The hooks module is optional, so each use
 * tests both the module and the function in it.
 */
#include "game/level/end_segment.h"

#include <fmt/format.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/level/level_generator.h"
#include "game/level/level_segment.h"
#include "game/level/level_world_hooks.h"

namespace game {

namespace {
engine::Transform* TransformOf(const engine::Ref<engine::GameObject>& ref) {
  engine::GameObject* object = ref.Get();
  return object ? &object->GetTransform() : nullptr;
}
}  // namespace

engine::Transform* EndSegment::BossFightPlayerTransform() const {
  return TransformOf(bossFightPlayerTransform);
}

engine::Transform* EndSegment::BossFightBossTransform() const {
  return TransformOf(bossFightBossTransform);
}

// The lookup is repeated on each call while nothing has been found, so the result can be nullptr.
LevelSegment* EndSegment::GetLevelSegment() {
  if (!levelSegment_) levelSegment_.Reset(GetComponent<LevelSegment>());
  return levelSegment_.Get();
}

void EndSegment::OnCreate() {
  if (GameEvents* events = GameEvents::SceneInstance())
    events->onLevelGenerationComplete.AddListener(this, &EndSegment::HandleLevelGenerationComplete);
}

void EndSegment::OnStart() {
  auto* hooks = GetEngine().GetModule<LevelWorldHooks>();
  if (hooks && hooks->markEndLevelTargetCoins) hooks->markEndLevelTargetCoins(Owner());
}

void EndSegment::HandleLevelGenerationComplete() {
  // Unsubscribing first makes this a one-time handler: a later completion event does not reach
  // this segment.
  if (GameEvents* events = GameEvents::SceneInstance())
    events->onLevelGenerationComplete.RemoveListener(this,
                                                     &EndSegment::HandleLevelGenerationComplete);
  CreateBoss();
}

std::string EndSegment::ChooseBossTemplate() {
  const GameSettings* settings = LevelGenerator::Settings();
  // The switch alone is not enough: with the override enabled but its path empty, the choice goes
  // on to the hook.
  if (settings && settings->bossOverrideEnabled && !settings->bossOverride.Empty())
    return settings->bossOverride.Path();
  auto* hooks = GetEngine().GetModule<LevelWorldHooks>();
  if (hooks && hooks->chooseBossTemplate) {
    std::string chosen = hooks->chooseBossTemplate(GetEngine().GetRandom());
    // An empty string from the hook means it has no boss to offer, and the placeholder is used.
    if (!chosen.empty()) return chosen;
  }
  return bossPlaceholderPrefab.Path();
}

engine::GameObject* EndSegment::CreateBoss() {
  if (boss_) return boss_.Get();
  std::string path = ChooseBossTemplate();
  if (path.empty()) {
    GetEngine().GetLog().Error(
        fmt::format("EndSegment \"{}\": no boss template to create", Owner().Name()));
    return nullptr;
  }
  engine::InstantiateOptions options;
  // Without a pose the options keep their defaults and the boss is still created.
  if (engine::Transform* pose = BossFightBossTransform()) {
    options.position = pose->Position();
    options.rotation = pose->Rotation();
  }
  boss_.Reset(engine::Instantiate(GetEngine(), path, options));
  if (engine::GameObject* boss = boss_.Get())
    GetEngine().GetLog().Infof("level: the boss is \"{}\" from {}", boss->Name(), path);
  return boss_.Get();
}

void EndSegment::Fields(engine::FieldVisitor& v) {
  v("bossFightPlayerTransform", bossFightPlayerTransform, engine::kRequired);
  v("bossFightBossTransform", bossFightBossTransform, engine::kRequired);
  v("bossPlaceholderPrefab", bossPlaceholderPrefab);
}

}  // namespace game
