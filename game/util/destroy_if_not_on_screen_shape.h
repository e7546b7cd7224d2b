#pragma once
// DestroyIfNotOnAspectRatio: on creation, keeps its object only on screens
// whose aspect ratio (width / height) is within `tolerance` of one of the
// authored (width, height) entries; otherwise destroys it. An empty list
// destroys it. The screen is the Input module's screen size (the default
// portrait window when there is no Input module).
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace game {

class DestroyIfNotOnAspectRatio : public engine::Component {
 public:
  std::vector<glm::vec2> aspectRatios;  // (width, height)
  float tolerance = 0.01f;

  // Whether a screen of `screenSize` pixels matches one of the entries.
  bool Matches(glm::vec2 screenSize) const;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
};

}  // namespace game
