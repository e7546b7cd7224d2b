#pragma once
// BonusDistanceBlock: one score-multiplier block of the row behind the end
// segment. The boss landing on it multiplies the level's coins by its
// multiplier. A small segment: its entrance and exit are the start and end
// of the stretch of track it covers.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/render_components.h"

namespace game {

class LevelSegment;

class BonusDistanceBlock : public engine::Component {
 public:
  int ScoreMultiplier() const { return scoreMultiplier; }
  // Stores the multiplier and writes the label: "x" and the number ("x7").
  void SetScoreMultiplier(int multiplier);
  const std::string& DistanceText() const { return distanceText_; }

  // Gives every part of partsToColor this colour.
  void SetCurrentColor(glm::vec4 color);
  glm::vec4 CurrentColor() const { return currentColor_; }

  // The segment's entrance and exit; nullptr when the block has none.
  engine::Transform* StartPointTransform() const;
  engine::Transform* EndPointTransform() const;
  LevelSegment* GetLevelSegment() const { return levelSegment_.Get(); }

  void OnCreate() override;
  void Fields(engine::FieldVisitor& v) override;

  // The floating label that shows the multiplier.
  engine::Ref<engine::TextLabel> distanceText;
  std::vector<engine::Ref<engine::MeshRenderer>> partsToColor;
  int scoreMultiplier = 1;

 private:
  engine::Ref<LevelSegment> levelSegment_;
  std::string distanceText_;
  glm::vec4 currentColor_{1.0f};
};

}  // namespace game
