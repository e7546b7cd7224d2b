/*
 * Maps rewarded video types to names and placements through one constant table. The enum value is
 * the table index, so both lookups go through Entry for the range check, while parsing searches
 * the names and turns the index back into a type.
 */
#include "game/services/rewarded_video_type.h"

#include <array>

namespace game {

namespace {

struct TypeEntry {
  std::string_view name;
  std::string_view placement;
};

// Rows must stay in the order of the enum values, since nothing in a row says which type it
// belongs to.
constexpr std::array<TypeEntry, kRewardedVideoTypeCount> kTypes = {{
    {"OfflineEarnings", rv_placements::kOfflineEarnings},
    {"BonusRV", rv_placements::kBonusRV},
    {"Level2Upgrade", rv_placements::kLevel2Upgrade},
    {"CharSelectExtraCoins", rv_placements::kShopExtraCoins},
    {"FoodSelectExtraCoins", rv_placements::kShopExtraCoins},
    {"EndCoinsMultiplier", rv_placements::kEndCoinsMultiplier},
    {"ReviveAfterDeath", rv_placements::kReviveAfterDeath},
    {"CharacterUnlock", rv_placements::kCharacterUnlock},
    {"CharacterShopRVUnlock", rv_placements::kCharacterShopRVUnlock},
}};

// Returns nullptr for a value cast from outside the enum, such as -1 or 9, which the public
// lookups turn into an empty view.
const TypeEntry* Entry(RewardedVideoType type) {
  const auto index = static_cast<std::int64_t>(type);
  if (index < 0 || index >= kRewardedVideoTypeCount) return nullptr;
  return &kTypes[static_cast<std::size_t>(index)];
}

}  // namespace

std::string_view RewardedVideoTypeName(RewardedVideoType type) {
  const TypeEntry* entry = Entry(type);
  return entry ? entry->name : std::string_view();
}

std::optional<RewardedVideoType> ParseRewardedVideoType(std::string_view name) {
  for (std::size_t i = 0; i < kTypes.size(); ++i)
    if (kTypes[i].name == name) return static_cast<RewardedVideoType>(i);
  return std::nullopt;
}

std::string_view RewardedVideoPlacement(RewardedVideoType type) {
  const TypeEntry* entry = Entry(type);
  return entry ? entry->placement : std::string_view();
}

}  // namespace game
