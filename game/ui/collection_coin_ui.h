#pragma once
// CollectionCoinUI: one flying coin image of the coin collection animation.
// It bursts out from where it was spawned, rests a moment, then flies to its
// counter; on arrival it banks its worth (the level's coins or the saved coin
// total), announces onCoinCollectionAnimComplete and removes itself.
//
// A coin is worth real coins, so it never goes without banking them: a coin
// destroyed before it arrived (the scene reloads under it) or still flying
// when the application quits banks its worth then, exactly once.
//
// Made by CoinCollectionAnimUI::SpawnCoins, which sets everything below.
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class CoinCollectionAnimUI;

class CollectionCoinUI : public engine::Component {
 public:
  // --- Set by the spawner (world positions in the canvas; seconds) ---
  glm::vec3 burstStartPosition{0.0f};
  glm::vec3 burstEndPosition{0.0f};
  glm::vec3 flyUpEndPosition{0.0f};
  float burstTime = 0.0f;
  float waitAfterBurstTime = 0.0f;
  float flyUpTime = 0.0f;
  // The coins this image is worth.
  int numberOfCoins = 1;
  // Credit the player character's coins of this level instead of the total.
  bool areLevelCoins = false;
  float timePassed = 0.0f;

  // Whether its worth has been banked (on arrival, destruction or quit).
  bool Credited() const { return credited_; }
  // The widget that spawned it, told when the coin goes without arriving.
  void SetSpawner(CoinCollectionAnimUI* spawner);

  void OnUpdate() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  void Arrive();
  void Credit();

  engine::Ref<CoinCollectionAnimUI> spawner_;
  bool credited_ = false;
  bool arrived_ = false;
};

// Banks `coins` as one coin arriving would: into the player character's
// coins of this level, or into the saved coin total. Adds saturate at the
// largest int. Nothing without a target (logged).
void CreditCollectedCoins(int coins, bool levelCoins);

}  // namespace game
