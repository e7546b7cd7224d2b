/*
 * Maps a level number to its level record for two kinds of generation file.
 * LoadLevelGenerationData reads the raw "kind" first and loads the matching class, whose Validate
 * compares that name again. Both classes treat numbers below 1 as level 1 and repeat a list for
 * high numbers, so a lookup gives null only when there is no level to repeat. The pointers
 * returned lead into the record's own vectors and last no longer than those.
 */
#include "game/level/level_generation_data.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "game/core/dvr.h"
#include "game/core/game_settings.h"

namespace game {

namespace {

int AtLeastOne(int levelNumber) {
  return std::max(levelNumber, 1);
}

void CheckKind(engine::AssetValidation& v, const std::string& kind, std::string_view expected) {
  if (kind != expected) v.Error("kind", fmt::format("expected \"{}\", got \"{}\"", expected, kind));
}

void AddAll(std::vector<const TotalLevelData*>& out, const std::vector<TotalLevelData>& levels) {
  for (const auto& level : levels) out.push_back(&level);
}

}  // namespace

// Multiplies as double, so a large product cannot overflow an int before SaturatingInt converts
// it. Under the default rounding mode halves go to the even number: 2.5 gives 2.
int LevelGenerationData::TotalLevelData::BossDamagePerPunch() const {
  double scaled = static_cast<double>(bossDamagePerPunch) * DVR::BOSS_PUNCH_POWER_MULTIPLIER;
  return SaturatingInt(std::nearbyint(scaled));
}

void LevelGenerationData::TotalLevelData::Fields(engine::FieldVisitor& v) {
  v("levelData", levelData, engine::kRequired);
  v("onlyEnableEatableFood", onlyEnableEatableFood);
  v("waterPlaneMaterial", waterPlaneMaterial);
  v("bossDamagePerPunch", bossDamagePerPunch, engine::kRequired);
  v("skyboxMaterial", skyboxMaterial);
}

// Default kind.

const TotalLevelData* DefaultLevelGenerationData::GetLevelData(int levelNumber) const {
  int n = AtLeastOne(levelNumber);
  auto fixed = static_cast<long long>(fixedLevels.size());
  // With 3 fixed and 2 further levels, number 3 gives fixedLevels[2], and 4, 5 and 6 give
  // randomLevels 0, 1 and 0. The second list is taken in order, without a draw.
  if (n <= fixed) return &fixedLevels[static_cast<std::size_t>(n - 1)];
  // Also keeps the modulo below from dividing by zero.
  if (randomLevels.empty()) return nullptr;
  auto further = static_cast<long long>(randomLevels.size());
  return &randomLevels[static_cast<std::size_t>((n - fixed - 1) % further)];
}

std::vector<const TotalLevelData*> DefaultLevelGenerationData::AllLevels() const {
  std::vector<const TotalLevelData*> out;
  AddAll(out, fixedLevels);
  AddAll(out, randomLevels);
  return out;
}

void DefaultLevelGenerationData::Fields(engine::FieldVisitor& v) {
  v("kind", kind, engine::kRequired);
  v("fixedLevels", fixedLevels);
  v("randomLevels", randomLevels);
}

void DefaultLevelGenerationData::Validate(engine::AssetValidation& v) const {
  CheckKind(v, kind, kDefaultLevelGenerationKind);
  // Fixed levels alone are still an error, while further levels alone are enough: number 1 then
  // gives randomLevels[0].
  if (fixedLevels.empty() && randomLevels.empty())
    v.Error("", "needs at least one fixed or further level");
  else if (randomLevels.empty())
    v.Error("randomLevels",
            "needs at least one level, or levels after the fixed ones have no level");
}

// Theme kind.

void ThemeLevelGenerationData::ThemeLevelDatum::Fields(engine::FieldVisitor& v) {
  v("themeIcon", themeIcon);
  v("levelData", levelData, engine::kRequired);
}

std::string_view ThemeLevelGenerationData::ConcreteKind() const {
  return kThemeLevelGenerationKind;
}

// Turns a level number into a theme and a place within it, both counted from zero. With themes of
// 2, 0 and 3 levels a round has 5; level 8 gives offset 7 % 5 = 2, the first theme takes off 2,
// the empty one 0, and the result is theme 2, index 0.
ThemeLevelGenerationData::Position ThemeLevelGenerationData::Locate(int levelNumber) const {
  long long total = 0;
  for (const auto& theme : themeLevelData) total += static_cast<long long>(theme.levelData.size());
  // Callers that need a theme recognise this result by its negative `theme`. Returning here also
  // keeps the modulo from dividing by zero.
  if (total == 0) return {};
  // The themes repeat as a whole, so only the place inside one round matters;
  // themes without levels cover no level number and are passed over.
  long long offset = (static_cast<long long>(AtLeastOne(levelNumber)) - 1) % total;
  for (std::size_t t = 0; t < themeLevelData.size(); ++t) {
    auto count = static_cast<long long>(themeLevelData[t].levelData.size());
    if (offset < count) return {static_cast<int>(t), static_cast<int>(offset)};
    offset -= count;
  }
  return {};
}

const TotalLevelData* ThemeLevelGenerationData::GetLevelData(int levelNumber) const {
  Position p = Locate(levelNumber);
  if (p.theme < 0) return nullptr;
  return &themeLevelData[static_cast<std::size_t>(p.theme)]
              .levelData[static_cast<std::size_t>(p.index)];
}

const ThemeLevelGenerationData::ThemeLevelDatum*
ThemeLevelGenerationData::GetCurrentThemeLevelDatum(int levelNumber) const {
  Position p = Locate(levelNumber);
  return p.theme < 0 ? nullptr : &themeLevelData[static_cast<std::size_t>(p.theme)];
}

// The place inside the theme, from zero, not a count over the whole run of levels.
int ThemeLevelGenerationData::GetCurrentThemeLevelIndex(int levelNumber) const {
  return Locate(levelNumber).index;
}

const ThemeLevelGenerationData::ThemeLevelDatum* ThemeLevelGenerationData::GetNextThemeLevelDatum(
    int levelNumber) const {
  Position p = Locate(levelNumber);
  if (p.theme < 0) return nullptr;
  // Wraps from the last theme to the first, so a single theme is its own successor.
  return &themeLevelData[(static_cast<std::size_t>(p.theme) + 1) % themeLevelData.size()];
}

std::vector<const TotalLevelData*> ThemeLevelGenerationData::AllLevels() const {
  std::vector<const TotalLevelData*> out;
  for (const auto& theme : themeLevelData) AddAll(out, theme.levelData);
  return out;
}

void ThemeLevelGenerationData::Fields(engine::FieldVisitor& v) {
  v("kind", kind, engine::kRequired);
  v("themeLevelData", themeLevelData, engine::kRequired);
}

void ThemeLevelGenerationData::Validate(engine::AssetValidation& v) const {
  CheckKind(v, kind, ConcreteKind());
  // Themes without levels are accepted as long as one theme has some.
  bool anyLevel = std::any_of(themeLevelData.begin(), themeLevelData.end(),
                              [](const ThemeLevelDatum& t) { return !t.levelData.empty(); });
  if (!anyLevel) v.Error("themeLevelData", "needs at least one theme with at least one level");
}

// Loading either kind.

const LevelGenerationData* LoadLevelGenerationData(engine::Assets& assets, std::string_view path,
                                                   engine::AssetErrors& errors) {
  const nlohmann::json* json = assets.Json(path, &errors);
  if (!json) return nullptr;
  std::string file = engine::Assets::Normalise(path);
  // A document that is not an object gets end() as a placeholder; the condition below tests
  // is_object first, so the placeholder is not dereferenced.
  const auto kind = json->is_object() ? json->find("kind") : json->end();
  if (!json->is_object() || kind == json->end() || !kind->is_string()) {
    errors.push_back({file, "kind",
                      fmt::format("expected \"{}\" or \"{}\"", kDefaultLevelGenerationKind,
                                  kThemeLevelGenerationKind)});
    return nullptr;
  }
  const std::string name = kind->get<std::string>();
  if (name == kDefaultLevelGenerationKind)
    return assets.Load<DefaultLevelGenerationData>(path, errors);
  if (name == kThemeLevelGenerationKind) return assets.Load<ThemeLevelGenerationData>(path, errors);
  errors.push_back({file, "kind",
                    fmt::format("unknown level generation kind \"{}\" (expected \"{}\" or \"{}\")",
                                name, kDefaultLevelGenerationKind, kThemeLevelGenerationKind)});
  return nullptr;
}

}  // namespace game
