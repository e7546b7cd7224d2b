#pragma once
// AnimationSystem: the engine module behind every Animator.
//
// It steps the animators in the frame's Animation stage, loads and caches
// controllers by asset path (through the engine's Assets module), knows the
// state handler types by name, and checks every controller and clip for
// --check-assets. Install it once at start-up, after the Assets module, so
// the check is registered; an Animator installs it on first use otherwise.
//
//   auto& animation = engine::InstallAnimation(engine);
//   animation.RegisterStateHandler<game::AttackAnimStateBehavior>("AttackAnimStateBehavior");
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/assets/asset_error.h"
#include "engine/core/engine.h"

namespace engine {

class Assets;

class AnimationSystem {
 public:
  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem();
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  // The engine's animation system, installed on first use.
  static AnimationSystem& Of(Engine& engine);

  // A built controller from "animations/monster" (or ".json"); null, with
  // the errors logged once, when it is missing or broken.
  std::shared_ptr<const AnimatorController> LoadController(std::string_view assetPath);

  template <class T>
  void RegisterStateHandler(std::string name) {
    handlers_[std::move(name)] = [] { return std::make_shared<T>(); };
  }
  bool HasStateHandler(std::string_view name) const;
  std::shared_ptr<AnimatorStateHandler> MakeStateHandler(std::string_view name) const;

  // Animators register themselves while they exist.
  void Add(Animator& animator);
  void Remove(Animator& animator);
  // The Animation stage: every active and enabled animator, in the order
  // they were created.
  void Step();

  // Every controller and clip file below `folder` (a file with "layers" is a
  // controller, any other a clip); each problem once.
  AssetErrors Check(Assets& assets, std::string_view folder = "animations");

 private:
  Engine& engine_;
  Engine::SystemId systemId_ = 0;
  std::vector<Ref<Animator>> animators_;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers_;
  std::map<std::string, std::function<std::shared_ptr<AnimatorStateHandler>()>, std::less<>>
      handlers_;
};

AnimationSystem& InstallAnimation(Engine& engine);

void RegisterAnimationComponents(ComponentRegistry& registry);

}  // namespace engine
