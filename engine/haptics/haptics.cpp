/*
 * Filters haptic requests, logs the accepted ones with the clock's frame and time, and passes them
 * to the device output if one is set.
 */
#include "engine/haptics/haptics.h"

#include <array>
#include <memory>

#include "engine/base/time.h"
#include "engine/core/engine.h"

namespace engine {

namespace {
// Indexed by the enum's numeric value, so the order here must match HapticType.
constexpr std::array<std::string_view, 10> kHapticNames = {
    "Selection",    "Success",     "Warning",     "Failure",    "LightImpact",
    "MediumImpact", "HeavyImpact", "RigidImpact", "SoftImpact", "None",
};
}  // namespace

std::string_view HapticTypeName(HapticType type) {
  // A negative value becomes a huge index, so the one bound check below catches both ends.
  auto index = static_cast<std::size_t>(type);
  return index < kHapticNames.size() ? kHapticNames[index] : std::string_view("Unknown");
}

// The argument only selects the overload; its value is not read.
std::span<const std::string_view> EnumNames(HapticType) {
  return kHapticNames;
}

Haptics::Haptics(HapticsDef def, const Time* time) : def_(std::move(def)), time_(time) {}

void Haptics::Play(HapticType type) {
  if (!def_.supported || type == HapticType::None) return;
  auto index = static_cast<std::size_t>(type);
  if (index >= kHapticNames.size()) return;  // a stored value no kind has
  HapticRecord record{type, 0, 0.0};
  if (time_) {
    record.frame = time_->frameCount;
    record.time = time_->unscaledTime;
  }
  // Recorded before the output runs; the list grows until ClearRecord.
  played_.push_back(record);
  if (def_.output) def_.output(type);
}

std::vector<HapticType> Haptics::PlayedTypes() const {
  std::vector<HapticType> out;
  out.reserve(played_.size());
  for (const auto& r : played_) out.push_back(r.type);
  return out;
}

Haptics& InstallHaptics(Engine& engine, HapticsDef def) {
  return engine.SetModule(std::make_shared<Haptics>(std::move(def), &engine.GetTime()));
}

}  // namespace engine
