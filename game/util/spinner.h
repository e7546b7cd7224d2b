#pragma once
// Spinner: turns its object about its own up axis at a steady rate of
// scaled time (a coin on the ground, say), so it holds still under a pause.
// Spinners start at an angle taken from where they stand, so a row of them
// does not turn in lockstep; no random draw is spent on it.
#include "engine/core/component.h"

namespace game {

class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 180.0f;

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Turn(float degrees);
};

}  // namespace game
