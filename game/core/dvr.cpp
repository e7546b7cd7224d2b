/*
 * Holds one table that describes each remote variable: its key, kind, default, range and the
 * static member it fills. Fetch and Reset write the members through that table, DumpJson reads
 * them back, and KnownKeys passes the keys and ranges on. A variable is therefore added by one row
 * here beside its member and the table's count. Two helpers at the end narrow wide numbers to int.
 */
#include "game/core/dvr.h"

#include <array>
#include <climits>
#include <cmath>

namespace game {

namespace {

using Kind = engine::RemoteValueKind;

// Level numbers a remote value may name: far beyond any player's progress.
constexpr double kMaxLevel = 1000000;

// The kind decides which field pointer the loops below dereference, so each builder sets the
// pointer that matches its kind. A flag has no range to set.
DVR::Variable Bool(std::string_view name, std::string_view key, bool* field, bool fallback) {
  DVR::Variable v{name, key, Kind::Bool};
  v.boolField = field;
  v.boolDefault = fallback;
  return v;
}

// The limits are doubles for integers too, so that both number kinds share the min and max
// members; the limits used here are small enough to be exact.
DVR::Variable Int(std::string_view name, std::string_view key, std::int64_t* field,
                  std::int64_t fallback, double min, double max) {
  DVR::Variable v{name, key, Kind::Int};
  v.intField = field;
  v.intDefault = fallback;
  v.min = min;
  v.max = max;
  return v;
}

DVR::Variable Float(std::string_view name, std::string_view key, double* field, double fallback,
                    double min, double max) {
  DVR::Variable v{name, key, Kind::Float};
  v.floatField = field;
  v.floatDefault = fallback;
  v.min = min;
  v.max = max;
  return v;
}

// Numbers take their default and the range a remote value must fall in (both
// ends included): a value outside it would break the game (a character that
// never moves, a boss that never punches), so it keeps the default instead.
#define CHOMPION_DVR_BOOL(name, fallback) Bool(#name, "B_" #name, &DVR::name, fallback)
// The key is the member's name behind a prefix for its kind: BOSS_KICK_FORCE_Z is looked up as
// "I_BOSS_KICK_FORCE_Z". Renaming a member, even to correct its spelling, changes the key the
// remote side has to send.
#define CHOMPION_DVR_INT(name, fallback, min, max) \
  Int(#name, "I_" #name, &DVR::name, fallback, min, max)
#define CHOMPION_DVR_FLOAT(name, fallback, min, max) \
  Float(#name, "F_" #name, &DVR::name, fallback, min, max)

// Built on first use. More rows than kVariableCount do not compile, but fewer leave default-built
// entries at the end that the loops still visit, so change the count together with the list.
const std::array<DVR::Variable, DVR::kVariableCount>& Table() {
  static const std::array<DVR::Variable, DVR::kVariableCount> table = {
      CHOMPION_DVR_BOOL(NEW_LEVEL_DESIGN_PROGRESSION, false),
      CHOMPION_DVR_BOOL(FOOD_UNLOCKED_BY_LEVEL_PROGRESSION, false),
      CHOMPION_DVR_BOOL(FOOD_UNLOCK_COLLECT_LATER_UI, false),
      CHOMPION_DVR_BOOL(MONSTER_UNLOCK_COLLECT_LATER_UI, false),
      CHOMPION_DVR_FLOAT(BOSS_PUNCH_DELAY, 1.5, 0.05, 30),
      CHOMPION_DVR_FLOAT(BOSS_BALLS_DAMAGE_MULTIPLIER, 1.0, 0, 100),
      CHOMPION_DVR_FLOAT(BOSS_PUNCH_POWER_MULTIPLIER, 1.0, 0.01, 100),
      CHOMPION_DVR_BOOL(END_LEVEL_RANDOM_TARGETS, true),
      CHOMPION_DVR_INT(BOSS_KICK_FORCE_Z, 20, -1000, 1000),
      CHOMPION_DVR_INT(BOSS_KICK_FORCE_Y, 75, -1000, 1000),
      CHOMPION_DVR_INT(BOSS_KICK_FORCE_X, 0, -1000, 1000),
      CHOMPION_DVR_INT(RV_COOLDOWN_INTERVAL, 60, 0, 86400),
      CHOMPION_DVR_INT(COIN_MULTIPLER_SCREEN_INTERVAL, 1, 1, 1000),
      CHOMPION_DVR_INT(COIN_MULTIPLER_SCREEN_START, 2, 0, kMaxLevel),
      CHOMPION_DVR_BOOL(COIN_MULTIPLER_SCREEN_ENABLED, true),
      CHOMPION_DVR_INT(RATING_NEXT_LEVEL_DELAY, 5, 0, kMaxLevel),
      CHOMPION_DVR_INT(RATING_SESSION_FIRST_LEVEL_DELAY, 2, 0, kMaxLevel),
      CHOMPION_DVR_INT(RATING_LAUNCH_FIRST_FEVEL_DELAY, 2, 0, kMaxLevel),
      CHOMPION_DVR_BOOL(ISLAND_UNLOCKS_ENABLED, true),
      CHOMPION_DVR_INT(SHOP_RV_COIN_VALUE, 500, 0, 1000000),
      CHOMPION_DVR_BOOL(PROGRESSION_UNLOCK_ALWAYS, false),
      CHOMPION_DVR_INT(PROGRESSION_UNLOCK_UI_TYPE, 1, 0, 2),
      CHOMPION_DVR_BOOL(INTERSTITIAL_AFTER_EVERY_LEVEL, true),
      CHOMPION_DVR_BOOL(INTERSTITIAL_TRIGGER_AFTER_KICKS, false),
      CHOMPION_DVR_BOOL(INTERSTITIAL_TRIGGER_CHEST, false),
      CHOMPION_DVR_BOOL(INTERSTITIAL_TRIGGER_EVOLUTION, false),
      CHOMPION_DVR_BOOL(INTERSTITIAL_TRIGGER_BRIDGE, false),
      CHOMPION_DVR_BOOL(INTERSTITIAL_TRIGGER_FAIL, false),
      CHOMPION_DVR_INT(INTERSTITIAL_TIMER_DURATION, 40, 1, 3600),
      CHOMPION_DVR_BOOL(INTERSTITIAL_TIMER_STATUS, false),
      CHOMPION_DVR_FLOAT(CHARACTER_SPEED, 1.0, 0.1, 10),
      CHOMPION_DVR_INT(RV_BONUS_START, 2, 0, kMaxLevel),
      CHOMPION_DVR_INT(RV_BONUS_INTERVAL, 0, 0, kMaxLevel),
      CHOMPION_DVR_BOOL(RV_BONUS_ENABLED, true),
      CHOMPION_DVR_INT(INTERSTITIAL_INTERVAL_LEVEL, 0, 0, kMaxLevel),
      CHOMPION_DVR_INT(INTERSTITIAL_START_LEVEL, 2, 0, kMaxLevel),
  };
  return table;
}

#undef CHOMPION_DVR_BOOL
#undef CHOMPION_DVR_INT
#undef CHOMPION_DVR_FLOAT

// Every variable to the remote config's value for its key, or to its
// default where there is no config.
void AssignAll(const engine::RemoteConfig* config) {
  // Ranges are not looked at in this loop; they leave the table through KnownKeys.
  for (const DVR::Variable& v : Table()) {
    switch (v.kind) {
      case Kind::Bool:
        *v.boolField = config ? config->GetBool(v.key, v.boolDefault) : v.boolDefault;
        break;
      case Kind::Int:
        *v.intField = config ? config->GetInt(v.key, v.intDefault) : v.intDefault;
        break;
      case Kind::Float:
        *v.floatField = config ? config->GetFloat(v.key, v.floatDefault) : v.floatDefault;
        break;
    }
  }
}

}  // namespace

std::span<const DVR::Variable> DVR::Variables() {
  return Table();
}

std::vector<engine::RemoteKey> DVR::KnownKeys() {
  std::vector<engine::RemoteKey> keys;
  // Keys are copied into strings, so the returned list does not depend on the table's views.
  for (const Variable& v : Table()) keys.push_back({std::string(v.key), v.kind, v.min, v.max});
  return keys;
}

void DVR::Fetch(const engine::RemoteConfig& config) {
  // The first fetch wins: later calls change nothing until Reset, so values do not shift in the
  // middle of a run.
  if (fetched_) return;
  fetched_ = true;
  AssignAll(&config);
}

// Puts the defaults back and lets the next Fetch take effect again.
void DVR::Reset() {
  fetched_ = false;
  AssignAll(nullptr);
}

// Reports the members' present values, which are not necessarily the defaults, in table order
// because ordered_json keeps insertion order.
nlohmann::ordered_json DVR::DumpJson() {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const Variable& v : Table()) {
    const std::string key(v.key);
    switch (v.kind) {
      case Kind::Bool:
        out[key] = *v.boolField;
        break;
      case Kind::Int:
        out[key] = *v.intField;
        break;
      case Kind::Float:
        out[key] = *v.floatField;
        break;
    }
  }
  return out;
}

// Keeps the low 32 bits and does not clamp: 4294967301 becomes 5, and 2147483648 becomes
// -2147483648. SaturatingInt is the one that stops at the limits.
int RemoteInt(std::int64_t value) {
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

int SaturatingInt(double value) {
  // NaN fails both comparisons below and would reach the cast, where converting it to int is
  // undefined.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  // In range by now, so the cast is defined; it drops the fraction towards zero, giving 2 for 2.9
  // and -2 for -2.9. A value such as 3e9 has already returned INT_MAX.
  return static_cast<int>(value);
}

}  // namespace game
