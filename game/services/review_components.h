#pragma once
// The rating prompt and the in-app review.
//
// RatingsAppUIPanel asks the player for a rating: "later" declines (the
// session manager moves the next prompt further on), "yes" accepts and the
// panel stays up until the review flow completes. AndroidReviewManager runs
// the app store's review flow on acceptance, on the level where the prompt is
// due; it deactivates itself on every other level. A rating answer is final:
// once the flow completes HasRatingBeenGiven is stored, also when the review
// service failed.
//
// "Yes" with no review manager ready to run the flow (none in the scene, not
// the prompt's level, or its one flow of this scene already run) completes
// the flow at once, so the panel always goes away.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/services/review_service.h"
#include "engine/ui/button.h"
#include "game/core/scene_singleton.h"

namespace game {

class RatingsAppUIPanel : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Button> laterButton;
  engine::Ref<engine::Button> yesButton;

  bool YesButtonClicked() const { return yesButtonClicked; }

  // The buttons' actions.
  void Later();
  void Yes();

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void SetButtonsInteractable(bool interactable);
  void HandleRatingsFlowComplete();

  bool yesButtonClicked = false;
};

class AndroidReviewManager : public SceneSingleton<AndroidReviewManager> {
 public:
  // Listening for an acceptance whose flow it has not run yet.
  bool IsReadyForReview() const { return listening_ && !reviewFlowLaunched; }
  bool ReviewFlowLaunched() const { return reviewFlowLaunched; }

  void OnStart() override;
  void OnDestroy() override;

 private:
  void HandleRatingAccepted();
  void HandleReviewInfo(engine::ReviewInfoResult result);
  void HandleReviewFlowDone(engine::ReviewError error);
  void CompleteFlow();

  bool reviewFlowLaunched = false;
  bool listening_ = false;
  engine::ReviewService* client_ = nullptr;
  std::optional<engine::ReviewInfo> reviewInfo_;
};

// Installs the local review service on the engine (answered with the real
// frame time, like the ad service).
engine::ReviewService& InstallReviewService(engine::Engine& engine, engine::ReviewServiceDef def);

}  // namespace game
