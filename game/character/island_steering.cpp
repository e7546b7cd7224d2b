/*
 * Turns the stick's drag into the body's velocity and heading in the fixed step, and compares the
 * character's z with the start segment's exit in the frame update. Both paths run only while
 * SteeringActive holds. The event handlers registered in OnCreate do not ask for that, so
 * placement and knock-back also work while steering is off. The falling flag links the two sides:
 * a gate collision raises it, Steer stands back while it is up, and the end of either animation
 * state lowers it.
 */
#include "game/character/island_steering.h"

#include <limits>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/character/player_character.h"
#include "game/character/ui_analog_stick.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/level/level_segment.h"
#include "game/level/start_segment.h"

namespace game {

namespace {

// Below this speed (units per second) the heading is left to the stick's turn.
constexpr float kFaceVelocitySpeed = 0.1f;
constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kWorldBack{0.0f, 0.0f, -1.0f};

// The character keeps its falling flag for its own kind; the steering beside
// it on the same object raises and clears it through this view.
class FallingFlag : public Character {
 public:
  // The member pointer is named through FallingFlag, which is what grants access to the protected
  // field, yet its type belongs to Character. It can therefore be applied to any Character without
  // a cast.
  static void Set(Character& character, bool falling) {
    character.*(&FallingFlag::isFalling) = falling;
  }
};

// Null when there is no accessor; callers then fall back to 0 for the value they need.
const GameSettings* Settings() {
  AssetAccessor* accessor = AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}

}  // namespace

IslandSteeringOutput ComputeIslandSteering(const IslandSteeringInput& in) {
  IslandSteeringOutput out;
  // The comparison also turns a negative or NaN speed into 0, so the limit below is never
  // negative.
  const float topSpeed = in.maxSidewaysSpeed > 0.0f ? in.maxSidewaysSpeed : 0.0f;
  if (in.pointerHeld) {
    // With a sideways drag of 0.5, a sensitivity of 90 and a step of 0.02 s, this step turns 0.9
    // degrees.
    out.turnDegrees = in.drag.x * in.turnSensitivity * in.stepSeconds;
    out.velocity = glm::vec3(in.drag.x, 0.0f, in.drag.y) * topSpeed;
  }
  // Comes after the held case so that a release wins when both flags are set in one step.
  if (in.pointerReleased) out.velocity = glm::vec3(0.0f);

  const float horizontal = glm::length(glm::vec2(out.velocity.x, out.velocity.z));
  // A drag of (1, 1) at top speed 5 gives (5, 0, 5), about 7.07 long; the scale of 0.707 brings
  // each part to about 3.54 and keeps the direction. The division cannot be by zero, because
  // horizontal is above a limit of at least 0.
  if (horizontal > topSpeed) {
    const float scale = topSpeed / horizontal;
    out.velocity.x *= scale;
    out.velocity.z *= scale;
  }
  out.faceVelocity = glm::length(out.velocity) > kFaceVelocitySpeed;
  return out;
}

void IslandSteering::Fields(engine::FieldVisitor& v) {
  v("uIAnalogStick", uIAnalogStick);
}

void IslandSteering::OnCreate() {
  // A missing character is only logged. The listeners are still added, so each handler has to
  // check character_ itself.
  character_.Reset(GetComponent<PlayerCharacter>());
  if (!character_) {
    GetEngine().GetLog().Error(
        fmt::format("steering: IslandSteering on \"{}\" needs a PlayerCharacter on the same object",
                    Owner().Name()));
  }
  GameEvents* hub = GameEvents::SceneInstance();
  if (!hub) return;
  hub->onLowLevelCharacterCollisionEnter.AddListener(
      this, &IslandSteering::HandleLowLevelCharacterCollisionEnter);
  // Knocked-down and punch exits share one handler, so whichever state ends first gives the
  // steering back.
  hub->onKnockedDownAnimStateExited.AddListener(this,
                                                &IslandSteering::HandleFallingAnimStateExited);
  hub->onPlayerCharacterAnimPunchStateExited.AddListener(
      this, &IslandSteering::HandleFallingAnimStateExited);
  hub->onLevelGenerationComplete.AddListener(this, &IslandSteering::HandleLevelGenerationComplete);
}

bool IslandSteering::SteeringActive() const {
  const PlayerCharacter* character = character_.Get();
  return IsActiveAndEnabled() && character && character->IsActiveAndEnabled();
}

UIAnalogStick* IslandSteering::Stick() {
  // A found stick is kept for later calls; an unsuccessful search is repeated on the next call.
  if (!uIAnalogStick) uIAnalogStick.Reset(GetEngine().FindObjectOfType<UIAnalogStick>(true));
  return uIAnalogStick.Get();
}

void IslandSteering::OnFixedUpdate() {
  if (SteeringActive()) Steer();
}

void IslandSteering::OnUpdate() {
  if (SteeringActive()) CheckLeftIsland();
}

void IslandSteering::Steer() {
  // Dereferenced without a check: the caller must have seen SteeringActive return true.
  PlayerCharacter& character = *character_;
  // Returning before SetVelocity is what lets the knock-back velocity last; a step with no drag
  // would otherwise overwrite it with zero.
  if (character.IsFalling()) return;
  // The trial skin panel holds the character still while it is open.
  if (const SaveDataManager* save = SaveDataManager::SceneInstance(); save && save->ForbidMove())
    return;
  engine::Rigidbody* body = character.CharacterRigidbody();
  if (!body) return;

  const engine::Input* input = GetInput();
  const GameSettings* settings = Settings();
  IslandSteeringInput in;
  in.pointerHeld = input && input->GetPointer();
  // The stick is looked for only when a finger is down: a scene without a HUD
  // is not searched every step.
  UIAnalogStick* stick = in.pointerHeld ? Stick() : nullptr;
  // Without a stick the drag is zero, so a held pointer alone makes the character stand.
  in.drag = stick ? stick->CurrentDragAmount() : glm::vec3(0.0f);
  in.pointerReleased = input && input->GetPointerUp();
  in.maxSidewaysSpeed = character.MaxSidewaysSpeed();
  in.turnSensitivity = settings ? settings->characterTurnSensitivity : 0.0f;
  in.stepSeconds = GetEngine().GetTime().fixedDeltaTime;
  const IslandSteeringOutput out = ComputeIslandSteering(in);

  engine::Transform& t = character.GetTransform();
  if (out.turnDegrees != 0.0f) {
    // Multiplying from the left turns about the world's vertical axis, whatever the present
    // rotation is. The result lasts only at low speed, since the LookAt below replaces it when
    // faceVelocity is set.
    t.SetRotation(glm::angleAxis(glm::radians(out.turnDegrees), kWorldUp) * t.Rotation());
  }
  // Written on every step that gets here, even with no pointer held; the zero output is then what
  // stops the body.
  body->SetVelocity(out.velocity);
  if (out.faceVelocity) {
    const glm::vec3 position = t.Position();
    // The target is at the character's own height, so facing the motion never pitches it up or
    // down.
    t.LookAt(position + glm::vec3(out.velocity.x, 0.0f, out.velocity.z));
  }
}

void IslandSteering::CheckLeftIsland() {
  StartSegment* start = StartSegment::SceneInstance();
  LevelSegment* segment = start ? start->GetLevelSegment() : nullptr;
  const engine::Transform* exit = segment ? segment->Exit() : nullptr;
  if (!exit) return;
  PlayerCharacter& character = *character_;
  // Strictly beyond: a character standing exactly at the exit's z has not left yet.
  if (character.GetTransform().Position().z > exit->Position().z) {
    character.onCharacterEnteredRunnerSegment.Invoke();
  }
}

// Needs the character and a start point but not active steering, so it can run while
// PlayerCharacter is disabled.
void IslandSteering::PlaceAtLevelStart() {
  PlayerCharacter* character = character_.Get();
  if (!character) return;
  StartSegment* start = StartSegment::SceneInstance();
  const engine::Transform* point = start ? start->PlayerStartTransform() : nullptr;
  if (!point) {
    GetEngine().GetLog().Warning(
        "steering: no player start point on the island; the character stays where it is");
    return;
  }
  const glm::vec3 startPosition = point->Position();
  // Fallback when there is no physics module or the ray meets nothing but the character: the start
  // point itself counts as ground.
  glm::vec3 base = startPosition;
  if (auto* physics = GetEngine().GetModule<engine::PhysicsWorld>()) {
    const engine::Rigidbody* ownBody = character->CharacterRigidbody();
    // With the start point at y 2 and ground hit at y 3, the character ends up at y 4. The first
    // hit that is not its own body decides.
    const auto hits = physics->RaycastAll(startPosition + kWorldUp * kPlacementRayHeight, -kWorldUp,
                                          std::numeric_limits<float>::infinity());
    // The character's own body may stand over the start point; it is not ground.
    for (const engine::RaycastHit& hit : hits) {
      if (ownBody && hit.rigidbody.Get() == ownBody) continue;
      base = hit.point;
      break;
    }
  }
  engine::Transform& t = character->GetTransform();
  t.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  t.SetPosition(base + kWorldUp * kPlacementHeightAboveGround);
  // The target is built from the Transform's position, so this must follow SetPosition. It faces
  // the character towards -z, away from the side where CheckLeftIsland looks for it.
  t.LookAt(t.Position() + kWorldBack);
}

void IslandSteering::HandleLowLevelCharacterCollisionEnter(const engine::Collision&) {
  PlayerCharacter* character = character_.Get();
  if (!character) return;
  // Raised before the body is looked up, so steering stops even without a body. Nothing here times
  // out; only HandleFallingAnimStateExited lowers the flag.
  FallingFlag::Set(*character, true);
  const GameSettings* settings = Settings();
  const float force = settings ? settings->playerKnockBackForce : 0.0f;
  // The setting is used directly as a speed, whatever the body's mass: a force of 6 gives the
  // velocity (0, 0, -6).
  if (engine::Rigidbody* body = character->CharacterRigidbody())
    body->SetVelocity(kWorldBack * force);
}

void IslandSteering::HandleFallingAnimStateExited() {
  if (PlayerCharacter* character = character_.Get()) FallingFlag::Set(*character, false);
}

engine::Input* IslandSteering::GetInput() const {
  return GetEngine().GetModule<engine::Input>();
}

}  // namespace game
