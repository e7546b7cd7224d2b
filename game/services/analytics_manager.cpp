/*
 * Subscribes to gameplay, player, screen and ad events at creation and turns them into calls on
 * the publisher analytics module, adding level number, clock reading or count. OnUpdate runs a
 * single clock once play has started; the bridge handlers store its reading on entry and exit, and
 * later handlers subtract those marks, so the phases must arrive in order. Design events go
 * through Design, which fetches the service anew and drops the event when there is none; clock and
 * counts run on either way.
 */
#include "game/services/analytics_manager.h"

#include <limits>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/services/publisher_analytics.h"
#include "game/character/player_character.h"
#include "game/core/save_data_manager.h"
#include "game/flow/flow_hooks.h"
#include "game/services/ad_manager.h"

namespace game {

namespace {
// Stops at the largest int, because overflowing a signed int is undefined.
void CountOne(int& count) {
  if (count < std::numeric_limits<int>::max()) ++count;
}
}  // namespace

void AnalyticsManager::OnCreate() {
  engine::Engine& engine = GetEngine();
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onGameStateEntered.AddListener(this, &AnalyticsManager::HandleGameStateEntered);
    hub->onRunnerStateEntered.AddListener(this, &AnalyticsManager::HandleRunnerStateEntered);
    hub->onRunnerStateExited.AddListener(this, &AnalyticsManager::HandleRunnerStateExited);
    hub->onGameLostStateEntered.AddListener(this, &AnalyticsManager::HandleGameLostStateEntered);
    hub->onGameLost.AddListener(this, &AnalyticsManager::HandleGameLost);
    hub->onBossFightStateExited.AddListener(this, &AnalyticsManager::HandleBossFightStateExited);
    hub->onBossPushedBack.AddListener(this, &AnalyticsManager::HandleBossPushedBack);
    hub->onBossBallHitPlayer.AddListener(this, &AnalyticsManager::HandleBossBallHitPlayer);
    hub->onGameWonStateEntered.AddListener(this, &AnalyticsManager::HandleGameWonStateEntered);
    hub->onLevelComplete.AddListener(this, &AnalyticsManager::HandleLevelComplete);
  } else {
    engine.GetLog().Error("analytics: the analytics manager found no GameEvents in the scene");
  }
  if (auto& addListener = FlowHooks::Of(engine).addTransitionCompleteListener)
    addListener(*this, [this](bool toGameScreen) { HandleTransitionComplete(toGameScreen); });
  // Inactive objects are searched too, so a player not yet switched on still gets the food
  // listener.
  if (auto* player = engine.FindObjectOfType<PlayerCharacter>(/*includeInactive=*/true))
    player->onFoodEaten.AddListener(this, &AnalyticsManager::HandleFoodEaten);
  if (AdManager* ads = AdManager::SceneInstance()) {
    ads->onRewardedVideoAdShowFailedEvent.AddListener(
        this, &AnalyticsManager::HandleRewardedVideoShowFailed);
    ads->onRewardedVideoAdClosed.AddListener(this, &AnalyticsManager::HandleRewardedVideoClosed);
  }
}

void AnalyticsManager::OnUpdate() {
  // Real time: pauses (time scale 0) and slow motion do not slow the clock.
  if (hasGameBeenStarted) timeSinceGameStart += GetEngine().GetTime().unscaledDeltaTime;
}

// Both flags matter: quitting before play began sends nothing, and once the bridge has been
// entered its flag stays set, which rules this event out.
void AnalyticsManager::OnApplicationQuit() {
  if (hasGameBeenStarted && !wasRunnerSegmentEntered)
    Design(fmt::format("Level:{}:RunnerSegmentNotEntered", Level()), 0.0f);
}

engine::PublisherAnalytics* AnalyticsManager::Service() const {
  return GetEngine().GetModule<engine::PublisherAnalytics>();
}

// Read from the save data at each call, so the number follows the stored level; without a save
// manager it falls back to "1".
std::string AnalyticsManager::Level() const {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  return std::to_string(save ? save->CurrentLevel() : 1);
}

void AnalyticsManager::Design(std::string_view name, float value) const {
  if (engine::PublisherAnalytics* service = Service()) service->DesignEvent(name, value);
}

// ------------------------------------------------------------ the phases

void AnalyticsManager::HandleGameStateEntered() {
  // The clock and the flag are set before the service check, so time runs even when nothing can be
  // reported.
  timeSinceGameStart = 0.0f;
  hasGameBeenStarted = true;
  engine::PublisherAnalytics* service = Service();
  if (!service) {
    // Warns once per manager, though a revive may enter this state again.
    if (!warnedNoService_)
      GetEngine().GetLog().Warning("analytics: no publisher analytics service; nothing reported");
    warnedNoService_ = true;
    return;
  }
  service->GameplayStarted();
  service->LevelStarted(Level());
}

// One level string serves all three names. The island duration is the raw clock, which restarted
// at 0 on entering the island state, and the same reading becomes the bridge's start mark.
void AnalyticsManager::HandleRunnerStateEntered() {
  wasRunnerSegmentEntered = true;
  const std::string level = Level();
  Design(fmt::format("Level:{}:RunnerSegmentEntered", level), 0.0f);
  Design(fmt::format("FruitsCollected:Level:{}", level),
         static_cast<float>(numberOfFoodObjectsEaten));
  Design(fmt::format("Island:Level:{}:Duration", level), timeSinceGameStart);
  runnerSectionEnterTime = timeSinceGameStart;
}

// With the bridge entered at 42 s and left at 60.5 s this sends 18.5, then marks 60.5 as the
// arena's start; leaving the arena at 90 s sends 29.5.
void AnalyticsManager::HandleRunnerStateExited() {
  Design(fmt::format("Bridge:Level:{}:Duration", Level()),
         timeSinceGameStart - runnerSectionEnterTime);
  arenaEnterTime = timeSinceGameStart;
}

void AnalyticsManager::HandleBossFightStateExited() {
  Design(fmt::format("Arena:Level:{}:Duration", Level()), timeSinceGameStart - arenaEnterTime);
}

void AnalyticsManager::HandleBossPushedBack() {
  Design(fmt::format("Level:{}:Duration", Level()), timeSinceGameStart);
}

void AnalyticsManager::HandleGameWonStateEntered() {
  Design(fmt::format("ProjectileHits:Level:{}", Level()),
         static_cast<float>(numberOfBossBallsToHitPlayer));
}

void AnalyticsManager::HandleLevelComplete() {
  if (engine::PublisherAnalytics* service = Service()) service->LevelCompleted();
  Design(fmt::format("Level:{}:TotalDuration", Level()), timeSinceGameStart);
}

// arenaEnterTime doubles as a flag: it starts at 0 and is written only by HandleRunnerStateExited,
// so a positive value picks the combat name.
void AnalyticsManager::HandleGameLostStateEntered() {
  // The arena was reached once the bridge was left for it.
  if (arenaEnterTime > 0.0f)
    Design(fmt::format("Fail_combat:Level:{}", Level()), 0.0f);
  else
    Design(fmt::format("Fail_projectiles:Level:{}", Level()), 0.0f);
}

// Separate from the lost state's handler: entering that state sends just a Fail_ event, and the
// level is reported as failed only when this event fires.
void AnalyticsManager::HandleGameLost() {
  if (engine::PublisherAnalytics* service = Service()) service->LevelFailed();
}

void AnalyticsManager::HandleTransitionComplete(bool toGameScreen) {
  if (!toGameScreen) return;
  if (engine::PublisherAnalytics* service = Service()) service->MainMenuLoaded();
}

// ---------------------------------------------------------------- counts

void AnalyticsManager::HandleFoodEaten() {
  CountOne(numberOfFoodObjectsEaten);
}

void AnalyticsManager::HandleBossBallHitPlayer() {
  CountOne(numberOfBossBallsToHitPlayer);
}

// ------------------------------------------------------- rewarded videos

void AnalyticsManager::HandleRewardedVideoShowFailed(const RVDatum* datum) {
  Design("RV:ShowFailed:" + RVEventNameOrNotAvailable(datum), 0.0f);
}

void AnalyticsManager::HandleRewardedVideoClosed(const RVDatum* datum) {
  Design("RV:Closed:" + RVEventNameOrNotAvailable(datum), 0.0f);
}

}  // namespace game
