#pragma once
// RewardedVideoType: what a rewarded video is for. Every offer that plays a
// video names its type, so each listener of the ad manager can tell its own
// outcome from another offer's.
#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

enum class RewardedVideoType : std::int32_t {
  OfflineEarnings = 0,
  BonusRV = 1,
  Level2Upgrade = 2,
  CharSelectExtraCoins = 3,
  FoodSelectExtraCoins = 4,
  EndCoinsMultiplier = 5,
  ReviveAfterDeath = 6,
  CharacterUnlock = 7,
  CharacterShopRVUnlock = 8,
};

inline constexpr int kRewardedVideoTypeCount = 9;

// "OfflineEarnings", "BonusRV", ...; "" for a value outside the list.
std::string_view RewardedVideoTypeName(RewardedVideoType type);
std::optional<RewardedVideoType> ParseRewardedVideoType(std::string_view name);

// The placement names the offers pass with their videos.
namespace rv_placements {
inline constexpr std::string_view kOfflineEarnings = "gift_qzrv";
inline constexpr std::string_view kBonusRV = "home_qzrv";
inline constexpr std::string_view kLevel2Upgrade = "";
inline constexpr std::string_view kShopExtraCoins = "shop_qzrv";  // both shops
inline constexpr std::string_view kEndCoinsMultiplier = "box_qzrv";
inline constexpr std::string_view kReviveAfterDeath = "dj_qzrv";
inline constexpr std::string_view kCharacterUnlock = "";
inline constexpr std::string_view kCharacterShopRVUnlock = "level_fail_qzrv";
}  // namespace rv_placements

// The placement name the offer of that type passes ("" for the two offers
// that pass none).
std::string_view RewardedVideoPlacement(RewardedVideoType type);

}  // namespace game
