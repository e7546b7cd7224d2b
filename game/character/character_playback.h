#pragma once
// CharacterPlayback: drives a rigid body through a recording, one sample per
// physics step from the main menu's first touch on: the body's object goes to
// the sample's position and the body takes its rotation and velocity. When
// the samples run out, the component disables itself and removes its object
// (an empty recording removes it on the first step after the touch).
#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/physics/rigidbody.h"
#include "game/character/recorded_character_data.h"

namespace game {

class CharacterPlayback : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Rigidbody> characterRigidbody;
  engine::AssetRef<RecordedCharacterData> recordedCharacterData;

  int CurrentRecordedDataIndex() const { return currentRecordedDataIndex; }

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnFixedUpdate() override;
  void OnDestroy() override;

 private:
  void HandleFirstTouch();

  int currentRecordedDataIndex = 0;
};

}  // namespace game
