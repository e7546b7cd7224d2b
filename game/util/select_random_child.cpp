/*
 * Thins an object's direct children down to a single one at creation.
 */
#include "game/util/select_random_child.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace game {

void SelectRandomChild::OnCreate() {
  // A local copy of the list, so the loop's indices hold even if destroying a child changes the
  // parent's own list.
  const std::vector<engine::GameObject*> children = Owner().Children();
  if (children.empty()) return;
  const int keep = GetEngine().GetRandom().Range(0, static_cast<int>(children.size()));
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (static_cast<int>(i) == keep) continue;
    children[i]->SetActive(false);
    GetEngine().Destroy(*children[i]);
  }
}

}  // namespace game
