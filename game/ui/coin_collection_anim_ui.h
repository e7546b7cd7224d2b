#pragma once
// CoinCollectionAnimUI: the coin shower. SpawnCoins bursts a cloud of coin
// images (CollectionCoinUI) out of a point of the canvas and flies them to
// the level coin counter or the total coin counter; each coin banks its
// share as it lands, so the counter climbs with the coins. The coins set off
// one after another, their landings spread over arrivalSpreadTime seconds,
// and the burst's worth is shared evenly among them, so the counter climbs in
// even steps rather than jumping in one frame.
//
// One lives on the screen manager's coin-collection object, reached through
// FindCoinCollectionAnimUI(). Every burst shares one count of coins still in
// the air: onAllCoinCollectionAnimsComplete fires when the last of them has
// landed. A burst worth nothing sends no coin and so never completes; a
// caller that must go on afterwards checks NumberOfUncollectedCoins().
//
//   if (auto* coins = FindCoinCollectionAnimUI())
//     coins->SpawnCoins(button.Position(), 360, /*levelCoins=*/false);
#include <glm/vec3.hpp>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace game {

class CollectionCoinUI;

class CoinCollectionAnimUI : public engine::Component {
 public:
  // --- Authored ---
  // A canvas element with a CollectionCoinUI.
  engine::TemplateRef collectionCoinUIPrefab;
  // Where level coins and total coins fly to.
  engine::Ref<engine::GameObject> levelCoinsFlyUpTarget;
  engine::Ref<engine::GameObject> totalCoinsFlyUpTarget;

  // Seconds from the first coin's landing to the last one's.
  float arrivalSpreadTime = 0.0f;

  // Bursts coins worth `numberOfCoins` at `worldPosition`: at most the
  // settings' coinCollectionAnimMaxCoins images, sharing the worth evenly
  // (the first ones carry a coin more when it does not divide).
  // `levelCoins` credits the player character's coins of this level, else the
  // saved coin total. Raises onUICoinsSpawnedForCollection, also for 0 coins.
  // Coins whose image cannot be made are banked at once.
  void SpawnCoins(glm::vec3 worldPosition, int numberOfCoins, bool levelCoins);

  // Coin images spawned and not yet landed, over every burst.
  int NumberOfUncollectedCoins() const { return numberOfUncollectedCoins; }

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  friend class CollectionCoinUI;
  // A coin was destroyed before it landed (it has banked its worth).
  void HandleCoinRemoved();
  void HandleCoinCollectionAnimComplete();
  void CountOneDown();
  glm::vec3 FlyUpEndPosition(bool levelCoins);

  int numberOfUncollectedCoins = 0;
};

// The screen manager's coin-collection widget, else the scene's only one;
// nullptr when there is none.
CoinCollectionAnimUI* FindCoinCollectionAnimUI();

}  // namespace game
