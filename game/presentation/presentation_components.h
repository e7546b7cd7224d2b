#pragma once
#include "engine/core/engine.h"

namespace game {

// CameraManager, RunnerCamera, AudioManager, HapticsManager, the one-shot
// sounds and the button feedback, by the names templates use.
void RegisterPresentationComponents(engine::ComponentRegistry& registry);

}  // namespace game
