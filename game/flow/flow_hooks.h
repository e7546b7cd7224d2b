#pragma once
// FlowHooks: how the game flow reaches the modules that sit above it or
// beside it. The flow starts and ends levels and hands the phases over; the
// screen manager, the ad manager, the channel bridge, the analytics service
// and the boss each fill in their hooks when the game starts (an engine
// module, like CharacterHooks). An empty hook leaves that part out, so a
// test installs only what it checks.
//
//   auto& hooks = game::FlowHooks::Of(engine);
//   hooks.isScreenSwitching = [] {
//     auto* ui = UIManager::SceneInstance();
//     return ui && ui->IsTransitioning();
//   };
//
// The phase components of the modules above (the bridge runner `PlayerRunner`
// and the boss fight state `BossFightState`) are found by their registered
// type names instead, so they plug in without a hook.
#include <functional>
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace game {

struct FlowHooks {
  // --- The screen manager ---
  // Whether a screen switch is running; the level manager holds the main
  // menu back until it is not (a switch asked for meanwhile would be dropped).
  std::function<bool()> isScreenSwitching;
  // Adds `handler` to the screen manager's transition-complete event, owned by
  // `listener`; the handler is told whether the screen now shown is the
  // in-game screen (`ScreenType::Game`).
  std::function<void(engine::Component& listener, std::function<void(bool toGameScreen)> handler)>
      addTransitionCompleteListener;

  // --- The ad manager ---
  // Adds `handler` to the ad manager's rewarded event (any rewarded video).
  std::function<void(engine::Component& listener, std::function<void()> handler)>
      addRewardedVideoAdRewardedListener;

  // --- The channel bridge and the analytics service of the loading scene ---
  // The statistics event "app_loading_show". Empty: the engine's channel
  // service, when there is one, gets that event directly.
  std::function<void()> showLoadingTj;
  std::function<void()> initializeAnalytics;
  std::function<void(std::string_view eventName)> sendDesignEvent;

  // --- The boss ---
  // Where the launched boss's ragdoll root is. Empty, or no answer: the
  // position of the boss object the arena made.
  std::function<std::optional<glm::vec3>()> bossLandingPosition;

  // The engine's hooks, installed empty on first use.
  static FlowHooks& Of(engine::Engine& engine);
};

// The registered type names of the phase components the flow switches on and
// off without knowing their types.
inline constexpr std::string_view kPlayerRunnerTypeName = "PlayerRunner";
inline constexpr std::string_view kBossFightStateTypeName = "BossFightState";

// The first live component on `object` registered as `typeName`; nullptr when none.
engine::Component* FindComponentNamed(const engine::GameObject& object, std::string_view typeName);
// The first live component on an active object of the loaded scenes registered
// as `typeName` (disabled components count); nullptr when none.
engine::Component* FindSceneComponentNamed(engine::Engine& engine, std::string_view typeName);

// Fills in the hooks the flow offers to the modules below it: the
// character's question whether the bridge runner state is enabled.
void InstallFlowHooks(engine::Engine& engine);

}  // namespace game
