#pragma once
// UnlockIsland: a small island beyond the score blocks with a spinning box
// and an island character inside. When the kicked boss crashes into it the
// fight does not end in the water: after a pause the camera flies over, the
// box spins up and bursts, the character appears and the collect panel is
// called (onTimeToShowIslandUnlockUI).
//
// Only the island the boss actually hit reveals its character; the others
// stay as they are. Once the boss has landed in the water (before any
// island) or hit an island, later contacts are ignored by every island.
// Islands whose character is already won, or with island unlocks off, are
// removed at level start.
//
// IslandUnlockCollectPanel: the panel that offers the character. It shows
// its panel on onTimeToShowIslandUnlockUI, names the character, shows the
// collect button after a pause, and collects at most once per level.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/character/character_levels_data.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"

namespace engine {
class ComponentRegistry;
class Engine;
class VirtualCamera;
}  // namespace engine

namespace game {

class Rotator;

class UnlockIsland : public engine::Component {
 public:
  // --- Authored ---
  EventWrapper<> onUnlockCharacterSpaawn;  // the character has appeared
  ContentRef<CharacterLevelsData> unlockCharacterData;
  engine::Ref<engine::GameObject> characterRendererSpawnTransform;
  engine::Ref<engine::GameObject> cameraTarget;
  engine::Ref<Rotator> boxRotator;
  engine::Ref<engine::GameObject> singleBox;
  engine::Ref<engine::GameObject> shatteredBoxParent;
  engine::Ref<engine::GameObject> unlockRotateEffects;
  engine::Ref<engine::GameObject> explosionEffects;
  float rotationSpeedAddedPerSecond = 720.0f;  // degrees per second, per second

  // Seconds of the pause after the crash and of the spin-up before the burst.
  static constexpr float kTimeToUnlock = 2.0f;
  static constexpr float kSpinUpTime = 2.0f;
  static constexpr float kExplosionForce = 4000.0f;
  static constexpr float kExplosionRadius = 5.0f;

  // --- Properties ---
  engine::GameObject* CameraTarget() const;
  const CharacterLevelsData* UnlockCharacter() const { return unlockCharacterData.Get(); }
  bool BossHitIsland() const { return bossHitIsland_; }  // any island was hit
  bool BossHitWater() const { return bossHitWater_; }
  bool WasHit() const { return hitThis_; }  // this island was the one hit
  bool Revealing() const { return phase_ == Phase::SpinUp; }
  bool Revealed() const { return phase_ == Phase::Revealed; }

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;

  // Another island was hit: this one ignores later contacts.
  void NoteIslandHit() { bossHitIsland_ = true; }

 private:
  enum class Phase { Off, Waiting, Hit, SpinUp, Revealed };

  void Contact(engine::GameObject* other);
  void ListenToCameras();
  void HandleBossHitWater();
  void HandleTransitionComplete(engine::VirtualCamera* camera);
  void StartReveal();
  void Burst();

  Phase phase_ = Phase::Off;
  bool bossHitIsland_ = false;
  bool bossHitWater_ = false;
  bool hitThis_ = false;
  float elapsed_ = 0.0f;
  engine::Ref<engine::GameObject> spawnedCharacter_;
};

class IslandUnlockCollectPanel : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::GameObject> panel;  // the HUD shows it on onTimeToShowIslandUnlockUI
  engine::Ref<engine::Button> collectButton;
  engine::Ref<engine::Text> monsterName;
  float collectButtonDelay = 2.0f;  // seconds before the button shows

  bool Collected() const { return collected_; }
  bool Shown() const { return shown_; }

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  // Shows the panel: the character's name, the button after the delay.
  void Show();
  // The collect button: unlocks and selects the island's character and
  // raises onIslandUnlockCollected. Once per level; a press before the
  // button is shown, or without an island character, does nothing.
  void CollectIslandUnlock();

  // The level manager's island character, else the one of the island hit.
  const CharacterLevelsData* Character() const;

 private:
  void HandleUnlockIslandHit(UnlockIsland* island);

  const CharacterLevelsData* hitCharacter_ = nullptr;
  bool shown_ = false;
  bool collected_ = false;
  float timeToButton_ = 0.0f;
};

void RegisterIslandComponents(engine::ComponentRegistry& registry);
// The camera manager's island camera target.
void InstallIslandHooks(engine::Engine& engine);

}  // namespace game
