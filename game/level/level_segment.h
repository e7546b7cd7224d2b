#pragma once
// LevelSegment: the root component of every segment template: where the
// segment attaches to the one before it (its entrance) and where the next one
// attaches (its exit). The level generator moves a copy so that its entrance
// lands on the previous exit.
//
// Both points are objects below the segment's root, never the root itself: a
// point that is the root or lies outside the segment is cleared when the
// segment is created, with an error naming the object and the field.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace game {

class LevelSegment : public engine::Component {
 public:
  // nullptr when unset (or cleared as invalid).
  engine::Transform* Entrance() const;
  engine::Transform* Exit() const;

  // Clears an entrance or exit that is the root or not a descendant of it and
  // logs "LevelSegment \"<object>\": <Entrance|Exit> ...". True when both
  // points are set and valid.
  bool ValidatePoints();

  void OnCreate() override;
  void Fields(engine::FieldVisitor& v) override;

  engine::Ref<engine::GameObject> entrance;
  engine::Ref<engine::GameObject> exit;

 private:
  bool ValidatePoint(engine::Ref<engine::GameObject>& point, std::string_view field);
};

// Whether `object` lies strictly below `root`.
bool IsStrictDescendant(const engine::GameObject& object, const engine::GameObject& root);

}  // namespace game
