#pragma once
// ExitGamePanel: the game's own "leave the game?" confirmation, shown by the
// screen manager when the channel has no exit dialog of its own. It sits
// inactive on the user-interface canvas until the back key activates it.
//
// Stay resumes the game at the time scale it had before the back key paused
// it and hides the panel; Exit asks the engine to quit.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

namespace game {

class ExitGamePanel : public engine::Component {
 public:
  engine::Ref<engine::Button> stayBtn;
  engine::Ref<engine::Button> exitBtn;

  void Fields(engine::FieldVisitor& v) override;
  // Requests the "exit_game" interstitial, tells ExitGameNotify the panel
  // opened and shows the native ad.
  void OnEnable() override;
  // Wires the two buttons.
  void OnStart() override;

  void Stay();
  void Exit();
};

}  // namespace game
