/*
 * Turns a sum of coins into a limited number of flying images and counts those still in the air.
 * SpawnCoins splits the worth, sets each image's path and timing and adds the images to one shared
 * count; after that each CollectionCoinUI moves and banks itself. A coin reports back through the
 * hub event when it lands or through HandleCoinRemoved when destroyed early, and both lead to
 * CountOneDown.
 */
#include "game/ui/coin_collection_anim_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/flow/level_manager.h"
#include "game/ui/collection_coin_ui.h"
#include "game/ui/ui_manager.h"

namespace game {

void CoinCollectionAnimUI::Fields(engine::FieldVisitor& v) {
  v("collectionCoinUIPrefab", collectionCoinUIPrefab);
  v("levelCoinsFlyUpTarget", levelCoinsFlyUpTarget);
  v("totalCoinsFlyUpTarget", totalCoinsFlyUpTarget);
  v("arrivalSpreadTime", arrivalSpreadTime);
}

void CoinCollectionAnimUI::OnCreate() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onCoinCollectionAnimComplete.AddListener(
        this, &CoinCollectionAnimUI::HandleCoinCollectionAnimComplete);
}

glm::vec3 CoinCollectionAnimUI::FlyUpEndPosition(bool levelCoins) {
  const engine::Ref<engine::GameObject>& target =
      levelCoins ? levelCoinsFlyUpTarget : totalCoinsFlyUpTarget;
  if (engine::GameObject* object = target.Get()) return object->GetTransform().Position();
  GetEngine().GetLog().Warning(
      levelCoins
          ? "CoinCollectionAnimUI: no levelCoinsFlyUpTarget; the coins land where they burst"
          : "CoinCollectionAnimUI: no totalCoinsFlyUpTarget; the coins land where they burst");
  return GetTransform().Position();
}

void CoinCollectionAnimUI::SpawnCoins(glm::vec3 worldPosition, int numberOfCoins, bool levelCoins) {
  engine::Engine& engine = GetEngine();
  const GameSettings* settings = CurrentGameSettings();
  // At least one image, so coins worth something always have one to ride on.
  const int maxCoins = std::max(1, settings ? settings->CoinCollectionAnimMaxCoins() : 1);
  // A negative sum gives a count of 0, which sends nothing and also skips the target lookup below,
  // so no missing target is logged for it.
  const int count = std::clamp(numberOfCoins, 0, maxCoins);
  const glm::vec3 flyUpEnd = count > 0 ? FlyUpEndPosition(levelCoins) : worldPosition;

  int spawned = 0;
  int bankedAtOnce = 0;
  // The remainder of the division goes to the first coins: 10 coins over 4 images give share 2 and
  // extra 2, so the images carry 3, 3, 2 and 2.
  const int share = count > 0 ? numberOfCoins / count : 0;
  const int extra = count > 0 ? numberOfCoins % count : 0;
  // Each coin waits a step longer than the one before it.
  const float spread = std::isfinite(arrivalSpreadTime) ? std::max(0.0f, arrivalSpreadTime) : 0.0f;
  // Divides by the number of gaps: a spread of 0.6 s over 4 coins gives a step of 0.2 s and extra
  // waits of 0, 0.2, 0.4 and 0.6 s. A lone coin has no gap, hence the guard against dividing by
  // zero.
  const float step = count > 1 ? spread / static_cast<float>(count - 1) : 0.0f;
  for (int i = 0; i < count; ++i) {
    const int worth = share + (i < extra ? 1 : 0);
    // The draws are made for every coin, so a missing image changes no other coin's path.
    const float angle = engine.GetRandom().Range(0.0f, 1000.0f);
    const float distance = engine.GetRandom().Range(10.0f, 300.0f);

    engine::InstantiateOptions options;
    options.parent = &Owner();
    options.position = worldPosition;
    engine::GameObject* object =
        collectionCoinUIPrefab.Empty()
            ? nullptr
            : engine::Instantiate(engine, collectionCoinUIPrefab.Path(), options);
    CollectionCoinUI* coin = object ? object->GetComponent<CollectionCoinUI>() : nullptr;
    if (!coin) {
      // An object without a CollectionCoinUI could neither fly nor bank, so it is removed and its
      // worth joins the payment after the loop.
      if (object) engine.Destroy(*object);
      bankedAtOnce += worth;
      continue;
    }
    coin->burstStartPosition = worldPosition;
    coin->burstEndPosition =
        worldPosition + glm::vec3(std::cos(angle), std::sin(angle), 0.0f) * distance;
    if (settings) {
      coin->burstTime = settings->CoinCollectionAnimBurstTime();
      coin->waitAfterBurstTime = settings->CoinCollectionAnimWaitAfterBurstTime();
      coin->flyUpTime = settings->CoinCollectionAnimFlyUpTime();
    }
    coin->waitAfterBurstTime += step * static_cast<float>(i);
    coin->numberOfCoins = worth;
    coin->areLevelCoins = levelCoins;
    coin->flyUpEndPosition = flyUpEnd;
    coin->SetSpawner(this);
    ++spawned;
  }
  if (bankedAtOnce > 0) {
    engine.GetLog().Errorf(
        "CoinCollectionAnimUI: no coin image from collectionCoinUIPrefab \"{}\"; {} coins are "
        "banked at once",
        collectionCoinUIPrefab.Path(), bankedAtOnce);
    CreditCollectedCoins(bankedAtOnce, levelCoins);
  }
  // Counted before the event is raised, so its listeners already see the new coins in
  // NumberOfUncollectedCoins().
  numberOfUncollectedCoins += spawned;
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onUICoinsSpawnedForCollection.Invoke();
}

void CoinCollectionAnimUI::HandleCoinCollectionAnimComplete() {
  CountOneDown();
}

// Called from a coin's OnDestroy only when it had not banked yet. A landed coin has banked in
// Arrive, so its destruction does not count it down a second time.
void CoinCollectionAnimUI::HandleCoinRemoved() {
  CountOneDown();
}

void CoinCollectionAnimUI::CountOneDown() {
  // More arrivals than coins sent (a stray event) never count below zero.
  if (numberOfUncollectedCoins <= 0) return;
  // Only the step from 1 to 0 announces completion, so overlapping bursts of 5 and 3 coins give
  // one event, after the eighth coin.
  const int before = numberOfUncollectedCoins--;
  if (before != 1) return;
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onAllCoinCollectionAnimsComplete.Invoke();
}

CoinCollectionAnimUI* FindCoinCollectionAnimUI() {
  if (UIManager* ui = UIManager::SceneInstance())
    if (engine::GameObject* object = ui->CoinCollectionAnimUI())
      if (auto* widget = object->GetComponent<CoinCollectionAnimUI>()) return widget;
  engine::Engine* engine = engine::Engine::Current();
  return engine ? engine->FindObjectOfType<CoinCollectionAnimUI>() : nullptr;
}

}  // namespace game
