#pragma once
// ABParamTestManager: shows the remote bonus-offer interval (RV_BONUS_INTERVAL)
// on the debug menu, so a tester sees which value this run was given.
#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace game {

class ABParamTestManager : public engine::Component {
 public:
  engine::Ref<engine::Text> bonusRVInterval;

  void Fields(engine::FieldVisitor& v) override;
  void OnUpdate() override;
};

}  // namespace game
