#pragma once
// BonusDistanceBlock: one score-multiplier block of the row behind the end
// segment. The boss landing on it multiplies the level's coins by its
// multiplier. A small segment: its entrance and exit are the start and end
// of the stretch of track it covers.
//
// With the player's colour-blind option on, the block shows the colour of
// its place in colorBlindColors (a palette told apart by hue and by
// lightness) instead of the level's colour, and its label never fades with
// distance; turning the option off brings both back.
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

  // The level's colour for this block; every part of partsToColor shows it
  // unless the colour-blind palette is in force.
  void SetCurrentColor(glm::vec4 color);
  glm::vec4 CurrentColor() const { return currentColor_; }
  // The block's place in the row (from 0), which picks its colour-blind colour.
  void SetPaletteIndex(int index);
  // What the parts show now.
  glm::vec4 ShownColor() const;
  // Whether the label fades with distance now.
  bool LabelFades() const;

  // The segment's entrance and exit; nullptr when the block has none.
  engine::Transform* StartPointTransform() const;
  engine::Transform* EndPointTransform() const;
  LevelSegment* GetLevelSegment() const { return levelSegment_.Get(); }

  void OnCreate() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

  // The floating label that shows the multiplier.
  engine::Ref<engine::TextLabel> distanceText;
  std::vector<engine::Ref<engine::MeshRenderer>> partsToColor;
  int scoreMultiplier = 1;
  std::vector<glm::vec4> colorBlindColors;

 private:
  void ApplyLook();
  bool ColorBlind() const;

  engine::Ref<LevelSegment> levelSegment_;
  std::string distanceText_;
  glm::vec4 currentColor_{1.0f};
  int paletteIndex_ = 0;
  float fadeStart_ = 0.0f;  // the label's authored fade distances
  float fadeEnd_ = 0.0f;
};

}  // namespace game
