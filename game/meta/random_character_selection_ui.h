#pragma once
// RandomCharacterSelectionUI: the random unlock's roulette, added to the
// character shop's object for one paid random unlock. A highlight steps over
// the candidate characters' tiles, slowing from 0.1 s to 0.25 s between
// steps over about 3 s, rests on its pick for 1 s, then announces the pick
// with onRandomCharacterSelected and removes itself. The next progression
// character is stepped over, unless it is the only candidate.
//
// It holds the candidates' character records, not their tiles, and asks the
// shop for a character's tile at each step, so tiles rebuilt meanwhile do
// not matter. Disabled, destroyed or quit before its pick, it announces the
// character under the highlight at once: a paid roulette always delivers,
// exactly once.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/game_events.h"

namespace game {

class CharacterLevelsData;
class CharacterSelectionScreenController;

class RandomCharacterSelectionUI : public engine::Component {
 public:
  EventWrapper<const CharacterLevelsData*> onRandomCharacterSelected;

  // Set before the first frame.
  std::vector<const CharacterLevelsData*> randomCharacterSelectionOptions;
  engine::Ref<CharacterSelectionScreenController> controller;
  // The character the roulette never stops on (0: none).
  int nextProgressionCharacterID = 0;

  float timeBetweenSwitches = 0.1f;
  float timeBetweenSwitchesIncreasePerSecond = 0.05f;
  float maxTimeBetweenSwitches = 0.25f;
  float timeToNextSwitch = 0.0f;
  // How long the pick stays highlighted before it is announced.
  float pickShowTime = 1.0f;
  int currentlySelectedCharacterSelectionOptionIndex = 0;

  int NumberOfSwitches() const { return switches_; }
  bool IsSpinning() const { return phase_ == Phase::Spinning; }
  bool HasDelivered() const { return phase_ == Phase::Delivered; }
  const CharacterLevelsData* CurrentCharacter() const;

  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  enum class Phase { Waiting, Spinning, Showing, Delivered };
  void PickEarly(int index);
  void Advance();
  void Highlight(bool on);
  bool IsNextProgression(int index) const;
  void Deliver();

  Phase phase_ = Phase::Waiting;
  float showTimeLeft_ = 0.0f;
  int switches_ = 0;
};

}  // namespace game
