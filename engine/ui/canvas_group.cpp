#include "engine/ui/canvas_group.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

void CanvasGroup::Fields(FieldVisitor& v) {
  v("alpha", alpha);
  v("interactable", interactable);
  v("blocksRaycasts", blocksRaycasts);
  v("ignoreParentGroups", ignoreParentGroups);
}

void GroupState::Apply(const GameObject& object) {
  // Most nodes hold no group; the remembered lookup says so without a list.
  if (!object.GetComponent<CanvasGroup>()) return;
  for (CanvasGroup* g : object.GetComponents<CanvasGroup>()) {
    if (!g->Enabled()) continue;
    float a = g->alpha >= 0.0f ? std::min(g->alpha, 1.0f) : 0.0f;  // NaN reads as 0
    if (g->ignoreParentGroups) *this = GroupState{};
    alpha *= a;
    interactable = interactable && g->interactable;
    blocksRaycasts = blocksRaycasts && g->blocksRaycasts;
  }
}

GroupState GroupStateOf(const GameObject& object) {
  // Up to the root canvas: groups above a canvas do not reach into it.
  std::vector<const GameObject*> chain;
  const GameObject* top = &object;
  for (const GameObject* o = &object; o; o = o->Parent()) {
    const Canvas* c = o->GetComponent<Canvas>();
    if (c && c->Enabled()) top = o;
  }
  for (const GameObject* o = &object; o; o = o->Parent()) {
    chain.push_back(o);
    if (o == top) break;
  }
  GroupState state;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) state.Apply(**it);
  return state;
}

}  // namespace engine
