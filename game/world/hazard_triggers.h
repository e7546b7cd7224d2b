#pragma once
// Marker volumes of the world. On creation every collider on their object
// becomes a trigger.
//
// InstantKillTrigger: a character's solid collider entering it kills the
// character at once (its health is left as it is). A character overlapping
// with several colliders dies once; it can die again after it has left the
// volume completely. Trigger volumes of the character (mouth, highlight) do
// not count.
//
// JumpTrigger: a volume with a jump multiplier. Nothing reads it yet.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace game {

class Character;

class InstantKillTrigger : public engine::Component {
 public:
  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  struct Overlap {
    engine::Ref<Character> character;
    int colliders = 0;
  };
  static Character* Victim(const engine::Collider& other);
  Overlap* Find(const Character& character);
  std::vector<Overlap> overlaps_;
};

class JumpTrigger : public engine::Component {
 public:
  float jumpMultiplier = 1.0f;
  float JumpMultiplier() const { return jumpMultiplier; }

  void Fields(engine::FieldVisitor& v) override { v("jumpMultiplier", jumpMultiplier); }
  void OnCreate() override;
};

// Makes every collider on the object a trigger.
void MakeCollidersTriggers(engine::GameObject& object);

}  // namespace game
