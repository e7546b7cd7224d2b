/*
 * Runs the rating prompt as an exchange of GameEvents between two components that keep no
 * reference to each other. Yes raises onRatingAccepted, which starts the manager's chain: request
 * the review info, launch the flow with it, then CompleteFlow raises onRatingsFlowComplete, on
 * failure as well. The panel hears that event, stores the answer and hides. Later raises
 * onRatingDeclined and stores nothing itself. InstallReviewService has to run before the manager's
 * OnStart, which looks the service up once and keeps the pointer.
 */
#include "game/services/review_components.h"

#include <memory>

#include "engine/core/engine.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/flow/session_manager.h"

namespace game {

// ---------------------------------------------------------------- the panel

void RatingsAppUIPanel::Fields(engine::FieldVisitor& v) {
  v("laterButton", laterButton);
  v("yesButton", yesButton);
}

void RatingsAppUIPanel::OnStart() {
  SetButtonsInteractable(true);
  if (engine::Button* button = laterButton.Get())
    button->onClick.AddListener(this, &RatingsAppUIPanel::Later);
  if (engine::Button* button = yesButton.Get())
    button->onClick.AddListener(this, &RatingsAppUIPanel::Yes);
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onRatingsFlowComplete.AddListener(this, &RatingsAppUIPanel::HandleRatingsFlowComplete);
}

void RatingsAppUIPanel::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onRatingsFlowComplete.RemoveListener(this, &RatingsAppUIPanel::HandleRatingsFlowComplete);
}

void RatingsAppUIPanel::Later() {
  // Once yes has been accepted, the flow's completion is what closes the panel, so a late decline
  // is ignored.
  if (yesButtonClicked) return;
  SetButtonsInteractable(false);
  Owner().SetActive(false);
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onRatingDeclined.Invoke();
}

void RatingsAppUIPanel::Yes() {
  if (yesButtonClicked) return;
  yesButtonClicked = true;
  SetButtonsInteractable(false);
  const AndroidReviewManager* reviews = AndroidReviewManager::SceneInstance();
  // Read before onRatingAccepted is raised: the manager's handler sets reviewFlowLaunched, after
  // which IsReadyForReview is false. Asked afterwards, a flow that had just started would look
  // like none, and completion would be raised here as well as by the manager.
  const bool flowWillRun = reviews && reviews->IsReadyForReview();
  GameEvents* hub = GameEvents::SceneInstance();
  if (!hub) return;
  hub->onRatingAccepted.Invoke();
  // Nobody will end the flow: end it here, or the panel could never go.
  if (!flowWillRun) hub->onRatingsFlowComplete.Invoke();
}

void RatingsAppUIPanel::SetButtonsInteractable(bool interactable) {
  if (engine::Button* button = laterButton.Get()) button->interactable = interactable;
  if (engine::Button* button = yesButton.Get()) button->interactable = interactable;
}

void RatingsAppUIPanel::HandleRatingsFlowComplete() {
  if (SaveDataManager* save = SaveDataManager::SceneInstance()) save->SetHasRatingBeenGiven(true);
  Owner().SetActive(false);
}

// ---------------------------------------------------------------- the review flow

void AndroidReviewManager::OnStart() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  const SessionManager* session = SessionManager::Instance();
  // The prompt is due when no rating is stored yet and the saved level equals the session's next
  // prompt level; without save data or a session it is not due.
  const bool due = save && session && !save->HasRatingBeenGiven() &&
                   save->CurrentLevel() == session->NextRatingPanelPopupLevel();
  client_ = GetEngine().GetModule<engine::ReviewService>();
  GameEvents* hub = GameEvents::SceneInstance();
  if (!due || !client_ || !hub) {
    // listening_ stays false on this path, so IsReadyForReview answers false and OnDestroy has no
    // listener to remove.
    Owner().SetActive(false);
    return;
  }
  hub->onRatingAccepted.AddListener(this, &AndroidReviewManager::HandleRatingAccepted);
  listening_ = true;
}

void AndroidReviewManager::OnDestroy() {
  if (!listening_) return;
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onRatingAccepted.RemoveListener(this, &AndroidReviewManager::HandleRatingAccepted);
}

void AndroidReviewManager::HandleRatingAccepted() {
  // One flow per manager instance: a second acceptance is dropped, and the flag is not cleared
  // even when the flow fails.
  if (reviewFlowLaunched || !client_) return;
  reviewFlowLaunched = true;
  // The service may answer after this manager is gone, so the callback holds a Ref and checks it
  // instead of capturing this.
  engine::Ref<AndroidReviewManager> self(this);
  client_->RequestReviewInfo([self](engine::ReviewInfoResult result) {
    if (AndroidReviewManager* manager = self.Get()) manager->HandleReviewInfo(result);
  });
}

void AndroidReviewManager::HandleReviewInfo(engine::ReviewInfoResult result) {
  // A result without info counts as a failure too, because the launch below dereferences it.
  if (result.error != engine::ReviewError::None || !result.info) {
    GetEngine().GetLog().Error("Android Review Manager Request Review Info Error : " +
                               engine::ReviewErrorName(result.error));
    CompleteFlow();
    return;
  }
  // Kept in a member while the flow runs; HandleReviewFlowDone drops it.
  reviewInfo_ = result.info;
  engine::Ref<AndroidReviewManager> self(this);
  client_->LaunchReviewFlow(*reviewInfo_, [self](engine::ReviewError error) {
    if (AndroidReviewManager* manager = self.Get()) manager->HandleReviewFlowDone(error);
  });
}

void AndroidReviewManager::HandleReviewFlowDone(engine::ReviewError error) {
  reviewInfo_.reset();
  if (error != engine::ReviewError::None)
    GetEngine().GetLog().Error("Android Review Manager Launch Review Flow Error : " +
                               engine::ReviewErrorName(error));
  CompleteFlow();
}

void AndroidReviewManager::CompleteFlow() {
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onRatingsFlowComplete.Invoke();
}

// ---------------------------------------------------------------- set-up

engine::ReviewService& InstallReviewService(engine::Engine& engine, engine::ReviewServiceDef def) {
  // Must be read before SetModule puts a service in place. The system added below fetches the
  // current service each frame, so a reinstall needs no second system, which would advance the
  // service twice per frame.
  const bool firstInstall = engine.GetModule<engine::ReviewService>() == nullptr;
  auto& service = engine.SetModule(std::make_shared<engine::ReviewService>(def, engine.GetLog()));
  if (firstInstall) {
    engine::Engine* e = &engine;
    engine.AddSystem(engine::FrameStage::Input, [e] {
      if (auto* reviews = e->GetModule<engine::ReviewService>())
        reviews->Advance(e->GetTime().unscaledDeltaTime);
    });
  }
  return service;
}

}  // namespace game
