#pragma once
// TriggerEvents: a zone that tells when the first activator (an object with
// a TriggerEventActivator) enters it and when the last one leaves. On
// creation every collider on its object and below becomes a trigger and
// every rigid body there is frozen, so the zone never moves or blocks.
// Colliders without the marker are ignored.
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"

namespace game {

// Marks an object that sets off TriggerEvents zones.
class TriggerEventActivator : public engine::Component {};

class TriggerEvents : public engine::Component {
 public:
  engine::EventWrapper<> onActivatorEnter;  // the count rose from 0 to 1
  engine::EventWrapper<> onActivatorExit;   // the count fell from 1 to 0

  int NumberOfTriggerActivatorsIntersecting() const {
    return numberOfTriggerActivatorsIntersecting_;
  }

  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  int numberOfTriggerActivatorsIntersecting_ = 0;
};

}  // namespace game
