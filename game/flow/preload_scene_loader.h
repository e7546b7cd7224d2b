#pragma once
#include "engine/core/component.h"

namespace game {

// The first scene's only job: in its first frame, load the loading scene
// (build index 2) in single mode.
class PreloadSceneLoader : public engine::Component {
 public:
  static constexpr int kLoadingSceneBuildIndex = 2;
  void OnStart() override;
};

}  // namespace game
