#pragma once
// StartSegment: the island start area, one per level (a scene singleton).
// It carries several authored variants (a player start and the objects of
// that layout: food, obstacles, decoration); when created, during level
// generation, it picks one uniformly with the seeded random source and
// activates only that variant's objects, so a level number always shows
// the same island.
//
// The arrow to the gate shows once the character reaches full health on the
// island and hides for good when the bridge phase starts. It hears the player
// character's health through LevelWorldHooks::listenToPlayerHealth (from its
// creation, or from the end of generation when there was no player yet).
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/render_components.h"
#include "game/core/game_events.h"
#include "game/core/scene_singleton.h"

namespace game {

class LevelSegment;

struct StartSegmentRandomizationDatum {
  engine::Ref<engine::GameObject> playerStartTransform;
  engine::Ref<engine::GameObject> levelObjects;
  void Fields(engine::FieldVisitor& v);
};

// The colour property of the floor's material the debug menu sets.
inline constexpr std::string_view kFloorColorProperty = "Color_1FA96F15";

class StartSegment : public SceneSingleton<StartSegment> {
 public:
  // The chosen variant's start point; nullptr before creation or without variants.
  engine::Transform* PlayerStartTransform() const;
  // The LevelSegment on this object, found at first use.
  LevelSegment* GetLevelSegment();
  // Index of the chosen variant, -1 before creation or without variants.
  int SelectedVariantIndex() const { return selectedIndex_; }
  const StartSegmentRandomizationDatum* SelectedStartSegmentRandomizationDatum() const;

  // The character's health changed: at full health (current at least the
  // maximum of its current level data) the gate arrow shows, once. Ignored
  // after that and once the bridge phase has started.
  void HandleCharacterHealthUpdated(float currentHealth, float maxHealth);
  bool GateArrowShown() const;

  void OnCreate() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

  engine::Ref<engine::MeshRenderer> floorMeshRenderer;
  engine::Ref<engine::GameObject> pointToGateArrow;
  std::vector<StartSegmentRandomizationDatum> startSegmentRandomizationData;

 private:
  void ChooseVariant();
  void SetGateArrowActive(bool active);
  void HandleFloorColorChanged(Color color);
  void HandleRunnerStateEntered();
  bool ListenToPlayerHealth();
  void HandleLevelGenerationComplete();

  engine::Ref<LevelSegment> levelSegment_;
  int selectedIndex_ = -1;
  bool waitingForFullHealth_ = false;
};

}  // namespace game
