/*
 * Fills a segment marker when it is created: a prefab is copied under the marker's object, and a
 * food marker without one is handed to the addFoodSpawner hook.
 */
#include "game/level/level_content_marker.h"

#include "game/level/level_world_hooks.h"

#include "engine/assets/templates.h"
#include "engine/core/engine.h"

namespace game {

std::span<const std::string_view> EnumNames(LevelContentKind) {
  // Must keep the enum's order, since LevelContentKindName uses the kind's value as index.
  static constexpr std::string_view kNames[] = {"Food",  "Obstacle", "Gate",      "Coins",
                                                "Chest", "Target",   "Decoration"};
  return kNames;
}

std::string_view LevelContentKindName(LevelContentKind kind) {
  return EnumNames(kind)[static_cast<std::size_t>(kind)];
}

void LevelContentMarker::OnCreate() {
  // A repeated call keeps the copy already made.
  if (content_) return;
  const std::string path = prefab.Path();
  if (path.empty()) {
    if (kind != LevelContentKind::Food) return;
    if (auto* hooks = GetEngine().GetModule<LevelWorldHooks>(); hooks && hooks->addFoodSpawner)
      hooks->addFoodSpawner(Owner(), level);
    return;
  }
  engine::InstantiateOptions options;
  options.parent = &Owner();
  engine::GameObject* copy = engine::Instantiate(GetEngine(), path, options);
  if (!copy) return;
  // Puts the copy at the marker's own position and rotation, whatever its template's root says;
  // scale is left alone.
  copy->GetTransform().SetLocalPosition(glm::vec3(0.0f));
  copy->GetTransform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  content_.Reset(copy);
}

void LevelContentMarker::Fields(engine::FieldVisitor& v) {
  v("kind", kind, engine::kRequired);
  v("contentName", contentName);
  v("level", level);
  v("amount", amount);
  v("prefab", prefab);
}

}  // namespace game
