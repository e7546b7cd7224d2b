/*
 * Replays a recording on a rigid body, one sample per OnFixedUpdate. OnStart switches the
 * component off, the first touch switches it on, and the read index only moves forward, so a
 * recording plays once. The object removed at the end is this component's owner, even if the body
 * sits on another object.
 */
#include "game/character/character_playback.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/core/game_events.h"

namespace game {

void CharacterPlayback::Fields(engine::FieldVisitor& v) {
  v("characterRigidbody", characterRigidbody);
  v("recordedCharacterData", recordedCharacterData);
}

void CharacterPlayback::OnStart() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onMainMenuFirstTouchReceived.AddListener(this, &CharacterPlayback::HandleFirstTouch);
  SetEnabled(false);
}

void CharacterPlayback::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onMainMenuFirstTouchReceived.RemoveListener(this, &CharacterPlayback::HandleFirstTouch);
}

void CharacterPlayback::HandleFirstTouch() {
  SetEnabled(true);
}

void CharacterPlayback::OnFixedUpdate() {
  const RecordedCharacterData* data = recordedCharacterData.Get();
  const int length = data ? data->GetLength() : 0;
  // A missing recording counts as length 0 and ends here, so data is not null below. Three samples
  // play on steps one to three, and the fourth step ends the playback.
  if (currentRecordedDataIndex >= length) {
    SetEnabled(false);
    GetEngine().Destroy(Owner());
    return;
  }
  const RecordedDatum& sample = data->GetRecordedDatum(currentRecordedDataIndex);
  if (engine::Rigidbody* body = characterRigidbody.Get()) {
    body->GetTransform().SetPositionAndRotation(sample.position, sample.rotation);
    body->SetVelocity(sample.velocity);
  }
  ++currentRecordedDataIndex;
}

}  // namespace game
