#pragma once
// ChestCollectedCoins: one flying coin thrown by an opening chest. It flies
// for `time` seconds from where it was made to the player character (who
// keeps moving), then adds its coins to the player's level tally, raises
// onChestCoinCollectioinComplete and goes. The first coin of a burst also
// shows the coins marker with the whole burst's total.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "game/world/world_support.h"

namespace game {

class ChestCollectedCoins : public engine::Component {
 public:
  // --- Authored ---
  int numberOfCoins = 1;  // added on arrival
  float time = 1.0f;      // flight time, seconds

  void Fields(engine::FieldVisitor& v) override;

  int NumberOfCoins() const { return numberOfCoins; }
  // The chest's whole yield, on the first coin of a burst only; -1: no total.
  int TotalCoins() const { return totalCoins_; }
  void SetTotalCoins(int total) { totalCoins_ = total; }
  float TimePassed() const { return timePassed_; }
  bool Arrived() const { return arrived_; }

  void OnStart() override;
  void OnUpdate() override;

 private:
  void Arrive();

  float timePassed_ = 0.0f;
  glm::vec3 startPosition_{0.0f};
  int totalCoins_ = -1;
  bool arrived_ = false;
  PlayerCharacterRef player_;
};

}  // namespace game
