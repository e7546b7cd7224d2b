#pragma once
// GameLostUIController: the lost screen. The restart button appears two
// seconds (scaled time) after the screen comes up; pressing it restarts the
// same level: the channel's "level_fail" interstitial is asked for,
// onGameLost is raised and the game scene reloads without advancing the
// level. The button takes one press: the restart runs once per scene.
// The revive offer (ReviveAfterDeathUI) sits beside it on the same screen;
// while the offer is hidden (no video to watch) the restart button takes the
// offer's place in the panel, so the panel has no hole and the button stays
// clear of the banner at the bottom of the screen.
#include <optional>

#include <glm/vec2.hpp>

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
  void OnUpdate() override;

 private:
  // Where the restart button sits: its authored place, or the revive
  // offer's while that is hidden.
  struct Placement {
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, position{0.0f};
  };
  engine::Sequence ShowRestartButtonAfterDelay();
  void PlaceRestartButton();

  bool restarted_ = false;
  std::optional<Placement> authoredPlacement_;
  std::optional<bool> placedForRevive_;
};

// Seconds the lost screen shows before its restart button appears.
inline constexpr float kRestartButtonDelaySeconds = 2.0f;

}  // namespace game
