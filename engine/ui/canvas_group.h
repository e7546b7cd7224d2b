#pragma once
// CanvasGroup: fades and locks a whole branch of widgets.
//
// Groups nest: alphas multiply, and interactable and blocksRaycasts hold only
// when every group above allows them, up to a group with ignoreParentGroups.
// A group with blocksRaycasts false lets the pointer through its branch to
// whatever lies below; a group with interactable false keeps its widgets in
// the way of the pointer but makes them ignore it.
#include "engine/core/component.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  void Fields(FieldVisitor& v) override;
};

// What the enabled groups on an object and above it (up to its root canvas) add up to.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;

  // Applies the enabled groups of one object, parent state already in.
  void Apply(const GameObject& object);
};
GroupState GroupStateOf(const GameObject& object);

// RectMask: clips the drawing of its children to its rectangle, and keeps the
// pointer from reaching them outside it (screen canvases only).
class RectMask : public Component {};

}  // namespace engine
