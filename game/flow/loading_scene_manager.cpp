#include "game/flow/loading_scene_manager.h"

namespace game {

void LoadingSceneManager::Fields(engine::FieldVisitor& v) {
  v("loadingScreen", loadingScreen);
  v("cameras", cameras);
  v("bugFixes", bugFixes);
}

void LoadingSceneManager::OnCreate() {
  // Its own creation step: the singleton set-up runs at the first Instance access.
  if (auto* screen = loadingScreen.Get()) screen->SetActive(false);
  if (auto* cams = cameras.Get()) cams->SetActive(true);
  if (BugFixes* fixes = bugFixes.Get()) {
    fixes->onBugsFixed.AddListener(this, &LoadingSceneManager::HandleBugsFixed);
  } else {
    LoadGameScene();
  }
}

void LoadingSceneManager::LoadGameScene() {
  if (auto* screen = loadingScreen.Get()) screen->SetActive(false);
  if (auto* cams = cameras.Get()) cams->SetActive(true);
  StartSequence(LoadSequence());
}

engine::Sequence LoadingSceneManager::LoadSequence() {
  if (isLoading) co_return;
  isLoading = true;
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  auto& scenes = GetEngine().Scenes();
  if (engine::Scene* old = scenes.SceneByName(kGameSceneName)) {
    auto unload = scenes.UnloadSceneAsync(*old);
    co_await engine::Until([unload] { return unload->IsDone(); });
  }
  auto load = scenes.LoadSceneAsync(kGameSceneName, {.mode = engine::LoadSceneMode::Additive,
                                                     .makeActive = true});
  if (!load) {
    isLoading = false;
    co_return;
  }
  co_await engine::Until([load] { return load->IsDone(); });
  if (engine::Scene* game = scenes.SceneByName(kGameSceneName)) scenes.SetActiveScene(*game);
  if (auto* screen = loadingScreen.Get()) screen->SetActive(false);
  if (auto* cams = cameras.Get()) cams->SetActive(false);
  isLoading = false;
  ++gameSceneLoads;
}

}  // namespace game
