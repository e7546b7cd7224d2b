/*
 * Raises an object between two positions fixed at its start, fades the text labels beneath it near
 * the end, and then destroys it. OnStart records the end points and label alphas that each later
 * update interpolates from. The derived types add only what the marker displays and inherit the
 * motion.
 */
#include "game/ui/float_up_ui.h"

#include <algorithm>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/render/render_components.h"

namespace game {

void FloatUpUI::Fields(engine::FieldVisitor& v) {
  v("fadeTime", fadeTime);
  v("fadeDistance", fadeDistance);
  v("fadeOutFraction", fadeOutFraction);
}

void FloatUpUI::OnStart() {
  startingPosition = GetTransform().Position();
  targetPosition = startingPosition + glm::vec3(0.0f, 1.0f, 0.0f) * fadeDistance;
  timePassed = 0.0f;
  labelAlphas_.clear();
  std::vector<engine::TextLabel*> labels;
  Owner().GetComponentsInChildren(labels, true);
  for (const engine::TextLabel* label : labels)
    labelAlphas_.emplace_back(label->color.a, label->outlineColor.a);
}

void FloatUpUI::FadeLabels(float f) {
  if (fadeOutFraction <= 0.0f) return;
  const float start = 1.0f - std::min(fadeOutFraction, 1.0f);
  // With fadeOutFraction 0.25 the fade starts at f = 0.75, and f = 0.9 keeps 0.1 / 0.25 = 0.4 of
  // the alpha. If a tiny fraction rounds start to 1, the first test avoids dividing by zero.
  const float keep = f <= start ? 1.0f : std::clamp((1.0f - f) / (1.0f - start), 0.0f, 1.0f);
  std::vector<engine::TextLabel*> labels;
  Owner().GetComponentsInChildren(labels, true);
  // Alphas are matched to labels by index, so the hierarchy's label order must not change after
  // OnStart; the double bound covers labels added or removed since.
  for (std::size_t i = 0; i < labels.size() && i < labelAlphas_.size(); ++i) {
    labels[i]->color.a = labelAlphas_[i].x * keep;
    labels[i]->outlineColor.a = labelAlphas_[i].y * keep;
  }
}

void FloatUpUI::OnUpdate() {
  // A fade of no length is over at once.
  const float f = fadeTime > 0.0f ? std::clamp(timePassed / fadeTime, 0.0f, 1.0f) : 1.0f;
  GetTransform().SetPosition(glm::mix(startingPosition, targetPosition, f));
  FadeLabels(f);
  // Tested before time advances, so the first update sits at the starting position. The negated
  // form also ends the marker if a time is NaN.
  if (!(timePassed < fadeTime)) {
    GetEngine().Destroy(Owner());
    return;
  }
  timePassed += GetEngine().GetTime().deltaTime;
}

void CoinCollectedFloatUpUI::Fields(engine::FieldVisitor& v) {
  FloatUpUI::Fields(v);
  v("numberOfCoinsText", numberOfCoinsText);
}

void CoinCollectedFloatUpUI::SetNumberOfCoins(int coins) {
  if (engine::TextLabel* label = numberOfCoinsText.Get()) label->SetText(fmt::format("+{}", coins));
}

void FoodPickupUI::Fields(engine::FieldVisitor& v) {
  FloatUpUI::Fields(v);
  v("level1FoodUI", level1FoodUI);
  v("level2FoodUI", level2FoodUI);
  v("level3FoodUI", level3FoodUI);
}

void FoodPickupUI::SetHealth(int health) {
  if (health < 1 || health > 3) return;
  // Indexed by level - 1: health 2 activates the second element and deactivates the other two.
  // Unset elements are skipped.
  const engine::Ref<engine::GameObject>* elements[] = {&level1FoodUI, &level2FoodUI, &level3FoodUI};
  for (int level = 1; level <= 3; ++level)
    if (engine::GameObject* element = elements[level - 1]->Get())
      element->SetActive(level == health);
}

// The two lookups are independent, so the same number is read as a coin count by one component and
// as a food level by the other.
void SetFloatUpMarkerValue(engine::GameObject& marker, int value) {
  if (auto* coins = marker.GetComponentInChildren<CoinCollectedFloatUpUI>(true))
    coins->SetNumberOfCoins(value);
  if (auto* food = marker.GetComponentInChildren<FoodPickupUI>(true)) food->SetHealth(value);
}

}  // namespace game
