/*
 * Holds the recorded samples, describes their fields for serialization and saves them as JSON.
 * WriteRecording goes through a temporary file and reports each failure it detects through the log
 * and a false result.
 */
#include "game/character/recorded_character_data.h"

#include <cassert>
#include <fstream>
#include <system_error>

#include "engine/assets/json_fields.h"

namespace game {

void RecordedDatum::Fields(engine::FieldVisitor& v) {
  v("position", position);
  v("rotation", rotation);
  v("velocity", velocity);
}

void RecordedCharacterData::Fields(engine::FieldVisitor& v) {
  v("recordedData", recordedData);
}

void RecordedCharacterData::AddRecordedDatum(const glm::vec3& position, const glm::quat& rotation,
                                             const glm::vec3& velocity) {
  recordedData.push_back({position, rotation, velocity});
}

const RecordedDatum& RecordedCharacterData::GetRecordedDatum(int index) const {
  assert(index >= 0 && index < GetLength() && "recorded sample out of range");
  // Where assert is compiled out, at still throws for a bad index; a negative one becomes a huge
  // unsigned value and throws too.
  return recordedData.at(static_cast<std::size_t>(index));
}

bool WriteRecording(const RecordedCharacterData& data, const std::filesystem::path& dataFolder,
                    std::string_view name, engine::Log& log) {
  namespace fs = std::filesystem;
  const fs::path folder = dataFolder / "recordings";
  const fs::path path = folder / (std::string(name) + ".json");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    log.Errorf("recording: cannot create {}: {}", folder.string(), ec.message());
    return false;
  }
  // Fields is not const, so a copy is serialized and the caller's data stays untouched.
  RecordedCharacterData copy = data;
  const std::string text = engine::WriteRecord(copy).dump(1);
  // For "player" this is player.json.tmp in the same folder, so an earlier recording stays whole
  // until the rename replaces it.
  const fs::path temporary = fs::path(path).concat(".tmp");
  {
    // The enclosing block closes the stream before the file is renamed.
    std::ofstream out(temporary, std::ios::out | std::ios::trunc);
    out << text << '\n';
    if (!out) {
      log.Errorf("recording: cannot write {}", temporary.string());
      return false;
    }
  }
  fs::rename(temporary, path, ec);
  if (ec) {
    log.Errorf("recording: cannot replace {}: {}", path.string(), ec.message());
    return false;
  }
  log.Infof("recording: {} samples written to {}", data.GetLength(), path.string());
  return true;
}

void RegisterRecordingContent(engine::Assets& assets) {
  assets.RegisterKind<RecordedCharacterData>(std::string(kRecordingsFolder));
}

}  // namespace game
