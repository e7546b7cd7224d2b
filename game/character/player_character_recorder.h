#pragma once
// PlayerCharacterRecorder: records the player's path, one sample per physics
// step from the main menu's first touch on: the body's physics pose (as the
// last step left it) and its velocity. It runs only when the settings'
// playerRecordingEnabled is set; otherwise it never records and never writes.
//
// The recording is kept in memory and written to
// <data folder>/recordings/<recordingName>.json when the level's scene ends
// and when the game quits (once; never below the assets).
#include <string>

#include "engine/core/component.h"
#include "engine/physics/rigidbody.h"
#include "game/character/recorded_character_data.h"

namespace game {

class PlayerCharacterRecorder : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Rigidbody> characterRigidbody;
  std::string recordingName = "player";

  const RecordedCharacterData& Recording() const { return recordedCharacterData; }

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnFixedUpdate() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  void HandleFirstTouch();
  void Write();

  RecordedCharacterData recordedCharacterData;
  bool recording_ = false;  // enabled by the settings and cleared for this level
  bool written_ = false;
};

}  // namespace game
