/*
 * Assembles a playable game on an engine that the caller already owns. ConnectGame creates the
 * modules in dependency order, hands them to the engine and returns plain pointers to them, so the
 * result is usable only while the engine keeps those modules. RegisterGame then adds component
 * types and content kinds, and FillHooks joins modules that do not call each other directly. Most
 * hooks look up their scene object at call time through SceneInstance() or Instance(), so they can
 * be filled before a scene exists and give false, null or nothing while the object is absent. The
 * hook check runs last because it has to see every fill.
 */
#include "game/boot/connect_game.h"

#include <optional>
#include <set>
#include <string_view>
#include <system_error>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "engine/animation/animation_system.h"
#include "engine/audio/audio.h"
#include "engine/camera/camera.h"
#include "engine/camera/camera_system.h"
#include "engine/haptics/haptics.h"
#include "engine/input/input.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics_def.h"
#include "engine/physics/physics_world.h"
#include "engine/render/material_asset.h"
#include "engine/render/render_components.h"
#include "engine/services/publisher_analytics.h"
#include "engine/services/remote_config.h"
#include "engine/spline/spline_component.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_event_system.h"
#include "game/boot/hook_check.h"
#include "game/boss/boss.h"
#include "game/boss/boss_ball_components.h"
#include "game/boss/boss_components.h"
#include "game/boss/boss_fight_state.h"
#include "game/character/character.h"
#include "game/character/character_components.h"
#include "game/character/character_levels_data.h"
#include "game/character/character_renderer.h"
#include "game/character/renderer_components.h"
#include "game/character/steering_components.h"
#include "game/core/asset_accessor.h"
#include "game/core/core_components.h"
#include "game/core/developer_run.h"
#include "game/core/dvr.h"
#include "game/core/save_data_manager.h"
#include "game/devtools/devtools_components.h"
#include "game/fight_ui/boss_fight_ui.h"
#include "game/flow/flow_components.h"
#include "game/flow/flow_hooks.h"
#include "game/flow/game_state.h"
#include "game/flow/level_manager.h"
#include "game/flow/session_manager.h"
#include "game/hud/game_ui_controller.h"
#include "game/island/unlock_island.h"
#include "game/level/level_components.h"
#include "game/level/level_world_hooks.h"
#include "game/meta/bonus_rv.h"
#include "game/meta/meta_components.h"
#include "game/meta/won_screen_unlock_hooks.h"
#include "game/presentation/camera_manager.h"
#include "game/presentation/presentation_components.h"
#include "game/services/ad_manager.h"
#include "game/services/ads_components.h"
#include "game/services/analytics_service.h"
#include "game/services/review_components.h"
#include "game/services/sdk_manager.h"
#include "game/services/services_components.h"
#include "game/ui/language_data.h"
#include "game/ui/level_end_components.h"
#include "game/ui/ui_components.h"
#include "game/ui/ui_manager.h"
#include "game/util/motion_components.h"
#include "game/util/util_components.h"
#include "game/world/character_collider.h"
#include "game/world/coin_chest.h"
#include "game/world/food_data.h"
#include "game/world/world_components.h"
#include "game/world/world_hooks.h"

namespace game {

namespace {

// The engine takes shared ownership of the store and the caller gets a plain pointer. For the two
// file cases the caller must set dataDir: an empty one leaves the bare relative name prefs.db,
// which resolves against the working directory.
engine::PreferenceStore* OpenStore(engine::Engine& engine, const GameDef& def) {
  std::shared_ptr<engine::PreferenceStore> store;
  switch (def.store) {
    case GameDef::Store::None:
      return nullptr;
    case GameDef::Store::Given:
      // Copies the shared pointer, so a caller that kept its own can still read the store once the
      // engine is gone.
      store = def.givenStore;
      break;
    case GameDef::Store::InMemory:
      store = engine::PreferenceStore::OpenInMemory(engine.GetLog());
      break;
    case GameDef::Store::File:
    case GameDef::Store::FileReadOnly: {
      engine::PreferenceStoreDef storeDef;
      storeDef.path = (def.dataDir / "prefs.db").string();
      storeDef.access = def.store == GameDef::Store::FileReadOnly
                            ? engine::PreferenceAccess::ReadOnly
                            : engine::PreferenceAccess::ReadWrite;
      store = engine::PreferenceStore::Open(storeDef, engine.GetLog());
      break;
    }
  }
  // Reached with nothing when Given was chosen without a givenStore or when opening yielded no
  // store. The game then runs without a store module and without the per-frame EndFrame system.
  if (!store) return nullptr;
  // The local pointer is empty after the move, so only the returned reference is used from here
  // on. The system below captures the store itself through it, not a local of this function, and
  // stays valid as long as the engine holds the module.
  engine::PreferenceStore& stored = engine.SetModule(std::move(store));
  // Each frame's saves go to the disk together, after the frame's work.
  engine.AddSystem(engine::FrameStage::Render, [&stored] { stored.EndFrame(); });
  return &stored;
}

// The values live in DVR's static state, not in the engine. Keep therefore has to return before
// Fetch, or values set ahead of the boot would be replaced.
void FetchRemoteValues(engine::Engine& engine, const GameDef& def) {
  if (def.remoteValues == GameDef::RemoteValues::Keep) return;
  // Read once per run, at start, before any scene asks for a value.
  engine::RemoteConfig config;
  // With no file named, the default-constructed config is still fetched below; only the reading of
  // a file is skipped.
  if (!def.remoteConfigFile.empty())
    config =
        engine::RemoteConfig::LoadFile(def.remoteConfigFile, DVR::KnownKeys(), engine.GetLog());
  DVR::Fetch(config);
}

// Takes ownership of the audio device, which may be null. Input comes first because the widget
// system needs its screen size and pointer.
void InstallEngineModules(engine::Engine& engine, engine::Assets& assets,
                          std::unique_ptr<engine::AudioDevice> audio) {
  engine::Input& input = engine::InstallInput(engine);
  // Widgets get the same finger the game reads: after the input module has
  // taken this frame's events, its pointer goes to the widget tree.
  engine::UiEventSystem& ui =
      engine::UiEventSystem::Install(engine, {.screenSize = input.ScreenSize()});
  engine.AddSystem(engine::FrameStage::Input, [&input, &ui] {
    // Passed on every frame, ahead of the pointer events, so that a resized window is known before
    // a position is matched to a widget.
    ui.SetScreenSize(input.ScreenSize());
    if (input.GetPointerDown())
      ui.HandlePointer(engine::PointerAction::Down, input.PointerPosition());
    // The frame of the press is left out so that it sends Down alone, not Down and Move. A press
    // held for a while gives Down on its first frame and Move on the following ones. If press and
    // release fall in one frame, Down is still sent before Up.
    if (input.GetPointer() && !input.GetPointerDown())
      ui.HandlePointer(engine::PointerAction::Move, input.PointerPosition());
    if (input.GetPointerUp()) ui.HandlePointer(engine::PointerAction::Up, input.PointerPosition());
  });
  // Physics names the layers, which templates refer to: before any scene.
  engine::InstallPhysics(engine, engine::LoadPhysicsDef(assets));
  engine::RegisterPhysicsAssets(assets);
  engine::InstallAnimation(engine);
  engine::InstallCameras(engine);
  engine::InstallParticles(engine);
  engine::InstallAudio(engine, std::move(audio));
  engine::InstallHaptics(engine);
  auto& registry = engine.Registry();
  engine::RegisterUiComponents(registry);
  engine::RegisterPhysicsComponents(registry);
  engine::RegisterRenderComponents(registry);
  engine::RegisterRenderAssets(assets);
  engine::RegisterSplineComponents(registry);
  engine::RegisterAnimationComponents(registry);
  engine::RegisterCameraComponents(registry);
  engine::RegisterParticleComponents(registry);
  engine::RegisterAudioComponents(registry);
  engine::RegisterAudioAssets(assets);
}

// The boss of a level: a uniformly chosen unlocked character of the roster,
// then one of its boss templates, both drawn from `random`.
std::string ChooseBossTemplate(engine::Engine& engine, engine::Random& random) {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // Each lookup depends on the one before, so a missing save manager, accessor or settings record
  // all end in the same empty path. No number is drawn from the generator in that case.
  AssetAccessor* accessor = save ? AssetAccessor::Instance() : nullptr;
  const GameSettings* settings = accessor ? accessor->GameSettings() : nullptr;
  if (!settings) return {};
  std::vector<const CharacterLevelsData*> unlocked;
  // Shared by all three lists, so a character listed twice enters the draw once. With IDs 1 and 2
  // in the common list and 2 again in the rare list, all unlocked, each has a chance of 1/2;
  // without the set, 2 would have 2/3.
  std::set<int> seen;
  for (const auto* list :
       {&settings->commonCharacters, &settings->rareCharacters, &settings->islandCharacters}) {
    for (const auto& ref : *list) {
      const CharacterLevelsData* data = ref.Get();
      if (!data || !seen.insert(data->CharacterID()).second) continue;
      if (save->GetCharacterUnlocked(data->CharacterID())) unlocked.push_back(data);
    }
  }
  // An empty roster must stop here, since the draw below would have no valid index to return.
  if (unlocked.empty()) return {};
  // Relies on Range leaving out its upper bound: with three unlocked characters the index is 0, 1
  // or 2.
  const auto* character =
      unlocked[static_cast<std::size_t>(random.Range(0, static_cast<int>(unlocked.size())))];
  // Uses the same generator after the character draw, so swapping the two steps would change which
  // boss a given seed produces. A character with no boss template gives an empty path.
  const engine::TemplateRef* boss = character->GetRandomBossPrefab(random, engine.GetLog());
  return boss ? boss->Path() : std::string();
}

std::optional<glm::vec3> MainCameraPosition(engine::Engine& engine) {
  engine::Camera* camera = nullptr;
  // The scene's camera manager has the first say. Its camera may be null too, so the engine's own
  // lookup below covers both a missing manager and a manager without a camera.
  if (const CameraManager* cameras = CameraManager::SceneInstance()) camera = cameras->MainCamera();
  if (!camera) camera = engine::Camera::Main(engine);
  if (!camera) return std::nullopt;
  return camera->GetTransform().Position();
}

// These are plain assignments, so each one replaces whatever an earlier install step left in the
// same slot.
void FillCharacterHooks(engine::Engine& engine) {
  CharacterHooks& character = CharacterHooks::Of(engine);
  character.mainCameraPosition = [&engine] { return MainCameraPosition(engine); };
  // Worn items: the offers of the settings' bonus list, by ID.
  character.getArmour = [](int id) -> const Armour* {
    const AssetAccessor* accessor = AssetAccessor::Instance();
    const GameSettings* settings = accessor ? accessor->GameSettings() : nullptr;
    return settings ? GetArmour(*settings, id) : nullptr;
  };
  character.getWeapon = [](int id) -> const Weapon* {
    const AssetAccessor* accessor = AssetAccessor::Instance();
    const GameSettings* settings = accessor ? accessor->GameSettings() : nullptr;
    return settings ? GetWeapon(*settings, id) : nullptr;
  };
  character.weaponLaunchForceMultiplier = [](const Weapon& w) { return w.LaunchForceMultiplier(); };

  auto& visual = CharacterRendererHooks::Of(engine);
  visual.hasRunnerStateBeenEntered = [] {
    auto* lm = LevelManager::SceneInstance();
    return lm && lm->HasRunnerStateBeenEntered();
  };
  visual.playerMagnetEnabled = [] {
    auto* lm = LevelManager::SceneInstance();
    return lm && lm->PlayerMagnetEnabled();
  };
  visual.isIslandUnlockCharacterSet = [] {
    auto* lm = LevelManager::SceneInstance();
    // The && reduces the result to yes or no: the renderer learns that a character is set, not
    // which one.
    return lm && lm->IslandUnlockCharacter();
  };
  visual.isBossFightStateEnabled = [] {
    BossFightState* fight = BossFightState::SceneInstance();
    // A missing fight state and a disabled one both count as no fight.
    return fight && fight->IsActiveAndEnabled();
  };
  visual.isIslandStateEnabled = [] {
    // The island state is the GameState component, despite its general name.
    GameState* island = GameState::SceneInstance();
    return island && island->IsActiveAndEnabled();
  };
  // CoinChest is named only inside this body, which keeps the chest type out of the hook's
  // signature. A root without a CharacterCollider is left unsubscribed.
  visual.subscribeCoinChestHits = [](CharacterRenderer& renderer, engine::GameObject& root) {
    if (auto* collider = root.GetComponentInChildren<CharacterCollider>(true))
      collider->onCoinChestHit.AddListener(&renderer,
                                           &CharacterRenderer::OnCoinChestHit<CoinChest>);
  };
  // The returned pointer leads into the renderer itself, so it must not be kept longer than that
  // renderer lives. A character without one gives null.
  WorldHooks::Of(engine).attackPointReached = [](Character& c) -> engine::EventWrapper<>* {
    auto* renderer = CharacterRenderer::Of(c);
    return renderer ? &renderer->onAnimationAttackPointReached : nullptr;
  };
}

// The analytics service is captured by reference and must outlive every call made through these
// hooks.
void FillFlowHooks(engine::Engine& engine, AnalyticsService& analytics) {
  auto& flow = FlowHooks::Of(engine);
  flow.isScreenSwitching = [] {
    auto* ui = UIManager::SceneInstance();
    return ui && ui->IsTransitioning();
  };
  flow.addTransitionCompleteListener = [](engine::Component& listener,
                                          std::function<void(bool)> handler) {
    // Without a UIManager the handler is dropped, not queued, so callers must subscribe once the
    // manager exists. The inner lambda keeps its own copy of the handler because it runs long
    // after this call has returned.
    if (auto* ui = UIManager::SceneInstance())
      ui->onTransitionComplete.AddListener(&listener, [handler](UIManager::ScreenType type) {
        // Reduces the screen type to whether it is the game screen, so the flow code needs no
        // knowledge of ScreenType.
        handler(type == UIManager::ScreenType::Game);
      });
  };
  flow.showLoadingTj = [] { SDKManager::ShowLoadingTj(); };
  flow.addRewardedVideoAdRewardedListener = &AdManager::AddRewardedListenerForAnyVideo;
  // Filling the slot starts nothing; Initialize runs when the flow code calls the hook.
  flow.initializeAnalytics = [&analytics] { analytics.Initialize(); };
  flow.sendDesignEvent = [&analytics](std::string_view name) { analytics.DesignEvent(name); };
}

}  // namespace

void RegisterGame(engine::Engine& engine, engine::Assets& assets) {
  auto& registry = engine.Registry();
  RegisterCoreComponents(registry);
  RegisterFlowComponents(registry);
  RegisterCharacterComponents(registry);
  RegisterSteeringComponents(registry);
  RegisterCharacterRendererComponents(registry);
  RegisterUtilComponents(registry);
  RegisterWorldComponents(registry);
  RegisterGameUiComponents(registry);
  RegisterServicesComponents(registry);
  RegisterAdsComponents(registry);
  RegisterLevelEndComponents(registry);
  RegisterBossComponents(registry);
  RegisterBossBallComponents(registry);
  RegisterIslandComponents(registry);
  RegisterFightUiComponents(registry);
  RegisterHudComponents(registry);
  RegisterPresentationComponents(registry);
  RegisterDevToolsComponents(registry);
  RegisterMetaComponents(registry);
  // Content kinds before the settings load: the settings refer to them.
  RegisterCharacterContent(assets);
  // Takes the registry as well as the assets, unlike the content kinds around it.
  RegisterFoodContent(assets, registry);
  RegisterLevelContentKinds(assets);
  RegisterLanguageContentKind(assets);
  RegisterMetaContent(assets);
  RegisterLevelComponents(registry);
  RegisterFlowContent(assets);
  assets.AddCheck(&CheckRotatorReferences);
  RegisterGameSettingsTypes(registry, assets);
  RegisterSaveDataComponents(registry);
  RegisterDevToolsContent(assets);
}

void FillHooks(engine::Engine& engine, AnalyticsService& analytics) {
  // Each module's own fills first (some chain onto the character's visual).
  InstallFlowHooks(engine);
  InstallWorldHooks(engine);
  InstallCharacterRenderer(engine);
  ConnectFloatUpMarkers(engine);
  InstallBossHooks(engine);
  InstallIslandHooks(engine);
  InstallScreenAudioHooks(engine);
  FillCharacterHooks(engine);
  FillFlowHooks(engine, analytics);
  FillGameWonUIHooks(engine);
  auto* level = engine.GetModule<LevelWorldHooks>();
  // Created only when absent: an earlier install step may already have made and partly filled this
  // module, and a new one would lose those fills.
  if (!level) level = &engine.SetModule(std::make_shared<LevelWorldHooks>());
  // The run's ads switch: the session manager's, which the debug menu turns.
  AdManagerHooks::Of(engine).adsEnabled = [] {
    const SessionManager* session = SessionManager::Instance();
    // Ads count as enabled while no session manager exists; once there is one, its switch decides.
    return !session || session->AdsEnabled();
  };
  // The caller supplies the generator, so the caller's seed determines the boss.
  level->chooseBossTemplate = [&engine](engine::Random& random) {
    return ChooseBossTemplate(engine, random);
  };
}

// Takes the definition by value because the audio device and the trace sink are moved out of it; a
// caller has to move its GameDef in.
ConnectedGame ConnectGame(engine::Engine& engine, GameDef def) {
  ConnectedGame game;
  engine::Log& log = engine.GetLog();
  if (!def.dataDir.empty()) {
    std::error_code ec;
    // A folder that already exists is not an error. A real failure is logged and the boot carries
    // on.
    std::filesystem::create_directories(def.dataDir, ec);
    if (ec)
      log.Errorf("boot: cannot create the data folder {}: {}", def.dataDir.string(), ec.message());
  }
  DeveloperRun& developer = DeveloperRun::Of(engine);
  developer.dataDir = def.dataDir;
  developer.debugMenuForced = def.debugMenu;
  game.assets = &engine.SetModule(std::make_shared<engine::Assets>(def.assetsDir, log));
  // Templates is built on the assets module, so the assets must be installed first.
  game.templates = &engine.SetModule(std::make_shared<engine::Templates>(engine, *game.assets));
  game.templates->InstallChecker();
  game.store = OpenStore(engine, def);
  FetchRemoteValues(engine, def);
  InstallEngineModules(engine, *game.assets, std::move(def.audio));

  // Works on a copy whose dataDir is overwritten, so a folder set in def.channel has no effect.
  // The same copy configures the local channel service and the local ad service.
  ChannelSetup channel = def.channel;
  channel.dataDir = def.dataDir.string();
  if (def.channelService)
    InstallChannelService(engine, *def.channelService);
  else
    InstallChannelService(engine, channel);
  // Chosen independently of the channel above, so a test can script its ads and keep the local
  // channel, or the reverse.
  if (def.adService)
    InstallAdService(engine, *def.adService);
  else
    InstallAdService(engine, channel);
  InstallReviewService(engine, def.reviewService);
  game.analytics = &InstallAnalyticsService(engine, {.dataDir = def.dataDir.string()});
  // The publisher's analytics: the level and design reports of the game scene.
  engine.SetModule(std::make_shared<engine::PublisherAnalytics>(
      engine::PublisherAnalyticsDef{.dataDir = def.dataDir.string()}, log));

  RegisterGame(engine, *game.assets);
  // Comes after the analytics service is installed, because the flow hooks hold a reference to it.
  FillHooks(engine, *game.analytics);
  if (def.trace) engine.SetModule(std::make_shared<EventTrace>(std::move(def.trace)));
  // Empty hooks are returned as names and do not stop the boot here; the caller decides what to do
  // about them.
  game.emptyHooks = CheckHooks(engine);
  return game;
}

}  // namespace game
