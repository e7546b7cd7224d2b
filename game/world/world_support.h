#pragma once
// Small helpers the world objects share: finding the player character and
// the settings, placing effect copies, and telling the player's colliders
// apart from everything else.
#include <optional>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace game {

class Character;
class GameEvents;
class GameSettings;
class PlayerCharacter;

// The scene's player character, looked up on first use and kept while it
// lives. World objects are many and ask often, so each holds one of these
// instead of searching the scene every physics step.
class PlayerCharacterRef {
 public:
  PlayerCharacter* Get(engine::Engine& engine);

 private:
  engine::Ref<PlayerCharacter> player_;
};

// The settings record; nullptr (no error) when there is no accessor yet.
const GameSettings* WorldSettings();

// The player character's level, or nothing when there is no player.
std::optional<int> PlayerLevel(engine::Engine& engine, PlayerCharacterRef& player);

// Where a copy goes and how it behaves.
struct SpawnOptions {
  engine::GameObject* parent = nullptr;
  glm::vec3 position{0.0f};  // world, or local when there is a parent
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Adds a ParticleEffectController (when the template has none), so the
  // copy plays its particle systems once and then removes itself.
  bool removeWhenPlayed = false;
};

// Copies `prefab` with the pose already set when its creation hooks run.
// nullptr when the reference is empty or the template cannot be read (the
// templates module logs why).
engine::GameObject* SpawnCopy(engine::Engine& engine, const engine::TemplateRef& prefab,
                              const SpawnOptions& options);

// Whether the collider belongs to the player as world objects see it: its
// object carries the bridge collider (RunnerSectionCharacterCollider) or the
// visual's CharacterCollider.
bool IsPlayerCollider(const engine::Collider& collider);

// The character whose collider this is (the Character on the collider's
// object or above it), or nullptr.
Character* CharacterOfCollider(const engine::Collider& collider);

// The layer number of a named layer, -1 when the physics layers do not name it.
int LayerNamed(engine::Engine& engine, std::string_view name);

}  // namespace game
