#pragma once
// CoinChest: a chest standing in the character's way. A character below
// level 3 bounces off and the chest wiggles (every bump again); a character
// of level 3 or more strikes it, and at the hit point of its attack the
// chest starts opening. At the opening animation's open point it plays its
// effects and throws a burst of flying coins (ChestCollectedCoins) that
// pay into the player's level tally on arrival. The chest stays open.
//
// CoinChestAnimEventForwarder sits on the chest's animated object: the
// opening clip calls OnChestOpenPointReached by that name.
#include <vector>

#include "engine/animation/animator.h"
#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/particles/particle_system.h"

namespace engine {
class Collider;
struct Collision;
}  // namespace engine

namespace game {

class Character;

class CoinChestAnimEventForwarder : public engine::Component,
                                    public engine::AnimationEventReceiver {
 public:
  engine::EventWrapper<> onChestOpenPointReached;

  void OnChestOpenPointReached() { onChestOpenPointReached.Invoke(); }
  const engine::AnimationMethodTable& AnimationMethods() const override;
};

class CoinChest : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Animator> coinChestAnimator;
  engine::Ref<CoinChestAnimEventForwarder> coinChestAnimEventForwarder;
  engine::Ref<engine::Collider> chestCollider;  // solid
  engine::TemplateRef chestCoinPrefab;          // a ChestCollectedCoins template
  int numberOfChestCoinsFormed = 5;             // flying coins per opening
  std::vector<engine::Ref<engine::GameObject>> chestOpenParticleEffects;

  void Fields(engine::FieldVisitor& v) override;

  bool Used() const { return used_; }
  bool ChestOpenStarted() const { return chestOpenStarted_; }
  const std::vector<engine::Ref<engine::ParticleSystem>>& ChestOpenParticleSystems() const {
    return chestOpenParticleSystems_;
  }

  // The striking character's attack point: starts the opening, once.
  void HandleAttackPointReached();
  // The opening's open point: effects and the burst of flying coins.
  void HandleChestOpenPointReached();

  void OnCreate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  bool CanPlayOpening();

  std::vector<engine::Ref<engine::ParticleSystem>> chestOpenParticleSystems_;
  bool used_ = false;
  bool chestOpenStarted_ = false;
};

}  // namespace game
