/*
 * Applies the save data's large-text option to the engine-wide UI text scale while this component
 * is enabled, and again at each accessibility change.
 */
#include "game/ui/large_text_scale.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_event_system.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"

namespace game {

void LargeTextScale::Fields(engine::FieldVisitor& v) {
  v("largeTextScale", largeTextScale, engine::kRequired);
}

void LargeTextScale::OnEnable() {
  // The flag keeps repeated enables from adding the listener twice.
  if (GameEvents* hub = GameEvents::SceneInstance(); hub && !listening_) {
    hub->onAccessibilityChanged.AddListener(this, &LargeTextScale::Apply);
    listening_ = true;
  }
  Apply();
}

void LargeTextScale::OnDisable() {
  if (GameEvents* hub = GameEvents::SceneInstance(); hub && listening_)
    hub->onAccessibilityChanged.RemoveListener(this, &LargeTextScale::Apply);
  listening_ = false;
  // The scale belongs to an engine module, not to this object, so it would outlast the component
  // if not reset.
  if (auto* ui = GetEngine().GetModule<engine::UiEventSystem>()) ui->SetTextScale(1.0f);
}

void LargeTextScale::Apply() {
  auto* ui = GetEngine().GetModule<engine::UiEventSystem>();
  if (!ui) return;
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  const bool large = save && save->Accessibility(AccessibilityOption::LargeText);
  ui->SetTextScale(large ? largeTextScale : 1.0f);
}

}  // namespace game
