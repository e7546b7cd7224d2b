/*
 * Ties component names to their classes in the engine's registry, with one Register call for each
 * component.
 */
#include "game/presentation/presentation_components.h"

#include "game/presentation/audio_manager.h"
#include "game/presentation/button_feedback.h"
#include "game/presentation/camera_manager.h"
#include "game/presentation/fight_feedback.h"
#include "game/presentation/haptics_manager.h"
#include "game/presentation/one_shot_audio_source.h"
#include "game/presentation/runner_camera.h"

namespace game {

void RegisterPresentationComponents(engine::ComponentRegistry& registry) {
  // The string is the key that templates use, independent of the C++ class name. Renaming a class
  // leaves templates working as long as its string stays, while changing a string means changing
  // the templates that use it.
  registry.Register<CameraManager>("CameraManager");
  registry.Register<RunnerCamera>("RunnerCamera");
  registry.Register<FightFeedback>("FightFeedback");
  registry.Register<AudioManager>("AudioManager");
  registry.Register<HapticsManager>("HapticsManager");
  registry.Register<OneShotAudioSource>("OneShotAudioSource");
  registry.Register<OneShot2DAudioSource>("OneShot2DAudioSource");
  registry.Register<PlayAudioOnButtonClick>("PlayAudioOnButtonClick");
  registry.Register<PlayHapticOnButtonClick>("PlayHapticOnButtonClick");
}

}  // namespace game
