#pragma once
// RareCharacterUnlockUI: the unlock progress panel of the won screen. A
// picture of the next progression unlock (character or food) fills up level
// by level; the "double_qzrv" video adds half an interval of progress and
// the bar fills again from its new start. When the fill and the pause after
// it are over the panel raises onUnlockLogicComplete, and the won screen
// decides whether the unlock was reached (then it calls Spawn3DRenderer).
//
// While the bar fills (also after a video), the panel's buttons and the won
// screen's continue and show-ad buttons take no presses.
//
// The bar never divides by zero: an interval of no levels counts as full,
// and a fill time of 0 or less fills at once. What is shown (fill amount and
// percent) is clamped to 0..100 %; the stored progress is left as it is.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

// Where the bar starts and where it ends this level, as fractions of the
// interval (not clamped: after several videos the start may exceed 1).
struct UnlockFill {
  float start = 0.0f;
  float target = 0.0f;
};

// previous and next are the unlock levels around the progress `skinLevel`.
UnlockFill ComputeUnlockFill(int previous, int next, int skinLevel);
// The fill after `passed` of `timeToFill` seconds (a fill time of 0 or less fills at once).
float UnlockFillAt(const UnlockFill& fill, float passed, float timeToFill);
// The fill as shown: clamped to [0, 1] (NaN shows 0).
float ShownUnlockFill(float fill);
// "N%" of the shown fill, rounded to the nearest integer (halves to even).
std::string UnlockPercentText(float fill);

class RareCharacterUnlockUI : public engine::Component {
 public:
  // Raised when the fill and its pause are over.
  engine::EventWrapper<> onUnlockLogicComplete;

  // --- Authored ---
  engine::Ref<engine::Image> bgImage;
  engine::Ref<engine::Image> fillImage;
  engine::Ref<engine::Text> percentUnlockedText;
  engine::Ref<engine::GameObject> rareCharacterUI;
  engine::Ref<engine::GameObject> characterRendererParent;
  engine::Ref<engine::GameObject> characterUnlockedUI;
  engine::Ref<engine::Text> unlockedCharacterNameText;
  engine::Ref<engine::GameObject> levelCompleteText;
  engine::Ref<engine::Text> unlockedHeaderText;
  engine::Ref<engine::GameObject> levelCompleteUI;
  engine::Ref<engine::GameObject> unlockedCompleteUI;
  engine::Ref<engine::Button> showAd;
  engine::Ref<engine::Button> nextBtn;
  engine::Ref<engine::Button> MoreGame;

  // Shows the reached unlock: its name, its 3D model under
  // characterRendererParent (a character's level-1 visual celebrating, or the
  // food's unlock model; the spot carries a UiModelView) and the unlock effect.
  void Spawn3DRenderer();
  // The model made by Spawn3DRenderer; empty before.
  engine::GameObject* Preview() const { return preview_.Get(); }
  // The "double_qzrv" video's outcome (the show-ad button asks for it).
  void HandleVideoResult(bool success);

  const UnlockFill& Fill() const { return fill_; }
  bool FillComplete() const { return fillComplete; }
  float FillAmount() const;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void Begin();
  void ComputeProgress();
  void ShowFill(float fill);
  void SetButtonsInteractable(bool interactable);
  void HandleShowAdPressed();
  void HandleMoreGamePressed();
  void HandleMultiplierShown();
  engine::Sequence PauseSequence();
  bool LevelEndStepTaken();

  UnlockFill fill_;
  float timeToFill = 0.0f;
  float fillTimePassed = 0.0f;
  bool fillComplete = false;
  bool filling_ = false;
  bool begun_ = false;
  int videoProgress_ = 0;
  engine::Ref<engine::GameObject> unlockedParticleEffect_;
  engine::Ref<engine::GameObject> preview_;
};

void RegisterRareCharacterUnlockUI(engine::ComponentRegistry& registry);

}  // namespace game
