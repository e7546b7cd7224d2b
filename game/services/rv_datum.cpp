/*
 * Joins type name and placement into one label, without the colon for an empty placement, and
 * substitutes kRVNameNotAvailable for a null datum.
 */
#include "game/services/rv_datum.h"

namespace game {

std::string RVDatum::EventName() const {
  std::string name(RewardedVideoTypeName(rewardedVideoType));
  if (!rewardedVideoName.empty()) {
    name += ':';
    name += rewardedVideoName;
  }
  return name;
}

std::string RVEventNameOrNotAvailable(const RVDatum* datum) {
  return datum ? datum->EventName() : std::string(kRVNameNotAvailable);
}

}  // namespace game
