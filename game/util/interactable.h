#pragma once
// A minimal interaction mechanism: an InteractableTrigger (a trigger zone,
// with Activate bindable to an authored action) calls Interact on each of
// its Interactables in list order.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/render_components.h"

namespace game {

class Interactable : public engine::Component {
 public:
  virtual void Interact() = 0;
};

// Switches the Light on its own object on when off and off when on.
class LightToggle : public Interactable {
 public:
  engine::Light* LightToToggle() const { return lightToToggle_.Get(); }

  void OnCreate() override;
  void Interact() override;

 private:
  engine::Ref<engine::Light> lightToToggle_;
};

class InteractableTrigger : public engine::Component {
 public:
  std::vector<engine::Ref<Interactable>> interactables;

  // Interact on every entry that still exists, in list order.
  void Activate();

  void Fields(engine::FieldVisitor& v) override;
  // Every collider on its own object becomes a trigger.
  void OnCreate() override;
};

}  // namespace game
