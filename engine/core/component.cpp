/*
 * Gives a component access to its owner's engine and keeps OnEnable and OnDisable paired when it
 * is switched on and off.
 */
#include "engine/core/component.h"

#include "engine/core/component_index.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

Component::~Component() {
  // Remove works from the stored bucket and slot; the dynamic type is already down to Component in
  // this destructor.
  if (index_) index_->Remove(*this);
}

Transform& Component::GetTransform() const {
  return owner_->GetTransform();
}

Engine& Component::GetEngine() const {
  return owner_->GetEngine();
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !IsDestroyed() && owner_ && owner_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_) owner_->GetEngine().CountStructureChange();
  if (IsDestroyed() || !created_ || !owner_->ActiveInHierarchy()) return;
  if (enabled && !enabledCalled_) {
    // Set before the hook runs, so an OnEnable that disables its own component still gets the
    // matching OnDisable. The start queued below is then dropped by RunStarts, which checks the
    // enabled state again.
    enabledCalled_ = true;
    OnEnable();
    if (!started_) owner_->GetEngine().QueueStart(*this);
  } else if (!enabled && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

std::string_view Component::TypeName() const {
  std::string_view name = owner_ ? owner_->GetEngine().Registry().NameOf(typeid(*this)) : "";
  return name.empty() ? std::string_view(typeid(*this).name()) : name;
}

SequenceId Component::StartSequence(Sequence sequence) {
  return owner_->GetEngine().StartSequence(*this, std::move(sequence));
}

void Component::StopSequence(SequenceId id) {
  owner_->GetEngine().StopSequence(id);
}

void Component::StopAllSequences() {
  owner_->GetEngine().StopSequencesOf(*this);
}

}  // namespace engine
