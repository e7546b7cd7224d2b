#pragma once
// Haptics: the engine's vibration service, one per Engine (a module).
//
// Offers: Play(HapticType), a supported flag, and a record of every kind
// played, which tests and the bot read. A device back end (a phone's haptics
// library) plugs in as the `output` of HapticsDef; desktop builds have none.
//
// Does not offer: plain vibration, controller rumble, patterns or intensity.
// On a device without haptics support, Play does nothing and records nothing,
// so a game that forgets to check IsSupported() still cannot vibrate.
//
//   auto& haptics = engine::InstallHaptics(engine, {.supported = true});
//   haptics.Play(engine::HapticType::LightImpact);
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/haptics/haptic_type.h"

namespace engine {

class Engine;
class Time;

std::string_view HapticTypeName(HapticType type);
// Every kind, in numeric order, for authored enum fields.
std::span<const std::string_view> EnumNames(HapticType);

struct HapticsDef {
  // Desktop has no haptics: false unless a test or the command line forces it.
  bool supported = false;
  // The device's player; empty on desktop, where the record is the output.
  std::function<void(HapticType)> output = {};
};

// One haptic that was played.
struct HapticRecord {
  HapticType type = HapticType::None;
  int frame = 0;      // the engine frame it was played in (0 without a clock)
  double time = 0.0;  // unscaled seconds since start (0 without a clock)
};

class Haptics {
 public:
  // `time` (optional) stamps the records; it must outlive the module.
  explicit Haptics(HapticsDef def = {}, const Time* time = nullptr);

  bool IsSupported() const { return def_.supported; }
  void SetSupported(bool supported) { def_.supported = supported; }

  // Plays one haptic of the kind. None, and any kind on an unsupported
  // device, does nothing.
  void Play(HapticType type);

  const std::vector<HapticRecord>& Played() const { return played_; }
  std::vector<HapticType> PlayedTypes() const;
  void ClearRecord() { played_.clear(); }

 private:
  HapticsDef def_;
  const Time* time_;
  std::vector<HapticRecord> played_;
};

// Creates the module on the engine, stamped with the engine's clock.
Haptics& InstallHaptics(Engine& engine, HapticsDef def = {});

}  // namespace engine
