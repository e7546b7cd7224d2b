#pragma once
// FoodHighlightTrigger: the wider volume around the character's visual.
// Food inside it is outlined (edible or not, by the character's level) and
// may be pulled in by the magnet bonuses; coins inside it likewise.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class Character;

class FoodHighlightTrigger : public engine::Component {
 public:
  Character* OwningCharacter() const;
  void SetOwningCharacter(Character* character);

  // Makes the colliders on its object triggers.
  void OnCreate() override;

 private:
  engine::Ref<Character> character_;
};

}  // namespace game
