#pragma once
// PlayerRunner: the bridge run, on the player's root object (a scene
// singleton). The bridge state enables it; from then on it moves the root's
// Transform itself (the body is frozen) along the runner segment's path at
// runnerSectionPlayerRunSpeed, and horizontal drags (or holding Space, which
// stands in for the finger) move the character sideways within the track.
//
// Each frame, in this order: read the drag into the wanted sideways offset
// (clamped to the track, less the monster's width), ease the shown offset
// towards it at 5 per second, place the root on the path, raise
// onPlayerExitedRunnerSegment when the run is exactly at the end, then
// travel on. So the exit event comes on the first frame that begins at the
// end, one frame after the travel got there, and every frame after that
// until the bridge state disables the runner.
//
// The character's death disables the runner; a revive enables it again
// unless the end had been reached.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/scene_singleton.h"

namespace engine {
class Input;
class SplineComponent;
}  // namespace engine

namespace game {

class PlayerCharacter;

// The sideways offsets a runner may take on a track `trackWidth` wide when
// the monster is `visualWidth` wide: [s/2 - w/2, w/2 - s/2]. A monster at
// least as wide as the track has both bounds at 0 and runs on the centre line.
struct RunnerOffsetBounds {
  float min = 0.0f;
  float max = 0.0f;
};
RunnerOffsetBounds RunnerOffsetBoundsFor(float trackWidth, float visualWidth);
float ClampRunnerOffset(float offset, float trackWidth, float visualWidth);

// How fast (per second) the shown sideways offset closes on the wanted one.
inline constexpr float kRunnerOffsetEaseRate = 5.0f;

class PlayerRunner : public SceneSingleton<PlayerRunner> {
 public:
  // --- State ---
  glm::vec2 lastTouch{0.0f};             // pointer position as a fraction of the screen
  float targetHorizontalOffset = 0.0f;   // world units, positive to the path's right
  float currentHorizontalOffset = 0.0f;  // world units
  double currentSplinePercent = 0.0;     // 0 .. 1 along the runner path

  void OnEnable() override;
  void OnStart() override;
  void OnUpdate() override;

  // The player character on this object (or, failing that, in the scene).
  PlayerCharacter* Character();

 private:
  void ReadInput(const engine::Input& input);
  float VisualWidth();
  engine::SplineComponent* RunnerPath();
  void HandleCharacterDied();
  void HandleCharacterRevived();
  engine::Input* GetInput() const;

  engine::Ref<PlayerCharacter> character_;
  bool missingPathReported_ = false;
};

}  // namespace game
