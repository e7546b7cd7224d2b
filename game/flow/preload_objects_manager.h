#pragma once
// PreloadObjectsManager: warms the current character's models up while the
// loading screen is up. In its first frame it makes a copy of every level's
// model of the current character below its own object and plays the particle
// effects among them; when the level is ready (onLevelGenerationComplete) it
// removes its whole object, copies and all.
#include "engine/core/component.h"

namespace game {

class PreloadObjectsManager : public engine::Component {
 public:
  void OnCreate() override;
  void OnStart() override;

 private:
  void HandleLevelGenerationComplete();
};

}  // namespace game
