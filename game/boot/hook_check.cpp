/*
 * Builds a list of the hooks that engine modules expose, noting for each whether it holds a
 * callable, and reports the required ones that don't. HookStates reads the hook structs out of the
 * engine and puts each field through a local Table, which turns it into a HookState. CheckHooks
 * walks that list, logs an error for each gap and returns the names. Nothing is kept between
 * calls, so each call sees the hooks as they are at that moment; run before the hooks are
 * connected, it reports them as empty.
 */
#include "game/boot/hook_check.h"

#include <fmt/format.h>

#include "game/character/character.h"
#include "game/character/character_renderer.h"
#include "game/flow/flow_hooks.h"
#include "game/level/level_world_hooks.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/camera_manager.h"
#include "game/services/ad_manager.h"
#include "game/ui/game_won_ui_controller.h"
#include "game/world/world_hooks.h"

namespace game {

namespace {

// Modules the game does not have yet; their hooks stay empty until they come.
constexpr std::string_view kUnlockIslands = "the unlock islands";

// Collects one HookState per call, in call order, which gives HookStates its stable order.
class Table {
 public:
  // The hook is only tested for holding a callable, never called, so the check has no side
  // effects. The empty reason passed on is what marks the entry as required.
  template <class F>
  void Required(std::string_view owner, std::string_view field, const F& hook) {
    Add(owner, field, static_cast<bool>(hook), {});
  }
  // The reason must not be empty: CheckHooks tells a waiting hook from a required one by that text
  // alone.
  template <class F>
  void Waits(std::string_view owner, std::string_view field, const F& hook,
             std::string_view waitsFor) {
    Add(owner, field, static_cast<bool>(hook), waitsFor);
  }
  std::vector<HookState> states;

 private:
  // The name is a new string, such as "CharacterHooks.getArmour", but the reason is stored as a
  // view. Its text must therefore outlive the returned states, as the constant above does.
  void Add(std::string_view owner, std::string_view field, bool filled, std::string_view waits) {
    states.push_back({fmt::format("{}.{}", owner, field), filled, waits});
  }
};

}  // namespace

// The name strings are written by hand beside the fields, and the compiler does not tie the two
// together. A new or renamed hook needs its line changed here, or the check misses it or reports
// it under a stale name.
std::vector<HookState> HookStates(engine::Engine& engine) {
  Table t;
  const CharacterHooks& c = CharacterHooks::Of(engine);
  t.Required("CharacterHooks", "isInstantKill", c.isInstantKill);
  t.Required("CharacterHooks", "collisionEnter", c.collisionEnter);
  t.Required("CharacterHooks", "damageBoss", c.damageBoss);
  t.Required("CharacterHooks", "getArmour", c.getArmour);
  t.Required("CharacterHooks", "getWeapon", c.getWeapon);
  t.Required("CharacterHooks", "weaponLaunchForceMultiplier", c.weaponLaunchForceMultiplier);
  t.Required("CharacterHooks", "isRunnerStateEnabled", c.isRunnerStateEnabled);
  t.Required("CharacterHooks", "mainCameraPosition", c.mainCameraPosition);
  t.Required("CharacterHooks", "setMarkerValue", c.setMarkerValue);
  t.Required("CharacterHooks", "attachVisual", c.attachVisual);

  const CharacterRendererHooks& r = CharacterRendererHooks::Of(engine);
  t.Required("CharacterRendererHooks", "hasRunnerStateBeenEntered", r.hasRunnerStateBeenEntered);
  t.Required("CharacterRendererHooks", "playerMagnetEnabled", r.playerMagnetEnabled);
  t.Required("CharacterRendererHooks", "isIslandUnlockCharacterSet", r.isIslandUnlockCharacterSet);
  t.Required("CharacterRendererHooks", "isBossFightStateEnabled", r.isBossFightStateEnabled);
  t.Required("CharacterRendererHooks", "isIslandStateEnabled", r.isIslandStateEnabled);
  t.Required("CharacterRendererHooks", "subscribeCoinChestHits", r.subscribeCoinChestHits);

  const FlowHooks& f = FlowHooks::Of(engine);
  t.Required("FlowHooks", "isScreenSwitching", f.isScreenSwitching);
  t.Required("FlowHooks", "addTransitionCompleteListener", f.addTransitionCompleteListener);
  t.Required("FlowHooks", "addRewardedVideoAdRewardedListener",
             f.addRewardedVideoAdRewardedListener);
  t.Required("FlowHooks", "showLoadingTj", f.showLoadingTj);
  t.Required("FlowHooks", "initializeAnalytics", f.initializeAnalytics);
  t.Required("FlowHooks", "sendDesignEvent", f.sendDesignEvent);
  t.Required("FlowHooks", "bossLandingPosition", f.bossLandingPosition);

  const LevelWorldHooks* l = engine.GetModule<LevelWorldHooks>();
  // This module is fetched by pointer and may be absent. A default-built struct then takes its
  // place, so the reads below need no null test. It has to live in this scope because l points at
  // it until the last of those reads.
  const LevelWorldHooks none;
  if (!l) l = &none;
  t.Required("LevelWorldHooks", "addFoodSpawner", l->addFoodSpawner);
  t.Required("LevelWorldHooks", "listenToPlayerHealth", l->listenToPlayerHealth);
  t.Required("LevelWorldHooks", "chooseBossTemplate", l->chooseBossTemplate);
  t.Required("LevelWorldHooks", "markEndLevelTargetCoins", l->markEndLevelTargetCoins);
  t.Required("LevelWorldHooks", "addTargetController", l->addTargetController);

  t.Required("WorldHooks", "attackPointReached", WorldHooks::Of(engine).attackPointReached);

  const CameraManagerHooks& cam = CameraManagerHooks::Of(engine);
  t.Required("CameraManagerHooks", "bossRagdollRoot", cam.bossRagdollRoot);
  // The one hook entered as waiting: while empty it is listed with its reason but raises no error.
  // Once the game must fill it, change this to Required.
  t.Waits("CameraManagerHooks", "islandCameraTarget", cam.islandCameraTarget, kUnlockIslands);

  const GameWonUIHooks& won = GameWonUIHooks::Of(engine);
  t.Required("GameWonUIHooks", "addUnlockLogicCompleteListener",
             won.addUnlockLogicCompleteListener);
  t.Required("GameWonUIHooks", "spawn3DRenderer", won.spawn3DRenderer);
  t.Required("GameWonUIHooks", "nextProgressionUnlockLevel", won.nextProgressionUnlockLevel);
  t.Required("GameWonUIHooks", "unlockNextProgression", won.unlockNextProgression);
  t.Required("GameWonUIHooks", "nextProgressionUnlockCharacterID",
             won.nextProgressionUnlockCharacterID);

  const AudioManagerHooks& audio = AudioManagerHooks::Of(engine);
  t.Required("AudioManagerHooks", "bossPosition", audio.bossPosition);
  t.Required("AudioManagerHooks", "bossRagdollRootPosition", audio.bossRagdollRootPosition);
  t.Required("AudioManagerHooks", "bossBallPosition", audio.bossBallPosition);
  t.Required("AudioManagerHooks", "screenManagerPosition", audio.screenManagerPosition);
  t.Required("AudioManagerHooks", "addScreenTransitionListener", audio.addScreenTransitionListener);
  t.Required("AudioManagerHooks", "removeScreenTransitionListener",
             audio.removeScreenTransitionListener);

  t.Required("AdManagerHooks", "adsEnabled", AdManagerHooks::Of(engine).adsEnabled);
  // A member of a local is not moved on return by itself, so without std::move the whole vector
  // would be copied.
  return std::move(t.states);
}

std::vector<std::string> CheckHooks(engine::Engine& engine) {
  std::vector<std::string> empty;
  for (const HookState& hook : HookStates(engine)) {
    // Passes over filled hooks and those with a reason. An empty islandCameraTarget is skipped
    // because it waits for the unlock islands, while an empty bossRagdollRoot goes on to the
    // error.
    if (hook.filled || !hook.waitsFor.empty()) continue;
    engine.GetLog().Errorf("boot: hook {} is empty", hook.name);
    // The name is copied because the list being walked is a temporary that ends with the loop.
    empty.push_back(hook.name);
  }
  return empty;
}

}  // namespace game
