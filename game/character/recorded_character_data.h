#pragma once
// RecordedCharacterData: a recorded path of a rigid body, one sample per
// physics step: its world position and rotation and its velocity. Authored
// recordings live in assets/data/recordings/*.json; the recorder writes the
// same format to <data folder>/recordings/<name>.json, so a recording made
// while playing can be copied into the assets and replayed.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/assets.h"
#include "engine/base/log.h"
#include "engine/core/fields.h"

namespace game {

struct RecordedDatum {
  glm::vec3 position{0.0f};                    // world
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // world
  glm::vec3 velocity{0.0f};                    // world units per second
  void Fields(engine::FieldVisitor& v);
};

class RecordedCharacterData {
 public:
  std::vector<RecordedDatum> recordedData;

  void AddRecordedDatum(const glm::vec3& position, const glm::quat& rotation,
                        const glm::vec3& velocity);
  // The sample at `index`; an index outside 0 .. length - 1 is a bug of the caller.
  const RecordedDatum& GetRecordedDatum(int index) const;
  int GetLength() const { return static_cast<int>(recordedData.size()); }
  void Clear() { recordedData.clear(); }

  void Fields(engine::FieldVisitor& v);
};

// The folder of authored recordings.
inline constexpr std::string_view kRecordingsFolder = "data/recordings";

// Writes `data` as <folder>/recordings/<name>.json, replacing the file as a
// whole (a half-written file never stands in for a good one). Logs and
// returns false when it cannot.
bool WriteRecording(const RecordedCharacterData& data, const std::filesystem::path& dataFolder,
                    std::string_view name, engine::Log& log);

// Installs the kind for --check-assets.
void RegisterRecordingContent(engine::Assets& assets);

}  // namespace game

namespace engine {
template <>
constexpr std::string_view AssetKindName<game::RecordedCharacterData>() {
  return "recording";
}
}  // namespace engine
