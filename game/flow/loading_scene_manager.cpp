/*
 * Boots the run and then serves as the one route into the game scene. Creation reports the loading
 * event, starts analytics, hooks the log and loads at once or when the migrations report done.
 * Each load goes through LoadSequence, a coroutine spread over several frames whose isLoading flag
 * keeps a second one from overlapping. The log hook lives from creation to destruction and passes
 * errors on through the analytics hook.
 */
#include "game/flow/loading_scene_manager.h"

#include "engine/services/channel_service.h"
#include "game/flow/flow_hooks.h"

namespace game {

namespace {
constexpr std::string_view kLoadingStatisticsEvent = "app_loading_show";
constexpr std::string_view kExceptionEvent = "Exception";
}  // namespace

void LoadingSceneManager::Fields(engine::FieldVisitor& v) {
  v("loadingScreen", loadingScreen);
  v("cameras", cameras);
  v("bugFixes", bugFixes);
}

void LoadingSceneManager::OnCreate() {
  // Its own creation step: the singleton set-up runs at the first Instance access.
  ShowLoadingTj();
  if (auto* screen = loadingScreen.Get()) screen->SetActive(false);
  if (auto* cams = cameras.Get()) cams->SetActive(true);
  if (BugFixes* fixes = bugFixes.Get())
    fixes->onBugsFixed.AddListener(this, &LoadingSceneManager::HandleBugsFixed);
  if (auto& initialize = FlowHooks::Of(GetEngine()).initializeAnalytics) initialize();
  // Comes after the analytics start, because the log handler sends its events through that
  // service.
  HookLog();
  if (!bugFixes) LoadGameScene();
}

void LoadingSceneManager::OnDestroy() {
  UnhookLog();
}

void LoadingSceneManager::ShowLoadingTj() {
  // The hook replaces the channel event; the two are not both sent.
  if (auto& show = FlowHooks::Of(GetEngine()).showLoadingTj) {
    show();
  } else if (auto* channel = GetEngine().GetModule<engine::ChannelService>()) {
    channel->SendEvent(kLoadingStatisticsEvent);
  }
}

void LoadingSceneManager::HookLog() {
  // An ID of 0 means not subscribed, so repeated calls keep a single subscription.
  if (logSubscription_ != 0) return;
  logSubscription_ = GetEngine().GetLog().Subscribe(
      [this](const engine::LogMessage& message) { HandleLogMessage(message); });
}

// The subscribed lambda captures this, so it must be removed before the loader goes away.
void LoadingSceneManager::UnhookLog() {
  if (logSubscription_ == 0) return;
  GetEngine().GetLog().Unsubscribe(logSubscription_);
  logSubscription_ = 0;
}

// With live subscriptions 3 and 7, only the loader holding 3 reports; once it unhooks, the one
// holding 7 takes over.
bool LoadingSceneManager::IsReportingLoader() const {
  // Subscription ids only grow, so the smallest live one was hooked first.
  for (LoadingSceneManager* other :
       GetEngine().FindObjectsOfType<LoadingSceneManager>(/*includeInactive=*/true)) {
    if (other != this && other->logSubscription_ != 0 && other->logSubscription_ < logSubscription_)
      return false;
  }
  return true;
}

void LoadingSceneManager::HandleLogMessage(const engine::LogMessage& message) {
  if (message.level != engine::LogLevel::Error && message.level != engine::LogLevel::Exception)
    return;
  // Sending may itself log an error (a full disk); that one is not sent again.
  if (sendingException_ || IsDestroyed() || !IsReportingLoader()) return;
  auto& send = FlowHooks::Of(GetEngine()).sendDesignEvent;
  if (!send) return;
  sendingException_ = true;
  send(kExceptionEvent);
  sendingException_ = false;
}

void LoadingSceneManager::LoadGameScene() {
  if (auto* screen = loadingScreen.Get()) screen->SetActive(false);
  if (auto* cams = cameras.Get()) cams->SetActive(true);
  StartSequence(LoadSequence());
}

engine::Sequence LoadingSceneManager::LoadSequence() {
  // The test sits here and not in LoadGameScene, so a refused request still sets the overlay and
  // cameras before its sequence ends.
  if (isLoading) co_return;
  isLoading = true;
  // The caller's frame can finish before its scene is taken away.
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  auto& scenes = GetEngine().Scenes();
  // The old scene is fully unloaded before the new load begins; otherwise the lookup by name after
  // loading could find the old one.
  if (engine::Scene* old = scenes.SceneByName(kGameSceneName)) {
    auto unload = scenes.UnloadSceneAsync(*old);
    // Named awaiters: GCC 12 destroys a temporary that owns resources twice
    // when it sits inside the co_await expression.
    auto unloaded = engine::Until([unload] { return unload->IsDone(); });
    co_await unloaded;
  }
  auto load = scenes.LoadSceneAsync(kGameSceneName,
                                    {.mode = engine::LoadSceneMode::Additive, .makeActive = true});
  // Clearing the flag lets a later request try again; the loader's cameras stay on and the load is
  // not counted.
  if (!load) {
    isLoading = false;
    co_return;
  }
  auto loaded = engine::Until([load] { return load->IsDone(); });
  co_await loaded;
  if (engine::Scene* game = scenes.SceneByName(kGameSceneName)) scenes.SetActiveScene(*game);
  if (auto* screen = loadingScreen.Get()) screen->SetActive(false);
  // Switched off only after the game scene has loaded, so the loader's cameras cover the whole
  // wait.
  if (auto* cams = cameras.Get()) cams->SetActive(false);
  isLoading = false;
  ++gameSceneLoads;
}

}  // namespace game
