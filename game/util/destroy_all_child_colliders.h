#pragma once
// DestroyAllChildColliders: on creation, destroys every collider on its
// object and below (a model reused as scenery that must not block anything).
#include "engine/core/component.h"

namespace game {

class DestroyAllChildColliders : public engine::Component {
 public:
  void OnCreate() override;
};

}  // namespace game
