/*
 * Picks one authored island variant at creation, then drives the gate arrow from two signals: the
 * player's health and the start of the runner state. OnCreate subscribes to the scene's GameEvents
 * and tries the health hook; if that fails, it tries once more when generation completes.
 * waitingForFullHealth_ is the latch both signals share: whichever clears it first makes later
 * health updates do nothing. Floor colour events go straight to the floor's material.
 */
#include "game/level/start_segment.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "game/level/level_segment.h"
#include "game/level/level_world_hooks.h"

namespace game {

void StartSegmentRandomizationDatum::Fields(engine::FieldVisitor& v) {
  v("playerStartTransform", playerStartTransform, engine::kRequired);
  v("levelObjects", levelObjects, engine::kRequired);
}

engine::Transform* StartSegment::PlayerStartTransform() const {
  const StartSegmentRandomizationDatum* chosen = SelectedStartSegmentRandomizationDatum();
  engine::GameObject* start = chosen ? chosen->playerStartTransform.Get() : nullptr;
  return start ? &start->GetTransform() : nullptr;
}

const StartSegmentRandomizationDatum* StartSegment::SelectedStartSegmentRandomizationDatum() const {
  // An index of -1 is a normal state here, not an error, so callers must expect nullptr.
  if (selectedIndex_ < 0 ||
      selectedIndex_ >= static_cast<int>(startSegmentRandomizationData.size()))
    return nullptr;
  return &startSegmentRandomizationData[static_cast<std::size_t>(selectedIndex_)];
}

LevelSegment* StartSegment::GetLevelSegment() {
  // While no LevelSegment has been found, each call searches again; after that the cached
  // reference answers.
  if (!levelSegment_) levelSegment_.Reset(GetComponent<LevelSegment>());
  return levelSegment_.Get();
}

void StartSegment::OnCreate() {
  ChooseVariant();
  SetGateArrowActive(false);
  if (GameEvents* events = GameEvents::SceneInstance()) {
    events->onFloorColorChanged.AddListener(this, &StartSegment::HandleFloorColorChanged);
    events->onRunnerStateEntered.AddListener(this, &StartSegment::HandleRunnerStateEntered);
  }
  // Armed before the health handler is registered, so an update delivered during registration
  // would already count.
  waitingForFullHealth_ = true;
  if (!ListenToPlayerHealth())
    if (GameEvents* events = GameEvents::SceneInstance())
      events->onLevelGenerationComplete.AddListener(this,
                                                    &StartSegment::HandleLevelGenerationComplete);
}

bool StartSegment::ListenToPlayerHealth() {
  auto* hooks = GetEngine().GetModule<LevelWorldHooks>();
  if (!hooks || !hooks->listenToPlayerHealth) return false;
  // The handler lives as long as the segment; once the arrow has shown, or
  // the bridge has begun, it ignores every update.
  return hooks->listenToPlayerHealth(*this, [this](float currentHealth, float maxHealth) {
    HandleCharacterHealthUpdated(currentHealth, maxHealth);
  });
}

void StartSegment::HandleLevelGenerationComplete() {
  // Removed first, so a repeated completion event cannot register a second health handler.
  if (GameEvents* events = GameEvents::SceneInstance())
    events->onLevelGenerationComplete.RemoveListener(this,
                                                     &StartSegment::HandleLevelGenerationComplete);
  auto* hooks = GetEngine().GetModule<LevelWorldHooks>();
  // The second attempt happens inside this condition. A world without the hook stays silent; only
  // a hook that reports failure is logged.
  if (hooks && hooks->listenToPlayerHealth && !ListenToPlayerHealth())
    GetEngine().GetLog().Warning(fmt::format(
        "StartSegment \"{}\": no player character to listen to; the gate arrow stays hidden",
        Owner().Name()));
}

void StartSegment::OnDestroy() {
  // The hub usually goes with the scene at the same time; it skips us then.
  if (GameEvents* events = GameEvents::SceneInstance()) {
    events->onFloorColorChanged.RemoveListener(this, &StartSegment::HandleFloorColorChanged);
    events->onRunnerStateEntered.RemoveListener(this, &StartSegment::HandleRunnerStateEntered);
    // This listener is absent when the first health registration succeeded or generation has
    // already completed.
    events->onLevelGenerationComplete.RemoveListener(this,
                                                     &StartSegment::HandleLevelGenerationComplete);
  }
}

void StartSegment::ChooseVariant() {
  const int count = static_cast<int>(startSegmentRandomizationData.size());
  if (count == 0) {
    GetEngine().GetLog().Error(
        fmt::format("StartSegment \"{}\" has no variants; the island stays empty", Owner().Name()));
    return;
  }
  // Drawn only when there is a variant, so an empty list takes nothing from the random source.
  selectedIndex_ = GetEngine().GetRandom().Range(0, count);
  for (int i = 0; i < count; ++i) {
    engine::GameObject* objects =
        startSegmentRandomizationData[static_cast<std::size_t>(i)].levelObjects.Get();
    // Sets every variant, not just the chosen one, so objects authored as active are switched off.
    // With three variants and index 1 the calls pass false, true, false.
    if (objects) objects->SetActive(i == selectedIndex_);
  }
}

void StartSegment::SetGateArrowActive(bool active) {
  if (engine::GameObject* arrow = pointToGateArrow.Get()) arrow->SetActive(active);
}

bool StartSegment::GateArrowShown() const {
  engine::GameObject* arrow = pointToGateArrow.Get();
  return arrow && arrow->ActiveSelf();
}

void StartSegment::HandleCharacterHealthUpdated(float currentHealth, float maxHealth) {
  // Health above the maximum also counts as full: 100 of 100 passes, 99.5 of 100 returns here.
  if (!waitingForFullHealth_ || currentHealth < maxHealth) return;
  waitingForFullHealth_ = false;
  SetGateArrowActive(true);
  GetEngine().GetLog().Infof("level: full health ({} of {}); the gate arrow shows", currentHealth,
                             maxHealth);
}

void StartSegment::HandleRunnerStateEntered() {
  // Cleared as well as hiding the arrow; otherwise reaching full health on the bridge would show
  // it again.
  waitingForFullHealth_ = false;
  if (GameEvents* events = GameEvents::SceneInstance())
    events->onRunnerStateEntered.RemoveListener(this, &StartSegment::HandleRunnerStateEntered);
  SetGateArrowActive(false);
}

void StartSegment::HandleFloorColorChanged(Color color) {
  if (engine::MeshRenderer* floor = floorMeshRenderer.Get())
    floor->GetMaterial().SetColor(kFloorColorProperty, color);
}

// Only the variants are required; the floor and the arrow may be left out, which is why their
// users check for null.
void StartSegment::Fields(engine::FieldVisitor& v) {
  v("floorMeshRenderer", floorMeshRenderer);
  v("pointToGateArrow", pointToGateArrow);
  v("startSegmentRandomizationData", startSegmentRandomizationData, engine::kRequired);
}

}  // namespace game
