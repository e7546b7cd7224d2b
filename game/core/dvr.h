#pragma once
// DVR: the game's remote variables, tuning values and switches that the
// publisher's remote configuration can change without a new build.
//
// Each variable is a public static field, read directly; most are read
// through the GameSettings getters, which let an authored override win.
// The app calls Fetch once at start, before the first scene loads; the values
// are then fixed for the run (a remote change takes effect at the next start).
//
// A key's prefix names its kind: "B_" bool, "I_" 64-bit integer, "F_" double.
// A missing key keeps the default below; a malformed or wrongly typed value
// is reported by engine::RemoteConfig and also keeps the default.
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/remote_config.h"

namespace game {

class DVR {
 public:
  // Declaration order is the fetch order.
  static inline bool NEW_LEVEL_DESIGN_PROGRESSION = false;
  static inline bool FOOD_UNLOCKED_BY_LEVEL_PROGRESSION = false;
  static inline bool FOOD_UNLOCK_COLLECT_LATER_UI = false;
  static inline bool MONSTER_UNLOCK_COLLECT_LATER_UI = false;
  static inline double BOSS_PUNCH_DELAY = 1.5;
  static inline double BOSS_BALLS_DAMAGE_MULTIPLIER = 1.0;
  static inline double BOSS_PUNCH_POWER_MULTIPLIER = 1.0;
  static inline bool END_LEVEL_RANDOM_TARGETS = true;
  static inline std::int64_t BOSS_KICK_FORCE_Z = 20;
  static inline std::int64_t BOSS_KICK_FORCE_Y = 75;
  static inline std::int64_t BOSS_KICK_FORCE_X = 0;
  static inline std::int64_t RV_COOLDOWN_INTERVAL = 60;
  static inline std::int64_t COIN_MULTIPLER_SCREEN_INTERVAL = 1;
  static inline std::int64_t COIN_MULTIPLER_SCREEN_START = 2;
  static inline bool COIN_MULTIPLER_SCREEN_ENABLED = true;
  static inline std::int64_t RATING_NEXT_LEVEL_DELAY = 5;
  static inline std::int64_t RATING_SESSION_FIRST_LEVEL_DELAY = 2;
  static inline std::int64_t RATING_LAUNCH_FIRST_FEVEL_DELAY = 2;
  static inline bool ISLAND_UNLOCKS_ENABLED = true;
  static inline std::int64_t SHOP_RV_COIN_VALUE = 500;
  static inline bool PROGRESSION_UNLOCK_ALWAYS = false;
  static inline std::int64_t PROGRESSION_UNLOCK_UI_TYPE = 1;
  static inline bool INTERSTITIAL_AFTER_EVERY_LEVEL = true;
  static inline bool INTERSTITIAL_TRIGGER_AFTER_KICKS = false;
  static inline bool INTERSTITIAL_TRIGGER_CHEST = false;
  static inline bool INTERSTITIAL_TRIGGER_EVOLUTION = false;
  static inline bool INTERSTITIAL_TRIGGER_BRIDGE = false;
  static inline bool INTERSTITIAL_TRIGGER_FAIL = false;
  static inline std::int64_t INTERSTITIAL_TIMER_DURATION = 40;
  static inline bool INTERSTITIAL_TIMER_STATUS = false;
  static inline double CHARACTER_SPEED = 1.0;
  static inline std::int64_t RV_BONUS_START = 2;
  static inline std::int64_t RV_BONUS_INTERVAL = 0;
  static inline bool RV_BONUS_ENABLED = true;
  static inline std::int64_t INTERSTITIAL_INTERVAL_LEVEL = 0;
  static inline std::int64_t INTERSTITIAL_START_LEVEL = 2;

  static constexpr int kVariableCount = 36;

  // One variable: its field name, its key, its kind and where it lives.
  struct Variable {
    std::string_view name;
    std::string_view key;
    engine::RemoteValueKind kind;
    bool* boolField = nullptr;
    std::int64_t* intField = nullptr;
    double* floatField = nullptr;
    bool boolDefault = false;
    std::int64_t intDefault = 0;
    double floatDefault = 0.0;
    // The range a remote number must fall in; out of it, the default holds.
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
  };
  // All 36, in declaration order.
  static std::span<const Variable> Variables();
  // The keys and kinds, for engine::RemoteConfig to check a file against.
  static std::vector<engine::RemoteKey> KnownKeys();

  // Takes every value from the remote configuration, once per run; later
  // calls change nothing. Keys the configuration lacks keep their defaults.
  static void Fetch(const engine::RemoteConfig& config);
  static bool IsFetched() { return fetched_; }
  // Back to the defaults and not fetched (tests, and a tool that reloads).
  static void Reset();

  // The values in force, keyed by their keys (for --dump-remote).
  static nlohmann::ordered_json DumpJson();

 private:
  static inline bool fetched_ = false;
};

// The low 32 bits of a remote 64-bit integer, for consumers that take an int.
int RemoteInt(std::int64_t value);
// A double narrowed to int for consumers that take one: NaN reads as 0 and
// values beyond the int range saturate at its ends.
int SaturatingInt(double value);

}  // namespace game
