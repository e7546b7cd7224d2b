/*
 * Moves the root along the runner path by a percentage and adds a sideways offset that the player
 * drags. Input changes only the target offset; the current offset eases after it and is the one
 * used for placement. OnStart takes both offsets from where the character stands, and death and
 * revival switch the component off and on without resetting its progress.
 */
#include "game/character/player_runner.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/spline/spline_component.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/level/runner_segment.h"

namespace game {

namespace {

constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};

const GameSettings* Settings() {
  AssetAccessor* accessor = AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}

}  // namespace

RunnerOffsetBounds RunnerOffsetBoundsFor(float trackWidth, float visualWidth) {
  // A monster as wide as the track, or wider, has no room to either side.
  if (!(visualWidth < trackWidth)) return {};
  // Half the room left over: a track 8 wide and a monster 2 wide give -3 to 3.
  const float half = trackWidth / 2.0f - visualWidth / 2.0f;
  return {-half, half};
}

float ClampRunnerOffset(float offset, float trackWidth, float visualWidth) {
  const RunnerOffsetBounds bounds = RunnerOffsetBoundsFor(trackWidth, visualWidth);
  // std::clamp needs min not above max, which holds because the bounds are either both 0 or
  // symmetric around it.
  return std::clamp(offset, bounds.min, bounds.max);
}

PlayerCharacter* PlayerRunner::Character() {
  if (!character_) {
    PlayerCharacter* found = GetComponent<PlayerCharacter>();
    // The scene is searched only when this object has no PlayerCharacter; the result is kept.
    if (!found) found = GetEngine().FindObjectOfType<PlayerCharacter>(true);
    character_.Reset(found);
  }
  return character_.Get();
}

void PlayerRunner::OnEnable() {
  // From here on the runner moves the Transform; physics must not push it.
  if (auto* body = GetComponent<engine::Rigidbody>()) {
    // Nothing in this class lifts the freeze again, not even when the runner is disabled.
    body->constraints = engine::RigidbodyConstraints::FreezeAll();
  }
  // Without this, a finger already down would be measured from an old position and the first frame
  // could jump sideways.
  if (const engine::Input* input = GetInput()) lastTouch = input->PointerFraction();
}

void PlayerRunner::OnStart() {
  // The run starts at the path's start, at the sideways offset the character had.
  if (engine::SplineComponent* path = RunnerPath()) {
    const glm::vec3 position = GetTransform().Position();
    const engine::SplineSample sample = path->Project(position);
    // Only the distance along the path's right vector is kept; the place along the path is
    // dropped, and the run begins at currentSplinePercent. Setting both offsets alike means there
    // is nothing to ease at the start.
    const float offset = glm::dot(sample.right, position - sample.position);
    targetHorizontalOffset = offset;
    currentHorizontalOffset = offset;
  }
  if (PlayerCharacter* character = Character()) {
    character->onCharacterDied.AddListener(this, &PlayerRunner::HandleCharacterDied);
    character->onCharacterRevived.AddListener(this, &PlayerRunner::HandleCharacterRevived);
  }
}

void PlayerRunner::OnUpdate() {
  const float dt = GetEngine().GetTime().deltaTime;
  if (const engine::Input* input = GetInput()) ReadInput(*input);
  // At 0.02 s the factor is 0.1, so a gap of 2 shrinks to 1.8. The clamp makes frames longer than
  // 0.2 s land on the target instead of overshooting it.
  currentHorizontalOffset += (targetHorizontalOffset - currentHorizontalOffset) *
                             std::clamp(kRunnerOffsetEaseRate * dt, 0.0f, 1.0f);

  engine::SplineComponent* path = RunnerPath();
  if (!path) return;
  engine::Transform& t = GetTransform();
  const engine::SplineSample sample = path->Evaluate(currentSplinePercent);
  // The root is lifted by its own vertical scale, so a root scaled to 1.5 sits 1.5 above the path.
  t.SetPosition(sample.position + sample.right * currentHorizontalOffset +
                kWorldUp * t.LocalScale().y);
  t.SetRotation(sample.rotation);

  // An exact comparison: the event relies on Travel returning 1.0 itself at the end, not a value
  // just short of it.
  if (currentSplinePercent == 1.0) {
    if (GameEvents* hub = GameEvents::SceneInstance()) hub->onPlayerExitedRunnerSegment.Invoke();
  }
  const GameSettings* settings = Settings();
  const float speed = settings ? settings->runnerSectionPlayerRunSpeed : 0.0f;
  currentSplinePercent = path->Travel(currentSplinePercent, static_cast<double>(speed * dt));
}

void PlayerRunner::ReadInput(const engine::Input& input) {
  // Space stands in for the finger; the pointer's position is still what is read.
  const bool pressed = input.GetPointerDown() || input.GetKeyDown(engine::Key::Space);
  const bool held = input.GetPointer() || input.GetKey(engine::Key::Space);
  const glm::vec2 touch = input.PointerFraction();
  if (pressed) {
    // A new press only sets the reference point, so putting the finger down elsewhere does not
    // move the character.
    lastTouch = touch;
    return;
  }
  if (!held) return;
  const GameSettings* settings = Settings();
  const float sensitivity = settings ? settings->runnerSectionInputSensitivity : 0.0f;
  const float trackWidth = settings ? settings->runnerTrackWidth : 0.0f;
  // The monster follows the finger: a drag across the whole screen moves it
  // `sensitivity` units sideways, however many frames the drag took.
  const glm::vec2 delta = touch - lastTouch;
  // With a sensitivity of 10, a drag from 0.40 to 0.45 adds 0.5. The clamped value is what is
  // stored, so pushing past the edge builds up no surplus and dragging back responds at once.
  targetHorizontalOffset =
      ClampRunnerOffset(targetHorizontalOffset + delta.x * sensitivity, trackWidth, VisualWidth());
  lastTouch = touch;
}

float PlayerRunner::VisualWidth() {
  PlayerCharacter* character = Character();
  const engine::GameObject* visual = character ? character->CurrentCharacterRenderer() : nullptr;
  // The visual's x scale serves as its width. Without a visual it is 0, which lets the offset
  // reach the track's edges.
  return visual ? visual->GetTransform().LocalScale().x : 0.0f;
}

engine::SplineComponent* PlayerRunner::RunnerPath() {
  const RunnerSegment* segment = RunnerSegment::SceneInstance();
  engine::SplineComponent* path = segment ? segment->RunnerPathSpline() : nullptr;
  // This is asked for every frame, so the flag limits the error to one log entry; the lookup
  // itself goes on.
  if (!path && !missingPathReported_) {
    missingPathReported_ = true;
    GetEngine().GetLog().Error("steering: no runner path in the scene; the runner stands still");
  }
  return path;
}

void PlayerRunner::HandleCharacterDied() {
  // Percentage and offsets stay as they are, so a revived character continues from where it died.
  SetEnabled(false);
}

void PlayerRunner::HandleCharacterRevived() {
  if (currentSplinePercent < 1.0) SetEnabled(true);
}

engine::Input* PlayerRunner::GetInput() const {
  return GetEngine().GetModule<engine::Input>();
}

}  // namespace game
