/*
 * Resolves a segment's entrance and exit and checks them when the component is created. OnCreate
 * runs both through ValidatePoint, which resets a misplaced one, so callers of Entrance() and
 * Exit() then see it as unset.
 */
#include "game/level/level_segment.h"

#include <fmt/format.h>

#include "engine/core/engine.h"

namespace game {

bool IsStrictDescendant(const engine::GameObject& object, const engine::GameObject& root) {
  // Starts at the parent, so an object does not count as its own descendant.
  for (const engine::GameObject* o = object.Parent(); o; o = o->Parent())
    if (o == &root) return true;
  return false;
}

engine::Transform* LevelSegment::Entrance() const {
  engine::GameObject* point = entrance.Get();
  return point ? &point->GetTransform() : nullptr;
}

engine::Transform* LevelSegment::Exit() const {
  engine::GameObject* point = exit.Get();
  return point ? &point->GetTransform() : nullptr;
}

bool LevelSegment::ValidatePoint(engine::Ref<engine::GameObject>& point, std::string_view field) {
  engine::GameObject* target = point.Get();
  // An unset point makes the check fail without a log entry here.
  if (!target) return false;
  const char* problem = nullptr;
  if (target == &Owner())
    problem = "is the segment's root; it must be an object below the root";
  else if (!IsStrictDescendant(*target, Owner()))
    problem = "is not inside the segment; it must be an object below the root";
  if (!problem) return true;
  GetEngine().GetLog().Error(fmt::format("LevelSegment \"{}\": {} \"{}\" {}", Owner().Name(), field,
                                         target->Name(), problem));
  point.Reset();
  return false;
}

bool LevelSegment::ValidatePoints() {
  // Both calls run before the results are combined; joining them directly with && would skip the
  // exit check after a bad entrance.
  bool entranceValid = ValidatePoint(entrance, "Entrance");
  bool exitValid = ValidatePoint(exit, "Exit");
  return entranceValid && exitValid;
}

void LevelSegment::OnCreate() {
  ValidatePoints();
}

void LevelSegment::Fields(engine::FieldVisitor& v) {
  v("entrance", entrance, engine::kRequired);
  v("exit", exit, engine::kRequired);
}

}  // namespace game
