#pragma once
// SelectRandomChild: on creation, keeps one direct child picked uniformly
// from the engine's random source and deactivates and destroys every other
// direct child. An object without children is left alone and draws nothing.
#include "engine/core/component.h"

namespace game {

class SelectRandomChild : public engine::Component {
 public:
  void OnCreate() override;
};

}  // namespace game
