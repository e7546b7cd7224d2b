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
}

void FloatUpUI::OnStart() {
  startingPosition = GetTransform().Position();
  targetPosition = startingPosition + glm::vec3(0.0f, 1.0f, 0.0f) * fadeDistance;
  timePassed = 0.0f;
}

void FloatUpUI::OnUpdate() {
  // A fade of no length is over at once.
  const float f = fadeTime > 0.0f ? std::clamp(timePassed / fadeTime, 0.0f, 1.0f) : 1.0f;
  GetTransform().SetPosition(glm::mix(startingPosition, targetPosition, f));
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
  const engine::Ref<engine::GameObject>* elements[] = {&level1FoodUI, &level2FoodUI, &level3FoodUI};
  for (int level = 1; level <= 3; ++level)
    if (engine::GameObject* element = elements[level - 1]->Get())
      element->SetActive(level == health);
}

void SetFloatUpMarkerValue(engine::GameObject& marker, int value) {
  if (auto* coins = marker.GetComponentInChildren<CoinCollectedFloatUpUI>(true))
    coins->SetNumberOfCoins(value);
  if (auto* food = marker.GetComponentInChildren<FoodPickupUI>(true)) food->SetHealth(value);
}

}  // namespace game
