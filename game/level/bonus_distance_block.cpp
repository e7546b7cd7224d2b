/*
 * Keeps a block's parts and label in step with two inputs: the colour the level gives it and the
 * player's colour-blind option. The colour and palette setters store their value and leave the
 * drawing to ApplyLook, which works the look out again from the stored fields and so may run any
 * number of times. OnCreate has to read the authored colour and fade distances before the first
 * ApplyLook overwrites them. After that, each accessibility change runs ApplyLook again until
 * OnDestroy unsubscribes.
 */
#include "game/level/bonus_distance_block.h"

#include <fmt/format.h>

#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/level/level_segment.h"

namespace game {

void BonusDistanceBlock::OnCreate() {
  levelSegment_.Reset(GetComponent<LevelSegment>());
  // Until the level gives it one, the block's colour is the one it was made with.
  if (!partsToColor.empty())
    if (engine::MeshRenderer* part = partsToColor.front().Get())
      currentColor_ = part->GetMaterial().BaseColor();
  // Saved while the label still holds its authored distances; read after an ApplyLook in
  // colour-blind mode they would be 0 and the fade could not come back.
  if (const engine::TextLabel* label = distanceText.Get()) {
    fadeStart_ = label->fadeStartDistance;
    fadeEnd_ = label->fadeEndDistance;
  }
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onAccessibilityChanged.AddListener(this, &BonusDistanceBlock::ApplyLook);
  ApplyLook();
}

void BonusDistanceBlock::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onAccessibilityChanged.RemoveListenersOf(this);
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
  ApplyLook();
}

void BonusDistanceBlock::SetPaletteIndex(int index) {
  paletteIndex_ = index;
  ApplyLook();
}

bool BonusDistanceBlock::ColorBlind() const {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  return save && save->Accessibility(AccessibilityOption::ColorBlindColors);
}

glm::vec4 BonusDistanceBlock::ShownColor() const {
  if (!ColorBlind() || colorBlindColors.empty()) return currentColor_;
  const auto n = static_cast<int>(colorBlindColors.size());
  // The second % n is for negative indices, since C++ keeps the sign of the dividend: with 5
  // colours, index 7 gives 2 and index -1 gives (-1 + 5) % 5 = 4.
  return colorBlindColors[static_cast<std::size_t>(((paletteIndex_ % n) + n) % n)];
}

// Reads the label's live distances, so the 0 and 0 that ApplyLook sets count as not fading.
bool BonusDistanceBlock::LabelFades() const {
  const engine::TextLabel* label = distanceText.Get();
  return label && label->fadeEndDistance > label->fadeStartDistance;
}

void BonusDistanceBlock::ApplyLook() {
  const glm::vec4 color = ShownColor();
  for (const auto& part : partsToColor)
    if (engine::MeshRenderer* renderer = part.Get()) renderer->GetMaterial().SetBaseColor(color);
  if (engine::TextLabel* label = distanceText.Get()) {
    // An end of 0 never fades: the label reads from anywhere.
    const bool always = ColorBlind();
    label->fadeStartDistance = always ? 0.0f : fadeStart_;
    label->fadeEndDistance = always ? 0.0f : fadeEnd_;
  }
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
  v("colorBlindColors", colorBlindColors);
}

}  // namespace game
