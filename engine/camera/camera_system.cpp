/*
 * Holds the registered virtual cameras and brains and steps them after the late updates. Step
 * first moves the rig of each active camera, then gives the same candidate list to each active
 * brain, so brains blend between poses of the current frame. Installing the module also hooks Step
 * into the frame.
 */
#include "engine/camera/camera_system.h"

#include <algorithm>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"

namespace engine {

CameraSystem& CameraSystem::Of(Engine& engine) {
  // Returning early also keeps the hook single: a second AddSystem would advance rigs and blends
  // twice per frame.
  if (CameraSystem* existing = engine.GetModule<CameraSystem>()) return *existing;
  CameraSystem& system = engine.SetModule(std::make_shared<CameraSystem>(engine));
  // The callback holds a plain reference, so the module has to stay alive as long as the engine
  // can run it.
  engine.AddSystem(FrameStage::PostLateUpdate, [&system] { system.Step(); });
  return system;
}

CameraSystem& InstallCameras(Engine& engine) {
  return CameraSystem::Of(engine);
}

namespace {
template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& item) {
  // Compares addresses, so adding a component twice leaves one entry and it is stepped once.
  if (std::none_of(list.begin(), list.end(), [&item](const Ref<T>& r) { return r.Raw() == &item; }))
    list.emplace_back(&item);
}
template <class T>
void RemoveFrom(std::vector<Ref<T>>& list, T& item) {
  std::erase_if(list, [&item](const Ref<T>& r) { return r.Raw() == &item; });
}
}  // namespace

void CameraSystem::Add(VirtualCamera& camera) {
  AddOnce(cameras_, camera);
}
void CameraSystem::Remove(VirtualCamera& camera) {
  RemoveFrom(cameras_, camera);
}
void CameraSystem::Add(CameraBrain& brain) {
  AddOnce(brains_, brain);
}
void CameraSystem::Remove(CameraBrain& brain) {
  RemoveFrom(brains_, brain);
}

bool CameraSystem::IsLive(const VirtualCamera& camera) const {
  return std::any_of(brains_.begin(), brains_.end(),
                     [&camera](const Ref<CameraBrain>& b) { return b && b->IsLive(camera); });
}

void CameraSystem::Step() {
  std::erase_if(cameras_, [](const Ref<VirtualCamera>& r) { return !r; });
  std::erase_if(brains_, [](const Ref<CameraBrain>& r) { return !r; });
  const Time& time = engine_.GetTime();
  std::vector<VirtualCamera*> candidates;
  for (const Ref<VirtualCamera>& ref : cameras_) {
    VirtualCamera* camera = ref.Get();
    if (!camera || !camera->IsActiveAndEnabled()) continue;
    // Rigs take the scaled delta even when a brain ignores the time scale, so damping and blending
    // can run at different speeds.
    camera->UpdateRig(time.deltaTime);
    candidates.push_back(camera);
  }
  // A snapshot: a brain's listeners may switch cameras or brains.
  const std::vector<Ref<CameraBrain>> brains = brains_;
  for (const Ref<CameraBrain>& ref : brains) {
    // An earlier brain's listener may have disabled this one after the snapshot, so its state is
    // tested again here. A brain added meanwhile waits for the next Step.
    CameraBrain* brain = ref.Get();
    if (brain && brain->IsActiveAndEnabled())
      brain->Step(candidates, time.deltaTime, time.unscaledDeltaTime);
  }
}

void RegisterCameraComponents(ComponentRegistry& registry) {
  registry.Register<Camera>("Camera");
  registry.Register<VirtualCamera>("VirtualCamera");
  registry.Register<CameraBrain>("CameraBrain");
}

}  // namespace engine
