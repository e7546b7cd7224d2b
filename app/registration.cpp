/*
 * Connects the game to the engine in two parts: RegisterGame puts component types and content
 * kinds in place, and ConnectFlow installs the hook objects and fills their callbacks. The
 * scene-bound callbacks look up their manager each time they run instead of keeping a pointer, so
 * they need no scene when they are set. While the manager is absent they answer false, null or
 * empty, or skip the subscription. Lambdas that capture the engine or the analytics service by
 * reference need that object to outlive the hook.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "app/game_app.h"

#include "engine/camera/camera.h"
#include "game/character/character.h"
#include "game/character/character_levels_data.h"
#include "game/core/asset_accessor.h"
#include "game/core/core_components.h"
#include "game/core/save_data_manager.h"
#include "game/flow/flow_components.h"
#include "game/flow/flow_hooks.h"
#include "game/flow/level_manager.h"
#include "game/level/level_components.h"
#include "game/level/level_world_hooks.h"
#include "game/presentation/camera_manager.h"
#include "game/presentation/presentation_components.h"
#include "game/services/ad_manager.h"
#include "game/services/ads_components.h"
#include "game/services/analytics_service.h"
#include "game/services/sdk_manager.h"
#include "game/services/services_components.h"
#include "game/ui/language_data.h"
#include "game/ui/level_end_components.h"
#include "game/ui/ui_components.h"
#include "game/ui/ui_manager.h"
#include "game/util/util_components.h"
#include "game/world/character_collider.h"
#include "game/world/coin_chest.h"
#include "game/world/food_data.h"
#include "game/world/world_components.h"
#include "game/world/world_hooks.h"

namespace app {

namespace {
// Temporary: what the one game wiring fills. A boss of a uniformly chosen
// unlocked (common or rare) character, one of its bosses chosen uniformly.
std::string ChooseBossOfUnlockedCharacter(engine::Engine& engine, engine::Random& random) {
  // The accessor and the save data are looked up per call. If the settings or the save are absent
  // the result is an empty path, the same answer as for no unlocked character.
  const game::AssetAccessor* accessor = game::AssetAccessor::Instance();
  const game::GameSettings* settings = accessor ? accessor->GameSettings() : nullptr;
  const game::SaveDataManager* save = game::SaveDataManager::SceneInstance();
  if (!settings || !save) return {};
  // Both lists go into one pool before the draw, so every unlocked character has the same chance
  // whatever its list. With three common and one rare unlocked, the rare one comes up one time in
  // four, not one in two.
  std::vector<const game::CharacterLevelsData*> unlocked;
  for (const auto* list : {&settings->commonCharacters, &settings->rareCharacters})
    for (const auto& ref : *list)
      if (const game::CharacterLevelsData* c = ref.Get();
          c && save->GetCharacterUnlocked(c->characterID))
        unlocked.push_back(c);
  // Has to come before the draw, which would otherwise index into an empty vector.
  if (unlocked.empty()) return {};
  // Relies on Range leaving out its upper bound: with four entries the index must be 0 to 3.
  const game::CharacterLevelsData* character =
      unlocked[static_cast<std::size_t>(random.Range(0, static_cast<int>(unlocked.size())))];
  // The boss is drawn from the same random after the character, so swapping the two draws would
  // change which boss a given seed leads to.
  const engine::TemplateRef* boss = character->GetRandomBossPrefab(random, engine.GetLog());
  return boss ? boss->Path() : std::string();
}
}  // namespace

// The flow sits below the screens and services; these hooks connect them.
void ConnectFlow(engine::Engine& engine, const std::string& dataDir) {
  game::InstallFlowHooks(engine);
  game::InstallWorldHooks(engine);
  game::InstallCharacterRenderer(engine);
  game::ConnectFloatUpMarkers(engine);
  game::InstallBossHooks(engine);
  // Temporary, until the one game wiring fills these.
  auto* levelWorld = engine.GetModule<game::LevelWorldHooks>();
  // An existing module is reused, so callbacks already set on it stay; a new one is made just when
  // there is none.
  if (!levelWorld) levelWorld = &engine.SetModule(std::make_shared<game::LevelWorldHooks>());
  levelWorld->chooseBossTemplate = [&engine](engine::Random& random) {
    return ChooseBossOfUnlockedCharacter(engine, random);
  };
  // An empty optional tells "no camera yet" apart from a camera that really stands at the origin.
  game::CharacterHooks::Of(engine).mainCameraPosition = []() -> std::optional<glm::vec3> {
    auto* cameras = game::CameraManager::SceneInstance();
    engine::Camera* camera = cameras ? cameras->MainCamera() : nullptr;
    if (!camera) return std::nullopt;
    return camera->GetTransform().Position();
  };
  game::InstallScreenAudioHooks(engine);
  auto& visual = game::CharacterRendererHooks::Of(engine);
  visual.hasRunnerStateBeenEntered = [] {
    auto* lm = game::LevelManager::SceneInstance();
    return lm && lm->HasRunnerStateBeenEntered();
  };
  visual.playerMagnetEnabled = [] {
    auto* lm = game::LevelManager::SceneInstance();
    return lm && lm->PlayerMagnetEnabled();
  };
  visual.isIslandUnlockCharacterSet = [] {
    auto* lm = game::LevelManager::SceneInstance();
    return lm && lm->IslandUnlockCharacter();
  };
  // The renderer is both listener and receiver of the hit. A character without a collider gets no
  // subscription.
  visual.subscribeCoinChestHits = [](game::CharacterRenderer& renderer, engine::GameObject& root) {
    if (auto* collider = root.GetComponentInChildren<game::CharacterCollider>(true))
      collider->onCoinChestHit.AddListener(
          &renderer, &game::CharacterRenderer::OnCoinChestHit<game::CoinChest>);
  };
  // Hands out the address of the renderer's own event, not a copy, so it is valid no longer than
  // that renderer. Null means the character has none.
  game::WorldHooks::Of(engine).attackPointReached =
      [](game::Character& character) -> engine::EventWrapper<>* {
    auto* renderer = game::CharacterRenderer::Of(character);
    return renderer ? &renderer->onAnimationAttackPointReached : nullptr;
  };
  auto& flow = game::FlowHooks::Of(engine);
  flow.isScreenSwitching = [] {
    auto* ui = game::UIManager::SceneInstance();
    return ui && ui->IsTransitioning();
  };
  // Narrows the screen type to a bool: true when the transition ended on the Game screen, false
  // for another. The handler is captured by value because it is called after this function has
  // returned. Without a UIManager at the time of the call, the request is dropped, not kept for
  // later.
  flow.addTransitionCompleteListener = [](engine::Component& listener,
                                          std::function<void(bool)> handler) {
    if (auto* ui = game::UIManager::SceneInstance())
      ui->onTransitionComplete.AddListener(&listener, [handler](game::UIManager::ScreenType type) {
        handler(type == game::UIManager::ScreenType::Game);
      });
  };
  flow.showLoadingTj = [] { game::SDKManager::ShowLoadingTj(); };
  flow.addRewardedVideoAdRewardedListener = &game::AdManager::AddRewardedListenerForAnyVideo;
  // Installing the service does not initialize it here; the flow decides when by calling
  // initializeAnalytics.
  auto& analytics = game::InstallAnalyticsService(engine, {.dataDir = dataDir});
  flow.initializeAnalytics = [&analytics] { analytics.Initialize(); };
  flow.sendDesignEvent = [&analytics](std::string_view name) { analytics.DesignEvent(name); };
}

// A new content kind that the settings refer to belongs above RegisterGameSettingsTypes.
void RegisterGame(engine::Engine& engine, engine::Assets& assets) {
  auto& registry = engine.Registry();
  game::RegisterCoreComponents(registry);
  game::RegisterFlowComponents(registry);
  game::RegisterCharacterComponents(registry);
  game::RegisterSteeringComponents(registry);
  game::RegisterCharacterRendererComponents(registry);
  game::RegisterUtilComponents(registry);
  game::RegisterWorldComponents(registry);
  game::RegisterGameUiComponents(registry);
  game::RegisterServicesComponents(registry);
  game::RegisterAdsComponents(registry);
  game::RegisterLevelEndComponents(registry);
  game::RegisterBossComponents(registry);
  game::RegisterBossBallComponents(registry);
  game::RegisterPresentationComponents(registry);
  // Content kinds before the settings load: the settings refer to them.
  game::RegisterCharacterContent(assets);
  game::RegisterFoodContent(assets, registry);
  game::RegisterLevelContentKinds(assets);
  game::RegisterFlowContent(assets);
  game::RegisterLanguageContentKind();
  game::RegisterLevelComponents(registry);
  game::RegisterGameSettingsTypes(registry, assets);
  game::RegisterSaveDataComponents(registry);
}

}  // namespace app
