#include "game/presentation/presentation_components.h"

#include "game/presentation/camera_manager.h"
#include "game/presentation/runner_camera.h"

namespace game {

void RegisterPresentationComponents(engine::ComponentRegistry& registry) {
  registry.Register<CameraManager>("CameraManager");
  registry.Register<RunnerCamera>("RunnerCamera");
}

}  // namespace game
