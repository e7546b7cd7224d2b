#include "game/ui/collection_coin_ui.h"

#include <algorithm>
#include <limits>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/ui/coin_collection_anim_ui.h"

namespace game {

namespace {

// Progress through a stage of `duration` seconds; a stage of no length is over.
float Fraction(float elapsed, float duration) {
  if (!(duration > 0.0f)) return 1.0f;
  return std::clamp(elapsed / duration, 0.0f, 1.0f);
}

int SaturatingAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(
      std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void CreditCollectedCoins(int coins, bool levelCoins) {
  if (coins == 0) return;
  engine::Engine* engine = engine::Engine::Current();
  if (levelCoins) {
    if (PlayerCharacter* player = FindPlayerCharacter(); engine::Alive(player)) {
      player->SetCoinsCollectedInThisLevel(
          SaturatingAdd(player->CoinsCollectedInThisLevel(), coins));
    }
    // Without a live player the level is over and its coins go with it.
    return;
  }
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!save) {
    if (engine) engine->GetLog().Errorf("CollectionCoinUI: no save data; {} coins are lost", coins);
    return;
  }
  save->SetNumberOfPlayerCoins(SaturatingAdd(save->NumberOfPlayerCoins(), coins));
}

void CollectionCoinUI::SetSpawner(CoinCollectionAnimUI* spawner) {
  spawner_.Reset(spawner);
}

void CollectionCoinUI::OnUpdate() {
  if (arrived_) return;
  engine::Transform& transform = GetTransform();
  const float t = timePassed;
  const float flyStart = burstTime + waitAfterBurstTime;
  if (t < burstTime) {
    transform.SetPosition(glm::mix(burstStartPosition, burstEndPosition, Fraction(t, burstTime)));
  } else if (t < flyStart) {
    // Resting at the end of the burst.
    transform.SetPosition(burstEndPosition);
  } else if (t < flyStart + flyUpTime) {
    transform.SetPosition(
        glm::mix(burstEndPosition, flyUpEndPosition, Fraction(t - flyStart, flyUpTime)));
  } else {
    Arrive();
    return;
  }
  timePassed += GetEngine().GetTime().deltaTime;
}

void CollectionCoinUI::Arrive() {
  arrived_ = true;
  GetTransform().SetPosition(flyUpEndPosition);
  // Banked before it is announced, so "all coins arrived" means all are banked.
  Credit();
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onCoinCollectionAnimComplete.Invoke();
  SetEnabled(false);
  GetEngine().Destroy(Owner());
}

void CollectionCoinUI::Credit() {
  if (credited_) return;
  credited_ = true;
  CreditCollectedCoins(numberOfCoins, areLevelCoins);
}

void CollectionCoinUI::OnDestroy() {
  if (credited_) return;
  Credit();
  // Removed on its own while the widget lives on: the widget must not wait
  // for it. (When the whole scene goes, the widget goes with it.)
  if (CoinCollectionAnimUI* spawner = spawner_.Get()) spawner->HandleCoinRemoved();
}

void CollectionCoinUI::OnApplicationQuit() {
  Credit();
}

}  // namespace game
