#pragma once
// RVDatum: one rewarded-video request, made by the ad manager when an offer
// asks for a video and handed to every listener of the video's events.
//
// The events pass a pointer that is nullptr when no request was made in
// this scene yet (a late event of a video asked for before a reload). Such
// an event belongs to no offer: filter with IsRewardedVideoOfType.
//
//   void HandleRewarded(const RVDatum* datum) {
//     if (!IsRewardedVideoOfType(datum, RewardedVideoType::ReviveAfterDeath)) return;
//     ...
//   }
#include <string>
#include <string_view>

#include "game/services/rewarded_video_type.h"

namespace game {

struct RVDatum {
  RewardedVideoType rewardedVideoType = RewardedVideoType::OfflineEarnings;
  std::string rewardedVideoName;  // the placement name; may be empty

  // The type's name, then ":" and the placement name when there is one:
  // "ReviveAfterDeath:dj_qzrv", "CharacterUnlock".
  std::string EventName() const;

  bool operator==(const RVDatum&) const = default;
};

// What analytics reports for an event without a request.
inline constexpr std::string_view kRVNameNotAvailable = "RVNameNotAvailable";

// True only for a datum of that type; a missing datum is nobody's.
inline bool IsRewardedVideoOfType(const RVDatum* datum, RewardedVideoType type) {
  return datum && datum->rewardedVideoType == type;
}

// The datum's EventName, or "RVNameNotAvailable" without one.
std::string RVEventNameOrNotAvailable(const RVDatum* datum);

}  // namespace game
