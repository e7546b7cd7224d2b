#pragma once
// LoadingSceneManager: the loader of the loading scene, alive for the whole
// run. It (re)loads the game scene "2_Game" additively on top of the loading
// scene and makes it the active scene; one load at a time.
//
// When created it reports the loading statistics event, starts the analytics
// service and hooks the engine log: every error or exception logged from then
// on sends the analytics design event "Exception" (once, however many loaders
// a reload of the loading scene has left alive; errors logged while the event
// is being sent are not reported again).
#include <string>

#include "engine/core/engine.h"
#include "game/core/bug_fixes.h"
#include "game/core/scene_singleton.h"

namespace game {

class LoadingSceneManager : public Singleton<LoadingSceneManager> {
 public:
  static constexpr const char* kGameSceneName = "2_Game";

  // Authored.
  engine::Ref<engine::GameObject> loadingScreen;
  engine::Ref<engine::GameObject> cameras;
  // The save-data migrations; the game scene loads once they are done. With
  // none authored, the game scene loads at once.
  engine::Ref<BugFixes> bugFixes;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

  // Hides the overlay, shows the loader's cameras and starts the load
  // sequence; a request while a load runs is ignored.
  void LoadGameScene();
  bool IsLoading() const { return isLoading; }
  int GameSceneLoads() const { return gameSceneLoads; }

 private:
  engine::Sequence LoadSequence();
  void HandleBugsFixed() { LoadGameScene(); }
  void ShowLoadingTj();
  void HookLog();
  void UnhookLog();
  void HandleLogMessage(const engine::LogMessage& message);
  // The live loader whose hook reports errors: the first one hooked.
  bool IsReportingLoader() const;

  bool isLoading = false;
  engine::Log::SubscriptionId logSubscription_ = 0;
  bool sendingException_ = false;
  int gameSceneLoads = 0;
};

}  // namespace game
