#pragma once
// CameraSystem: the engine module that steps the camera brains and the
// virtual cameras in FrameStage::PostLateUpdate (see camera.h). Installed
// on first use; InstallCameras makes that explicit at start-up.
#include <cstdint>
#include <vector>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"

namespace engine {

class ComponentRegistry;
class Engine;

// The engine module that steps brains and virtual cameras.
class CameraSystem {
 public:
  explicit CameraSystem(Engine& engine) : engine_(engine) {}
  static CameraSystem& Of(Engine& engine);  // installed on first use

  void Add(VirtualCamera& camera);
  void Remove(VirtualCamera& camera);
  void Add(CameraBrain& brain);
  void Remove(CameraBrain& brain);
  std::uint64_t NextActivationOrder() { return ++activations_; }
  bool IsLive(const VirtualCamera& camera) const;
  void Step();

 private:
  Engine& engine_;
  std::vector<Ref<VirtualCamera>> cameras_;
  std::vector<Ref<CameraBrain>> brains_;
  std::uint64_t activations_ = 0;
};

CameraSystem& InstallCameras(Engine& engine);
void RegisterCameraComponents(ComponentRegistry& registry);

}  // namespace engine
