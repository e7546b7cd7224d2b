/*
 * Reflects a widget's place across its parent by rewriting the anchors, pivot and position of its
 * rect transform. Creation records the authored placement once, and each accessibility event
 * recomputes from that record rather than from the current placement, so repeated events never
 * flip the widget back by accident.
 */
#include "game/ui/left_handed_mirror.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"

namespace game {

void LeftHandedMirror::OnCreate() {
  auto* rect = Owner().GetComponent<engine::RectTransform>();
  if (!rect) {
    GetEngine().GetLog().Errorf("ui: LeftHandedMirror on \"{}\" has no RectTransform",
                                Owner().Name());
    return;
  }
  // Recorded before the first Apply, which overwrites these same fields of the rect.
  anchorMin_ = rect->anchorMin;
  anchorMax_ = rect->anchorMax;
  pivot_ = rect->pivot;
  position_ = rect->AnchoredPosition();
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onAccessibilityChanged.AddListener(this, &LeftHandedMirror::Apply);
  Apply();
}

void LeftHandedMirror::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onAccessibilityChanged.RemoveListenersOf(this);
}

void LeftHandedMirror::Apply() {
  auto* rect = Owner().GetComponent<engine::RectTransform>();
  if (!rect) return;
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // Without save data the option reads as off and the authored placement is put back.
  mirrored_ = save && save->Accessibility(AccessibilityOption::LeftHanded);
  if (!mirrored_) {
    rect->anchorMin = anchorMin_;
    rect->anchorMax = anchorMax_;
    rect->pivot = pivot_;
    rect->SetAnchoredPosition(position_);
    return;
  }
  // x becomes 1 - x for fractions and -x for offsets; min and max swap so
  // the anchor box keeps min <= max.
  rect->anchorMin = {1.0f - anchorMax_.x, anchorMin_.y};
  // Authored x anchors 0.75 to 1.0 become 0.0 to 0.25.
  rect->anchorMax = {1.0f - anchorMin_.x, anchorMax_.y};
  rect->pivot = {1.0f - pivot_.x, pivot_.y};
  rect->SetAnchoredPosition({-position_.x, position_.y});
}

}  // namespace game
