#pragma once
// RandomTransform: on creation, gives its object the local pose of one of
// the authored entries, picked uniformly from the engine's random source (so
// a level built from a seed looks the same every time). An empty list
// leaves the object as it is and draws nothing.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace game {

struct TransformData {
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};  // Euler degrees
  glm::vec3 scale{1.0f};
  void Fields(engine::FieldVisitor& v);
};

class RandomTransform : public engine::Component {
 public:
  std::vector<TransformData> transforms;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
};

}  // namespace game
