#pragma once
// RandomAnimatorController: on creation, gives the Animator on its object one
// of the authored controller variants (asset paths), picked uniformly from
// the engine's random source. An empty list, or no Animator, changes nothing.
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace game {

class RandomAnimatorController : public engine::Component {
 public:
  std::vector<std::string> animatorOverrideControllers;  // controller asset paths

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
};

}  // namespace game
