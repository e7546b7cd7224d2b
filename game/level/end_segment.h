#pragma once
// EndSegment: the boss arena at the end of the bridge, one per level (a
// scene singleton). It holds the player's and the boss's fight poses and
// creates the level's boss once generation is complete: the settings' boss
// override when enabled, else a boss of a random unlocked character (through
// LevelWorldHooks), else the arena's own placeholder boss.
//
// On its first frame it marks the coin pickups inside it as end-of-level
// targets (again through LevelWorldHooks).
#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/core/scene_singleton.h"

namespace game {

class LevelSegment;

class EndSegment : public SceneSingleton<EndSegment> {
 public:
  engine::Transform* BossFightPlayerTransform() const;
  engine::Transform* BossFightBossTransform() const;
  // The LevelSegment on this object, found at first use.
  LevelSegment* GetLevelSegment();
  // The boss this arena created; empty before generation completes.
  engine::GameObject* Boss() const { return boss_.Get(); }

  // Creates the boss now (what onLevelGenerationComplete does); does nothing
  // when a boss exists already. Returns the boss, or nullptr with an error.
  engine::GameObject* CreateBoss();

  void OnCreate() override;
  void OnStart() override;
  void Fields(engine::FieldVisitor& v) override;

  engine::Ref<engine::GameObject> bossFightPlayerTransform;
  engine::Ref<engine::GameObject> bossFightBossTransform;
  // The boss when no override is set and no roster answers.
  engine::TemplateRef bossPlaceholderPrefab;

 private:
  void HandleLevelGenerationComplete();
  std::string ChooseBossTemplate();

  engine::Ref<LevelSegment> levelSegment_;
  engine::Ref<engine::GameObject> boss_;
};

}  // namespace game
