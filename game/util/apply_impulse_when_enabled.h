#pragma once
// ApplyImpulseWhenEnabled: each time it is enabled, pushes the object's
// Rigidbody with `impulse` read in the object's own axes (x right, y up,
// z forward), as three impulses along the world directions of those axes.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"

namespace game {

class ApplyImpulseWhenEnabled : public engine::Component {
 public:
  glm::vec3 impulse{0.0f};  // newton-seconds

  engine::Rigidbody* ImpulseRigidbody() const { return impulseRigidbody_.Get(); }

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;

 private:
  engine::Ref<engine::Rigidbody> impulseRigidbody_;
};

}  // namespace game
