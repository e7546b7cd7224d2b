/*
 * Samples the body's pose and velocity in memory and hands them to WriteRecording when the
 * component is destroyed or the game quits. The component's enabled state is the switch for
 * sampling: OnStart turns it off, and the first touch turns it on if the settings allowed
 * recording.
 */
#include "game/character/player_character_recorder.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/core/asset_accessor.h"
#include "game/core/developer_run.h"
#include "game/core/game_events.h"

namespace game {

void PlayerCharacterRecorder::Fields(engine::FieldVisitor& v) {
  v("characterRigidbody", characterRigidbody);
  v("recordingName", recordingName);
}

void PlayerCharacterRecorder::OnStart() {
  const AssetAccessor* accessor = AssetAccessor::Instance();
  const GameSettings* settings = accessor ? accessor->GameSettings() : nullptr;
  // Disabled before the settings are checked, so no step is sampled ahead of the first touch, nor
  // at all when recording is off.
  SetEnabled(false);
  if (!settings || !settings->PlayerRecordingEnabled()) return;
  recording_ = true;
  recordedCharacterData.Clear();
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onMainMenuFirstTouchReceived.AddListener(this, &PlayerCharacterRecorder::HandleFirstTouch);
}

void PlayerCharacterRecorder::HandleFirstTouch() {
  if (recording_) SetEnabled(true);
}

void PlayerCharacterRecorder::OnFixedUpdate() {
  const engine::Rigidbody* body = characterRigidbody.Get();
  if (!body) return;
  const engine::Pose& pose = body->CurrentPose();
  recordedCharacterData.AddRecordedDatum(pose.position, pose.rotation, body->Velocity());
}

void PlayerCharacterRecorder::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onMainMenuFirstTouchReceived.RemoveListener(this,
                                                     &PlayerCharacterRecorder::HandleFirstTouch);
  Write();
}

void PlayerCharacterRecorder::OnApplicationQuit() {
  Write();
}

void PlayerCharacterRecorder::Write() {
  if (!recording_ || written_) return;
  // Set before the attempt, so quitting and then being destroyed writes once; a failed write is
  // not tried again either.
  written_ = true;
  const std::filesystem::path& folder = DeveloperRun::Of(GetEngine()).dataDir;
  engine::Log& log = GetEngine().GetLog();
  if (folder.empty()) {
    log.Warningf("recording: this run has no data folder; the {} samples of {} are not kept",
                 recordedCharacterData.GetLength(), recordingName);
    return;
  }
  std::string name;
  // Dropping separators and dots keeps the name a single file name: "a/../b" becomes "ab". The
  // cast matters where char is signed, as bytes from 0x80 up would otherwise count as negative and
  // be lost.
  for (char c : recordingName)
    if (c != '/' && c != '\\' && c != '.' && static_cast<unsigned char>(c) >= 0x20) name += c;
  // Reached by names such as "..", which have nothing left after the filter.
  if (name.empty()) name = "recording";
  WriteRecording(recordedCharacterData, folder, name, log);
}

}  // namespace game
