#pragma once
// RunnerSegment: the bridge, one per level (a scene singleton). Its runner
// path is what the character follows on its own and what the boss balls
// roll along; RunnerGround marks the bridge's ground colliders (the balls
// bounce on them).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/render_components.h"
#include "engine/spline/spline_component.h"
#include "game/core/game_events.h"
#include "game/core/scene_singleton.h"

namespace game {

// A marker on the bridge's ground colliders; no data, no behaviour.
class RunnerGround : public engine::Component {};

class RunnerSegment : public SceneSingleton<RunnerSegment> {
 public:
  // The runner path; nullptr when the segment has none (an error when created).
  engine::SplineComponent* RunnerPathSpline() const { return runnerPathSpline.Get(); }
  // Where on the path (0 to 1) boss balls are removed: the point
  // bossBallDestroyDistanceSplineEnd along the path from its start.
  double BossBallsDestroySplinePercentage() const { return bossBallsDestroySplinePercentage; }

  void OnCreate() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

  engine::Ref<engine::SplineComponent> runnerPathSpline;
  engine::Ref<engine::MeshRenderer> runnerSectionMeshRenderer;
  double bossBallsDestroySplinePercentage = 0.0;

 private:
  void CheckGround();
  void ComputeBossBallsDestroyPercentage();
  void HandleRunnerSectionColorChanged(Color color);
};

}  // namespace game
