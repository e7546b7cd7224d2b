/*
 * Sets a path follower to walking speed at creation and switches it to running when a level-up
 * event passes the threshold. The follower is cached before OnStart subscribes, so the handler can
 * use it straight away.
 */
#include "game/world/civilian.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/character/player_character.h"

namespace game {

void Civilian::Fields(engine::FieldVisitor& v) {
  v("walkSpeed", walkSpeed);
  v("runSpeed", runSpeed);
  v("animator", animator);
}

void Civilian::OnCreate() {
  follower_.Reset(GetComponent<engine::SplineFollower>());
  if (engine::SplineFollower* follower = follower_.Get()) {
    follower->SetMode(engine::FollowMode::Uniform);
    follower->SetFollowSpeed(walkSpeed);
  }
}

void Civilian::OnStart() {
  if (PlayerCharacter* player = player_.Get(GetEngine())) {
    player->onCharacterLeveledUp.AddListener(this, &Civilian::HandleCharacterLeveledUp);
  }
}

void Civilian::HandleCharacterLeveledUp(int level) {
  // Level 3 is the first to pass; each later level-up sets the same speed and trigger again.
  if (level <= 2) return;
  running_ = true;
  if (engine::SplineFollower* follower = follower_.Get()) follower->SetFollowSpeed(runSpeed);
  if (engine::Animator* a = animator.Get()) a->SetTrigger("Run");
}

}  // namespace game
