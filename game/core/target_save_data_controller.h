#pragma once
// TargetSaveDataController: remembers that the boss hit an end-of-level coin
// target, so the target stays hidden in later levels. Added at run time to
// the object of the target's coin pickup, listening to its coins' hit event.
//
//   TargetSaveDataController::AddTo(coins, targetIndex);
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/game_object.h"

namespace game {

class TargetSaveDataController : public engine::Component {
 public:
  int TargetID() const { return targetID; }
  void SetTargetID(int id) { targetID = id; }

  // Adds a controller for target `targetID` to the coins' object and listens
  // to the coins' onCoinsHit. CoinsT is the world's Coins component.
  template <class CoinsT>
  static TargetSaveDataController& AddTo(CoinsT& coins, int targetID) {
    auto& controller = coins.Owner().template AddComponent<TargetSaveDataController>();
    controller.SetTargetID(targetID);
    controller.ListenTo(coins.onCoinsHit);
    return controller;
  }

  // Listens to a coin pickup's hit event.
  void ListenTo(engine::EventWrapper<>& onCoinsHit) {
    onCoinsHit.AddListener(this, &TargetSaveDataController::HandleCoinsHit);
  }
  // Stores the target as hit (disabled).
  void HandleCoinsHit();

  void Fields(engine::FieldVisitor& v) override { v("targetID", targetID); }

  int targetID = 0;
};

}  // namespace game
