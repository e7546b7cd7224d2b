#pragma once
// EndLevelTargets: the coin targets in the boss arena that the flying boss
// can hit. In random mode (GameSettings.EndLevelRandomTargetsEnabled) the
// random set shows every level; in progressive mode each target of
// `targets` shows only while the save data has it enabled, so a target the
// boss hit once stays gone in later levels.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace game {

class EndLevelTargets : public engine::Component {
 public:
  bool RandomMode() const { return randomMode_; }

  void OnCreate() override;
  void Fields(engine::FieldVisitor& v) override;

  engine::Ref<engine::GameObject> randomTargets;
  engine::Ref<engine::GameObject> progressiveTargets;
  // The progressive targets in index order; each holds a coin pickup.
  std::vector<engine::Ref<engine::GameObject>> targets;

 private:
  void SetUpProgressiveTargets();
  bool randomMode_ = false;
};

}  // namespace game
