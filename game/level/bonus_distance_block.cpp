#include "game/level/bonus_distance_block.h"

#include <fmt/format.h>

#include "game/level/level_segment.h"

namespace game {

void BonusDistanceBlock::OnCreate() {
  levelSegment_.Reset(GetComponent<LevelSegment>());
}

void BonusDistanceBlock::SetScoreMultiplier(int multiplier) {
  scoreMultiplier = multiplier;
  // Formatted rather than "x" + std::string, on which GCC 12 at -O3 warns
  // falsely (-Wrestrict).
  distanceText_ = fmt::format("x{}", multiplier);
  if (engine::TextLabel* label = distanceText.Get()) label->SetText(distanceText_);
}

void BonusDistanceBlock::SetCurrentColor(glm::vec4 color) {
  currentColor_ = color;
  for (const auto& part : partsToColor)
    if (engine::MeshRenderer* renderer = part.Get()) renderer->GetMaterial().SetBaseColor(color);
}

engine::Transform* BonusDistanceBlock::StartPointTransform() const {
  LevelSegment* segment = levelSegment_.Get();
  return segment ? segment->Entrance() : nullptr;
}

engine::Transform* BonusDistanceBlock::EndPointTransform() const {
  LevelSegment* segment = levelSegment_.Get();
  return segment ? segment->Exit() : nullptr;
}

void BonusDistanceBlock::Fields(engine::FieldVisitor& v) {
  v("distanceText", distanceText);
  v("partsToColor", partsToColor);
  v("scoreMultiplier", scoreMultiplier);
}

}  // namespace game
