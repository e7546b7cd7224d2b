// The rewarded-video types, their placements and the names analytics builds
// from a request.
#include <string>

#include <gtest/gtest.h>

#include "game/services/rewarded_video_type.h"
#include "game/services/rv_datum.h"

namespace game {
namespace {

// Each row follows one type through the conversions: enum to name and back, enum to placement, and
// both into the event name. That name is the type's name, a colon and the placement, as in
// "BonusRV:home_qzrv", but with an empty placement the colon goes too, which leaves
// "Level2Upgrade".
TEST(RVDatumTest, EveryTypeHasItsNameItsPlacementAndAnEventName) {
  struct Case {
    RewardedVideoType type;
    int value;
    const char* name;
    const char* placement;
    const char* eventName;
  } cases[] = {
      {RewardedVideoType::OfflineEarnings, 0, "OfflineEarnings", "gift_qzrv",
       "OfflineEarnings:gift_qzrv"},
      {RewardedVideoType::BonusRV, 1, "BonusRV", "home_qzrv", "BonusRV:home_qzrv"},
      {RewardedVideoType::Level2Upgrade, 2, "Level2Upgrade", "", "Level2Upgrade"},
      {RewardedVideoType::CharSelectExtraCoins, 3, "CharSelectExtraCoins", "shop_qzrv",
       "CharSelectExtraCoins:shop_qzrv"},
      {RewardedVideoType::FoodSelectExtraCoins, 4, "FoodSelectExtraCoins", "shop_qzrv",
       "FoodSelectExtraCoins:shop_qzrv"},
      {RewardedVideoType::EndCoinsMultiplier, 5, "EndCoinsMultiplier", "box_qzrv",
       "EndCoinsMultiplier:box_qzrv"},
      {RewardedVideoType::ReviveAfterDeath, 6, "ReviveAfterDeath", "dj_qzrv",
       "ReviveAfterDeath:dj_qzrv"},
      {RewardedVideoType::CharacterUnlock, 7, "CharacterUnlock", "", "CharacterUnlock"},
      {RewardedVideoType::CharacterShopRVUnlock, 8, "CharacterShopRVUnlock", "level_fail_qzrv",
       "CharacterShopRVUnlock:level_fail_qzrv"},
  };
  // A type added to the enum's count without a row here stops the build, so the table can't fall
  // behind.
  static_assert(sizeof(cases) / sizeof(cases[0]) == kRewardedVideoTypeCount);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<int>(c.type), c.value);
    EXPECT_EQ(RewardedVideoTypeName(c.type), c.name);
    EXPECT_EQ(ParseRewardedVideoType(c.name), c.type);
    EXPECT_EQ(RewardedVideoPlacement(c.type), c.placement);
    const RVDatum datum{c.type, std::string(RewardedVideoPlacement(c.type))};
    EXPECT_EQ(datum.EventName(), c.eventName);
    EXPECT_EQ(RVEventNameOrNotAvailable(&datum), c.eventName);
    EXPECT_TRUE(IsRewardedVideoOfType(&datum, c.type));
    // A null datum matches no type, so callers may ask without checking the pointer first.
    EXPECT_FALSE(IsRewardedVideoOfType(nullptr, c.type));
  }
  EXPECT_EQ(RVEventNameOrNotAvailable(nullptr), "RVNameNotAvailable");
  // The types run from 0 to 8, so 9 is the first value past the end; it gets an empty name.
  EXPECT_EQ(RewardedVideoTypeName(static_cast<RewardedVideoType>(9)), "");
  // "Revive" is only the start of "ReviveAfterDeath": parsing needs the whole name and returns an
  // empty result otherwise.
  EXPECT_FALSE(ParseRewardedVideoType("Revive"));
}

}  // namespace
}  // namespace game
