/*
 * Decides on creation which coin targets the arena shows. The settings choose between the random
 * and the progressive set; without settings the progressive one is used. Only the progressive
 * targets are then gone through one by one, with the save data deciding which show. In both modes
 * the owner is finally handed to the marking hook, if there is one.
 */
#include "game/level/end_level_targets.h"

#include "engine/core/engine.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/level/level_generator.h"
#include "game/level/level_world_hooks.h"

namespace game {

void EndLevelTargets::OnCreate() {
  const GameSettings* settings = LevelGenerator::Settings();
  randomMode_ = settings && settings->EndLevelRandomTargetsEnabled();
  if (engine::GameObject* random = randomTargets.Get()) random->SetActive(randomMode_);
  if (engine::GameObject* progressive = progressiveTargets.Get())
    progressive->SetActive(!randomMode_);
  if (!randomMode_) SetUpProgressiveTargets();
  auto* hooks = GetEngine().GetModule<LevelWorldHooks>();
  if (hooks && hooks->markEndLevelTargetCoins) hooks->markEndLevelTargetCoins(Owner());
}

void EndLevelTargets::SetUpProgressiveTargets() {
  auto* hooks = GetEngine().GetModule<LevelWorldHooks>();
  // Without a save store (tools, tests) every target shows.
  SaveDataManager* save = SaveDataManager::SceneInstance();
  for (std::size_t i = 0; i < targets.size(); ++i) {
    engine::GameObject* target = targets[i].Get();
    if (!target) continue;
    // The slot number is the save id, so an empty slot still uses one up: with slot 1 empty, the
    // next target keeps id 2.
    const int id = static_cast<int>(i);
    if (hooks && hooks->addTargetController) hooks->addTargetController(*target, id);
    target->SetActive(!save || save->GetTargetEnabled(id));
  }
}

void EndLevelTargets::Fields(engine::FieldVisitor& v) {
  v("randomTargets", randomTargets);
  v("progressiveTargets", progressiveTargets);
  v("targets", targets);
}

}  // namespace game
