/*
 * Ties component classes to the text names under which templates ask for them, filling the
 * registry in one call. The motion components add themselves through their own function; the
 * others are listed one by one, so a new helper needs its header included above and a line in the
 * list.
 */
#include "game/util/util_components.h"

#include "game/util/apply_impulse_when_enabled.h"
#include "game/util/destroy_all_child_colliders.h"
#include "game/util/destroy_if_not_on_screen_shape.h"
#include "game/util/interactable.h"
#include "game/util/motion_components.h"
#include "game/util/object_spawner.h"
#include "game/util/particle_effect_controller.h"
#include "game/util/random_animator_controller.h"
#include "game/util/random_destroy.h"
#include "game/util/random_transform.h"
#include "game/util/select_random_child.h"
#include "game/util/spinner.h"
#include "game/util/trigger_events.h"

namespace game {

void RegisterUtilComponents(engine::ComponentRegistry& registry) {
  RegisterMotionComponents(registry);
  // The name is a separate string, so renaming the class leaves existing templates working, while
  // changing the string breaks those that use it.
  registry.Register<RandomTransform>("RandomTransform");
  registry.Register<SelectRandomChild>("SelectRandomChild");
  registry.Register<Spinner>("Spinner");
  registry.Register<RandomDestroy>("RandomDestroy");
  registry.Register<RandomAnimatorController>("RandomAnimatorController");
  registry.Register<ParticleEffectController>("ParticleEffectController");
  registry.Register<ObjectSpawner>("ObjectSpawner");
  registry.Register<ApplyImpulseWhenEnabled>("ApplyImpulseWhenEnabled");
  registry.Register<DestroyAllChildColliders>("DestroyAllChildColliders");
  registry.Register<DestroyIfNotOnAspectRatio>("DestroyIfNotOnAspectRatio");
  registry.Register<TriggerEvents>("TriggerEvents");
  // The marker has no behaviour, but needs its own entry so that templates can put it on the
  // objects that set off zones.
  registry.Register<TriggerEventActivator>("TriggerEventActivator");
  registry.Register<LightToggle>("LightToggle");
  registry.Register<InteractableTrigger>("InteractableTrigger");
}

}  // namespace game
