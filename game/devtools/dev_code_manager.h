#pragma once
// DevCodeManager: watches the taps for secret codes (see DevCode) and fires a
// code's onCodeRegistered when its keys have been tapped in order, each tap
// no more than maxTimeInterval seconds (scaled time) after the previous one.
//
// A tap is Down when it lands below half the screen's height, else Up (a tap
// exactly at half the height is Up). Codes progress independently: one tap can
// advance several codes and complete several at once. A tap that does not
// match a code's next key leaves that code's progress as it is; a pause longer
// than maxTimeInterval after a matched key starts the code again from its
// first key.
//
//   manager->OnCodeRegistered(code)->AddListener(this, &DebugMenuScreen::TogggleDebugPanel);
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "game/devtools/dev_code.h"

namespace game {

struct DevCodeData {
  engine::AssetRef<DevCode> devCode;
  void Fields(engine::FieldVisitor& v);
};

class DevCodeManager : public engine::Component {
 public:
  // --- Authored ---
  float maxTimeInterval = 0.5f;  // seconds; a negative or non-finite value reads as 0
  std::vector<DevCodeData> devCodes;

  // The event of the first listed entry of `code`; nullptr when it is not listed.
  engine::EventWrapper<>* OnCodeRegistered(const DevCode* code);
  // The number of keys matched so far of the code at `index` in devCodes, -1 for none.
  int IndexOfLastKeyRead(std::size_t index) const;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnUpdate() override;

 private:
  struct Progress {
    std::vector<CodeKeys> keys;  // normalised: never empty
    int indexOfLastKeyRead = -1;
    float timeSinceLastKeyRead = 0.0f;
    engine::EventWrapper<> onCodeRegistered;
  };
  void ReadKey(CodeKeys key);
  void Normalise();

  std::vector<std::unique_ptr<Progress>> codes_;
  bool normalised_ = false;
};

}  // namespace game
