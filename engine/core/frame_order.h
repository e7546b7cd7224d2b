#pragma once
// The order of one frame, as Engine::Step runs it:
//
//   1. Input           systems of this stage read the platform's events
//   2. Fixed steps     zero or more, from the scaled frame time; each runs
//                        OnFixedUpdate of every enabled component, then the
//                        Physics stage (step, then contact and trigger callbacks)
//   3. Starts          OnStart of components enabled since the last frame
//   4. Update          OnUpdate
//   5. Sequences       timed sequences that are due resume
//   6. Animation       animators advance, fire clip events and state callbacks
//   7. LateUpdate      OnLateUpdate (cameras follow here)
//   8. Destruction     objects destroyed this frame get OnDisable/OnDestroy and go
//   9. SceneOps        pending scene loads and unloads advance
//  10. Render          the renderer draws (absent headless)
//
// Modules hook a stage with Engine::AddSystem; components only override hooks.
namespace engine {

enum class FrameStage {
  Input,
  Physics,  // runs inside each fixed step, after OnFixedUpdate
  Animation,
  PostLateUpdate,  // after OnLateUpdate, before destruction (camera brain, UI layout)
  Render,
};

}  // namespace engine
