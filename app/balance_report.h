#pragma once
// BalanceReport: what happened in each level of a headless run, for tuning
// the game: how far the monster grew, what it ate, how long each phase took,
// how it died, where the boss landed and what the level paid. It follows the
// game's event stream (the same events the trace file gets); the few facts
// no event carries (the layout, the monster's level, the landing block, the
// coin counts) are read from the game when an event says they are settled.
//
//   BalanceReport report;
//   game.AddEventObserver([&](auto& event, auto& arg) { report.OnEvent(event, arg, facts); });
//   ...
//   report.WriteJson("balance.json", log);  report.WritePng("balance.png", log);
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/render/bitmap.h"

namespace app {

// The phases a level passes through, in the order the report lists them.
enum class LevelPhase { Loading, Menu, Island, Bridge, Boss, Won, Lost };
inline constexpr int kLevelPhaseCount = 7;
std::string_view LevelPhaseName(LevelPhase phase);

enum class LevelEnding { Unfinished, Won, Lost, Capped };
std::string_view LevelEndingName(LevelEnding ending);

// What the game can tell at the moment of an event, beyond the event itself.
struct GameFacts {
  double time = 0.0;           // scaled seconds since the run began
  int levelNumber = 0;         // the level being generated or played; 0 unknown
  std::string layout;          // the level's layout record; "" unknown
  int characterLevel = 0;      // the monster's evolution level; 0 unknown
  long long levelCoins = -1;   // the monster's coins of this level; -1 unknown
  long long storedCoins = -1;  // the coins in the save; -1 unknown
  // The multiplier of the block under the boss; 0 unknown.
  int landingMultiplier = 0;
  // How far beyond the end segment's exit, along the track, the boss is
  // (where it came down, at onBossHitWater); empty when unknown.
  std::optional<float> landingDistance;
};

struct DeathReport {
  LevelPhase phase = LevelPhase::Island;
  std::string cause;     // "obstacle <name>", "boss ball", "boss punch", "water", "unknown"
  double levelTime = 0;  // seconds since the level's generation started
};

struct LevelReport {
  int levelNumber = 0;
  int seed = 0;  // the layout's random seed: the level number
  std::string layout;
  int highestIslandLevel = 0;
  std::map<int, int> foodEatenByLevel;  // food level (0: unknown) -> count
  std::array<double, kLevelPhaseCount> phaseSeconds{};
  std::vector<DeathReport> deaths;
  int revives = 0;
  int landingMultiplier = 0;  // 0: the boss never landed
  std::optional<float> landingDistance;
  bool unlockIslandHit = false;  // the kicked boss crashed into an unlock island
  long long coinsPicked = 0;     // collected in the level, before the block's multiplier
  long long coinsBanked = 0;     // change of the saved coin total over the level
  LevelEnding ending = LevelEnding::Unfinished;

  nlohmann::ordered_json ToJson() const;
};

class BalanceReport {
 public:
  // Feeds one raised event. A level begins with onLevelGenerationStarted
  // (which also closes the level before it, if still open).
  void OnEvent(std::string_view event, std::string_view arg, const GameFacts& facts);
  // Closes the level in progress; `capped` when the runner cut it short.
  void EndLevel(const GameFacts& facts, bool capped = false);

  const std::vector<LevelReport>& Levels() const { return levels_; }
  bool InLevel() const { return open_.has_value(); }

  nlohmann::ordered_json ToJson() const;
  // Three panels over the levels: the outcome, the time per phase (stacked)
  // and the landing multiplier.
  engine::Bitmap Plot() const;
  bool WriteJson(const std::string& path, engine::Log& log) const;
  bool WritePng(const std::string& path, engine::Log& log) const;

  // The food level in a food object's name ("AppleL2", "Burger3"): its
  // trailing number when 1 to 3, else 0.
  static int FoodLevelFromName(std::string_view name);

 private:
  void SwitchPhase(LevelPhase phase, double time);
  void NoteDamage(std::string cause, double time);

  std::vector<LevelReport> levels_;
  std::optional<LevelReport> open_;
  LevelPhase phase_ = LevelPhase::Loading;
  double phaseStart_ = 0.0;
  double levelStart_ = 0.0;
  long long coinsAtStart_ = -1;
  bool lostOpen_ = false;  // in the lost state, not yet revived
  std::string lastDamage_;
  double lastDamageTime_ = -1.0;
};

}  // namespace app
