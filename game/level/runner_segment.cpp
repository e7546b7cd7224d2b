/*
 * Prepares a runner segment on creation: it checks for ground, subscribes to colour changes and
 * works out where on the path spline boss balls are destroyed. The settings come through
 * LevelGenerator::Settings(), so a generator's own setup applies here too.
 */
#include "game/level/runner_segment.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/core/game_settings.h"
#include "game/level/level_generator.h"

namespace game {

void RunnerSegment::OnCreate() {
  CheckGround();
  if (GameEvents* events = GameEvents::SceneInstance())
    events->onRunnerSectionColorChanged.AddListener(
        this, &RunnerSegment::HandleRunnerSectionColorChanged);
  ComputeBossBallsDestroyPercentage();
}

void RunnerSegment::OnDestroy() {
  if (GameEvents* events = GameEvents::SceneInstance())
    events->onRunnerSectionColorChanged.RemoveListener(
        this, &RunnerSegment::HandleRunnerSectionColorChanged);
}

void RunnerSegment::CheckGround() {
  bool hasGround = false;
  // Searches from the children down, so a RunnerGround on the segment's root does not count. A
  // missing ground is only logged, and creation continues.
  for (engine::GameObject* child : Owner().Children())
    if (child->GetComponentInChildren<RunnerGround>(/*includeInactive=*/true)) hasGround = true;
  if (!hasGround)
    GetEngine().GetLog().Error("No RunnerGround component found in the runner segment " +
                               Owner().Name());
}

void RunnerSegment::ComputeBossBallsDestroyPercentage() {
  const engine::SplineComponent* path = runnerPathSpline.Get();
  if (!path) {
    GetEngine().GetLog().Error("No runner path spline found in the runner segment " +
                               Owner().Name());
    // Leaves bossBallsDestroySplinePercentage at the value it had.
    return;
  }
  const GameSettings* settings = LevelGenerator::Settings();
  // On a path of length 100 with a distance of 20, the travel is 80 back from the end, which stops
  // 20 from the start. Without settings the distance is 0 and the travel covers the whole path.
  const double fromStart = settings ? settings->bossBallDestroyDistanceSplineEnd : 0.0;
  // Back from the end by all but that distance: the point that far from the start.
  bossBallsDestroySplinePercentage =
      path->Travel(1.0, path->Length() - fromStart, engine::SplineDirection::Backward);
}

void RunnerSegment::HandleRunnerSectionColorChanged(Color color) {
  if (engine::MeshRenderer* surface = runnerSectionMeshRenderer.Get())
    surface->GetMaterial().SetBaseColor(color);
}

void RunnerSegment::Fields(engine::FieldVisitor& v) {
  v("runnerPathSpline", runnerPathSpline, engine::kRequired);
  v("runnerSectionMeshRenderer", runnerSectionMeshRenderer);
}

}  // namespace game
