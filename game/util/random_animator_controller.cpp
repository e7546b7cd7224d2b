/*
 * Swaps in one randomly chosen controller path when the component is created.
 */
#include "game/util/random_animator_controller.h"

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace game {

void RandomAnimatorController::Fields(engine::FieldVisitor& v) {
  v("animatorOverrideControllers", animatorOverrideControllers);
}

void RandomAnimatorController::OnCreate() {
  if (animatorOverrideControllers.empty()) return;
  // The index relies on Range leaving out its upper bound. The draw is spent even when no Animator
  // is found below.
  const int index =
      GetEngine().GetRandom().Range(0, static_cast<int>(animatorOverrideControllers.size()));
  if (auto* animator = GetComponent<engine::Animator>()) {
    animator->SetControllerPath(animatorOverrideControllers[static_cast<std::size_t>(index)]);
  }
}

}  // namespace game
