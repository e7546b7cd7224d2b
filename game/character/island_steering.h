#pragma once
// IslandSteering: the player character's movement on the island, beside
// PlayerCharacter on the player's root object. It works only while the
// PlayerCharacter component is enabled too: the bridge state turns island
// steering off by disabling PlayerCharacter.
//
// Each physics step the stick's drag sets the body's velocity (screen right
// is world +x, screen up world +z) at up to the character's top speed, and
// the heading follows the motion. Each frame, once the character is past the
// start segment's exit (its z beyond the exit's z), the character raises
// onCharacterEnteredRunnerSegment; it keeps doing so every frame until the
// bridge state takes over.
//
// It also places the character on the island when the level has been
// generated, knocks it back from a closed gate's door, and lets it steer
// again once the knocked-down or punch animation state is left.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/game_events.h"

namespace engine {
struct Collision;
class Input;
}  // namespace engine

namespace game {

class PlayerCharacter;
class UIAnalogStick;

// One physics step of island steering, as plain numbers.
struct IslandSteeringInput {
  glm::vec3 drag{0.0f};  // the stick's CurrentDragAmount
  bool pointerHeld = false;
  bool pointerReleased = false;  // went up in this step's frame
  float maxSidewaysSpeed = 0.0f;
  float turnSensitivity = 0.0f;  // degrees per second at full sideways drag
  float stepSeconds = 0.0f;
};

struct IslandSteeringOutput {
  glm::vec3 velocity{0.0f};
  float turnDegrees = 0.0f;  // about the vertical axis, positive turns right
  // The heading should face the horizontal velocity (it is fast enough).
  bool faceVelocity = false;
};

// Velocity and turn for one step. A top speed that is not above 0 (a remote
// speed multiplier of 0) gives no velocity at all.
IslandSteeringOutput ComputeIslandSteering(const IslandSteeringInput& in);

// Where a character stands at level start, from the base point under the
// start point: 1 unit above it.
inline constexpr float kPlacementHeightAboveGround = 1.0f;
// The ray for the placement starts this far above the start point.
inline constexpr float kPlacementRayHeight = 10000.0f;

class IslandSteering : public engine::Component {
 public:
  // The HUD's stick; when empty, the first stick of the loaded scenes.
  engine::Ref<UIAnalogStick> uIAnalogStick;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFixedUpdate() override;
  void OnUpdate() override;

  // Steering counts only while this and the PlayerCharacter are enabled.
  bool SteeringActive() const;
  PlayerCharacter* Character() const { return character_.Get(); }
  UIAnalogStick* Stick();

  // The level-start placement; public for the level tools.
  void PlaceAtLevelStart();

 private:
  void HandleLowLevelCharacterCollisionEnter(const engine::Collision& collision);
  void HandleFallingAnimStateExited();
  void HandleLevelGenerationComplete() { PlaceAtLevelStart(); }
  void Steer();
  void CheckLeftIsland();
  engine::Input* GetInput() const;

  engine::Ref<PlayerCharacter> character_;
};

}  // namespace game
