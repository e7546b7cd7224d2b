#pragma once
// GameLostUIController: the lost screen. The restart button appears two
// seconds (scaled time) after the screen comes up; pressing it restarts the
// same level: the channel's "level_fail" interstitial is asked for,
// onGameLost is raised and the game scene reloads without advancing the
// level. The button takes one press: the restart runs once per scene.
// The revive offer (ReviveAfterDeathUI) sits beside it on the same screen.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/button.h"

namespace game {

class ReviveAfterDeathUI;

class GameLostUIController : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Button> restartLevelButton;
  engine::Ref<ReviveAfterDeathUI> reviveAfterDeathUI;

  // The restart button's action.
  void RestartLevel();
  bool HasRestarted() const { return restarted_; }

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;

 private:
  engine::Sequence ShowRestartButtonAfterDelay();

  bool restarted_ = false;
};

// Seconds the lost screen shows before its restart button appears.
inline constexpr float kRestartButtonDelaySeconds = 2.0f;

}  // namespace game
