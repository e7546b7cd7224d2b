/*
 * Applies one small rotation per update, after a single starting turn computed from world
 * position.
 */
#include "game/util/spinner.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"

namespace game {

void Spinner::Fields(engine::FieldVisitor& v) {
  v("degreesPerSecond", degreesPerSecond);
}

void Spinner::OnStart() {
  const glm::vec3 at = GetTransform().Position();
  // At x = 10, z = 2 this is 370 + 46 = 416, which wraps to 56 degrees.
  Turn(std::fmod(std::abs(at.x * 37.0f + at.z * 23.0f), 360.0f));
}

void Spinner::OnUpdate() {
  Turn(degreesPerSecond * GetEngine().GetTime().deltaTime);
}

void Spinner::Turn(float degrees) {
  engine::Transform& t = GetTransform();
  // Multiplying on the right turns about the object's own Y axis even when it is tilted.
  t.SetLocalRotation(t.LocalRotation() *
                     glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace game
