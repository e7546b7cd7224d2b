#pragma once
// PulseScale: breathes a widget's scale around the scale it was authored
// with, so a hint ("TAP TO PLAY") draws the eye. Runs on unscaled time, so
// it keeps breathing while the game is paused.
#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace game {

class PulseScale : public engine::Component {
 public:
  float amplitude = 0.06f;  // fraction of the authored scale
  float period = 1.2f;      // seconds per breath

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  glm::vec3 baseScale_{1.0f};
  float phase_ = 0.0f;
};

}  // namespace game
